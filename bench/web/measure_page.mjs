// The page's figures, in Debian's chromium on a loopback server:
//   size   everything the first visit loads (the page and what the service
//          worker keeps for offline use), each file gzip -9 and Brotli (as
//          the page build precompressed it), and the sums; in headless
//          Chromium, which fetches no manifest icons of its own
//   load   cold load to the complete main screen: no HTTP cache, no service
//          worker, the stored sheet in IndexedDB (so no three-second notice);
//          from navigation start to the paint of the menu's last row
//   echo   key to painted echo at a prompt against the widget alone echoing
//          the key itself (same widget, font and options), both pages in
//          one run with the keys interleaved (echo_measurement.mjs)
//   start  the start-up side by side, served as a host that serves the
//          build's precompressed files does (compressing_server.mjs: Brotli,
//          else gzip), each profile a median of RUNS: on loopback and with
//          the CPU slowed 4 times (a mid-range phone), to the main screen
//          from a stored sheet with no HTTP cache and no offline copy; a
//          first visit to the notice on DevTools' "Fast 3G" profile (562.5
//          ms round trip, 1.44 Mbit/s down, 675 kbit/s up; Lighthouse's
//          slow 4G as DevTools plays it), also from a host with gzip alone,
//          and on a true slow 4G (150 ms round trip, 1.6 Mbit/s down, 750
//          kbit/s up); with where the time went (the page's own marks: the
//          program's code compiled, its instance ready, the widget open,
//          the font, the first output) and the bytes that came before the
//          paint
// Figures are printed, not judged: the budgets stand in the README.
//
//   node bench/web/measure_page.mjs PAGE_DIR NODE_MODULES [RUNS [FIGURES]]
// FIGURES: some of size,load,echo,start (all by default).
// (chromium from BALANZO_CHROMIUM or PATH; build-web/page and
// build-web/web/npm/node_modules after the web preset's build).
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';
import { echoReport, interleavedEcho, widgetBaselineFolder } from './echo_measurement.mjs';

