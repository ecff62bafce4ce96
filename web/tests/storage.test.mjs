// The settings file in the browser: a save with S survives a reload; export
// downloads the stored bytes and import on a second browser (another device,
// as far as the page can tell) stores exactly those bytes and starts the
// program on them; a broken file is refused with the loader's message and
// the stored one is kept.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import {
  MENU_LAST_ROW, NOTICE, launch, readScreen, required, typeText,
  waitForEnd, waitForRow, waitForScreen, waitInPage,
} from './support/browser.mjs';
import { saveAndWait } from './support/sheet_steps.mjs';
import { serveFolder } from './support/static_server.mjs';

// The sheet of a metric car with corners 100, 110, 120 and 130 typed.
const CORNERS = ['100', '110', '120', '130'];

let server;
let scratch;
const browsers = [];

before(async () => {
  server = await serveFolder(required('BALANZO_PAGE_DIR'));
  scratch = mkdtempSync(join(tmpdir(), 'balanzo-web-storage-'));
});

after(async () => {
  for (const chromium of browsers) await chromium.close();
  await server?.stop();
  rmSync(scratch, { recursive: true, force: true });
});

async function openPage() {
  const chromium = await launch();
  browsers.push(chromium);
  const page = await chromium.browser.newPage();
  page.on('dialog', (dialog) => dialog.accept());
  await page.goto(server.url, { waitUntil: 'load' });
  return { chromium, page };
}

function storedFile(page) {
  return page.evaluate(() => {
    const bytes = window.balanzoPage.program.balanzoExportSettings();
    return bytes ? Array.from(bytes) : null;
  }).then((bytes) => (bytes ? Buffer.from(bytes) : null));
}

const mainScreen = (page) => waitForRow(page, 22, MENU_LAST_ROW);

async function importFile(page, path) {
  const generation = await page.evaluate(() => window.balanzoPage.generation);
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#import')]);
  await chooser.accept([path]);
  return generation;
}

const statusText = (page) => page.$eval('#status', (line) => line.textContent);

test('S survives a reload; export and import carry the bytes to another browser; a broken file is refused', async () => {
  // First browser: a first start, four corners, S.
  const first = await openPage();
  await waitForRow(first.page, 10, NOTICE);
  await typeText(first.page, 'm');
  await first.page.keyboard.press('Enter');
  await mainScreen(first.page);
  for (const [i, value] of CORNERS.entries()) {
    await typeText(first.page, String(i + 1));
    await typeText(first.page, value);
    await first.page.keyboard.press('Enter');
    await waitForRow(first.page, 11, '');
  }
  await waitForScreen(first.page, (screen) => screen.rows[4].includes('100 kg'), 'the right front corner of 100 kg');
  await saveAndWait(first.page);
  const before = await readScreen(first.page);
  const saved = await storedFile(first.page);
  assert.ok(saved, 'S stored no balanzo.ini');
  assert.equal(saved.subarray(0, 21).toString('latin1'), '1,100,110,120,130,460', 'the stored sheet');

  // Reload: no notice; the same main screen from the stored file.
  await first.page.reload({ waitUntil: 'load' });
  await mainScreen(first.page);
  const reloaded = await readScreen(first.page);
  assert.deepEqual(reloaded.rows, before.rows, 'the reloaded page shows another sheet');
  assert.deepEqual(await storedFile(first.page), saved);

  // Export gives the stored bytes.
  const exported = await first.chromium.download(first.page, '#export', 'balanzo.ini');
  assert.deepEqual(exported, saved, 'export gave other bytes than the stored ones');

  // A second browser, first start: import the exported file. The program
  // starts again on it and shows the same sheet; the store holds the bytes.
  const second = await openPage();
  await waitForRow(second.page, 10, NOTICE);
  const exportedPath = join(scratch, 'balanzo.ini');
  writeFileSync(exportedPath, exported);
  const generation = await importFile(second.page, exportedPath);
  await waitInPage(second.page, (g) => window.balanzoPage.generation > g, [generation], 'the program started again');
  await mainScreen(second.page);
  assert.deepEqual((await readScreen(second.page)).rows, before.rows, 'the imported sheet shows otherwise');
  assert.deepEqual(await storedFile(second.page), exported);
  assert.deepEqual(await second.chromium.download(second.page, '#export', 'balanzo.ini'), exported, 'the round trip changed the bytes');
  await second.page.reload({ waitUntil: 'load' });
  await mainScreen(second.page);
  assert.deepEqual((await readScreen(second.page)).rows, before.rows, 'the import was not stored for good');

  // Broken files: refused with the loader's message, nothing replaced, the
  // running program left alone.
  const broken = [
    ['too few values', '1,2,3\r\n', 'Input past end of file'],
    ['units out of range', '40000,0,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n', 'Overflow'],
  ];
  for (const [what, content, message] of broken) {
    const path = join(scratch, `broken-${what.replace(/ /g, '-')}.ini`);
    writeFileSync(path, content, 'latin1');
    const running = await importFile(second.page, path);
    await waitInPage(second.page, (text) => document.getElementById('status').textContent.includes(text),
      [message], `the loader's '${message}'`).catch(() => {});
    const status = await statusText(second.page);
    assert.ok(status.includes(message), `${what}: the page said '${status}', not the loader's '${message}'`);
    assert.deepEqual(await storedFile(second.page), exported, `${what}: the stored file was replaced`);
    assert.equal(await second.page.evaluate(() => window.balanzoPage.generation), running,
      `${what}: the program was started again`);
  }
  await second.page.reload({ waitUntil: 'load' });
  await mainScreen(second.page);
  assert.deepEqual((await readScreen(second.page)).rows, before.rows, 'a refused import changed the stored sheet');

  // After the program has ended, an import starts it on the file.
  await second.page.keyboard.press('Escape');
  await waitForEnd(second.page);
  const other = join(scratch, 'other.ini');
  writeFileSync(other, exported.toString('latin1').replace('1,100,110,120,130,460', '1,101,110,120,130,461'), 'latin1');
  const ended = await importFile(second.page, other);
  await waitInPage(second.page, (g) => window.balanzoPage.generation > g, [ended], 'the program started on the file');
  await mainScreen(second.page);
  assert.ok((await readScreen(second.page)).rows[4].includes('101 kg'), 'the file imported after the end is not shown');
  assert.deepEqual(await storedFile(second.page), readFileSync(other));
});
