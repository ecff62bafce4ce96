// Faults the page once had, each shown where it was: a browser too old for
// the page gets words instead of a black screen; a long paste rings one
// bell at a time; an open tab keeps running its own version after a newer
// one took over the offline cache; Export gives what is stored, not this
// tab's copy, and the setups log beside it; persistent storage is asked for
// at the first save and the page says what the browser granted; the screen
// reader's copy follows each paint, never half old and half new, and a
// typed key's row in the frame that paints it; the key
// bar's names hold their labels and axe finds nothing; a first visit
// brings each file over the network once; the ZIP unpacks into one folder.
import assert from 'node:assert/strict';
import { cpSync, existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join } from 'node:path';
import { after, before, test } from 'node:test';
import {
  MENU_LAST_ROW, NOTICE, launch, required, typeText, waitForEnd, waitForRow, waitForScreen, waitInPage,
} from './support/browser.mjs';
import { firstStart, saveAndWait, setRightFront } from './support/sheet_steps.mjs';
import { serveFolder } from './support/static_server.mjs';

const PROMPT = '  RIGHT FRONT WEIGHT? ';

let pageDir;
let server;
const browsers = [];
const scratch = mkdtempSync(join(tmpdir(), 'balanzo-web-faults-'));

before(async () => {
  pageDir = required('BALANZO_PAGE_DIR');
  server = await serveFolder(pageDir);
});

after(async () => {
  for (const chromium of browsers) await chromium.close();
  await server?.stop();
  rmSync(scratch, { recursive: true, force: true });
});

async function newBrowser() {
  const chromium = await launch();
  browsers.push(chromium);
  return chromium;
}

async function newPage(chromium, prepare) {
  const page = await chromium.browser.newPage();
  page.on('dialog', (dialog) => dialog.accept());
  if (prepare) await page.evaluateOnNewDocument(prepare);
  return page;
}

const statusOf = (page) => page.$eval('#status', (line) => line.textContent);

async function waitForStatus(page, text) {
  await waitInPage(page, (wanted) => document.getElementById('status').textContent.includes(wanted),
    [text], `the status '${text}'`).catch(() => {});
  const status = await statusOf(page);
  assert.ok(status.includes(text), `the page says '${status}', not '${text}'`);
}

test('a browser that cannot run the page says so in words, and which versions can', async () => {
  const chromium = await newBrowser();
  const saysCannotRun = async (page, what) => {
    const text = await waitInPage(page, () => {
      const note = document.getElementById('cannot-run');
      return note && note.textContent;
    }, [], 'the note that the browser cannot run the page').catch(() => null);
    assert.ok(text, `${what}: the page says nothing`);
    assert.match(text, /cannot run BALANZO/, what);
    for (const version of ['Chrome', '94', 'Firefox 93', 'Safari 16.4']) assert.ok(text.includes(version), `${what}: ${text}`);
    return text;
  };

  // An engine without class static blocks, as the loader's check finds it:
  // nothing of the rest is fetched.
  const before = server.requests.length;
  const old = await newPage(chromium, () => {
    const RealFunction = Function;
    window.Function = new Proxy(RealFunction, {
      construct(target, args) {
        if (args.some((part) => String(part).includes('static {'))) throw new SyntaxError('Unexpected token {');
        return Reflect.construct(target, args);
      },
    });
  });
  await old.goto(server.url, { waitUntil: 'load' });
  await saysCannotRun(old, 'an engine the check refuses');
  const fetched = server.requests.slice(before);
  assert.ok(!fetched.includes('/balanzo.wasm'), 'the program was fetched for a browser that cannot run it');

  // An engine the check lets through that still cannot run the widget's
  // script: no Terminal comes of it.
  const parse = await newPage(chromium, () => {
    Object.defineProperty(window, 'Terminal', { configurable: false, get() { return undefined; }, set() {} });
  });
  await parse.goto(server.url, { waitUntil: 'load' });
  await saysCannotRun(parse, 'an engine that cannot run the widget');
});

