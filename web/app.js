// The page around BALANZO: the terminal widget that shows the program's
// 80x25 screen, the key bar for the keys a phone lacks or a browser keeps
// for itself, export and import of the settings file, the notice that the
// program has ended, and the offline cache.
//
// The program is the module balanzo.js builds (createBalanzo). Its output
// bytes go to the widget unchanged; the widget's input goes to the program
// as UTF-8 bytes, the way a terminal with a UTF-8 locale sends them.
'use strict';

(() => {
  const COLUMNS = 80;
  const ROWS = 25;
  const SETTINGS_NAME = 'balanzo.ini';
  const FONT_FAMILY = '"BALANZO Mono", "DejaVu Sans Mono", monospace';

  // The PC's sixteen colours, in the widget's ANSI order.
  const THEME = {
    background: '#000000', foreground: '#aaaaaa',
    cursor: '#ffffff', cursorAccent: '#000000',
    selectionBackground: '#aaaaaa', selectionForeground: '#000000',
    black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
    blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
    brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55',
    brightYellow: '#ffff55', brightBlue: '#5555ff', brightMagenta: '#ff55ff',
    brightCyan: '#55ffff', brightWhite: '#ffffff',
  };

  // The bytes a terminal sends for each key of the key bar.
  const KEY_BYTES = {
    escape: '\x1b', 'ctrl-c': '\x03', 'ctrl-t': '\x14',
    insert: '\x1b[2~', delete: '\x1b[3~', home: '\x1b[H', end: '\x1b[F',
    up: '\x1b[A', down: '\x1b[B', right: '\x1b[C', left: '\x1b[D',
  };

  const encoder = new TextEncoder();
  const screenBox = document.getElementById('screen');
  const statusLine = document.getElementById('status');
  const endedBox = document.getElementById('ended');
  const endedText = document.getElementById('ended-text');
  const restartButton = document.getElementById('restart');
  const exportButton = document.getElementById('export');
  const importButton = document.getElementById('import');
  const importPicker = document.getElementById('import-file');

  const term = new Terminal({
    cols: COLUMNS,
    rows: ROWS,
    convertEol: false,
    scrollback: 0,
    fontFamily: FONT_FAMILY,
    fontSize: 16,
    fontWeight: 'normal',
    // One face is bundled: bold (which the program sends with its bright
    // white) is drawn with it too, in the bright colour, as on a PC screen.
    fontWeightBold: 'normal',
    drawBoldTextInBrightColors: true,
    letterSpacing: 0,
    lineHeight: 1,
    theme: THEME,
    cursorStyle: 'block',
    cursorBlink: false,
    screenReaderMode: true,
    allowProposedApi: false,
  });

  // The program running now: a generation number, so that an instance that
  // was replaced (after an import or a restart) reaches the page no more.
  let generation = 0;
  let program = null;      // the module of the running generation, once created
  let running = false;     // main has not returned yet
  let exitStatus = null;
  let audio = null;

  function showStatus(text) {
    statusLine.textContent = text;
  }

  // Keys typed while the program is still loading wait for it, as a
  // terminal keeps them until a program reads.
  let earlyInput = [];

  function sendToProgram(bytes) {
    if (!running) return;
    if (program) {
      program.balanzoInput(bytes);
    } else {
      earlyInput.push(bytes);
    }
  }

  function sendText(text) {
    sendToProgram(encoder.encode(text));
  }

  function wasmBinaryOfSingleFile() {
    const base64 = window.balanzoWasmBase64;
    if (typeof base64 !== 'string') return undefined;
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  // Resolves when the instance of the current generation has ended.
  let instanceEnded = Promise.resolve();

  async function startProgram() {
    // From here the instance running until now reaches the page no more.
    // If it still runs (an import starts the program again), it is told
    // that no more keys will come, and ends as at the end of a terminal's
    // input, saving nothing; the new one starts once it has (or after a
    // while all the same).
    const previous = running ? program : null;
    const previousEnded = instanceEnded;
    const mine = ++generation;
    let ended;
    instanceEnded = new Promise((resolve) => { ended = resolve; });
    program = null;
    running = false;
    exitStatus = null;
    earlyInput = [];
    endedBox.hidden = true;
    term.reset();
    term.options.disableStdin = false;
    const options = {
      balanzoWrite(bytes) {
        // The bytes may be a view of the program's memory: the widget parses
        // later, so it gets a copy.
        if (mine === generation) term.write(bytes.slice());
      },
      balanzoExit(status) {
        ended();
        if (mine === generation) programEnded(status);
      },
      print(text) { console.log(text); },
      printErr(text) { console.warn(text); },
    };
    const wasmBinary = wasmBinaryOfSingleFile();
    if (wasmBinary) options.wasmBinary = wasmBinary;
    running = true;
    if (previous) {
      previous.balanzoEndInput();
      await Promise.race([previousEnded, new Promise((resolve) => setTimeout(resolve, 2000))]);
      if (mine !== generation) return;
    }
    try {
      const module = await createBalanzo(options);
      if (mine !== generation) return;
      program = module;
      if (running) for (const bytes of earlyInput) program.balanzoInput(bytes);
      earlyInput = [];
    } catch (error) {
      if (mine !== generation) return;
      running = false;
      showStatus(`BALANZO could not start: ${error && error.message ? error.message : error}`);
      endedText.textContent = 'The program could not start.';
      endedBox.hidden = false;
    }
  }

  function programEnded(status) {
    running = false;
    exitStatus = status;
    term.options.disableStdin = true;
    term.blur();
    endedText.textContent = status === 0
      ? 'The program has ended.'
      : `The program has ended (exit status ${status}).`;
    endedBox.hidden = false;
    restartButton.focus();
  }

  function beep() {
    try {
      audio = audio || new AudioContext();
      const tone = audio.createOscillator();
      const volume = audio.createGain();
      tone.frequency.value = 800;
      volume.gain.value = 0.1;
      tone.connect(volume).connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + 0.15);
    } catch (error) {
      // No sound to be had: the bell stays silent.
    }
  }

  // The largest font size (in quarter pixels) at which the 80x25 screen
  // fits its box. The widget's cells grow with the font size, so one step
  // from the size shown comes close; a few quarter pixels less then make
  // sure of it.
  function fitScreen() {
    const screen = term.element && term.element.querySelector('.xterm-screen');
    const availableWidth = screenBox.clientWidth;
    const availableHeight = screenBox.clientHeight;
    if (!screen || availableWidth <= 0 || availableHeight <= 0) return;
    const size = term.options.fontSize;
    const width = screen.offsetWidth;
    const height = screen.offsetHeight;
    if (width <= 0 || height <= 0) return;
    let next = Math.max(4, Math.floor(size * Math.min(availableWidth / width, availableHeight / height) * 4) / 4);
    if (next !== size) term.options.fontSize = next;
    while (next > 4 && (screen.offsetWidth > availableWidth || screen.offsetHeight > availableHeight)) {
      next -= 0.25;
      term.options.fontSize = next;
    }
  }

  // A first guess of that size from the font's own measures, so that the
  // widget opens close to it.
  function estimatedFontSize() {
    const probe = 100;
    const context = document.createElement('canvas').getContext('2d');
    if (!context) return 16;
    context.font = `${probe}px ${FONT_FAMILY}`;
    const metrics = context.measureText('W');
    const cellWidth = metrics.width;
    const cellHeight = (metrics.fontBoundingBoxAscent || probe * 0.76) + (metrics.fontBoundingBoxDescent || probe * 0.24);
    const scale = Math.min(screenBox.clientWidth / (COLUMNS * cellWidth), screenBox.clientHeight / (ROWS * cellHeight));
    return Number.isFinite(scale) && scale > 0 ? Math.max(4, Math.floor(probe * scale * 4) / 4) : 16;
  }

  function exportSettings() {
    const bytes = program && typeof program.balanzoExportSettings === 'function'
      ? program.balanzoExportSettings() : null;
    if (!bytes) {
      showStatus('Nothing is stored yet: press S in the program to save the sheet.');
      return;
    }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = SETTINGS_NAME;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    showStatus(`${SETTINGS_NAME} exported (${bytes.length} bytes).`);
  }

  // The program checks the file with its own loader and stores it in place
  // of the old one only when the loader takes it; then it starts again on it.
  async function importSettings(file) {
    const module = program;
    if (!module || typeof module.balanzoImportSettings !== 'function') {
      showStatus('The program is not ready yet: try the import again in a moment.');
      return;
    }
    if (running && !window.confirm('Import replaces the stored sheet with the file and starts BALANZO again '
        + 'on it. Values not saved with S are lost. Import?')) {
      showStatus('Import cancelled.');
      return;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    let refusal;
    try {
      refusal = await module.balanzoImportSettings(bytes);
    } catch (error) {
      refusal = error && error.message ? error.message : String(error);
    }
    if (refusal) {
      showStatus(`${file.name} was not imported: ${refusal}. The stored sheet is kept.`);
      return;
    }
    showStatus(`${file.name} imported (${bytes.length} bytes).`);
    await startProgram();
    term.focus();
  }

  function pressKeyBarButton(button) {
    const bytes = KEY_BYTES[button.dataset.key];
    if (bytes === undefined) return;
    sendText(bytes);
  }

  function registerOfflineCache() {
    if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
    navigator.serviceWorker.register('sw.js').catch((error) => {
      console.warn('offline cache not available:', error);
    });
  }

  // What the tests read: the screen as the widget holds it, row by row with
  // trailing blanks dropped, and the cursor (1-based).
  window.balanzoScreen = () => {
    const buffer = term.buffer.active;
    const rows = [];
    for (let y = 0; y < ROWS; ++y) {
      const line = buffer.getLine(buffer.viewportY + y);
      rows.push(line ? line.translateToString(true).replace(/ +$/, '') : '');
    }
    const core = term._core;
    const hidden = core && core.coreService ? Boolean(core.coreService.isCursorHidden) : null;
    return {
      rows,
      cursor: { row: buffer.cursorY + 1, column: buffer.cursorX + 1, visible: hidden === null ? null : !hidden },
    };
  };
  window.balanzoPage = {
    get running() { return running; },
    get exitStatus() { return exitStatus; },
    get generation() { return generation; },
    get program() { return program; },
    get fontSize() { return term.options.fontSize; },
    terminal: term,
  };

  async function main() {
    term.onData((text) => sendText(text));
    term.onBell(beep);
    registerOfflineCache();
    // The program starts while the font loads; the widget keeps what it is
    // sent until it is shown.
    const started = startProgram();
    try {
      await document.fonts.load(`16px "BALANZO Mono"`);
    } catch (error) {
      // The fallback monospace font is measured instead.
    }
    term.options.fontSize = estimatedFontSize();
    term.open(screenBox);
    fitScreen();
    new ResizeObserver(() => fitScreen()).observe(screenBox);

    // The widget keeps the focus (and the phone its keyboard) when a button
    // is pressed.
    for (const button of document.querySelectorAll('#controls button')) {
      button.addEventListener('pointerdown', (event) => event.preventDefault());
    }
    for (const button of document.querySelectorAll('#keybar button')) {
      button.addEventListener('click', () => {
        pressKeyBarButton(button);
        if (running) term.focus();
      });
    }
    exportButton.addEventListener('click', () => {
      exportSettings();
      if (running) term.focus();
    });
    importButton.addEventListener('click', () => importPicker.click());
    importPicker.addEventListener('change', () => {
      const file = importPicker.files && importPicker.files[0];
      importPicker.value = '';
      if (file) importSettings(file);
    });
    restartButton.addEventListener('click', async () => {
      showStatus('');
      await startProgram();
      term.focus();
    });

    term.focus();
    await started;
  }

  main();
})();
