// The page in the engine run.sh names (BALANZO_ENGINE: chromium, firefox
// or webkit), against the program built for this machine in tmux: the same
// keys on both sides and the two screens compared on all 25 rows and the
// cursor after every step. First start (the notice, the units question), a
// solve, the line editor's keys, the key bar's keys, S (the stored bytes and
// the exported ones against the file the program writes), a reload, Escape
// and Start again; the page offline after one visit; the single file from
// file://.
//
// Where an engine falls short (the driver's limits): WebKit's MiniBrowser
// saves no download where a test can find it, so its Export is read from
// the link the page offers; headless Firefox gives no focus events, which
// only the widget's drawing of its cursor shows.
import assert from 'node:assert/strict';
import { pathToFileURL } from 'node:url';
import { after, before, test } from 'node:test';
import { MENU_LAST_ROW, NOTICE, UNITS_QUESTION, required } from './support/browser.mjs';
import { currentEngine, openBrowser, poll } from './support/driver.mjs';
import { KEYS, KEY_BAR, compare, expectSameScreens } from './support/side_by_side.mjs';
import { serveFolder } from './support/static_server.mjs';
import { TmuxProgram } from './support/tmux.mjs';

const engine = currentEngine();
let browser;
const terminals = [];
const servers = [];

before(async () => {
  browser = await openBrowser(engine);
  console.log(`# ${engine}: ${browser.version}`);
});

after(async () => {
  for (const native of terminals) native.close();
  await browser?.close();
  for (const server of servers) await server.stop();
});

// The program in tmux, in a new empty directory.
function terminal() {
  const native = new TmuxProgram(required('BALANZO_NATIVE_PROGRAM'));
  terminals.push(native);
  return native;
}

async function serve() {
  const server = await serveFolder(required('BALANZO_PAGE_DIR'));
  servers.push(server);
  return server;
}

// Both sides: a key by name, text, a key of the page's key bar.
function both(page, native) {
  return {
    async key(name) {
      const [tmuxName, pageName] = KEYS[name];
      native.keys(tmuxName);
      await page.press(pageName);
    },
    async type(text) {
      native.type(text);
      await page.typeText(text);
    },
    async keyBar(name) {
      native.keys(KEY_BAR[name]);
      await page.click(`#keybar button[data-key="${name}"]`);
    },
    compare: (step) => compare(`${engine}: ${step}`, native, () => page.screen()),
  };
}

// The first start on both sides, to the main screen. The notice stands
// three seconds, so the terminal's is read first and the page, started
// after it, is waited for until it shows the same notice.
async function firstStart(page, native, url, units) {
  await native.start();
  await native.waitForRow(10, NOTICE);
  const notice = await native.settledScreen({ timed: true });
  assert.equal(notice.rows[9], NOTICE.trimEnd(), 'the notice passed in the terminal before it was read');
  await page.goto(url);
  await expectSameScreens(`${engine}: the notice of the missing settings file`, () => notice, () => page.screen());
  await native.waitForRow(10, UNITS_QUESTION);
  await page.waitForRow(10, UNITS_QUESTION);
  const keys = both(page, native);
  await keys.compare('the units question');
  await keys.type(units);
  await keys.key('Enter');
  await page.waitForRow(22, MENU_LAST_ROW);
  await keys.compare('the main screen');
  return keys;
}

