// Two tabs of the page, one stored sheet: saves from both, one after the
// other and then at the same moment, always leave a file that is wholly one
// tab's sheet, never a mix of the two or no file at all; a new tab starts on
// the sheet saved last.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { MENU_LAST_ROW, readScreen, waitForRow, waitInPage } from './support/browser.mjs';
import { servedPage } from './support/page_fixture.mjs';
import { firstStart, keysDone, saveAndWait, setRightFront } from './support/sheet_steps.mjs';

const fixture = servedPage();

// What a new tab finds stored.
async function storedInNewTab() {
  const page = await fixture.chromium.browser.newPage();
  await page.goto(fixture.server.url, { waitUntil: 'load' });
  await waitInPage(page, () => Boolean(window.balanzoPage && window.balanzoPage.program), [], 'the program to come');
  await waitForRow(page, 22, MENU_LAST_ROW);
  const bytes = await page.evaluate(() => Array.from(window.balanzoPage.program.balanzoExportSettings() || []));
  const screen = await readScreen(page);
  await page.close();
  return { file: Buffer.from(bytes).toString('latin1'), screen };
}

test('two tabs saving leave one whole sheet, the last saved', async () => {
  // Both tabs start before anything is stored.
  const first = await fixture.chromium.browser.newPage();
  const second = await fixture.chromium.browser.newPage();
  await firstStart(first, fixture.server.url);
  await firstStart(second, fixture.server.url);
  await setRightFront(first, '111');
  await setRightFront(second, '222');
  const sheetOf = (value) => `1,${value},0,0,0,${value},`;

  await saveAndWait(first);
  let stored = await storedInNewTab();
  assert.ok(stored.file.startsWith(sheetOf(111)), `after the first tab's save: '${stored.file}'`);

  await saveAndWait(second);
  stored = await storedInNewTab();
  assert.ok(stored.file.startsWith(sheetOf(222)), `after the second tab's save: '${stored.file}'`);
  assert.ok(stored.screen.rows[4].includes('222 kg'), 'a new tab does not show the sheet saved last');

  // Both at once, several times: each time one of the two whole sheets.
  for (let round = 0; round < 3; ++round) {
    await Promise.all([first, second].map((page) => page.evaluate(() => {
      window.balanzoPage.program.balanzoInput(new TextEncoder().encode('s'));
    })));
    // Each tab answers H only after its save is done.
    for (const page of [first, second]) await keysDone(page);
    stored = await storedInNewTab();
    assert.ok(stored.file.startsWith(sheetOf(111)) || stored.file.startsWith(sheetOf(222)),
      `round ${round}: the stored file is neither sheet: '${stored.file}'`);
    assert.match(stored.file, /^[-0-9.,]+\r\n[-0-9.,]+\r\n$/, `round ${round}: the stored file is not whole`);
  }
});