test('a long paste at a prompt rings one bell at a time, and a bell after it rings again', async () => {
  const chromium = await newBrowser();
  // A stand-in for the sound: each tone's start and end on the page's clock.
  const page = await newPage(chromium, () => {
    window.balanzoTones = [];
    class FakeNode { connect(next) { return next; } }
    class FakeOscillator extends FakeNode {
      constructor() { super(); this.frequency = { value: 0 }; }
      start() { window.balanzoTones.push({ start: performance.now(), end: Infinity }); this.tone = window.balanzoTones.at(-1); }
      stop(when) { this.tone.end = this.tone.start + (when - performance.now() / 1000) * 1000; }
    }
    window.AudioContext = class {
      get currentTime() { return performance.now() / 1000; }
      get destination() { return new FakeNode(); }
      createOscillator() { return new FakeOscillator(); }
      createGain() { const gain = new FakeNode(); gain.gain = { value: 0 }; return gain; }
    };
  });
  await firstStart(page, server.url);
  await typeText(page, '1');
  await waitForRow(page, 11, PROMPT);
  // 10,000 characters at once, then Enter, which the program answers
  // ("Overflow", "Redo from start" and the question again) only after
  // every character before it.
  let answers = 0;
  const paste = async (count) => {
    await page.evaluate((n) => window.balanzoPage.terminal.paste(`${'1'.repeat(n)}\r`), count);
    answers += 1;
    await waitForScreen(page, (screen) => screen.rows.filter((row) => row.startsWith('Redo from start')).length === answers
      && screen.cursor.column === PROMPT.length + 1 && screen.rows[screen.cursor.row - 1].startsWith(PROMPT.trimEnd()),
    `the question asked again after paste ${answers}`);
    return page.evaluate(() => window.balanzoTones.map((tone) => ({ ...tone })));
  };
  const tones = await paste(10000);
  assert.ok(tones.length >= 1, 'the paste rang no bell at all');
  for (let i = 1; i < tones.length; ++i) {
    assert.ok(tones[i].start >= tones[i - 1].end - 1,
      `tone ${i + 1} of ${tones.length} started ${(tones[i - 1].end - tones[i].start).toFixed(1)} ms before the one before it ended`);
  }
  // Once the last has ended, the next refused character rings again.
  await waitInPage(page, (end) => performance.now() > end + 1, [tones.at(-1).end], 'the last bell to end');
  const later = await paste(256);
  assert.ok(later.length > tones.length, 'a bell after the last one had ended did not ring');
  assert.ok(later[tones.length].start >= tones.at(-1).end, 'the bell after the last one rang before it ended');
  for (let i = tones.length + 1; i < later.length; ++i) {
    assert.ok(later[i].start >= later[i - 1].end - 1, `tone ${i + 1} of ${later.length} overlapped the one before it`);
  }
});

test('an open tab keeps running its own version after a newer one has taken over the cache', async () => {
  // The page from a folder of its own, which "a new version" then replaces.
  const folder = join(scratch, 'site');
  cpSync(pageDir, folder, { recursive: true });
  const site = await serveFolder(folder);
  try {
    const chromium = await newBrowser();
    const page = await newPage(chromium);
    await page.goto(site.url, { waitUntil: 'load' });
    await waitForRow(page, 10, NOTICE);
    await waitInPage(page, () => navigator.serviceWorker.controller !== null, [],
      'the service worker to control the page');
    // The new version's program on the server, and its worker's clean-up:
    // the old cache is gone.
    writeFileSync(join(folder, 'balanzo.wasm'), Buffer.from('\0asm\x01\0\0\0 not this version'));
    await page.evaluate(async () => {
      for (const name of await caches.keys()) await caches.delete(name);
    });
    const asked = site.requests.filter((path) => path === '/balanzo.wasm').length;

    await typeText(page, 'm');
    await page.keyboard.press('Enter');
    await waitForRow(page, 22, MENU_LAST_ROW);
    await page.keyboard.press('Escape');
    await waitForEnd(page);
    await page.click('#restart');
    await waitForRow(page, 10, NOTICE);
    assert.equal(site.requests.filter((path) => path === '/balanzo.wasm').length, asked,
      'Start again fetched the program anew');
    const status = await statusOf(page);
    assert.ok(!status.includes('could not start'), status);
  } finally {
    await site.stop();
  }
});

