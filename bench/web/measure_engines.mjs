// The page's start-up and echo in the three engines side by side, in one
// run: Chromium (Debian's chromium over CDP), Firefox (firefox-esr over
// WebDriver BiDi) and WebKit (WebKitGTK's MiniBrowser under WebKitWebDriver
// and Xvfb, over plain W3C WebDriver), each driven as the page's tests
// drive it (web/tests/support/driver.mjs) with a new empty profile:
//   main    loopback start-up to the complete main screen from a stored
//           sheet (imported once through the page's Import), each run with
//           no HTTP cache, no service worker and no offline copy
//   notice  loopback first visit to the notice of the missing settings
//           file: nothing stored at all (a second origin, cleared each run)
//   echo    key to painted echo at a prompt, against the widget alone
//           echoing the key itself (widget_echo.html: same widget, font and
//           options), both pages open in one run with the keys interleaved,
//           the ratio of the means (echo_measurement.mjs, as measure_page.mjs)
// and, where the engine's protocol can slow it down (CDP only), the start-up
// with the CPU 4 times slower and a first visit on DevTools' "Fast 3G"
// profile (562.5 ms, 1.44 Mbit/s) and on a true slow 4G (150 ms, 1.6
// Mbit/s), as measure_page.mjs runs them; an engine that cannot says so in
// its column.
//
// Every time is the page's own clock (performance.now from navigation
// start), never a driver round trip: the page is served with one script put
// first in its head that notes when the widget paints the main screen's
// last row or the notice (the widget's onRender), and whether a service
// worker controlled the load; echo from the keydown to the widget's next
// paint. Where the time went comes from the page's marks (balanzo-code,
// -instance, -font, -open, -output) and its resource timing. The files come
// from compressing_server.mjs (the build's Brotli, else gzip, as a host
// that serves precompressed files does) through a
// loopback relay that drops the browser's revalidation, so that every file
// crosses whole in every engine (WebDriver cannot clear an HTTP cache);
// before each run the page itself unregisters its service worker and
// deletes its offline copy (and for the notice its stored data). Firefox
// and WebKit coarsen the page's clock to whole milliseconds (the step each
// engine's clock takes is printed), so their echo times come in whole
// milliseconds and a median ratio of 1.00 there means "within a step".
// Figures are printed, not judged: the budgets stand in the README.
//
//   cmake --preset web && cmake --build --preset web
//   taskset -c 2-14 node bench/web/measure_engines.mjs build-web/page build-web/web/npm/node_modules
// or in general
//   node bench/web/measure_engines.mjs PAGE_DIR NODE_MODULES [RUNS [ENGINES [KEYS]]]
// PAGE_DIR      the page folder (build-web/page, after the web preset's build)
// NODE_MODULES  the folder holding puppeteer-core (build-web/web/npm/node_modules)
// RUNS          start-ups for each median (10)
// ENGINES       some of chromium,firefox,webkit (all three by default)
// KEYS          keys typed for each echo figure (120)
// The browsers as for the tests: BALANZO_CHROMIUM, BALANZO_FIREFOX,
// BALANZO_WEBKIT_DRIVER and BALANZO_MINIBROWSER, or Debian's on PATH and in
// their places; an engine that is not there is reported as such.
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { brotliCompressSync, gzipSync } from 'node:zlib';
import { Agent, request } from 'node:http';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { echoReport, interleavedEcho, widgetBaselineFolder } from './echo_measurement.mjs';

const [pageDir, nodeModules, runsText, enginesText, keysText] = process.argv.slice(2);
if (!pageDir || !nodeModules) {
  console.error('usage: node bench/web/measure_engines.mjs PAGE_DIR NODE_MODULES [RUNS [ENGINES [KEYS]]]');
  process.exit(2);
}
process.env.BALANZO_NODE_MODULES = resolve(nodeModules);
const runs = Number(runsText || 10);
const keys = Number(keysText || 120);
const support = new URL('../../web/tests/support/', import.meta.url);
const { MENU_LAST_ROW, NOTICE, sleep } = await import(new URL('browser.mjs', support));
const { ENGINES, findEngine, openBrowser } = await import(new URL('driver.mjs', support));
const { listenLocally, serveFolder } = await import(new URL('static_server.mjs', support));
const { serveCompressed } = await import(new URL('compressing_server.mjs', import.meta.url));
const engines = (enginesText || ENGINES.join(',')).split(',');
for (const engine of engines) {
  if (!ENGINES.includes(engine)) {
    console.error(`no engine '${engine}' (one of ${ENGINES.join(', ')})`);
    process.exit(2);
  }
}

