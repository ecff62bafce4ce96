// The page around BALANZO: the terminal widget that shows the program's
// 80x25 screen, the key bar for the keys a phone lacks or a browser keeps
// for itself, export and import of the settings file and export of the
// setups log, the Tools switch, the notice that the program has ended, and
// the offline cache.
//
// The program is the module balanzo.js builds (createBalanzo), on the code
// that index.html's loader compiled (or, in the single file, the inlined
// code): compiled once, so that every start of this page, a Start again or
// an import included, runs the version the page came with, whatever a newer
// version's service worker has cached since. Its output bytes go to the
// widget unchanged; the widget's input goes to the program as UTF-8 bytes,
// the way a terminal with a UTF-8 locale sends them.
'use strict';

(() => {
  // A browser that could not parse the widget's or the program's script
  // (one older than the loader's check knows of) has neither. The program's
  // script comes after this one in the page folder (programScript).
  if (window.balanzoUnable || typeof Terminal !== 'function'
      || (typeof createBalanzo !== 'function' && !window.balanzoProgramScript) || !window.balanzoScreenWords) {
    if (window.balanzoCannotRun) window.balanzoCannotRun();
    return;
  }

  const COLUMNS = 80;
  const ROWS = 25;
  const SETTINGS_NAME = 'balanzo.ini';
  // The setups log the program's tools write beside the settings file.
  const LOG_NAME = 'balanzo-setups.csv';
  // The program's option for its setup tools, and where the page remembers
  // that the Tools switch is on.
  const TOOLS_ARGUMENT = '--tools';
  const TOOLS_KEY = 'balanzo-tools';
  // The largest file Import takes: a settings file is about a hundred
  // bytes; a file many times larger is not one, and the program's loader
  // would have to hold all of it in its memory to say so.
  const IMPORT_LIMIT_BYTES = 8 * 1024 * 1024;
  // One bell's length: a bell rung while one sounds is not heard again.
  const BELL_MS = 150;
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
  const exportLogButton = document.getElementById('export-log');
  const toolsButton = document.getElementById('tools');
  const wholeButton = document.getElementById('whole-screen');
  const announcer = document.getElementById('announcements');
  const unstoredBox = document.getElementById('unstored');
  const unstoredText = document.getElementById('unstored-text');
  const unstoredButton = document.getElementById('unstored-download');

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
    // On once the program's first screen is painted (screenReaderMode
    // below): its copy for screen readers costs the first paint a lot on
    // a slow phone.
    screenReaderMode: false,
    allowProposedApi: false,
  });

  // The program running now: a generation number, so that an instance that
  // was replaced (after an import or a restart) reaches the page no more.
  let generation = 0;
  let program = null;      // the module of the running generation, once created
  let running = false;     // main has not returned yet
  let exitStatus = null;
  let audio = null;
  let programWrote = false;
  let bellEndsAt = 0;      // performance.now() when the bell sounding now ends

  // What the page last said, and what it says about the storage it was
  // given (which stays).
  let statusText = '';
  let storageNote = '';

  function showStatus(text) {
    statusText = text;
    statusLine.textContent = [statusText, storageNote].filter((part) => part).join(' ');
  }

  // The moments of the start-up, for bench/web/measure_page.mjs: each
  // marked the first time it comes.
  // Each mark once, at its first time: the output's is reached on every
  // write, so what has been marked is kept rather than looked up.
  const marked = new Set();
  function mark(name) {
    if (marked.has(name) || !performance.mark) return;
    marked.add(name);
    performance.mark(name);
  }

  // What went wrong, in words for the page, whatever the error says (a
  // runtime's own message, "Aborted(OOM)..." and the like, is for the
  // console, where it is logged).
  function inWords(error, words) {
    console.warn(words, error);
    return words;
  }

  // The screen as last said in words, the text typed since, and the
  // moment to say the next (announceChanges).
  let announced = null;
  let typedSinceAnnounced = '';
  let announcing = null;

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
    typedSinceAnnounced += text;
    sendToProgram(encoder.encode(text));
  }

  // The single file's program, inlined as base64.
  function wasmBinaryOfSingleFile() {
    const base64 = window.balanzoWasmBase64;
    if (typeof base64 !== 'string') return undefined;
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  // The program's script: in the single file already run; in the page
  // folder fetched beside its code (index.html's loader).
  const programScript = typeof createBalanzo === 'function' ? Promise.resolve() : window.balanzoProgramScript;

  // The program's compiled code, the same for every start of this page.
  const programCode = window.balanzoProgramCode || (() => {
    const bytes = wasmBinaryOfSingleFile();
    delete window.balanzoWasmBase64;
    return bytes ? WebAssembly.compile(bytes) : Promise.reject(new Error('the program is missing'));
  })();
  programCode.then(() => mark('balanzo-code'), () => {});

  // The Tools switch, remembered by the browser for the page's site.
  function toolsWanted() {
    try {
      return window.localStorage.getItem(TOOLS_KEY) === 'on';
    } catch (error) {
      return false;
    }
  }

  function rememberTools(on) {
    try {
      if (on) {
        window.localStorage.setItem(TOOLS_KEY, 'on');
      } else {
        window.localStorage.removeItem(TOOLS_KEY);
      }
    } catch (error) {
      // Not remembered (storage refused): the switch holds for this page.
    }
  }

  let toolsOn = toolsWanted();

  function showTools() {
    toolsButton.setAttribute('aria-pressed', toolsOn ? 'true' : 'false');
  }

  // The program's arguments: its setup tools, the scales connected.
  function programArguments() {
    return [...(toolsOn ? [TOOLS_ARGUMENT] : []), ...(window.balanzoScales ? window.balanzoScales.arguments() : [])];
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
    announced = null;
    term.options.disableStdin = false;
    let startFailed;
    const failure = new Promise((resolve, reject) => { startFailed = reject; });
    const options = {
      arguments: programArguments(),
      // The code compiled once; each start a new instance of it.
      instantiateWasm(imports, receiveInstance) {
        programCode
          .then((code) => WebAssembly.instantiate(code, imports).then((instance) => receiveInstance(instance, code)))
          .catch((error) => startFailed(error));
        return {};
      },
      balanzoStored() {
        keepStorage();
        // A later save stored: what the notice offered is older than it.
        if (mine === generation) unstoredBox.hidden = true;
      },
      balanzoNotStored(name, bytes) {
        if (mine === generation) offerUnstored(name, bytes);
      },
      // The runtime itself stopped (out of memory, a fault): the program
      // has ended, with the status of an unexpected failure.
      onAbort(what) {
        console.warn('BALANZO stopped:', what);
        ended();
        if (mine === generation && running) programEnded(2);
      },
      balanzoWrite(bytes) {
        mark('balanzo-output');
        programWrote = true;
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
    running = true;
    if (previous) {
      previous.balanzoEndInput();
      await Promise.race([previousEnded, new Promise((resolve) => setTimeout(resolve, 2000))]);
      if (mine !== generation) return;
    }
    try {
      await programScript;
      if (mine !== generation) return;
      const module = await Promise.race([createBalanzo(options), failure]);
      mark('balanzo-instance');
      if (mine !== generation) return;
      program = module;
      if (window.balanzoScales) window.balanzoScales.attach(module);
      if (running) for (const bytes of earlyInput) program.balanzoInput(bytes);
      earlyInput = [];
    } catch (error) {
      if (mine !== generation) return;
      running = false;
      showStatus(`BALANZO could not start: ${inWords(error, 'its code could not be loaded or run. '
        + 'Check the connection and reload the page.')}`);
      endedText.textContent = 'The program could not start.';
      endedBox.hidden = false;
    }
  }

  // The program's first screen, painted by the page while the program's
  // code is still on its way: the bytes the program itself writes first
  // (taken from its output when the page was built), on a visit that has
  // no stored sheet and starts the program with arguments they were taken
  // for. The program paints the same screen once it runs; keys typed in
  // the meantime wait for it (earlyInput).
  const firstScreens = window.balanzoFirstScreens || {};

  // Whether the browser's storage holds a settings file for the program
  // (settings_storage.js keeps its directory in IndexedDB): true, false,
  // or null where that cannot be told. Looked at without creating the
  // database where there is none.
  function settingsStored() {
    return new Promise((resolve) => {
      let request;
      try {
        request = indexedDB.open('/balanzo');
      } catch (error) {
        resolve(null);
        return;
      }
      request.onupgradeneeded = () => {
        request.transaction.abort();
      };
      request.onerror = (event) => {
        if (event && event.preventDefault) event.preventDefault();
        resolve(request.error && request.error.name === 'AbortError' ? false : null);
      };
      // Blocked (a deletion of the database waits for a page that held it
      // open): told once that has gone, before the program's own opening,
      // which comes after this one.
      request.onsuccess = () => {
        const db = request.result;
        try {
          if (!db.objectStoreNames.contains('FILE_DATA')) {
            db.close();
            resolve(false);
            return;
          }
          const found = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').count(`/balanzo/${SETTINGS_NAME}`);
          found.onsuccess = () => {
            db.close();
            resolve(found.result > 0);
          };
          found.onerror = () => {
            db.close();
            resolve(null);
          };
        } catch (error) {
          db.close();
          resolve(null);
        }
      };
    });
  }

  // What became of it: null until told, then 'painted', or why not
  // ('stored', 'unknown storage', 'no screen for the arguments', 'the
  // program was first').
  let firstScreenState = null;

  function paintFirstScreen(stored, args) {
    const text = firstScreens[args.join(' ')];
    if (programWrote || generation !== 1) {
      firstScreenState = 'the program was first';
    } else if (stored !== false) {
      firstScreenState = stored ? 'stored' : 'unknown storage';
    } else if (typeof text !== 'string') {
      firstScreenState = 'no screen for the arguments';
    } else {
      firstScreenState = 'painted';
    }
    if (firstScreenState !== 'painted') return;
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    term.write(bytes, () => mark('balanzo-first-screen'));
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

  // Persistent storage, asked for at the first save: without it a browser
  // may delete the sheet when space runs short.
  let storageAsked = false;

  function keepStorage() {
    if (storageAsked) return;
    storageAsked = true;
    const storage = navigator.storage;
    const said = (kept) => {
      storageNote = kept
        ? 'The browser keeps the stored sheet for good (persistent storage granted).'
        : 'The browser may delete the stored sheet when space runs short (persistent storage not granted): '
          + 'Export keeps a copy.';
      showStatus(statusText);
    };
    if (!storage || typeof storage.persist !== 'function') {
      said(false);
      return;
    }
    storage.persist().then((granted) => said(granted === true), () => said(false));
  }

  function beep() {
    const now = performance.now();
    if (now < bellEndsAt) return;
    bellEndsAt = now + BELL_MS;
    try {
      audio = audio || new AudioContext();
      const tone = audio.createOscillator();
      const volume = audio.createGain();
      tone.frequency.value = 800;
      volume.gain.value = 0.1;
      tone.connect(volume).connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + BELL_MS / 1000);
    } catch (error) {
      // No sound to be had: the bell stays silent.
    }
  }

  // The screen's size. It fits its box, but on a window held upright (a
  // phone in portrait) never below READABLE_PX, and when the browser is
  // zoomed in (its device pixels per CSS pixel grown since the page
  // loaded) it grows by the zoom too; where it is then larger than its box,
  // the box pans (the racer swipes it, and it follows the cursor and what
  // changed: followChanges). "Whole screen" shows it whole, fitted,
  // whatever its size.
  const READABLE_PX = 11;
  const loadedPixelRatio = window.devicePixelRatio || 1;
  let wholeScreen = false;
  let panning = false;

  const zoomedBy = () => Math.max(1, (window.devicePixelRatio || 1) / loadedPixelRatio);
  const upright = () => window.innerHeight > window.innerWidth;

  // The largest font size (in quarter pixels) at which the 80x25 screen
  // fits its box. The widget's cells grow with the font size, so one step
  // from the size shown comes close; a few quarter pixels less then make
  // sure of it.
  function fittingSize(screen, availableWidth, availableHeight) {
    const size = term.options.fontSize;
    let next = Math.max(4, Math.floor(size * Math.min(availableWidth / screen.offsetWidth,
      availableHeight / screen.offsetHeight) * 4) / 4);
    if (next !== size) term.options.fontSize = next;
    while (next > 4 && (screen.offsetWidth > availableWidth || screen.offsetHeight > availableHeight)) {
      next -= 0.25;
      term.options.fontSize = next;
    }
    return next;
  }

  function fitScreen() {
    const screen = term.element && term.element.querySelector('.xterm-screen');
    const availableWidth = screenBox.clientWidth;
    const availableHeight = screenBox.clientHeight;
    if (!screen || availableWidth <= 0 || availableHeight <= 0) return;
    if (screen.offsetWidth <= 0 || screen.offsetHeight <= 0) return;
    const fitting = fittingSize(screen, availableWidth, availableHeight);
    let size = fitting;
    if (!wholeScreen) {
      size = fitting * zoomedBy();
      if (upright()) size = Math.max(size, READABLE_PX);
      size = Math.floor(size * 4) / 4;
    }
    if (size !== term.options.fontSize) term.options.fontSize = size;
    const pans = size > fitting;
    if (pans !== panning) {
      panning = pans;
      screenBox.classList.toggle('panning', pans);
    }
    wholeButton.hidden = !pans && !wholeScreen;
    wholeButton.setAttribute('aria-pressed', wholeScreen ? 'true' : 'false');
  }

  // A screen larger than its box: the part shown moves to the cursor where
  // it shows (an answer being typed), else to what changed from `before`
  // to `after` (the screens as window.balanzoScreen gives them), as much of
  // it as fits from its start.
  function followChanges(before, after) {
    if (!panning) return;
    const screen = term.element && term.element.querySelector('.xterm-screen');
    if (!screen) return;
    const cellWidth = screen.offsetWidth / COLUMNS;
    const cellHeight = screen.offsetHeight / ROWS;
    let box = null;
    if (after.cursor.visible !== false) {
      box = { left: after.cursor.column - 1, right: after.cursor.column, top: after.cursor.row - 1, bottom: after.cursor.row };
    } else {
      after.rows.forEach((text, row) => {
        const old = before ? before.rows[row] || '' : '';
        if (old === text) return;
        const width = Math.max(old.length, text.length);
        let first = 0;
        while (first < width && old[first] === text[first]) ++first;
        let last = width - 1;
        while (last > first && old[last] === text[last]) --last;
        box = box || { left: first, right: last + 1, top: row, bottom: row + 1 };
        box = { left: Math.min(box.left, first), right: Math.max(box.right, last + 1), top: Math.min(box.top, row),
          bottom: Math.max(box.bottom, row + 1) };
      });
    }
    if (!box) return;
    const shown = (start, end, scrolled, view) => {
      if (start >= scrolled && end <= scrolled + view) return scrolled;
      return end - start > view ? start : Math.max(0, Math.min(start, end - view));
    };
    const origin = screen.getBoundingClientRect();
    const frame = screenBox.getBoundingClientRect();
    const x = origin.left - frame.left + screenBox.scrollLeft;
    const y = origin.top - frame.top + screenBox.scrollTop;
    screenBox.scrollTo({
      left: shown(x + box.left * cellWidth, x + box.right * cellWidth, screenBox.scrollLeft, screenBox.clientWidth),
      top: shown(y + box.top * cellHeight, y + box.bottom * cellHeight, screenBox.scrollTop, screenBox.clientHeight),
    });
  }

  function switchWholeScreen() {
    wholeScreen = !wholeScreen;
    fitScreen();
    if (!wholeScreen && announced) followChanges(null, announced);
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

  function download(bytes, name, type) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  // A file as the browser's storage holds it now (another tab may have
  // saved since this one read it), downloaded; `nothing` says why not.
  async function exportStored(name, type, nothing) {
    const module = program;
    if (!module || typeof module.balanzoStoredFile !== 'function') {
      showStatus('The program is not ready yet: try again in a moment.');
      return;
    }
    let bytes;
    try {
      bytes = await module.balanzoStoredFile(name);
    } catch (error) {
      showStatus(inWords(error, `${name} could not be read from the browser's storage.`));
      return;
    }
    if (!bytes) {
      showStatus(nothing);
      return;
    }
    download(bytes, name, type);
    showStatus(`${name} exported (${bytes.length} bytes).`);
  }

  function exportSettings() {
    return exportStored(SETTINGS_NAME, 'application/octet-stream',
      'Nothing is stored yet: press S in the program to save the sheet.');
  }

  function exportLog() {
    return exportStored(LOG_NAME, 'text/csv',
      `No setups log is stored yet: the program writes ${LOG_NAME} when a setup is logged in its setup tools `
      + '(switch Tools on).');
  }

  // Tools on or off: remembered, and the program starts again with or
  // without its option.
  async function switchTools() {
    const on = !toolsOn;
    if (running && !window.confirm(`BALANZO starts again ${on ? 'with' : 'without'} its setup tools. `
        + 'Values not saved with S are lost. Start again?')) {
      return;
    }
    toolsOn = on;
    rememberTools(on);
    showTools();
    showStatus(on ? 'Setup tools on: key 6 opens them.' : 'Setup tools off.');
    await startProgram();
    term.focus();
  }

  // The program checks the file with its own loader and stores it in place
  // of the old one only when the loader takes it; then it starts again on it.
  async function importSettings(file) {
    const module = program;
    if (!module || typeof module.balanzoImportSettings !== 'function') {
      showStatus('The program is not ready yet: try the import again in a moment.');
      return;
    }
    if (file.size > IMPORT_LIMIT_BYTES) {
      showStatus(`${file.name} was not imported: it is ${megabytes(file.size)}, far larger than a settings file `
        + `(Import takes files up to ${megabytes(IMPORT_LIMIT_BYTES)}). The stored sheet is kept.`);
      return;
    }
    if (running && !window.confirm('Import replaces the stored sheet with the file and starts BALANZO again '
        + 'on it. Values not saved with S are lost. Import?')) {
      showStatus('Import cancelled.');
      return;
    }
    let refusal;
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      refusal = await module.balanzoImportSettings(bytes);
    } catch (error) {
      refusal = inWords(error, 'it could not be read');
    }
    if (refusal) {
      showStatus(`${file.name} was not imported: ${refusal}. The stored sheet is kept.`);
      return;
    }
    showStatus(`${file.name} imported (${file.size} bytes).`);
    await startProgram();
    term.focus();
  }

  function megabytes(bytes) {
    return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
  }

  // A save the browser's storage refused (full, or never answering): the
  // program ends as at any failed save; the page says that nothing was
  // stored and offers the bytes it tried to store, so that nothing typed is
  // lost.
  let unstored = null;

  function offerUnstored(name, bytes) {
    unstored = { name, bytes: bytes.slice() };
    unstoredText.textContent = `${name} was not stored: the browser's storage refused it or did not answer. `
      + `Download the ${bytes.length} bytes it was to hold, and Import them later.`;
    unstoredButton.textContent = `Download ${name}`;
    unstoredBox.hidden = false;
  }

  function pressKeyBarButton(button) {
    const bytes = KEY_BYTES[button.dataset.key];
    if (bytes === undefined) return;
    sendText(bytes);
  }

  // The offline copy: once the browser holds every file of the page (the
  // worker is active), a first visit says so, so that a racer can load it
  // before leaving for the track.
  function registerOfflineCache() {
    if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
    const firstCopy = !navigator.serviceWorker.controller;
    navigator.serviceWorker.register('sw.js')
      .then(() => navigator.serviceWorker.ready)
      // Active is not yet done: its activation still completes the copy.
      .then((registration) => new Promise((resolve) => {
        const worker = registration.active;
        if (!worker || worker.state === 'activated') {
          resolve();
          return;
        }
        worker.addEventListener('statechange', () => {
          if (worker.state === 'activated') resolve();
        });
      }))
      .then(() => {
        if (firstCopy) showStatus('Ready offline: this browser now starts BALANZO with no network.');
      })
      .catch((error) => {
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
    get tools() { return toolsOn; },
    get firstScreen() { return firstScreenState; },
    terminal: term,
  };

  // The widget's screen-reader mode, on after the first paint of what the
  // program wrote: a screen reader then reads the screen's text and what is
  // typed, and the widget takes text from key presses and input-method
  // compositions. The widget brings its copy of the screen for screen
  // readers up to date at most once a second, so that after a change of the
  // whole screen the copy lagged and mixed old rows with new: here it
  // follows each paint, the rows of all paints since the last copy at once.
  // A copy of a few rows (a typed key's echo) is made in the paint's own
  // frame, just after the widget's rows: a copy made in a task after the
  // paint needed a frame of its own, and the browser then painted the next
  // key at its next frame's turn rather than at once (in Chromium the echo
  // took about 2 ms longer, half as long again). A copy of more rows (a new
  // screen) comes just after the paint, so that the paint does not wait for
  // it: a row costs the frame about half a millisecond (four times that on
  // a slow phone).
  const COPY_IN_FRAME_ROWS = 2;

  function screenReaderMode() {
    const painted = term.onRender(() => {
      if (!programWrote) return;
      painted.dispose();
      setTimeout(() => {
        term.options.screenReaderMode = true;
        const widgetLiveRegion = term.element.querySelector('.live-region');
        if (widgetLiveRegion) widgetLiveRegion.setAttribute('aria-live', 'off');
        copyAfterEachPaint();
      }, 0);
    });
  }

  function copyAfterEachPaint() {
    const core = term._core;
    const manager = core && core._accessibilityManager && core._accessibilityManager.value;
    const debouncer = manager && manager._liveRegionDebouncer;
    if (!debouncer || !('_debounceThresholdMS' in debouncer) || typeof debouncer.refresh !== 'function') return;
    debouncer._debounceThresholdMS = 0;
    const refresh = debouncer.refresh.bind(debouncer);
    let waiting = null;
    debouncer.refresh = (start, end, rows) => {
      const first = start === undefined ? 0 : start;
      const last = end === undefined ? rows - 1 : end;
      if (waiting) {
        waiting = { first: Math.min(waiting.first, first), last: Math.max(waiting.last, last), rows };
        return;
      }
      waiting = { first, last, rows };
      const copy = () => {
        const { first: from, last: to, rows: count } = waiting;
        waiting = null;
        refresh(from, to, count);
      };
      const inFrame = () => waiting.last - waiting.first < COPY_IN_FRAME_ROWS;
      if (!inFrame()) {
        setTimeout(copy, 0);
        return;
      }
      // Within the frame, once the widget's listeners of this paint are
      // done; grown past a few rows by then, after the paint all the same.
      queueMicrotask(() => {
        if (inFrame()) {
          copy();
        } else {
          setTimeout(copy, 0);
        }
      });
    };
  }

  // What changed on the screen, said in words (screen_words.js) in the
  // page's own live region, once the program's writes of a moment are all
  // in: the widget's own live region says the characters written, run
  // together ("1099109109910"), and is silenced (screenReaderMode).

  function announceChanges() {
    announcing = null;
    const screen = window.balanzoScreen();
    const parts = window.balanzoScreenWords.describe(announced, screen, typedSinceAnnounced);
    followChanges(announced, screen);
    announced = screen;
    typedSinceAnnounced = '';
    if (parts.length === 0) return;
    announcer.replaceChildren(...parts.map((text) => {
      const part = document.createElement('p');
      part.textContent = text;
      return part;
    }));
  }

  function announceAfterWrites() {
    term.onWriteParsed(() => {
      if (announcing === null) announcing = setTimeout(announceChanges, 0);
    });
  }

  // After a button's press the screen has the focus again (and a phone
  // its keyboard) when it was a tap or a click; pressed from the keyboard
  // (a click of no pointer), the focus stays on the button, to press it
  // again or move on.
  function backToScreen(event) {
    if (running && event.detail !== 0) term.focus();
  }

  function cursorShown() {
    const core = term._core;
    return Boolean(core && core.coreService && !core.coreService.isCursorHidden);
  }

  // Tab: where the program has no use for it (no answer is being typed:
  // the cursor is hidden) the browser's, moving on to the keys; while an
  // answer is typed, the line editor's (spaces to the next stop), and the
  // page says how to move on.
  function tabMovesOn(event) {
    if (event.key !== 'Tab' || event.shiftKey || event.ctrlKey || event.altKey || event.metaKey) return true;
    if (!running || !cursorShown()) return false;
    if (event.type === 'keydown') {
      showStatus('Tab types spaces into the answer. Once it is entered, Tab moves on to the keys; '
        + 'Shift+Tab leaves the screen at any time.');
    }
    return true;
  }

  async function main() {
    showTools();
    // Scales connected (scales.js) start the program again with live readings.
    if (window.balanzoScales) window.balanzoScales.setRestart(() => { startProgram(); });
    term.onData((text) => sendText(text));
    term.onBell(beep);
    term.attachCustomKeyEventHandler(tabMovesOn);
    announceAfterWrites();
    registerOfflineCache();
    // The program starts while the font loads; the widget keeps what it is
    // sent until it is shown.
    const firstArguments = programArguments();
    const stored = Object.keys(firstScreens).length > 0 ? settingsStored() : Promise.resolve(null);
    const started = startProgram();
    try {
      await document.fonts.load(`16px "BALANZO Mono"`);
    } catch (error) {
      // The fallback monospace font is measured instead.
    }
    mark('balanzo-font');
    term.options.fontSize = estimatedFontSize();
    screenReaderMode();
    term.open(screenBox);
    term.textarea.setAttribute('aria-describedby', 'screen-keys');
    fitScreen();
    mark('balanzo-open');
    stored.then((found) => paintFirstScreen(found, firstArguments));
    new ResizeObserver(() => fitScreen()).observe(screenBox);

    // The widget keeps the focus (and the phone its keyboard) when a button
    // is pressed.
    for (const button of document.querySelectorAll('#controls button')) {
      button.addEventListener('pointerdown', (event) => event.preventDefault());
    }
    for (const button of document.querySelectorAll('#keybar button')) {
      button.addEventListener('click', (event) => {
        pressKeyBarButton(button);
        backToScreen(event);
      });
    }
    exportButton.addEventListener('click', (event) => {
      exportSettings();
      backToScreen(event);
    });
    exportLogButton.addEventListener('click', (event) => {
      exportLog();
      backToScreen(event);
    });
    toolsButton.addEventListener('click', () => switchTools());
    wholeButton.addEventListener('click', (event) => {
      switchWholeScreen();
      backToScreen(event);
    });
    importButton.addEventListener('click', () => importPicker.click());
    unstoredButton.addEventListener('click', (event) => {
      if (unstored) download(unstored.bytes, unstored.name, 'application/octet-stream');
      backToScreen(event);
    });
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