test('Export gives the file as stored, which another tab saved; the setups log beside it', async () => {
  const chromium = await newBrowser();
  const first = await newPage(chromium);
  const second = await newPage(chromium);
  await firstStart(first, server.url);
  await setRightFront(first, '11');
  await saveAndWait(first);
  await second.goto(server.url, { waitUntil: 'load' });
  await waitForRow(second, 22, MENU_LAST_ROW);
  await setRightFront(second, '22');
  await saveAndWait(second);

  await first.bringToFront();
  const exported = await chromium.download(first, '#export', 'balanzo.ini');
  assert.ok(exported.toString('latin1').startsWith('1,22,0,0,0,22,'),
    `the first tab exported '${exported.toString('latin1')}', not the sheet stored by the second`);
  await waitForStatus(first, `balanzo.ini exported (${exported.length} bytes)`);

  // No setups log yet: the page says so and downloads nothing.
  await first.click('#export-log');
  await waitForStatus(first, 'No setups log is stored yet: the program writes balanzo-setups.csv when a setup is logged');
  assert.ok(!existsSync(join(chromium.downloads, 'balanzo-setups.csv')), 'a log was downloaded that does not exist');

  // A log as the program's tools store it, beside balanzo.ini: its bytes.
  const log = 'name,date,note,units,LF,RF,LR,RR\r\n"Test, one",2026-12-31,"a ""quoted"" note",kg,1,2,3,4\r\n';
  await second.evaluate((text) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/balanzo');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const transaction = open.result.transaction(['FILE_DATA'], 'readwrite');
      transaction.objectStore('FILE_DATA').put({
        timestamp: new Date(), mode: 0o100666, contents: new TextEncoder().encode(text),
      }, '/balanzo/balanzo-setups.csv');
      transaction.oncomplete = () => { open.result.close(); resolve(); };
      transaction.onerror = () => reject(transaction.error);
    };
  }), log);
  const csv = await chromium.download(first, '#export-log', 'balanzo-setups.csv');
  assert.equal(csv.toString('utf8'), log);
});

test('the first save asks for persistent storage and the page says what the browser granted', async () => {
  const chromium = await newBrowser();
  // The browser's answer, and how often it was asked.
  const withAnswer = async (granted) => {
    const page = await newPage(chromium);
    await page.evaluateOnNewDocument((answer) => {
      window.balanzoPersistAsked = 0;
      navigator.storage.persist = () => {
        window.balanzoPersistAsked += 1;
        return Promise.resolve(answer);
      };
    }, granted);
    return page;
  };
  const asked = (page) => page.evaluate(() => window.balanzoPersistAsked || 0);

  const granted = await withAnswer(true);
  await firstStart(granted, server.url);
  assert.equal(await asked(granted), 0, 'asked before anything was saved');
  await saveAndWait(granted);
  await waitForStatus(granted, 'persistent storage granted');
  await setRightFront(granted, '5');
  await saveAndWait(granted);
  assert.equal(await asked(granted), 1, 'asked again at a later save');

  const refused = await withAnswer(false);
  await refused.goto(server.url, { waitUntil: 'load' });
  await waitForRow(refused, 22, MENU_LAST_ROW);
  await saveAndWait(refused);
  await waitForStatus(refused, 'persistent storage not granted');
  assert.ok((await statusOf(refused)).includes('Export'), 'the page does not point to Export');
});

// The screen reader's copy exists once the widget's screen-reader mode is
// on, just after the program's first paint.
const screenReaderCopy = (page) => waitInPage(page,
  () => document.querySelector('.xterm-accessibility-tree') !== null, [], "the screen reader's copy");