const [pageDir, nodeModules, runsText, figuresText] = process.argv.slice(2);
if (!pageDir || !nodeModules) {
  console.error('usage: node bench/web/measure_page.mjs PAGE_DIR NODE_MODULES [RUNS]');
  process.exit(2);
}
process.env.BALANZO_NODE_MODULES = nodeModules;
const runs = Number(runsText || 7);
const figures = (figuresText || 'size,load,echo,start').split(',');
const support = new URL('../../web/tests/support/', import.meta.url);
const { launch, sleep, waitInPage, MENU_LAST_ROW, NOTICE } = await import(new URL('browser.mjs', support));
const { serveFolder } = await import(new URL('static_server.mjs', support));
const { serveCompressed } = await import(new URL('compressing_server.mjs', import.meta.url));

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(1)} ms`;

async function mainScreenShown(page) {
  await page.waitForFunction((row) => window.balanzoScreen && window.balanzoScreen().rows[21] === row,
    { timeout: 20000, polling: 'raf' }, MENU_LAST_ROW);
}

// A first visit: every file asked for, the service worker's included.
async function measureSize(server) {
  const chromium = await launch();
  try {
    const page = await chromium.browser.newPage();
    const before = server.requests.length;
    await page.goto(server.url, { waitUntil: 'load' });
    await page.waitForFunction(async () => {
      await navigator.serviceWorker.ready;
      return navigator.serviceWorker.controller !== null;
    }, { timeout: 20000 });
    await sleep(500);
    const names = [...new Set(server.requests.slice(before).map((path) => path.replace(/^\//, '') || 'index.html'))];
    let raw = 0;
    let packed = 0;
    let brotli = 0;
    const lines = [];
    const column = (value) => String(value).padStart(8);
    for (const name of names.sort()) {
      const bytes = readFileSync(join(pageDir, name));
      const compressed = /\.(woff2|png)$/.test(name);
      const gz = compressed ? bytes.length : gzipSync(bytes, { level: 9 }).length;
      const br = compressed ? bytes.length : brotliCompressSync(bytes, {
        params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
      }).length;
      raw += bytes.length;
      packed += gz;
      brotli += br;
      lines.push(`  ${name.padEnd(24)} ${column(bytes.length)} ${column(gz)} ${column(br)}`);
    }
    console.log(`size: every file of the first visit in headless Chromium, ${names.length} requests `
      + '(bytes, gzip -9, Brotli; the font and icons as they are)');
    console.log(lines.join('\n'));
    console.log(`  ${'total'.padEnd(24)} ${column(raw)} ${column(packed)} ${column(brotli)}`
      + `  = ${(packed / 1024).toFixed(1)} KiB gzip, ${(brotli / 1024).toFixed(1)} KiB Brotli`);
  } finally {
    await chromium.close();
  }
}

// A sheet stored through Import, for the figures that start from one.
async function storeSheet(page) {
  await page.waitForFunction(() => window.balanzoPage && window.balanzoPage.program, { timeout: 20000 });
  const sheet = mkdtempSync(join(tmpdir(), 'balanzo-bench-'));
  writeFileSync(join(sheet, 'balanzo.ini'), '-1,90,95,88,82,355,48.5,51.5,52.1,47.9\r\n0,25.4,26.8,24.8,23.1,0,50.1\r\n');
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#import')]);
  await chooser.accept([join(sheet, 'balanzo.ini')]);
  await mainScreenShown(page);
  rmSync(sheet, { recursive: true, force: true });
}

// From the next document on, the time of the paint that shows `text` on
// row `index` (from 0) in window.balanzoShownAt.
function watchForRow(page, index, text) {
  return page.evaluateOnNewDocument(([row, wanted]) => {
    const watch = setInterval(() => {
      const state = window.balanzoPage;
      if (!state) return;
      clearInterval(watch);
      const done = state.terminal.onRender(() => {
        if (window.balanzoScreen().rows[row] === wanted) {
          window.balanzoShownAt = performance.now();
          done.dispose();
        }
      });
    }, 1);
  }, [index, text]);
}

// Cold loads: a stored sheet, then each run with the HTTP cache and the
// service worker's files cleared.
async function measureLoad(server) {
  const { times } = await measureProfile(server, { name: 'load', cpu: 1, network: null, stored: true });
  console.log(`load: cold, to the main screen, ${runs} runs: median ${ms(median(times))}, `
    + `min ${ms(Math.min(...times))}, max ${ms(Math.max(...times))}`);
}

// Bytes per second and milliseconds, as the DevTools protocol takes them.
const FAST_3G = { download: 1.44e6 / 8, upload: 675e3 / 8, latency: 562.5 };
const SLOW_4G = { download: 1.6e6 / 8, upload: 750e3 / 8, latency: 150 };
const PROFILES = [
  { name: 'loopback', cpu: 1, network: null, stored: true },
  { name: 'CPU 4x slower', cpu: 4, network: null, stored: true },
  { name: 'fast 3G, first visit', cpu: 1, network: FAST_3G, stored: false },
  { name: 'fast 3G, gzip only', cpu: 1, network: FAST_3G, stored: false, gzipOnly: true },
  { name: 'slow 4G, first visit', cpu: 1, network: SLOW_4G, stored: false },
];
const MARKS = ['balanzo-code', 'balanzo-instance', 'balanzo-font', 'balanzo-open', 'balanzo-first-screen', 'balanzo-output'];

async function measureProfile(server, profile) {
  const chromium = await launch();
  const runsOf = [];
  try {
    const page = await chromium.browser.newPage();
    page.on('dialog', (dialog) => dialog.accept());
    await page.goto(server.url, { waitUntil: 'load' });
    if (profile.stored) {
      await storeSheet(page);
      await watchForRow(page, 21, MENU_LAST_ROW);
    } else {
      await watchForRow(page, 9, NOTICE);
    }
    const session = await page.createCDPSession();
    const origin = new URL(server.url).origin;
    const cleared = profile.stored ? 'cache_storage,service_workers' : 'all';
    for (let run = 0; run < runs; ++run) {
      await page.goto('about:blank');
      await session.send('Storage.clearDataForOrigin', { origin, storageTypes: cleared });
      await session.send('Network.clearBrowserCache');
      await page.emulateCPUThrottling(profile.cpu > 1 ? profile.cpu : null);
      await page.emulateNetworkConditions(profile.network);
      await page.goto(server.url, { waitUntil: 'domcontentloaded', timeout: 60000 });
      await page.waitForFunction(() => window.balanzoShownAt !== undefined, { timeout: 60000 });
      // The program itself running, its screen painted and its keys read:
      // its first output (on a first visit the page painted the notice
      // from the program's bytes before it came).
      await page.waitForFunction(() => performance.getEntriesByName('balanzo-output').length > 0, { timeout: 60000 });
      runsOf.push(await page.evaluate((marks) => {
        const shownAt = window.balanzoShownAt;
        const at = {};
        for (const name of marks) {
          const mark = performance.getEntriesByName(name)[0];
          if (mark) at[name] = mark.startTime;
        }
        const resources = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
        const before = resources.filter((entry) => entry.responseEnd <= shownAt);
        for (const entry of resources) {
          const name = entry.name.replace(/^.*\//, '') || 'index.html';
          if (/\.(js|wasm|woff2)$/.test(name)) at[name] = entry.responseEnd;
        }
        const paint = performance.getEntriesByName('first-contentful-paint')[0];
        if (paint) at['first paint'] = paint.startTime;
        return {
          shownAt, at,
          requests: before.length,
          bytes: before.reduce((sum, entry) => sum + (entry.encodedBodySize || 0), 0),
        };
      }, MARKS));
      await page.emulateCPUThrottling(null);
      await page.emulateNetworkConditions(null);
    }
  } finally {
    await chromium.close();
  }
  const times = runsOf.map((run) => run.shownAt);
  const answering = runsOf.map((run) => Math.max(run.shownAt, run.at['balanzo-output']));
  const names = [...new Set(runsOf.flatMap((run) => Object.keys(run.at)))];
  const parts = names.map((name) => [name, median(runsOf.map((run) => run.at[name]).filter((v) => v !== undefined))])
    .sort((a, b) => a[1] - b[1]);
  return {
    times,
    line: `${profile.name.padEnd(22)} median ${ms(median(times)).padStart(10)}  min ${ms(Math.min(...times)).padStart(10)}`
      + `  max ${ms(Math.max(...times)).padStart(10)}  before the paint: ${median(runsOf.map((run) => run.requests))} requests, `
      + `${(median(runsOf.map((run) => run.bytes)) / 1024).toFixed(1)} KiB`
      + `\n  ${''.padEnd(22)} the program answering keys: median ${ms(median(answering))}, `
      + `min ${ms(Math.min(...answering))}, max ${ms(Math.max(...answering))}`,
    parts: `${''.padEnd(24)}${parts.map(([name, value]) => `${name} ${value.toFixed(0)}`).join(', ')}`,
  };
}

async function measureStart(server, gzipServer) {
  const lines = [];
  for (const profile of PROFILES) lines.push(await measureProfile(profile.gzipOnly ? gzipServer : server, profile));
  console.log(`start: to the main screen (stored sheet) or the notice (first visit), Brotli (else gzip), ${runs} runs each; `
    + 'medians of the marks in ms from navigation start:');
  for (const { line, parts } of lines) console.log(`  ${line}\n  ${parts}`);
}

// A puppeteer page as interleavedEcho drives it.
const echoSide = (page) => ({
  evaluate: (fn, ...args) => page.evaluate(fn, ...args),
  typeText: (text) => page.keyboard.type(text),
  waitFor: (fn, args, what) => waitInPage(page, fn, args, what),
  front: () => page.bringToFront(),
});

async function measureEcho(server, baselineServer) {
  const keys = 120;
  const chromium = await launch();
  try {
    const page = await chromium.browser.newPage();
    await page.goto(server.url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.balanzoPage && window.balanzoPage.program, { timeout: 20000 });
    // Past the notice and the units question to a prompt.
    await page.keyboard.type('i');
    await page.keyboard.press('Enter');
    await mainScreenShown(page);
    await page.keyboard.type('1');
    await page.waitForFunction(() => window.balanzoScreen().rows[10].endsWith('WEIGHT?'), { timeout: 5000 });
    const alone = await chromium.browser.newPage();
    await alone.goto(baselineServer.url, { waitUntil: 'load' });
    await alone.waitForFunction(() => window.balanzoBenchTerminal !== undefined, { timeout: 20000 });
    const echo = await interleavedEcho({ program: echoSide(page), widget: echoSide(alone) }, keys);
    console.log(`echo: key to painted echo, ${keys} keys on each page, interleaved: ${echoReport(echo)}`);
  } finally {
    await chromium.close();
  }
}

const server = await serveFolder(pageDir);
const compressed = await serveCompressed(pageDir);
const gzipOnly = await serveCompressed(pageDir, { brotli: false });
const echoFolder = widgetBaselineFolder(nodeModules, pageDir);
const baselineServer = await serveFolder(echoFolder);
try {
  if (figures.includes('size')) await measureSize(server);
  if (figures.includes('load')) await measureLoad(server);
  if (figures.includes('echo')) await measureEcho(server, baselineServer);
  if (figures.includes('start')) await measureStart(compressed, gzipOnly);
} finally {
  await server.stop();
  await compressed.stop();
  await gzipOnly.stop();
  await baselineServer.stop();
  rmSync(echoFolder, { recursive: true, force: true });
}