const SHEET = '-1,90,95,88,82,355,48.5,51.5,52.1,47.9\r\n0,25.4,26.8,24.8,23.1,0,50.1\r\n';
// Bytes per second and milliseconds, as the DevTools protocol takes them.
const FAST_3G = { download: 1.44e6 / 8, upload: 675e3 / 8, latency: 562.5 };
const SLOW_4G = { download: 1.6e6 / 8, upload: 750e3 / 8, latency: 150 };
const MARKS = ['balanzo-code', 'balanzo-instance', 'balanzo-font', 'balanzo-open', 'balanzo-output'];

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const mean = (values) => values.reduce((sum, value) => sum + value, 0) / values.length;
const ms = (value) => `${value.toFixed(1)} ms`;
const shortly = (error) => String(error && error.message ? error.message : error).split('\n')[0].slice(0, 90);

// Put first in the page's head: the moment the widget paints the main
// screen's last row or the notice, from the page's clock, and whether a
// service worker controlled this load. It waits for the page's state object
// (window.balanzoPage, set once by app.js) without polling.
const WATCHER = `<script>
(function () {
  var MAIN = ${JSON.stringify(MENU_LAST_ROW)};
  var NOTICE = ${JSON.stringify(NOTICE)};
  var shown = { controlled: Boolean(navigator.serviceWorker && navigator.serviceWorker.controller) };
  window.balanzoBenchShown = shown;
  Object.defineProperty(window, 'balanzoPage', {
    configurable: true,
    get: function () { return undefined; },
    set: function (state) {
      Object.defineProperty(window, 'balanzoPage', { value: state, writable: true, configurable: true, enumerable: true });
      var watch = state.terminal.onRender(function () {
        var rows = window.balanzoScreen().rows;
        if (rows[21] === MAIN) {
          shown.main = performance.now();
        } else if (rows[9] === NOTICE) {
          shown.notice = performance.now();
        } else {
          return;
        }
        watch.dispose();
      });
    },
  });
}());
</script>
`;

// The page folder with the watcher in its head.
function watchedPage() {
  const folder = mkdtempSync(join(tmpdir(), 'balanzo-bench-engines-'));
  cpSync(pageDir, folder, { recursive: true });
  const index = join(folder, 'index.html');
  const html = readFileSync(index, 'utf8');
  const head = '<meta charset="utf-8">\n';
  if (!html.includes(head)) throw new Error(`no '${head.trim()}' in ${index} to put the watcher after`);
  const watched = Buffer.from(html.replace(head, head + WATCHER));
  writeFileSync(index, watched);
  // Its precompressed copies made again.
  writeFileSync(`${index}.br`, brotliCompressSync(watched));
  writeFileSync(`${index}.gz`, gzipSync(watched, { level: 9 }));
  return folder;
}


// A loopback relay to `target` that drops the browser's revalidation
// (If-None-Match, If-Modified-Since): every file is sent whole, as to a
// browser with no HTTP cache. Each relay is an origin of its own.
async function serveWhole(target) {
  const agent = new Agent({ keepAlive: true });
  const listening = await listenLocally((incoming, outgoing) => {
    const headers = { ...incoming.headers };
    delete headers['if-none-match'];
    delete headers['if-modified-since'];
    const relayed = request(new URL(incoming.url, target.url), { method: incoming.method, headers, agent }, (reply) => {
      outgoing.writeHead(reply.statusCode, reply.headers);
      reply.pipe(outgoing);
    });
    relayed.on('error', () => outgoing.writeHead(502).end());
    incoming.pipe(relayed);
  });
  return {
    url: listening.url,
    stop() {
      agent.destroy();
      return listening.stop();
    },
  };
}

