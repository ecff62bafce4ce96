// One way to drive the page in each of three engines, so that one session
// script runs in all of them: Chromium (Debian's chromium, puppeteer-core
// over CDP), Firefox (Debian's firefox-esr, puppeteer-core over WebDriver
// BiDi) and WebKit (WebKitGTK's MiniBrowser under its WebKitWebDriver, in
// an Xvfb of its own, over plain W3C WebDriver with fetch). No browser is
// downloaded; every start has a new empty profile.
//
//   const browser = await openBrowser('firefox');
//   const page = await browser.newPage();
//   await page.goto(url);
//   await page.typeText('1'); await page.press('Enter');
//   await page.waitForRow(22, MENU_LAST_ROW);
//   await browser.close();
//
// Every wait polls for the state it needs (a screen, a value in the page)
// with a generous limit that only a hang reaches; no protocol call is given
// a short time of its own, and no call waits inside the page.
//
// Where an engine falls short of the others, `browser.limits` says so:
//   focusEvents  false in headless Firefox: the page gets no focus events
//                and the widget draws its hollow cursor (keys still reach
//                the focused element).
//   minWidth     the narrowest window the engine can show (MiniBrowser:
//                about 447 px), for tests at a phone's width.
//   downloads    false where the engine saves no download to a folder the
//                test can name (MiniBrowser): what the page offers for
//                download is read from the page instead (download()).
import { execFileSync, spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  WAIT_LIMIT_MS, executable, launch, onPath, pressKey, puppeteer, sleep, typeText, waitForEnd, waitForRow,
  waitForScreen, waitForText, waitInPage,
} from './browser.mjs';

export const ENGINES = ['chromium', 'firefox', 'webkit'];

export { WAIT_LIMIT_MS };
// No protocol call is cut short: one that takes this long has hung.
const CALL_LIMIT_MS = 300000;
const POLL_MS = 50;

const MINIBROWSER_PLACES = [
  '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
  '/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
  '/usr/lib/x86_64-linux-gnu/webkitgtk-6.0/MiniBrowser',
  '/usr/lib/aarch64-linux-gnu/webkitgtk-6.0/MiniBrowser',
];

// What each engine needs on this machine, from the environment first:
// BALANZO_CHROMIUM, BALANZO_FIREFOX, BALANZO_WEBKIT_DRIVER and
// BALANZO_MINIBROWSER. null: not there.
export function findEngine(engine) {
  const named = (variable, ...names) => {
    const path = process.env[variable];
    if (path) return executable(path) ? path : null;
    return names.length ? onPath(...names) : null;
  };
  switch (engine) {
    case 'chromium': {
      const browser = named('BALANZO_CHROMIUM', 'chromium', 'chromium-browser');
      return browser ? { browser } : null;
    }
    case 'firefox': {
      const browser = named('BALANZO_FIREFOX', 'firefox-esr', 'firefox');
      return browser ? { browser } : null;
    }
    case 'webkit': {
      const driver = named('BALANZO_WEBKIT_DRIVER', 'WebKitWebDriver');
      const browser = process.env.BALANZO_MINIBROWSER
        ? (executable(process.env.BALANZO_MINIBROWSER) ? process.env.BALANZO_MINIBROWSER : null)
        : MINIBROWSER_PLACES.find(executable) || null;
      const xvfb = onPath('Xvfb');
      return driver && browser && xvfb && onPath('xauth') ? { driver, browser, xvfb } : null;
    }
    default:
      throw new Error(`no engine '${engine}' (one of ${ENGINES.join(', ')})`);
  }
}

// The engine the tests run in: BALANZO_ENGINE, set by run.sh (chromium by
// default).
export function currentEngine() {
  const engine = process.env.BALANZO_ENGINE || 'chromium';
  if (!ENGINES.includes(engine)) throw new Error(`BALANZO_ENGINE '${engine}' is not one of ${ENGINES.join(', ')}`);
  return engine;
}

// Polls until `test()` gives a truthy value, which it returns; after
// timeoutMs fails with what was waited for and, from `explain()`, the last
// state seen.
export async function poll(test, what, timeoutMs = WAIT_LIMIT_MS, explain = async () => '') {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > until) {
      const state = await explain().catch((error) => `(${error.message})`);
      throw new Error(`waited ${timeoutMs} ms in vain for ${what}${state ? `\n${state}` : ''}`);
    }
    await sleep(POLL_MS);
  }
}

// What every engine's page offers the tests; the engines differ only in
// the few primitives below it.
class EnginePage {
  // The screen as window.balanzoScreen() gives it.
  screen() { return this.evaluate(() => window.balanzoScreen()); }