test("the screen reader's copy follows each paint of a whole new screen, never mixed", async (t) => {
  const chromium = await newBrowser();
  const page = await newPage(chromium);
  await firstStart(page, server.url);
  await screenReaderCopy(page);
  // Every state the copy passes through, and when the widget painted what.
  await page.evaluate(() => {
    const tree = document.querySelector('.xterm-accessibility-tree');
    const rowsOfTree = () => Array.from(tree.children).filter((row) => row.getAttribute('role') === 'listitem')
      .map((row) => row.textContent.replace(/\u00a0/g, ' ').replace(/ +$/, ''));
    const record = { copies: [], paints: [] };
    window.balanzoCopies = record;
    new MutationObserver(() => record.copies.push({ at: performance.now(), rows: rowsOfTree() }))
      .observe(tree, { subtree: true, childList: true, characterData: true });
    window.balanzoPage.terminal.onRender(() => record.paints.push({ at: performance.now(), rows: window.balanzoScreen().rows }));
  });
  // A screen as painted last, once the widget holds nothing newer.
  const painted = (text) => waitInPage(page, (wanted) => {
    const last = window.balanzoCopies.paints.at(-1);
    const now = window.balanzoScreen().rows;
    return last && last.rows.some((row) => row.includes(wanted)) && last.rows.join('\n') === now.join('\n')
      && { rows: last.rows };
  }, [text], `the paint of '${text}'`);
  // The main screen painted again, then the help page, then the main screen
  // less than a second after it: the widget held such a copy back for up to
  // a second.
  await typeText(page, 'h');
  await painted('Press any key');
  await typeText(page, 'x');
  const main = await painted(MENU_LAST_ROW);
  const start = await page.evaluate(() => window.balanzoCopies.paints.length);
  await typeText(page, 'h');
  const help = await painted('Press any key');
  // The copy follows a paint in a task of the page's queued then: the key
  // goes after it (a browser may run a key's task first, and a copy of two
  // paints at once shows the later one).
  await page.evaluate(() => new Promise((resolve) => { setTimeout(resolve, 0); }));
  await typeText(page, 'x');
  await painted(MENU_LAST_ROW);
  const same = (a, b) => a.length === b.length && a.every((row, i) => row === b[i]);
  await waitInPage(page, (rows) => {
    const copies = window.balanzoCopies.copies;
    return copies.length > 0 && copies.at(-1).rows.join('\n') === rows.join('\n');
  }, [main.rows], "the copy of the main screen").catch(() => {});
  const { copies, paints } = await page.evaluate(() => window.balanzoCopies);
  const helpAt = paints.findIndex((paint, i) => i >= start && same(paint.rows, help.rows));
  const mainAt = paints.findIndex((paint, i) => i > helpAt && same(paint.rows, main.rows));
  assert.ok(helpAt >= 0 && mainAt >= 0, 'the help page and the main screen after it were not painted');
  // Each screen reaches the copy after its own paint and before the next
  // one's (the widget's own copy, held back up to a second, skipped the
  // help page): how soon is a figure of the machine, printed, not judged.
  for (const [name, screen, at] of [['help page', help, helpAt], ['main screen', main, mainAt]]) {
    const paint = paints[at];
    const next = paints.slice(at + 1).find((later) => !same(later.rows, screen.rows));
    const copied = copies.find((copy) => copy.at >= paint.at - 1 && same(copy.rows, screen.rows));
    assert.ok(copied, `the screen reader's copy never showed the ${name}`);
    assert.ok(!next || copied.at <= next.at, `the screen reader's copy of the ${name} came after the next paint`);
    t.diagnostic(`the copy of the ${name}: ${(copied.at - paint.at).toFixed(1)} ms after its paint`);
  }
  // In between, every copy is one whole screen or the other.
  const after = copies.filter((copy) => copy.at >= paints[helpAt].at - 1);
  for (const copy of after) {
    assert.ok(same(copy.rows, help.rows) || same(copy.rows, main.rows),
      `a copy mixed the two screens:\n${copy.rows.join('\n')}`);
  }
});

// A typed key's echo and its copy in one frame: a copy made in a task after
// the paint needed a frame of its own, and the browser then painted the
// next key at its next frame's turn rather than at once. Each paint's
// listeners are done before the frame's microtasks (which come before its
// layout and paint); the copy of the echo's row is made by then.
test("the screen reader's copy of a typed key's row is made in the frame that paints it", async () => {
  const chromium = await newBrowser();
  const page = await newPage(chromium);
  await firstStart(page, server.url);
  await screenReaderCopy(page);
  await typeText(page, '1');
  await waitForRow(page, 11, PROMPT);
  await page.evaluate(() => {
    const tree = document.querySelector('.xterm-accessibility-tree');
    window.balanzoRowOfTree = (y) => Array.from(tree.children).filter((row) => row.getAttribute('role') === 'listitem')[y]
      .textContent.replace(/\u00a0/g, ' ').replace(/ +$/, '');
  });
  // The question's screen copied (a copy of many rows comes after their
  // paint), before the keys.
  await waitInPage(page, (row) => window.balanzoRowOfTree(10) === row, [PROMPT.trimEnd()], "the copy of the question");
  await page.evaluate(() => {
    const term = window.balanzoPage.terminal;
    const rowOfTree = window.balanzoRowOfTree;
    window.balanzoEchoCopies = [];
    term.onRender(() => {
      const y = term.buffer.active.cursorY;
      const painted = window.balanzoScreen().rows[y];
      queueMicrotask(() => window.balanzoEchoCopies.push({ painted, copied: rowOfTree(y) }));
    });
  });
  const keys = '1234';
  for (const [i, key] of [...keys].entries()) {
    await typeText(page, key);
    await waitInPage(page, (row) => window.balanzoEchoCopies.some(({ painted }) => painted === row),
      [PROMPT + keys.slice(0, i + 1)], `the paint of key ${i + 1}`);
  }
  const copies = await page.evaluate(() => window.balanzoEchoCopies);
  for (let i = 1; i <= keys.length; ++i) {
    const row = PROMPT + keys.slice(0, i);
    const { copied } = copies.find(({ painted }) => painted === row);
    assert.equal(copied, row, `the screen reader's copy of key ${i}'s echo is not made in the frame that paints it`);
  }
});