// In the page: its service worker and offline copy gone; with `everything`
// its stored data too (a first visit).
async function clearOrigin(everything) {
  if (navigator.serviceWorker) {
    for (const registration of await navigator.serviceWorker.getRegistrations()) await registration.unregister();
  }
  if (window.caches) {
    for (const name of await caches.keys()) await caches.delete(name);
  }
  if (everything) {
    localStorage.clear();
    const databases = indexedDB.databases ? await indexedDB.databases() : [];
    for (const { name } of databases) {
      await new Promise((resolve) => {
        const deleting = indexedDB.deleteDatabase(name);
        // Blocked by this page's own connection: deleted once it has gone.
        deleting.onsuccess = resolve;
        deleting.onerror = resolve;
        deleting.onblocked = resolve;
      });
    }
  }
  return true;
}

// In the page: what a run measured.
function runFigures(marks) {
  const shown = window.balanzoBenchShown;
  const shownAt = shown.main !== undefined ? shown.main : shown.notice;
  const at = {};
  for (const name of marks) {
    const mark = performance.getEntriesByName(name)[0];
    if (mark) at[name] = mark.startTime;
  }
  const resources = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
  for (const entry of resources) {
    const name = entry.name.replace(/^.*\//, '') || 'index.html';
    if (/\.(js|wasm|woff2)$/.test(name)) at[name] = entry.responseEnd;
  }
  const paint = performance.getEntriesByName('first-contentful-paint')[0];
  if (paint) at['first paint'] = paint.startTime;
  const before = resources.filter((entry) => entry.responseEnd <= shownAt);
  return {
    screen: shown.main !== undefined ? 'main' : 'notice',
    controlled: shown.controlled,
    shownAt,
    at,
    requests: before.length,
    bytes: before.reduce((sum, entry) => sum + (entry.encodedBodySize || 0), 0),
  };
}

// What the engine's protocol can slow down: the page's puppeteer page where
// it can throttle the CPU or shape the network (each tried), else why not.
async function slowing(browser, page) {
  if (!page.page) {
    const why = 'W3C WebDriver has no CPU throttling or network profiles';
    return { cpu: why, network: why };
  }
  const tried = async (apply, reset) => {
    try {
      await apply();
      await reset();
      return null;
    } catch (error) {
      return `${browser.engine === 'firefox' ? 'over WebDriver BiDi' : 'the protocol'}: ${shortly(error)}`;
    }
  };
  return {
    cpu: await tried(() => page.page.emulateCPUThrottling(4), () => page.page.emulateCPUThrottling(null)),
    network: await tried(() => page.page.emulateNetworkConditions(FAST_3G), () => page.page.emulateNetworkConditions(null)),
  };
}

// Cold start-ups from `url` (the page open there already): each the page's
// service worker and offline copy (with `everything`, all it stored)
// cleared first, from a blank page, the CPU and network as `profile` says.
async function startUps(page, url, screen, profile, everything) {
  const done = [];
  const puppeteerPage = page.page;
  for (let run = 0; run < runs; ++run) {
    await page.evaluate(clearOrigin, everything);
    await page.goto('about:blank');
    if (profile.cpu > 1) await puppeteerPage.emulateCPUThrottling(profile.cpu);
    if (profile.network) await puppeteerPage.emulateNetworkConditions(profile.network);
    try {
      await page.goto(url);
      await page.waitFor(() => window.balanzoBenchShown
        && (window.balanzoBenchShown.main !== undefined || window.balanzoBenchShown.notice !== undefined),
      [], `the ${screen === 'main' ? 'main screen' : 'notice'} to be painted`);
    } finally {
      if (profile.cpu > 1) await puppeteerPage.emulateCPUThrottling(null);
      if (profile.network) await puppeteerPage.emulateNetworkConditions(null);
    }
    const figures = await page.evaluate(runFigures, MARKS);
    if (figures.screen !== screen) {
      throw new Error(`the page showed the ${figures.screen === 'main' ? 'main screen' : 'notice'}, `
        + `not the ${screen === 'main' ? 'main screen (the imported sheet was not kept)' : 'notice'}`);
    }
    if (figures.controlled) throw new Error('a service worker served the page: the run was not cold');
    done.push(figures);
  }
  const times = done.map((figures) => figures.shownAt);
  const names = [...new Set(done.flatMap((figures) => Object.keys(figures.at)))];
  const parts = names.map((name) => [name, median(done.map((figures) => figures.at[name]).filter((v) => v !== undefined))])
    .sort((a, b) => a[1] - b[1]);
  return {
    cell: `${median(times).toFixed(0)} (${Math.min(...times).toFixed(0)}-${Math.max(...times).toFixed(0)})`,
    detail: `${median(done.map((figures) => figures.requests))} requests, `
      + `${(median(done.map((figures) => figures.bytes)) / 1024).toFixed(1)} KiB before the paint; `
      + parts.map(([name, value]) => `${name} ${value.toFixed(0)}`).join(', '),
  };
}

// In the page: the smallest step of performance.now() seen in 50 ms (an
// engine may coarsen its clock, which then rounds each echo).
function clockStep() {
  let step = Infinity;
  let last = performance.now();
  const until = last + 50;
  while (last < until) {
    const now = performance.now();
    if (now > last) step = Math.min(step, now - last);
    last = now;
  }
  return step;
}

// Imports the sheet through the page's Import (its file input given the
// file, the question before it answered yes) and waits for the main screen.
async function importSheet(page) {
  await page.waitFor(() => Boolean(window.balanzoPage && window.balanzoPage.program), [], 'the program to start');
  const generation = await page.evaluate(() => window.balanzoPage.generation);
  await page.evaluate((text) => {
    window.confirm = () => true;
    const picker = document.getElementById('import-file');
    const transfer = new DataTransfer();
    transfer.items.add(new File([text], 'balanzo.ini', { type: 'application/octet-stream' }));
    picker.files = transfer.files;
    picker.dispatchEvent(new Event('change'));
    return true;
  }, SHEET);
  await page.waitFor((before) => window.balanzoPage.generation > before, [generation], 'the program to start on the import');
  await page.waitForRow(22, MENU_LAST_ROW);
}

async function measureEngine(engine, servers) {
  const column = { version: '', cells: {}, details: [] };
  if (!findEngine(engine)) {
    column.version = 'not installed';
    return column;
  }
  let browser;
  try {
    browser = await openBrowser(engine);
  } catch (error) {
    column.version = 'did not start';
    column.failed = shortly(error);
    return column;
  }
  column.version = browser.version;
  const note = (row, text) => { column.cells[row] = text; };
  // The start-ups to `screen` on loopback into row `row`, then slowed
  // (`slowed`, into `slowRow`) where the engine can (`cannot` says why not).
  const startUpsAndSlowed = async (page, url, screen, first, [row, label], [slowRow, slowLabel, cannot, slowed]) => {
    const fast = await startUps(page, url, screen, { cpu: 1 }, first);
    note(row, fast.cell);
    column.details.push(`${screen}, ${label}: ${fast.detail}`);
    if (cannot) {
      note(slowRow, `cannot: ${cannot}`);
      return;
    }
    const slow = await startUps(page, url, screen, slowed, first);
    note(slowRow, slow.cell);
    column.details.push(`${screen}, ${slowLabel}: ${slow.detail}`);
  };
  try {
    const page = await browser.newPage();
    const can = await slowing(browser, page);

    await page.goto(servers.stored.url);
    await importSheet(page);
    await startUpsAndSlowed(page, servers.stored.url, 'main', false, ['main', 'loopback'],
      ['cpu', 'CPU 4x slower', can.cpu, { cpu: 4 }]);

    // Echo at a prompt of the program on its stored sheet, against the
    // widget alone in a page of its own beside it, the keys interleaved.
    await page.goto(servers.stored.url);
    await page.waitForRow(22, MENU_LAST_ROW);
    await page.waitFor(() => Boolean(window.balanzoPage && window.balanzoPage.program), [], 'the program to run');
    await page.typeText('1');
    await page.waitForScreen((screen) => screen.rows[10].endsWith('WEIGHT?'), 'the prompt for a weight');
    const alone = await browser.newPage();
    await alone.goto(servers.widget.url);
    await alone.waitFor(() => window.balanzoBenchTerminal !== undefined, [], 'the widget alone');
    const side = (onePage) => Object.assign(onePage, {
      front: () => (onePage.page ? onePage.page.bringToFront() : onePage.evaluate(() => window.focus())),
    });
    const echo = await interleavedEcho({ program: side(page), widget: side(alone) }, keys);
    await alone.close();
    note('echo', `${median(echo.program).toFixed(1)} / ${mean(echo.program).toFixed(1)}`);
    note('widget', `${median(echo.widget).toFixed(1)} / ${mean(echo.widget).toFixed(1)}`);
    note('ratio', echo.ratio.toFixed(2));
    const step = await page.evaluate(clockStep);
    column.details.push(`the page's clock (performance.now) steps by ${step.toFixed(3)} ms`);
    column.details.push(`echo, ${keys} keys on each page, interleaved: ${echoReport(echo)}`);

    // The first visits, on an origin where nothing was ever stored.
    await page.goto(servers.fresh.url);
    await startUpsAndSlowed(page, servers.fresh.url, 'notice', true, ['notice', 'loopback'],
      ['3g', 'fast 3G', can.network, { cpu: 1, network: FAST_3G }]);
    if (!can.network) {
      const slow = await startUps(page, servers.fresh.url, 'notice', { cpu: 1, network: SLOW_4G }, true);
      note('4g', slow.cell);
      column.details.push(`notice, slow 4G: ${slow.detail}`);
    } else {
      note('4g', `cannot: ${can.network}`);
    }
  } catch (error) {
    column.failed = shortly(error);
    console.error(`${engine}: ${error.stack || error}`);
  } finally {
    await browser.close();
  }
  return column;
}

const ROWS = [
  ['main', 'loopback, to the main screen'],
  ['notice', 'loopback, first visit, to the notice'],
  ['echo', 'echo, program: median / mean'],
  ['widget', 'echo, widget alone: median / mean'],
  ['ratio', 'echo ratio of means (interleaved)'],
  ['cpu', 'CPU 4x slower, to the main screen'],
  ['3g', 'fast 3G (562.5 ms), first visit, notice'],
  ['4g', 'slow 4G (150 ms), first visit, notice'],
];

function printTable(columns) {
  const width = 42;
  const cellWidth = 26;
  const line = (label, cells) => `${label.padEnd(width)}${cells.map((cell) => cell.padEnd(cellWidth)).join('')}`;
  console.log(`start-up in ms from navigation start, median of ${runs} (min-max), Brotli (else gzip) over loopback; `
    + `echo in ms from keydown to the widget's paint, ${keys} keys`);
  console.log(line('', engines));
  console.log(line('', columns.map((column) => column.version.slice(0, cellWidth - 2))));
  const cannot = [];
  for (const [row, label] of ROWS) {
    console.log(line(label, columns.map((column, i) => {
      const cell = column.cells[row];
      if (cell === undefined) return column.failed ? 'failed' : '-';
      if (!cell.startsWith('cannot: ')) return cell;
      cannot.push(`${engines[i]} cannot run "${label}": ${cell.slice('cannot: '.length)}`);
      return 'cannot (below)';
    })));
  }
  for (const text of cannot) console.log(`  ${text}`);
  columns.forEach((column, i) => {
    if (column.failed) console.log(`  ${engines[i]} failed: ${column.failed}`);
    for (const detail of column.details) console.log(`  ${engines[i]}, ${detail}`);
  });
}

const pageFolder = watchedPage();
const echoFolder = widgetBaselineFolder(nodeModules, pageDir);
const compressed = await serveCompressed(pageFolder);
const servers = {
  stored: await serveWhole(compressed),
  fresh: await serveWhole(compressed),
  widget: await serveFolder(echoFolder),
};
let failed = false;
try {
  const columns = [];
  for (const engine of engines) {
    const column = await measureEngine(engine, servers);
    failed ||= Boolean(column.failed);
    columns.push(column);
  }
  printTable(columns);
  const revalidated = compressed.sent.filter((sent) => sent.bytes === 0).length;
  if (revalidated > 0) console.log(`  (${revalidated} files were revalidated rather than sent whole)`);
} finally {
  for (const server of Object.values(servers)) await server.stop();
  await compressed.stop();
  rmSync(pageFolder, { recursive: true, force: true });
  rmSync(echoFolder, { recursive: true, force: true });
}
process.exitCode = failed ? 1 : 0;