  // The page's waits, as for a Chromium page (browser.mjs): they need only
  // evaluate().
  waitFor(fn, args, what, timeoutMs) { return waitInPage(this, fn, args, what, timeoutMs); }
  waitForScreen(test, what, timeoutMs) { return waitForScreen(this, test, what, timeoutMs); }
  waitForRow(row, text, timeoutMs) { return waitForRow(this, row, text, timeoutMs); }
  waitForText(text, timeoutMs) { return waitForText(this, text, timeoutMs); }
  // The program's end and its exit status.
  waitForEnd(timeoutMs) { return waitForEnd(this, timeoutMs); }

  // balanzo.ini as IndexedDB holds it (null: none yet), which is what a
  // reload finds: the program's own copy is written before it is stored,
  // and a reload may come in between.
  async storedFile() {
    const bytes = await this.evaluate(async () => {
      const program = window.balanzoPage && window.balanzoPage.program;
      if (!program) return null;
      const stored = await program.balanzoStoredFile('balanzo.ini');
      return stored ? Array.from(stored) : null;
    });
    return bytes ? Buffer.from(bytes) : null;
  }

  // What the page offers for download once `selector` is clicked: the file
  // saved in the browser's download folder, or, where the engine saves none
  // (limits.downloads false), the bytes of the link the page clicked.
  async download(selector, name) {
    if (this.browser.limits.downloads) {
      const file = join(this.browser.downloads, name);
      rmSync(file, { force: true });
      rmSync(`${file}.part`, { force: true });
      await this.click(selector);
      // Firefox, which tells no completion, may put an empty file under the
      // name first and write the bytes beside it: the file is read once it
      // is there, not empty, with nothing beside it, and alike in two
      // readings.
      let seen = null;
      await poll(() => {
        if (!existsSync(file) || existsSync(`${file}.part`)) return false;
        if (statSync(file).size === 0) return false;
        const now = readFileSync(file);
        const whole = seen !== null && seen.equals(now);
        seen = now;
        return whole;
      }, `the download of ${name}`);
      return seen;
    }
    await this.evaluate(() => {
      window.balanzoTestDownloads = [];
      if (window.balanzoTestDownloadsHooked) return;
      window.balanzoTestDownloadsHooked = true;
      const click = HTMLAnchorElement.prototype.click;
      HTMLAnchorElement.prototype.click = function clickAndKeep() {
        if (this.hasAttribute('download')) {
          window.balanzoTestDownloads.push(fetch(this.href).then((response) => response.arrayBuffer())
            .then((buffer) => ({ name: this.download, bytes: Array.from(new Uint8Array(buffer)) })));
        }
        return click.call(this);
      };
    });
    await this.click(selector);
    await this.waitFor(() => window.balanzoTestDownloads.length > 0, [], `the page to offer ${name}`);
    const offered = await this.evaluate(() => window.balanzoTestDownloads[0]);
    if (offered.name !== name) throw new Error(`the page offered '${offered.name}', not '${name}'`);
    return Buffer.from(offered.bytes);
  }
}

// Chromium and Firefox, through puppeteer-core.
class PuppeteerPage extends EnginePage {
  constructor(browser, page) {
    super();
    this.browser = browser;
    this.page = page;
  }

  goto(url) { return this.page.goto(url, { waitUntil: 'load', timeout: CALL_LIMIT_MS }); }
  reload() { return this.page.reload({ waitUntil: 'load', timeout: CALL_LIMIT_MS }); }

  download(selector, name) {
    return this.browser.download ? this.browser.download(this.page, selector, name) : super.download(selector, name);
  }
  evaluate(fn, ...args) { return this.page.evaluate(fn, ...args); }
  click(selector) { return this.page.click(selector); }
  setSize(width, height) { return this.page.setViewport({ width, height }); }
  close() { return this.page.close(); }

  // Printable text as typed; a character beyond ASCII as the press of a
  // key that gives it (in Chromium through CDP, as browser.mjs does; over
  // BiDi a key press carries any character).
  async typeText(text) {
    if (this.browser.engine === 'chromium') {
      await typeText(this.page, text);
      return;
    }
    for (const character of text) await this.page.keyboard.press(character);
  }

  // A key by its name ('Enter', 'ArrowLeft', 'Control+c', ...).
  press(key) { return pressKey(this.page, key); }
}

