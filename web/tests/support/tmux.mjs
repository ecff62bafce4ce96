// The program built for this machine in an 80x25 tmux pane of a private
// server, as the project's end-to-end tests run it: in a directory of its
// own, with the pane kept after the program ends so its last screen can be
// read, and its exit status recorded by the pane's shell.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { WAIT_LIMIT_MS, sleep } from './browser.mjs';

let serial = 0;

function quote(word) {
  return `'${String(word).replace(/'/g, "'\\''")}'`;
}

export class TmuxProgram {
  // program: the binary; dir: where it runs (a new empty one by default).
  constructor(program, dir) {
    this.program = program;
    this.root = mkdtempSync(join(tmpdir(), 'balanzo-web-tmux-'));
    this.dir = dir || mkdtempSync(join(this.root, 'dir-'));
    this.socket = `balanzo-web-${process.pid}-${++serial}`;
    this.run = 0;
  }

  tmux(...args) {
    return execFileSync('tmux', ['-L', this.socket, '-f', '/dev/null', ...args],
      { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  }

  // A fresh pane running the program; the previous one, if any, is ended.
  async start() {
    this.stopServer();
    this.run += 1;
    this.statusFile = join(this.root, `status${this.run}`);
    const script = join(this.root, `run${this.run}.sh`);
    this.pidFile = join(this.root, `pid${this.run}`);
    this.pid = null;
    // The shell stays, silent, after the program ended: the pane keeps the
    // screen as the program left it, and a key sent after the end is not
    // echoed (the echo is off before the program starts, and the program
    // leaves the terminal as it found it). The program's process id is
    // recorded, for its waits to be seen.
    writeFileSync(script, [
      `cd ${quote(this.dir)} || exit 126`,
      'stty -echo 2>/dev/null',
      `sh -c 'echo $$ > "$1" && exec env LC_ALL=C.UTF-8 "$2"' sh ${quote(this.pidFile)} ${quote(this.program)}`,
      'status=$?',
      `echo $status > ${quote(this.statusFile)}.tmp && mv ${quote(this.statusFile)}.tmp ${quote(this.statusFile)}`,
      'exec sleep 3600',
    ].join('\n'));
    this.tmux('new-session', '-d', '-s', 'main', '-x', '80', '-y', '25', `exec sh ${quote(script)}`,
      ';', 'set-option', '-g', 'status', 'off');
    const until = Date.now() + WAIT_LIMIT_MS;
    while (this.tmux('display-message', '-p', '-t', 'main', '#{pane_width}x#{pane_height}').trim() !== '80x25') {
      if (Date.now() > until) throw new Error('the tmux pane is not 80x25');
      await sleep(50);
    }
  }

  // The screen in the page's form, as the user reads it: rows (trailing
  // blanks dropped) and cursor. On a terminal that tells no cursor colour,
  // tmux among them, the program draws its cursor into its cell and hides
  // the terminal's own: an underscore on a blank in white that is not
  // bright (the program's text is bright white), or the cell in black on
  // light grey. That cell counts as the cursor shown, and its underscore as
  // the blank it is drawn on.
  screen() {
    const text = this.tmux('capture-pane', '-p', '-t', 'main');
    const rows = text.split('\n').slice(0, 25).map((row) => row.replace(/ +$/, ''));
    while (rows.length < 25) rows.push('');
    const [x, y, flag] = this.tmux('display-message', '-p', '-t', 'main', '#{cursor_x} #{cursor_y} #{cursor_flag}')
      .trim().split(' ').map(Number);
    const cursor = { row: y + 1, column: x + 1, visible: flag === 1 };
    if (!cursor.visible && y >= 0 && y < 25) {
      const cell = this.cell(y, x);
      if (cell.character === '_' && cell.foreground === 37 && cell.background === 40 && !cell.bold) {
        cursor.visible = true;
        const row = Array.from(rows[y].padEnd(x + 1));
        row[x] = ' ';
        rows[y] = row.join('').replace(/ +$/, '');
      } else if (cell.foreground === 30 && cell.background === 47 && !cell.bold) {
        cursor.visible = true;
      }
    }
    return { rows, cursor };
  }

  // The character and colours (SGR numbers as tmux gives them, 39 and 49
  // the defaults) of the cell at row y, column x (0-based).
  cell(y, x) {
    const line = Array.from(this.tmux('capture-pane', '-p', '-e', '-t', 'main', '-S', String(y), '-E', String(y))
      .replace(/\n$/, ''));
    const state = { foreground: 39, background: 49, bold: false };
    let column = 0;
    for (let i = 0; i < line.length; ++i) {
      if (line[i] === '\x1b' && line[i + 1] === '[') {
        let end = i + 2;
        while (end < line.length && line[end] !== 'm') ++end;
        for (const code of (line.slice(i + 2, end).join('') || '0').split(';').map(Number)) {
          if (code === 0) Object.assign(state, { foreground: 39, background: 49, bold: false });
          else if (code === 1) state.bold = true;
          else if (code === 22) state.bold = false;
          else if ((code >= 30 && code <= 39) || (code >= 90 && code <= 97)) state.foreground = code;
          else if ((code >= 40 && code <= 49) || (code >= 100 && code <= 107)) state.background = code;
        }
        i = end;
        continue;
      }
      if (column === x) return { character: line[i], ...state };
      column += 1;
    }
    return { character: ' ', ...state };
  }

  // Whether the program waits for its next key with nothing left to do: it
  // has ended, or it is blocked in poll with no time limit (ppoll with
  // none), as /proc/PID/syscall tells; with `timed`, a wait with a limit
  // counts too (a pause on the screen). Where the system does not tell (no
  // /proc, another machine), true: the screen's settling stands alone.
  waitsForKey(timed = false) {
    if (this.ended()) return true;
    if (this.pid === null) {
      if (!existsSync(this.pidFile)) return false;
      const pid = readFileSync(this.pidFile, 'utf8').trim();
      if (!pid) return false;
      this.pid = pid;
    }
    const calls = { x64: { poll: '7', ppoll: '271' }, arm64: { poll: null, ppoll: '73' } }[process.arch];
    let call;
    try {
      call = readFileSync(`/proc/${this.pid}/syscall`, 'utf8').trim().split(' ');
    } catch {
      return !existsSync('/proc/self/syscall') || !calls || this.ended();
    }
    if (!calls) return true;
    if (call[0] === calls.poll) return timed || call[3].startsWith('0xffffffff');
    if (call[0] === calls.ppoll) return timed || call[3] === '0x0';
    return false;
  }

  // The screen once it has stopped changing (two readings apart alike)
  // with the program waiting for its next key, so that a program kept
  // from the processor on a busy machine is not read as done; `timed`: or
  // in a pause (waitsForKey).
  async settledScreen({ timed = false, timeoutMs = WAIT_LIMIT_MS } = {}) {
    const until = Date.now() + timeoutMs;
    let last = JSON.stringify(this.screen());
    for (;;) {
      await sleep(150);
      const now = JSON.stringify(this.screen());
      if (now === last && this.waitsForKey(timed)) return JSON.parse(now);
      if (Date.now() > until) throw new Error('the tmux screen never settled');
      last = now;
    }
  }

  async waitForRow(row, text, timeoutMs = WAIT_LIMIT_MS) {
    const want = text.replace(/ +$/, '');
    const until = Date.now() + timeoutMs;
    while (this.screen().rows[row - 1] !== want) {
      if (Date.now() > until) throw new Error(`tmux row ${row} never read '${want}'`);
      await sleep(50);
    }
  }

  // Named tmux keys (Enter, Escape, C-c, Left, IC, DC, BSpace) or literal text.
  keys(...names) { this.tmux('send-keys', '-t', 'main', ...names); }
  type(text) { this.tmux('send-keys', '-t', 'main', '-l', '--', text); }

  ended() { return existsSync(this.statusFile); }

  async exitStatus(timeoutMs = WAIT_LIMIT_MS) {
    const until = Date.now() + timeoutMs;
    while (!existsSync(this.statusFile)) {
      if (Date.now() > until) throw new Error('the program in tmux did not end');
      await sleep(50);
    }
    return Number(readFileSync(this.statusFile, 'utf8').trim());
  }

  settingsFile() {
    const path = join(this.dir, 'balanzo.ini');
    return existsSync(path) ? readFileSync(path) : null;
  }

  stopServer() {
    try {
      this.tmux('kill-server');
    } catch {
      // No server was running.
    }
    // kill-server leaves the socket file behind.
    const uid = process.getuid?.() ?? 0;
    rmSync(join(process.env.TMUX_TMPDIR || '/tmp', `tmux-${uid}`, this.socket), { force: true });
  }

  close() {
    this.stopServer();
    rmSync(this.root, { recursive: true, force: true });
  }
}
