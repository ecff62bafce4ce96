// The page against the terminal: one session typed into the page and into
// the program built for this machine in tmux, the two screens compared on
// all 25 rows and the cursor after every step. First start (the notice, its
// pause, the units question), a full-size car's four corners, the solve
// from a total and three shares, the line editor's keys, a refused answer,
// a page, S (the two settings files alike, byte for byte), Escape; then a
// second start from the saved file and Ctrl-C at a prompt.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import {
  MENU_LAST_ROW, NOTICE, UNITS_QUESTION, launch, pressKey, readScreen, required,
  screenText, sleep, typeText, waitForEnd, waitForRow,
} from './support/browser.mjs';
import { serveFolder } from './support/static_server.mjs';
import { TmuxProgram } from './support/tmux.mjs';

let server;
let chromium;
let page;
let native;

before(async () => {
  server = await serveFolder(required('BALANZO_PAGE_DIR'));
  chromium = await launch();
  page = await chromium.browser.newPage();
  native = new TmuxProgram(required('BALANZO_NATIVE_PROGRAM'));
});

after(async () => {
  native?.close();
  await chromium?.close();
  await server?.stop();
});

function sameScreen(a, b) {
  if (a.rows.some((row, i) => row !== b.rows[i])) return false;
  if (a.cursor.row !== b.cursor.row || a.cursor.column !== b.cursor.column) return false;
  return a.cursor.visible === null || b.cursor.visible === null || a.cursor.visible === b.cursor.visible;
}

function differences(terminal, web) {
  const lines = [];
  terminal.rows.forEach((row, i) => {
    if (row !== web.rows[i]) lines.push(`row ${i + 1}:\n  tmux '${row}'\n  page '${web.rows[i]}'`);
  });
  const [t, w] = [terminal.cursor, web.cursor];
  if (t.row !== w.row || t.column !== w.column || (w.visible !== null && t.visible !== w.visible)) {
    lines.push(`cursor: tmux ${t.row},${t.column}${t.visible ? '' : ' hidden'}; `
      + `page ${w.row},${w.column}${w.visible === false ? ' hidden' : ''}`);
  }
  return lines.join('\n');
}

// The terminal's screen once settled, and the page's once it shows the same
// (it runs on its own time); a difference that lasts fails the step.
async function compare(step, timeoutMs = 10000) {
  const terminal = await native.settledScreen();
  const until = Date.now() + timeoutMs;
  let web;
  for (;;) {
    web = await readScreen(page);
    if (sameScreen(terminal, web)) return terminal;
    if (Date.now() > until) break;
    await sleep(50);
  }
  assert.fail(`${step}: the page differs from the terminal\n${differences(terminal, web)}\n`
    + `tmux:\n${screenText(terminal)}\npage:\n${screenText(web)}`);
}

// One key on both: [tmux key name, page key name].
const KEYS = {
  Enter: ['Enter', 'Enter'],
  Escape: ['Escape', 'Escape'],
  Left: ['Left', 'ArrowLeft'],
  Right: ['Right', 'ArrowRight'],
  Home: ['Home', 'Home'],
  End: ['End', 'End'],
  Insert: ['IC', 'Insert'],
  Delete: ['DC', 'Delete'],
  Backspace: ['BSpace', 'Backspace'],
  CtrlC: ['C-c', 'Control+c'],
};

async function key(name) {
  const [tmuxName, pageName] = KEYS[name];
  native.keys(tmuxName);
  await pressKey(page, pageName);
}

async function type(text) {
  native.type(text);
  await typeText(page, text);
}

async function enterValue(menuKey, value, step) {
  await type(menuKey);
  await type(value);
  await key('Enter');
  await compare(step);
}