test("the key bar's names hold their labels, the controls sit in a landmark, axe finds nothing", async () => {
  const chromium = await newBrowser();
  const page = await newPage(chromium);
  await firstStart(page, server.url);
  // The page as a screen reader meets it: with its copy of the screen.
  await screenReaderCopy(page);
  // (Whole screen shows only where the screen pans.)
  for (const button of await page.$$('#controls button:not([hidden])')) {
    const { visible, id } = await button.evaluate((element) => ({
      visible: element.textContent.trim(), id: element.dataset.key || element.id,
    }));
    const { name } = await page.accessibility.snapshot({ root: button, interestingOnly: false });
    // A single arrow is a symbol, which a name need not repeat.
    if ([...visible].length > 1) assert.ok(name.includes(visible), `the ${id} key shows '${visible}' but is named '${name}'`);
  }
  assert.ok(await page.$eval('#controls', (element) => element.closest('main, nav, aside, section[aria-label], '
    + '[role=region], [role=navigation], [role=complementary], [role=main]') !== null), '#controls is outside any landmark');

  const modules = required('BALANZO_NODE_MODULES');
  await page.addScriptTag({ path: join(modules, 'axe-core', 'axe.min.js') });
  const violations = await page.evaluate(async () => {
    const result = await window.axe.run(document, {
      rules: { 'label-content-name-mismatch': { enabled: true }, region: { enabled: true } },
    });
    return result.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((node) => node.target.join(' ')).join(', ')}`);
  });
  assert.deepEqual(violations, []);
});

test('a first visit brings each file over the network once', async (t) => {
  // A server of its own: the pages of the tests before, still open, may
  // ask theirs for sw.js at any time (the browser's update check).
  const own = await serveFolder(pageDir);
  t.after(() => own.stop());
  const chromium = await newBrowser();
  const page = await newPage(chromium);
  const before = own.requests.length;
  await page.goto(own.url, { waitUntil: 'load' });
  await waitForRow(page, 10, NOTICE);
  // The worker is in control once its install has put every file of the
  // version into its cache.
  await waitInPage(page, () => navigator.serviceWorker.controller !== null, [],
    'the service worker to control the page');
  const files = await page.evaluate(async () => {
    const names = (await caches.keys()).filter((name) => name.startsWith('balanzo-'));
    const cache = await caches.open(names[0]);
    return (await cache.keys()).map((request) => new URL(request.url).pathname);
  });
  assert.ok(files.includes('/balanzo.wasm') && files.includes('/'), `the offline cache holds ${files.join(', ')}`);
  const asked = own.requests.slice(before);
  // The browser fetches the manifest and its icons for itself, outside the
  // worker, at moments of its own: one of them may cross twice, once for
  // the browser and once for the offline copy (from a host that answers
  // "304 Not Modified", the second is a few bytes). The page's own files
  // cross once.
  const browsers = ['/manifest.webmanifest', '/icon-192.png', '/icon-512.png'];
  const twice = [...new Set(asked.filter((path, i) => asked.indexOf(path) !== i && !browsers.includes(path)))];
  assert.deepEqual(twice, [], `asked for more than once: ${twice.join(', ')} (all: ${asked.join(', ')})`);
  for (const path of files) assert.ok(asked.includes(path), `${path} is cached but was never fetched`);
});

// The names in a ZIP's central directory.
function zipNames(bytes) {
  const end = bytes.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  assert.ok(end >= 0, 'not a ZIP');
  const count = bytes.readUInt16LE(end + 10);
  let at = bytes.readUInt32LE(end + 16);
  const names = [];
  for (let i = 0; i < count; ++i) {
    assert.equal(bytes.readUInt32LE(at), 0x02014b50, 'a broken central directory');
    const nameLength = bytes.readUInt16LE(at + 28);
    const extra = bytes.readUInt16LE(at + 30);
    const comment = bytes.readUInt16LE(at + 32);
    names.push(bytes.subarray(at + 46, at + 46 + nameLength).toString('utf8'));
    at += 46 + nameLength + extra + comment;
  }
  return names;
}

test('the ZIP holds one folder named for the version, with the page in it', () => {
  const folder = dirname(pageDir);
  const zips = readdirSync(folder).filter((name) => /^balanzo-.+-web\.zip$/.test(name));
  assert.equal(zips.length, 1, `ZIPs beside the page folder: ${zips.join(', ')}`);
  const top = `${basename(zips[0], '.zip')}/`;
  const names = zipNames(readFileSync(join(folder, zips[0])));
  const outside = names.filter((name) => !name.startsWith(top));
  assert.deepEqual(outside, [], `outside ${top}`);
  for (const name of readdirSync(pageDir)) assert.ok(names.includes(top + name), `${top}${name} is missing`);
});
