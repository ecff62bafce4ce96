// The page against the terminal: one session typed into the page and into
// the program built for this machine in tmux, the two screens compared on
// all 25 rows and the cursor after every step. First start (the notice, its
// pause, the units question), a full-size car's four corners, the solve
// from a total and three shares, the line editor's keys, a refused answer,
// a page, S (the two settings files alike, byte for byte), Escape; then a
// second start from the saved file and Ctrl-C at a prompt.
import assert from 'node:assert/strict';
import { after, test } from 'node:test';
import {
  MENU_LAST_ROW, NOTICE, UNITS_QUESTION, programEnded, readScreen, repeatUntil, required, typeText,
  waitForEnd, waitForRow, waitInPage,
} from './support/browser.mjs';
import { poll } from './support/driver.mjs';
import { servedPage } from './support/page_fixture.mjs';
import { bothSides, expectSameScreens } from './support/side_by_side.mjs';
import { TmuxProgram } from './support/tmux.mjs';

let page;
let native;

const fixture = servedPage({
  async prepare({ chromium }) {
    page = await chromium.browser.newPage();
    // When each part of the program's output reached the widget, kept from
    // the first byte: the notice's pause is timed by the page's own clock,
    // not by how soon a busy machine lets the test look.
    await page.evaluateOnNewDocument(() => {
      let value;
      Object.defineProperty(window, 'balanzoPage', {
        configurable: true,
        get() { return value; },
        set(page) {
          value = page;
          const terminal = page.terminal;
          const write = terminal.write.bind(terminal);
          const decoder = new TextDecoder('latin1');
          window.balanzoWrites = [];
          terminal.write = (data, ...rest) => {
            window.balanzoWrites.push({ at: performance.now(), text: typeof data === 'string' ? data : decoder.decode(data) });
            return write(data, ...rest);
          };
        },
      });
    });
    native = new TmuxProgram(required('BALANZO_NATIVE_PROGRAM'));
  },
});

after(async () => {
  native?.close();
});

const { compare, key, type, enterValue } = bothSides(() => ({ page, native }));

test('a session in the page shows what the terminal shows, step by step', async () => {
  // First start, no settings file on either side. The notice stands three
  // seconds: the terminal's is read first, and the page, started after it,
  // is waited for until it shows the same.
  await native.start();
  await native.waitForRow(10, NOTICE);
  const notice = await native.settledScreen({ timed: true });
  assert.equal(notice.rows[9], NOTICE.trimEnd(), 'the notice passed in the terminal before it was read');
  await page.goto(fixture.server.url, { waitUntil: 'load' });
  await expectSameScreens('the notice of the missing settings file', () => notice, () => readScreen(page));
  await native.waitForRow(10, UNITS_QUESTION);
  await waitForRow(page, 10, UNITS_QUESTION);
  const paused = await page.evaluate(() => {
    const at = (text) => window.balanzoWrites.find((write) => write.text.includes(text))?.at;
    return at("ENTER 'm' FOR METRIC") - at('Initialization file does not exist');
  });
  assert.ok(paused >= 2900, `the page's notice stood ${paused} ms, not its three seconds`);
  await compare('the units question after the pause');
  await type('i');
  await compare('the answer typed');
  await key('Enter');
  await waitForRow(page, 22, MENU_LAST_ROW);
  await compare('the main screen in pounds');
  // The widget's screen-reader mode gives the same text to read out (it
  // catches up on its own time).
  await waitInPage(page, () => {
    const tree = document.querySelector('.xterm-accessibility-tree');
    const text = tree ? tree.textContent : '';
    return text.includes('BALANZO v1.0') && text.includes('CROSSWEIGHT PERCENTAGE');
  }, [], "the screen reader's text of the main screen");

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
  const saved = await poll(() => native.settingsFile(), 'the program in tmux to save balanzo.ini');
  await waitInPage(page, () => window.balanzoPage.program.balanzoExportSettings() !== null, [],
    'the page to store balanzo.ini');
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
  const ended = await page.evaluate(() => window.balanzoPage.generation);
  await page.click('#restart');
  // The screen left by Escape is a main screen too: the new program's is
  // waited for once it runs.
  await waitInPage(page, (g) => window.balanzoPage.generation > g && window.balanzoPage.running, [ended],
    'Start again to start the program');
  await native.waitForRow(22, MENU_LAST_ROW);
  await waitForRow(page, 22, MENU_LAST_ROW);
  await compare('the main screen from the saved sheet');
  await type('3');
  await type('55');
  await compare('a prompt with a half-typed answer');
  await key('CtrlC');
  await compare('Ctrl-C at a prompt: the break and the closing prompt');
  // The closing prompt waits a moment before it takes its key: each side
  // is given it until it has ended.
  await repeatUntil(() => native.type('x'), () => native.ended(), 'the end in tmux after a key at the closing prompt');
  await repeatUntil(() => typeText(page, 'x'), () => programEnded(page), 'the end after a key at the closing prompt');
  assert.equal(await native.exitStatus(), 0);
  assert.equal(await waitForEnd(page), 0);
  await compare('the screen left at the end');
});
