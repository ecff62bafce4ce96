// The single-file page opened from file://: the program starts in it with
// no server at all and takes keys, the bundled font (inlined) is the one
// loaded for the screen, and a sheet saved with S is there after a reload.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import { after, before, test } from 'node:test';
import {
  MENU_LAST_ROW, NOTICE, launch, readScreen, required, typeText, waitForEnd, waitForRow,
} from './support/browser.mjs';
import { saveAndWait } from './support/sheet_steps.mjs';

let chromium;

before(async () => {
  chromium = await launch();
});

after(async () => {
  await chromium?.close();
});

test('the single-file page runs the program from file://', async () => {
  const file = required('BALANZO_PAGE_SINGLE');
  assert.ok(existsSync(file), `${file} is missing`);
  const page = await chromium.browser.newPage();
  const failed = [];
  page.on('requestfailed', (request) => failed.push(request.url()));
  await page.goto(pathToFileURL(file).href, { waitUntil: 'load' });
  await waitForRow(page, 10, NOTICE);
  await typeText(page, 'i');
  await page.keyboard.press('Enter');
  await waitForRow(page, 22, MENU_LAST_ROW);
  const font = await page.evaluate(() => {
    const face = [...document.fonts].find((f) => f.family.replace(/"/g, '') === 'BALANZO Mono');
    return face ? face.status : 'missing';
  });
  assert.equal(font, 'loaded', 'the bundled font is not in use');
  await typeText(page, '1');
  await typeText(page, '345');
  await page.keyboard.press('Enter');
  await waitForRow(page, 11, '');
  await saveAndWait(page);
  const saved = await readScreen(page);
  assert.ok(saved.rows[4].includes('345 lbs'), `the right front corner is not shown: '${saved.rows[4]}'`);
  await page.reload({ waitUntil: 'load' });
  await waitForRow(page, 22, MENU_LAST_ROW);
  assert.deepEqual((await readScreen(page)).rows, saved.rows, 'the reloaded single file lost the sheet');
  await page.keyboard.press('Escape');
  assert.equal(await waitForEnd(page), 0);
  assert.deepEqual(failed, [], 'the page asked for files it does not carry');
});