test(`${engine}: a session in the page shows what the terminal shows, and saves its bytes`, async () => {
  const server = await serve();
  const page = await browser.newPage();
  const native = terminal();
  const keys = await firstStart(page, native, server.url, 'i');

  // Four corners, then the solve from a total and three shares.
  const enter = async (menuKey, value, step) => {
    await keys.type(menuKey);
    await keys.type(value);
    await keys.key('Enter');
    await keys.compare(step);
  };
  await enter('1', '700', 'right front 700');
  await enter('2', '690', 'right rear 690');
  await enter('3', '720', 'left rear 720');
  await enter('4', '710', 'left front 710');
  await enter('5', '3000', 'a total of 3000');
  await enter('7', '48.5', 'front 48.5 %');
  await enter('8', '52', 'right 52 %');
  await enter('9', '50.5', 'cross 50.5 %');

  // The line editor's keys from the keyboard.
  await keys.type('1');
  await keys.type('12345');
  await keys.compare('a line typed');
  await keys.key('Left');
  await keys.key('Left');
  await keys.key('Insert');
  await keys.type('9');
  await keys.compare('a character inserted');
  await keys.key('Home');
  await keys.key('Delete');
  await keys.compare('the first character deleted');
  await keys.key('End');
  await keys.key('Backspace');
  await keys.compare('the last character rubbed out');
  await keys.key('Right');
  await keys.type('é½');
  await keys.compare('letters of the PC set typed');
  await keys.key('Escape');
  await keys.compare('Escape clears the answer');
  await keys.type('705');
  await keys.key('Enter');
  await keys.compare('the edited value taken');

  // The same keys from the key bar.
  await keys.type('2');
  await keys.type('6543');
  for (const name of ['left', 'left', 'ctrl-t', 'insert']) await keys.keyBar(name);
  await keys.type('1');
  await keys.compare('the key bar: left, Ctrl-T, insert');
  for (const name of ['home', 'delete', 'end', 'up', 'down', 'right']) await keys.keyBar(name);
  await keys.compare('the key bar: home, delete, end, up, down, right');
  await keys.keyBar('escape');
  await keys.compare('the key bar: escape');
  await keys.type('695');
  await keys.key('Enter');
  await keys.compare('the answer after the key bar');

  // S: the program in tmux writes balanzo.ini, the page stores the same
  // bytes and Export gives them.
  await keys.type('s');
  await keys.compare('after S');
  const saved = await poll(() => native.settingsFile(), 'the program in tmux to save balanzo.ini');
  const stored = await poll(() => page.storedFile(), 'the page to store balanzo.ini');
  assert.deepEqual(stored, saved, 'the page stored other bytes than the program writes');
  assert.deepEqual(await page.download('#export', 'balanzo.ini'), saved, 'Export gave other bytes');

  // A reload starts on the stored sheet, as the program does on its file.
  await page.reload();
  await native.start();
  await page.waitForRow(22, MENU_LAST_ROW);
  await keys.compare('the main screen after a reload');

  // Escape ends both, the screen as drawn; Start again loads the sheet.
  await keys.key('Escape');
  assert.equal(await native.exitStatus(), 0);
  assert.equal(await page.waitForEnd(), 0);
  await keys.compare('the screen left by Escape');
  assert.equal(await page.evaluate(() => document.getElementById('ended').hidden), false,
    'the page does not say the program ended');
  await native.start();
  const ended = await page.evaluate(() => window.balanzoPage.generation);
  await page.click('#restart');
  // The screen left by Escape is a main screen too: the new program's is
  // waited for once it runs.
  await page.waitFor((g) => window.balanzoPage.generation > g && window.balanzoPage.running, [ended],
    'Start again to start the program');
  await page.waitForRow(22, MENU_LAST_ROW);
  await keys.compare('the main screen after Start again');
  await keys.type('3');
  await keys.type('55');
  await keys.compare('a prompt after Start again');
});

test(`${engine}: after one visit the page starts with no network`, async () => {
  const server = await serve();
  const page = await browser.newPage();
  await page.goto(server.url);
  await page.waitForRow(10, NOTICE);
  await page.waitFor(() => navigator.serviceWorker.controller !== null, [], 'the service worker to control the page');
  await server.stop();
  servers.splice(servers.indexOf(server), 1);
  await page.reload();
  await page.waitForRow(10, NOTICE);
  await page.waitForRow(10, UNITS_QUESTION);
  await page.typeText('m');
  await page.press('Enter');
  await page.waitForRow(22, MENU_LAST_ROW);
  await page.close();
});

test(`${engine}: the single-file page runs from file:// and keeps its sheet`, async () => {
  const page = await browser.newPage();
  const url = pathToFileURL(required('BALANZO_PAGE_SINGLE')).href;
  const native = terminal();
  const keys = await firstStart(page, native, url, 'm');
  await keys.type('1');
  await keys.type('345');
  await keys.key('Enter');
  await keys.compare('a corner typed');
  await keys.type('s');
  const saved = await poll(() => native.settingsFile(), 'the program in tmux to save balanzo.ini');
  assert.deepEqual(await poll(() => page.storedFile(), 'the page to store balanzo.ini'), saved,
    'the single file stored other bytes than the program writes');
  await page.reload();
  await native.start();
  await page.waitForRow(22, MENU_LAST_ROW);
  await keys.compare('the single file reloaded on its stored sheet');
});