async function puppeteerBrowser(engine, found) {
  let opened;
  if (engine === 'chromium') {
    opened = await launch(found.browser);
  } else {
    const profile = mkdtempSync(join(tmpdir(), 'balanzo-web-firefox-'));
    const downloads = join(profile, 'Downloads');
    const browser = await puppeteer().launch({
      browser: 'firefox',
      executablePath: found.browser,
      headless: true,
      userDataDir: profile,
      defaultViewport: { width: 1280, height: 800 },
      protocolTimeout: CALL_LIMIT_MS,
      timeout: CALL_LIMIT_MS,
      extraPrefsFirefox: {
        'browser.download.dir': downloads,
        'browser.download.folderList': 2,
        'browser.download.useDownloadDir': true,
        'browser.download.always_ask_before_handling_new_types': false,
        'browser.download.start_downloads_in_tmp_dir': false,
        'browser.helperApps.neverAsk.saveToDisk': 'application/octet-stream',
        'browser.shell.checkDefaultBrowser': false,
        'app.update.enabled': false,
        'datareporting.policy.dataSubmissionEnabled': false,
      },
    });
    opened = {
      browser,
      downloads,
      async close() {
        await browser.close().catch(() => {});
        rmSync(profile, { recursive: true, force: true });
      },
    };
  }
  const version = await opened.browser.version();
  const result = {
    engine,
    version,
    downloads: opened.downloads,
    // Chromium tells when a download is complete (launch()'s download).
    download: opened.download,
    limits: { focusEvents: engine !== 'firefox', minWidth: 0, downloads: true },
    puppeteer: opened.browser,
    async newPage() {
      const page = await opened.browser.newPage();
      page.setDefaultTimeout(CALL_LIMIT_MS);
      return new PuppeteerPage(result, page);
    },
    close: () => opened.close(),
  };
  return result;
}

// WebKit: the W3C WebDriver protocol, one command at a time over fetch.
const WEBDRIVER_KEYS = {
  Enter: '\uE007', Escape: '\uE00C', Backspace: '\uE003', Tab: '\uE004',
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015',
  Home: '\uE011', End: '\uE010', Insert: '\uE016', Delete: '\uE017', Control: '\uE009',
};

class WebDriverPage extends EnginePage {
  constructor(browser, handle) {
    super();
    this.browser = browser;
    this.handle = handle;
  }

  async command(method, path, body) {
    await this.browser.switchTo(this.handle);
    return this.browser.command(method, path, body);
  }

  goto(url) { return this.command('POST', '/url', { url }); }
  reload() { return this.command('POST', '/refresh', {}); }

  evaluate(fn, ...args) {
    return this.command('POST', '/execute/sync', {
      script: `return (${fn.toString()}).apply(null, arguments);`,
      args,
    });
  }

  async click(selector) {
    const element = await this.command('POST', '/element', { using: 'css selector', value: selector });
    await this.command('POST', `/element/${Object.values(element)[0]}/click`, {});
  }

  setSize(width, height) { return this.command('POST', '/window/rect', { width, height }); }

  async keys(values) {
    const actions = [];
    for (const value of values) actions.push({ type: 'keyDown', value }, { type: 'keyUp', value });
    await this.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
    await this.command('DELETE', '/actions');
  }

  typeText(text) { return this.keys([...text]); }

  async press(key) {
    if (key.startsWith('Control+')) {
      const control = WEBDRIVER_KEYS.Control;
      const letter = key.slice('Control+'.length);
      await this.command('POST', '/actions', {
        actions: [{
          type: 'key',
          id: 'keyboard',
          actions: [{ type: 'keyDown', value: control }, { type: 'keyDown', value: letter },
            { type: 'keyUp', value: letter }, { type: 'keyUp', value: control }],
        }],
      });
      await this.command('DELETE', '/actions');
      return;
    }
    if (!WEBDRIVER_KEYS[key] && [...key].length !== 1) throw new Error(`no WebDriver key for '${key}'`);
    await this.keys([WEBDRIVER_KEYS[key] || key]);
  }

  // The tab closed; WebDriver then has no current window, so another that
  // is left becomes it (new tabs open from there).
  async close() {
    const left = await this.command('DELETE', '/window');
    this.browser.current = null;
    if (left.length > 0) await this.browser.switchTo(left[0]);
  }
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Xvfb on a display it chooses itself (-displayfd), so that several runs
// at once never meet on one, and open only to clients with its cookie (as
// xvfb-run makes one): `authority` is the file for them (XAUTHORITY).
function startXvfb(xvfb, folder) {
  const cookie = randomBytes(16).toString('hex');
  const serverAuthority = join(folder, 'Xvfb.auth');
  // The server takes every cookie in its file, whatever display it names.
  execFileSync('xauth', ['-q', '-f', serverAuthority, 'add', ':0', 'MIT-MAGIC-COOKIE-1', cookie], { stdio: 'ignore' });
  const child = keep(spawn(xvfb, ['-displayfd', '3', '-auth', serverAuthority, '-screen', '0', '1600x1200x24',
    '-nolisten', 'tcp'], { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] }));
  let errors = '';
  child.stderr.on('data', (data) => { errors += data; });
  return new Promise((resolve, reject) => {
    let text = '';
    child.stdio[3].on('data', (data) => {
      text += data;
      if (!text.includes('\n')) return;
      const display = `:${text.trim()}`;
      const authority = join(folder, 'Xauthority');
      execFileSync('xauth', ['-q', '-f', authority, 'add', display, 'MIT-MAGIC-COOKIE-1', cookie], { stdio: 'ignore' });
      resolve({ child, display, authority });
    });
    child.once('exit', (code) => reject(new Error(`Xvfb ended (${code}) before it showed a display: ${errors}`)));
    child.once('error', reject);
  });
}

