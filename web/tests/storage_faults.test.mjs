// The browser's storage failing the program: S into storage over its quota
// (Chromium's Storage.overrideQuotaForOrigin, one byte) and into storage
// that never answers ends as any failed save does, with the program's
// message and exit status, and the page says the sheet was not stored and
// offers the bytes it was to hold; a file far larger than a settings file
// is refused by Import before it reaches the program, in words, with the
// running program and its unsaved values left as they were, while a large
// file under the limit is still taken and stored.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import {
  CLOSING, MENU_LAST_ROW, programEnded, readScreen, repeatUntil, typeText, waitForEnd, waitForRow,
  waitForScreen, waitForText, waitInPage,
} from './support/browser.mjs';
import { servedPage } from './support/page_fixture.mjs';
import { firstStart, setRightFront } from './support/sheet_steps.mjs';

const fixture = servedPage();
const scratch = mkdtempSync(join(tmpdir(), 'balanzo-web-storage-faults-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

// A page of the one browser, which downloads; each test leaves nothing
// stored before the last, and closes its page.
async function newPage(t, prepare) {
  const page = await fixture.chromium.browser.newPage();
  t.after(() => page.close());
  page.on('dialog', (dialog) => dialog.accept());
  if (prepare) await page.evaluateOnNewDocument(prepare);
  return page;
}

const statusOf = (page) => page.$eval('#status', (line) => line.textContent);

// S with the storage failing: the program's own failed save (its message,
// the closing prompt, status 255), then the page's notice and its download
// of the sheet the program was saving.
async function saveFails(page, what) {
  await typeText(page, 's');
  await waitForText(page, CLOSING).catch(async (error) => {
    throw new Error(`${what}: S did not end in the failed save's closing prompt: ${error.message}`);
  });
  const screen = await readScreen(page);
  assert.ok(screen.rows.some((row) => row.includes('Path/File access error')), `${what}: ${screen.rows.join('\n')}`);
  const notice = await waitInPage(page, () => {
    const box = document.getElementById('unstored');
    return !box.hidden && box.textContent;
  }, [], `${what}: the notice that the sheet was not stored`);
  assert.match(notice, /balanzo\.ini was not stored/, what);
  const bytes = await fixture.chromium.download(page, '#unstored-download', 'balanzo.ini');
  assert.ok(bytes.toString('latin1').startsWith('1,77,0,0,0,77,'), `${what}: offered '${bytes.toString('latin1')}'`);
  await repeatUntil(() => typeText(page, 'x'), () => programEnded(page), `${what}: the end after the closing prompt`);
  assert.equal(await waitForEnd(page), 255, `${what}: the exit status of a failed save`);
}

test('S into storage over its quota ends as a failed save and offers the sheet', async (t) => {
  const page = await newPage(t);
  await firstStart(page, fixture.server.url);
  await setRightFront(page, '77');
  const session = await page.createCDPSession();
  const origin = new URL(fixture.server.url).origin;
  await session.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1 });
  try {
    await saveFails(page, 'storage over its quota');
  } finally {
    await session.send('Storage.overrideQuotaForOrigin', { origin });
  }
});

test('S into storage that never answers ends as a failed save and offers the sheet', async (t) => {
  // IndexedDB that reads but never answers a write: every transaction that
  // writes stays silent (no success, no error, no completion).
  const page = await newPage(t, () => {
    const transaction = IDBDatabase.prototype.transaction;
    IDBDatabase.prototype.transaction = function (names, mode, ...rest) {
      if (mode !== 'readwrite') return transaction.call(this, names, mode, ...rest);
      const silent = { onsuccess: null, onerror: null };
      const store = { put: () => ({ ...silent }), delete: () => ({ ...silent }), get: () => ({ ...silent }) };
      return { objectStore: () => store, addEventListener() {}, set oncomplete(f) {}, set onerror(f) {}, set onabort(f) {} };
    };
  });
  await firstStart(page, fixture.server.url);
  await setRightFront(page, '77');
  await saveFails(page, 'storage that never answers');
});

// Import of `path` (the question before it answered yes).
async function importFile(page, path) {
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#import')]);
  await chooser.accept([path]);
}

test('Import refuses a file far larger than a settings file in words and takes one of 5 MB', async (t) => {
  const page = await newPage(t);
  await firstStart(page, fixture.server.url);
  // A value typed and not saved, which a refused import must leave.
  await setRightFront(page, '55');
  const generation = await page.evaluate(() => window.balanzoPage.generation);
  const huge = join(scratch, 'huge.ini');
  writeFileSync(huge, Buffer.alloc(64 * 1024 * 1024, '1'));
  await importFile(page, huge);
  await waitInPage(page, () => document.getElementById('status').textContent.includes('not imported'), [],
    'the refusal of the huge file');
  const status = await statusOf(page);
  assert.match(status, /huge\.ini was not imported: it is 64\.0 MB, far larger than a settings file \(Import takes files up to 8\.0 MB\)/);
  assert.doesNotMatch(status, /Abort|OOM|ASSERTIONS|RuntimeError|wasm/i, 'the page shows the runtime\'s own words');
  assert.equal(await page.evaluate(() => window.balanzoPage.generation), generation, 'the program was started again');
  assert.equal(await page.evaluate(() => window.balanzoPage.running), true, 'the program no longer runs');
  // The program still takes keys, and the unsaved value is still there.
  assert.ok((await readScreen(page)).rows[4].includes(' 55 kg'), 'the unsaved value was lost');
  await setRightFront(page, '66');

  // 5 MB: a sheet with a long tail, which the loader reads as it does today
  // (the sheet, the rest ignored), stored as it is.
  const large = join(scratch, 'large.ini');
  const sheet = '1,44,0,0,0,44,0,0,0,0\r\n0,0,0,0,0,0,0\r\n';
  const bytes = Buffer.concat([Buffer.from(sheet, 'latin1'), Buffer.alloc(5 * 1000 * 1000 - sheet.length, '\n')]);
  writeFileSync(large, bytes);
  await importFile(page, large);
  await waitInPage(page, (g) => window.balanzoPage.generation > g && window.balanzoPage.running, [generation],
    'the program started on the 5 MB file');
  await waitForRow(page, 22, MENU_LAST_ROW);
  await waitForScreen(page, (screen) => screen.rows[4].includes(' 44 kg'), 'the sheet of the 5 MB file');
  const stored = await page.evaluate(() => window.balanzoPage.program.balanzoStoredFile('balanzo.ini')
    .then((file) => (file ? file.length : null)));
  assert.equal(stored, bytes.length, 'the 5 MB file was not stored as it is');
});
