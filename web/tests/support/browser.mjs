// Debian's chromium driven by puppeteer-core for the page's tests and
// benchmarks: no browser is downloaded; each launch gets a new empty
// profile. Where things are comes from the environment that run.sh sets:
//   BALANZO_CHROMIUM       the browser (else chromium on PATH)
//   BALANZO_NODE_MODULES   the node_modules folder holding puppeteer-core
//   BALANZO_PAGE_DIR       the page folder (build-web/page)
//   BALANZO_PAGE_SINGLE    the single-file page (build-web/page-single/balanzo.html)
//   BALANZO_NATIVE_PROGRAM the program built for this machine, for tmux
import { accessSync, constants, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { delimiter, join, resolve } from 'node:path';


export function executable(path) {
  try {
    accessSync(path, constants.X_OK);
    return true;
  } catch {
    return false;
  }
}

// The first of `names` found as an executable in a folder of PATH; null:
// none.
export function onPath(...names) {
  for (const folder of (process.env.PATH || '').split(delimiter)) {
    for (const name of names) {
      const path = join(folder, name);
      if (folder && executable(path)) return path;
    }
  }
  return null;
}

function findChromium() {
  const named = process.env.BALANZO_CHROMIUM;
  if (named) return executable(named) ? named : null;
  return onPath('chromium', 'chromium-browser');
}

// Long enough for a busy two-core machine; only a hang reaches it.
export const WAIT_LIMIT_MS = 60000;
// No protocol call is cut short (puppeteer's own limit is 180 s): a call
// that takes this long has hung.
const PROTOCOL_LIMIT_MS = 300000;

export function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (the tests are run by web/tests/run.sh)`);
  return value;
}

// puppeteer-core from BALANZO_NODE_MODULES.
export function puppeteer() {
  const modules = required('BALANZO_NODE_MODULES');
  return createRequire(join(resolve(modules), 'index.js'))('puppeteer-core');
}

// launch([chromium]) -> { browser, downloads, download(), close() }: a
// headless chromium (by default the one found) of its own profile; files the page downloads land in the folder
// `downloads`, and download(page, selector, name) clicks and gives the bytes
// of the file once the browser says it is complete.
export async function launch(chromium = findChromium()) {
  if (!chromium) throw new Error('chromium not found');
  const profile = mkdtempSync(join(tmpdir(), 'balanzo-web-profile-'));
  const downloads = join(profile, 'Downloads');
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`,
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer().launch({
    executablePath: chromium,
    // The headless flag is among the arguments above, as given.
    headless: false,
    args,
    defaultViewport: { width: 1280, height: 800 },
    protocolTimeout: PROTOCOL_LIMIT_MS,
    timeout: PROTOCOL_LIMIT_MS,
  });
  // Chromium puts an empty file under the name first and renames the bytes
  // over it when done: a download is read when its completion is reported,
  // not when its name appears.
  const events = await browser.target().createCDPSession();
  const names = new Map();
  const completed = [];
  events.on('Browser.downloadWillBegin', (event) => names.set(event.guid, event.suggestedFilename));
  events.on('Browser.downloadProgress', (event) => {
    if (event.state === 'completed') completed.push(names.get(event.guid));
  });
  await events.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });
  // Every wait of puppeteer's own (a navigation, a selector) as long as a
  // hang: the tests' waits are the tests' own.
  const newPage = browser.newPage.bind(browser);
  browser.newPage = async (...options) => {
    const page = await newPage(...options);
    page.setDefaultTimeout(PROTOCOL_LIMIT_MS);
    return page;
  };
  return {
    browser,
    downloads,
    async download(page, selector, name) {
      const file = join(downloads, name);
      rmSync(file, { force: true });
      const before = completed.length;
      await page.click(selector);
      const until = Date.now() + WAIT_LIMIT_MS;
      while (!completed.slice(before).includes(name)) {
        if (Date.now() > until) throw new Error(`${selector} downloaded no ${name}`);
        await sleep(50);
      }
      return readFileSync(file);
    },
    async close() {
      await browser.close().catch(() => {});
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// What window.balanzoScreen() of the page gives: 25 rows (trailing blanks
// dropped) and the cursor.
export function readScreen(page) {
  return page.evaluate(() => window.balanzoScreen());
}

export function screenText(screen) {
  const rows = screen.rows.map((row, i) => `${String(i + 1).padStart(2)}|${row}`).join('\n');
  const cursor = screen.cursor;
  return `${rows}\ncursor row ${cursor.row} column ${cursor.column}${cursor.visible === false ? ' (hidden)' : ''}`;
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls until test(screen) holds; fails with the last screen after timeoutMs.
export async function waitForScreen(page, test, what, timeoutMs = WAIT_LIMIT_MS) {
  const until = Date.now() + timeoutMs;
  let screen = null;
  for (;;) {
    // Before the page's script has run there is no screen yet.
    screen = await page.evaluate(() => (window.balanzoScreen ? window.balanzoScreen() : null));
    if (screen && test(screen)) return screen;
    if (Date.now() > until) {
      throw new Error(`the page never showed ${what}; its screen:\n${screen ? screenText(screen) : '(none yet)'}`);
    }
    await sleep(50);
  }
}

export function waitForRow(page, row, text, timeoutMs) {
  const want = text.replace(/ +$/, '');
  return waitForScreen(page, (screen) => screen.rows[row - 1] === want, `row ${row} reading '${want}'`, timeoutMs);
}

export function waitForText(page, text, timeoutMs) {
  return waitForScreen(page, (screen) => screen.rows.some((row) => row.includes(text)), `'${text}'`, timeoutMs);
}

// Polls fn(...args) in the page, one short call at a time, until it gives
// a truthy value, which it returns. (A wait inside the page, as puppeteer's
// waitForFunction does, is one protocol call as long as the wait.)
export async function waitInPage(page, fn, args, what, timeoutMs = WAIT_LIMIT_MS) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const value = await page.evaluate(fn, ...args);
    if (value) return value;
    if (Date.now() > until) throw new Error(`waited ${timeoutMs} ms in vain for ${what}`);
    await sleep(50);
  }
}

// Gives a key (action()) until done() holds: for the closing prompt, which
// discards the keys of its first moment. Each try waits longer for the end
// than the last, so that a busy machine is not given a second key it would
// take as typed after the end.
export async function repeatUntil(action, done, what, timeoutMs = WAIT_LIMIT_MS) {
  const until = Date.now() + timeoutMs;
  for (let wait = 500; ; wait = Math.min(wait * 2, 8000)) {
    await action();
    const stop = Date.now() + wait;
    do {
      if (await done()) return;
      await sleep(50);
    } while (Date.now() < stop);
    if (Date.now() > until) throw new Error(`waited ${timeoutMs} ms in vain for ${what}`);
  }
}

export const programEnded = (page) => page.evaluate(() => Boolean(window.balanzoPage
  && !window.balanzoPage.running && window.balanzoPage.exitStatus !== null));

export async function waitForEnd(page, timeoutMs = WAIT_LIMIT_MS) {
  await waitInPage(page, () => window.balanzoPage && !window.balanzoPage.running
    && window.balanzoPage.exitStatus !== null, [], 'the program to end', timeoutMs);
  return page.evaluate(() => window.balanzoPage.exitStatus);
}

// Typing through the widget, as a keyboard does. A character beyond ASCII
// comes as the press of a key that gives it (as on a keyboard whose layout
// has it), not as text inserted without a key, which the widget's
// screen-reader mode leaves to the screen reader.
const keySessions = new WeakMap();

export async function typeText(page, text) {
  for (const part of text.match(/[\x20-\x7e]+|[^\x20-\x7e]/gu) || []) {
    if (/^[\x20-\x7e]/.test(part)) {
      await page.keyboard.type(part);
      continue;
    }
    if (!keySessions.has(page)) keySessions.set(page, await page.createCDPSession());
    const session = keySessions.get(page);
    await session.send('Input.dispatchKeyEvent', { type: 'keyDown', key: part, text: part, unmodifiedText: part });
    await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: part });
  }
}

export async function pressKey(page, key) {
  if (key.startsWith('Control+')) {
    await page.keyboard.down('Control');
    await page.keyboard.press(key.slice('Control+'.length));
    await page.keyboard.up('Control');
  } else {
    await page.keyboard.press(key);
  }
}

// The main menu's last row, which the main screen shows once complete.
export const MENU_LAST_ROW = '  (9)  CROSSWEIGHT PERCENTAGE                 (ESC) QUIT';
export const NOTICE = '                   Initialization file does not exist';
export const CLOSING = 'Press any key to return to system';
export const UNITS_QUESTION = "  ENTER 'm' FOR METRIC OR 'i' FOR ENGLISH??";