// Should the test process end without closing the browser (an uncaught
// error, a closed output), what it started ends with it.
const started = new Set();
process.on('exit', () => {
  for (const child of started) child.kill('SIGTERM');
});

function keep(child) {
  started.add(child);
  child.once('exit', () => started.delete(child));
  return child;
}

function stopChild(child) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    child.once('exit', () => resolve());
    child.kill('SIGTERM');
  });
}

async function webkitBrowser(found) {
  const profile = mkdtempSync(join(tmpdir(), 'balanzo-web-webkit-'));
  let xvfb = null;
  let driver = null;
  try {
    xvfb = await startXvfb(found.xvfb, profile);
    const port = await freePort();
    // MiniBrowser keeps its data under XDG folders: a profile of its own.
    const env = {
      ...process.env,
      DISPLAY: xvfb.display,
      XAUTHORITY: xvfb.authority,
      HOME: profile,
      XDG_DATA_HOME: join(profile, 'data'),
      XDG_CACHE_HOME: join(profile, 'cache'),
      XDG_CONFIG_HOME: join(profile, 'config'),
    };
    delete env.WAYLAND_DISPLAY;
    driver = keep(spawn(found.driver, [`--port=${port}`, '--host=local'], { stdio: ['ignore', 'ignore', 'pipe'], env }));
    let driverErrors = '';
    driver.stderr.on('data', (data) => { driverErrors = (driverErrors + data).slice(-4000); });
    const base = `http://127.0.0.1:${port}`;
    const call = async (method, path, body) => {
      const response = await fetch(base + path, {
        method,
        headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
        body: body === undefined ? undefined : JSON.stringify(body),
        signal: AbortSignal.timeout(CALL_LIMIT_MS),
      });
      const reply = await response.json();
      if (!response.ok) {
        const { error, message } = reply.value || {};
        throw new Error(`WebDriver ${method} ${path}: ${error}: ${message}`);
      }
      return reply.value;
    };
    await poll(() => call('GET', '/status').then((status) => status.ready !== false, () => false),
      `WebKitWebDriver on port ${port} ${driverErrors}`);
    const session = await call('POST', '/session', {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': { binary: found.browser, args: ['--automation'] },
          timeouts: { script: CALL_LIMIT_MS, pageLoad: CALL_LIMIT_MS, implicit: 0 },
        },
      },
    });
    const prefix = `/session/${session.sessionId}`;
    const result = {
      engine: 'webkit',
      version: `WebKitGTK ${session.capabilities.browserVersion}`,
      downloads: null,
      limits: { focusEvents: true, minWidth: 447, downloads: false },
      current: null,
      command: (method, path, body) => call(method, prefix + path, body),
      async switchTo(handle) {
        if (this.current === handle) return;
        await call('POST', `${prefix}/window`, { handle });
        this.current = handle;
      },
      async newPage() {
        let handle;
        if (!this.firstUsed) {
          this.firstUsed = true;
          handle = await call('GET', `${prefix}/window`);
        } else {
          // A window of its own, not a tab: a tab behind another paints
          // nothing, and two pages may take keys in turn.
          ({ handle } = await call('POST', `${prefix}/window/new`, { type: 'window' }));
        }
        const page = new WebDriverPage(this, handle);
        await page.setSize(1280, 800);
        return page;
      },
      async close() {
        await call('DELETE', prefix).catch(() => {});
        await stopChild(driver);
        await stopChild(xvfb.child);
        rmSync(profile, { recursive: true, force: true });
      },
    };
    return result;
  } catch (error) {
    await stopChild(driver);
    await stopChild(xvfb?.child);
    rmSync(profile, { recursive: true, force: true });
    throw error;
  }
}

// openBrowser(engine) -> { engine, version, limits, downloads, newPage(),
// close() }: the engine started with a new empty profile.
export async function openBrowser(engine = currentEngine()) {
  const found = findEngine(engine);
  if (!found) throw new Error(`${engine} is not installed here (see web/tests/run.sh)`);
  return engine === 'webkit' ? webkitBrowser(found) : puppeteerBrowser(engine, found);
}