test('a session in the page shows what the terminal shows, step by step', async () => {
  // First start, no settings file on either side.
  await native.start();
  await page.goto(server.url, { waitUntil: 'load' });
  await waitForRow(page, 10, NOTICE, 10000);
  const noticeSeen = Date.now();
  await native.waitForRow(10, NOTICE);
  await compare('the notice of the missing settings file');
  await native.waitForRow(10, UNITS_QUESTION, 6000);
  await waitForRow(page, 10, UNITS_QUESTION, 6000);
  const paused = Date.now() - noticeSeen;
  // Three seconds, less what the polling may have missed of them.
  assert.ok(paused >= 2000, `the page's notice stood ${paused} ms, not its three seconds`);
  await compare('the units question after the pause');
  await type('i');
  await compare('the answer typed');
  await key('Enter');
  await waitForRow(page, 22, MENU_LAST_ROW);
  await compare('the main screen in pounds');
  // The widget's screen-reader mode gives the same text to read out (it
  // catches up on its own time).
  const spoken = await page.waitForFunction(() => {
    const tree = document.querySelector('.xterm-accessibility-tree');
    const text = tree ? tree.textContent : '';
    return text.includes('BALANZO v1.0') && text.includes('CROSSWEIGHT PERCENTAGE');
  }, { timeout: 5000 }).then(() => true, () => false);
  assert.ok(spoken, "the screen reader's text lacks the main screen");

  // A full-size car: four-digit sums in every row.
  await enterValue('1', '700', 'right front 700');
  await enterValue('2', '690', 'right rear 690');
  await enterValue('3', '720', 'left rear 720');
  await enterValue('4', '710', 'left front 710');

  // The solve from a total and the front, right and cross shares.
  await enterValue('5', '3000', 'a total of 3000');
  await enterValue('7', '48.5', 'front 48.5 %');
  await enterValue('8', '52', 'right 52 %');
  await enterValue('9', '50.5', 'cross 50.5 %');

  // The line editor: moving, overwriting, inserting, deleting; Ctrl-T from
  // the key bar (a browser keeps it for itself), twice.
  await type('1');
  await type('12345');
  await compare('a line typed');
  await key('Left');
  await key('Left');
  await key('Insert');
  await type('9');
  await compare('a character inserted');
  await key('Home');
  await key('Delete');
  await compare('the first character deleted');
  await key('End');
  await key('Backspace');
  await compare('the last character rubbed out');
  native.keys('C-t');
  await page.click('#keybar button[data-key="ctrl-t"]');
  await compare('Ctrl-T');
  native.keys('C-t');
  await page.click('#keybar button[data-key="ctrl-t"]');
  await compare('Ctrl-T again');
  await key('Left');
  await type('7');
  await compare('a character overwritten');
  // Characters of the PC set beyond ASCII, typed as a keyboard does.
  await type('é½');
  await compare('letters of the PC set typed');
  await key('Enter');
  await compare('the edited value taken');

  // A refused answer, then a good one.
  await type('2');
  await type('12abc');
  await key('Enter');
  await compare('a refused answer');
  await type('650');
  await key('Enter');
  await compare('the answer after the refusal');

  // A page, and any key back.
  await type('h');
  await compare('the help page');
  await type('x');
  await compare('back from the help page');

  // S: the same bytes on both sides (the screen does not change, so the
  // files are waited for).
  await type('s');
  await compare('after S');
  for (let i = 0; i < 100 && !native.settingsFile(); ++i) await sleep(50);
  const saved = native.settingsFile();
  assert.ok(saved, 'the program in tmux saved no settings file');
  await page.waitForFunction(() => window.balanzoPage.program.balanzoExportSettings() !== null, { timeout: 5000 })
    .catch(() => {});
  const stored = await page.evaluate(() => Array.from(window.balanzoPage.program.balanzoExportSettings() || []));
  assert.deepEqual(Buffer.from(stored), saved, 'the page stored other bytes than the program writes');

  // Escape: the program ends with the screen as drawn.
  await key('Escape');
  assert.equal(await native.exitStatus(), 0);
  assert.equal(await waitForEnd(page), 0);
  await compare('the screen left by Escape');
  assert.equal(await page.$eval('#ended', (box) => box.hidden), false, 'the page does not say the program ended');

  // A second start loads the saved sheet; Ctrl-C at a prompt ends it.
  await native.start();
  await page.click('#restart');
  await native.waitForRow(22, MENU_LAST_ROW);
  await waitForRow(page, 22, MENU_LAST_ROW);
  await compare('the main screen from the saved sheet');
  await type('3');
  await type('55');
  await compare('a prompt with a half-typed answer');
  await key('CtrlC');
  await compare('Ctrl-C at a prompt: the break and the closing prompt');
  // The closing prompt waits a moment before it takes its key.
  await sleep(1200);
  await type('x');
  assert.equal(await native.exitStatus(), 0);
  assert.equal(await waitForEnd(page), 0);
  await compare('the screen left at the end');
});
