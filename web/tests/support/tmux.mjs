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
    // The shell stays, silent, after the program ended: the pane keeps the
    // screen as the program left it, and a key sent after the end is not
    // echoed (the echo is off before the end is recorded).
    writeFileSync(script, [
      `cd ${quote(this.dir)} || exit 126`,
      `LC_ALL=C.UTF-8 ${quote(this.program)}`,
      'status=$?',
      'stty -echo 2>/dev/null',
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

  // The screen in the page's form: rows (trailing blanks dropped) and cursor.
  screen() {
    const text = this.tmux('capture-pane', '-p', '-t', 'main');
    const rows = text.split('\n').slice(0, 25).map((row) => row.replace(/ +$/, ''));
    while (rows.length < 25) rows.push('');
    const [x, y, flag] = this.tmux('display-message', '-p', '-t', 'main', '#{cursor_x} #{cursor_y} #{cursor_flag}')
      .trim().split(' ').map(Number);
    return { rows, cursor: { row: y + 1, column: x + 1, visible: flag === 1 } };
  }

  // The screen once it has stopped changing (two readings apart alike).
  async settledScreen(timeoutMs = WAIT_LIMIT_MS) {
    const until = Date.now() + timeoutMs;
    let last = JSON.stringify(this.screen());
    for (;;) {
      await sleep(150);
      const now = JSON.stringify(this.screen());
      if (now === last) return JSON.parse(now);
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
