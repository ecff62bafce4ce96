// The page told in words and by the keyboard: its live region says what
// changed on the screen as words (the notice, the table's fields each with
// its label and value, a prompt, "Redo from start"), not the characters
// written run together, and says nothing of the keys typed into an answer;
// Tab moves on from the screen where the program has no use for it, and
// while an answer is typed it is typed and the page says how to move on;
// a key-bar button pressed from the keyboard keeps the focus, a tap gives
// it back to the screen.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  MENU_LAST_ROW, NOTICE, typeText, waitForRow, waitForScreen, waitInPage,
} from './support/browser.mjs';
import { servedPage } from './support/page_fixture.mjs';

const fixture = servedPage();

const said = (page) => page.$$eval('#announcements p', (parts) => parts.map((part) => part.textContent));

// Waits until the live region says `parts`; fails with what it says.
async function expectSaid(page, parts, what) {
  await waitInPage(page, (wanted) => {
    const now = Array.from(document.querySelectorAll('#announcements p'), (part) => part.textContent);
    return JSON.stringify(now) === JSON.stringify(wanted);
  }, [parts], what).catch(() => {});
  assert.deepEqual(await said(page), parts, what);
}

const focused = (page) => page.evaluate(() => {
  const element = document.activeElement;
  return element ? element.dataset.key || element.id || element.className : null;
});

test('the live region says what changed in words: the notice, the table, a prompt, a refused answer', async () => {
  const page = await fixture.chromium.browser.newPage();
  await page.goto(fixture.server.url, { waitUntil: 'load' });
  await waitForRow(page, 10, NOTICE);
  await waitInPage(page, () => Array.from(document.querySelectorAll('#announcements p'))
    .some((part) => part.textContent === 'Initialization file does not exist'), [], 'the notice said');
  await typeText(page, 'm');
  await page.keyboard.press('Enter');
  await waitForRow(page, 22, MENU_LAST_ROW);

  // The first main screen (below the header, which the units question
  // showed already): each field of the table with its label, then the
  // menu's entries one by one.
  await waitInPage(page, (last) => Array.from(document.querySelectorAll('#announcements p'))
    .some((part) => part.textContent === last), ['(ESC) QUIT'], 'the main screen said');
  const main = await said(page);
  for (const part of ['LEFT FRONT: 0.0% - 0 kg', 'FRONT END: 0.0% - 0 kg', 'RIGHT FRONT: 0 kg - 0.0%',
    'LEFT SIDE: 0.0% - 0 kg', 'TOTAL WEIGHT = 0 kg', 'RIGHT SIDE: 0 kg - 0.0%', 'CROSS WEIGHT = 0.0% - 0 kg',
    'LEFT REAR: 0.0% - 0 kg', 'REAR END: 0.0% - 0 kg', 'RIGHT REAR: 0 kg - 0.0%', 'PRESS KEY TO SELECT',
    '(1) RIGHT FRONT WEIGHT', '(A) ABOUT', '(9) CROSSWEIGHT PERCENTAGE']) {
    assert.ok(main.includes(part), `the main screen's announcement lacks '${part}': ${JSON.stringify(main)}`);
  }
  assert.ok(main.indexOf('LEFT FRONT: 0.0% - 0 kg') < main.indexOf('(1) RIGHT FRONT WEIGHT'), 'the table comes first');
  // The widget's own live region, which ran the characters together, says
  // nothing.
  assert.equal(await page.$eval('.xterm .live-region', (region) => region.getAttribute('aria-live')), 'off');

  // A corner: the prompt, nothing of the keys typed, then the fields that
  // changed.
  await typeText(page, '1');
  await expectSaid(page, ['RIGHT FRONT WEIGHT?'], 'the prompt for the right front');
  await typeText(page, '100');
  await waitForRow(page, 11, '  RIGHT FRONT WEIGHT? 100');
  await expectSaid(page, ['RIGHT FRONT WEIGHT?'], 'the keys typed into the answer');
  await page.keyboard.press('Enter');
  await waitForScreen(page, (screen) => screen.rows[4].includes('100 kg'), 'the right front of 100 kg');
  await expectSaid(page, ['FRONT END: 100.0% - 100 kg', 'RIGHT FRONT: 100 kg -100.0%', 'TOTAL WEIGHT = 100 kg',
    'RIGHT SIDE: 100 kg -100.0%', 'CROSS WEIGHT =100.0% - 100 kg'], 'the fields a corner changed');

  // A refused answer: "Redo from start" and the question again.
  await typeText(page, '2');
  await expectSaid(page, ['RIGHT REAR WEIGHT?'], 'the prompt for the right rear');
  await typeText(page, '12abc');
  await page.keyboard.press('Enter');
  await expectSaid(page, ['Redo from start', 'RIGHT REAR WEIGHT?'], 'the refused answer');
});

test('Tab moves on where the program has no use for it, and says how to move on where it has', async () => {
  const page = await fixture.chromium.browser.newPage();
  await page.goto(fixture.server.url, { waitUntil: 'load' });
  await waitForRow(page, 10, NOTICE);
  await typeText(page, 'm');
  await page.keyboard.press('Enter');
  await waitForRow(page, 22, MENU_LAST_ROW);
  assert.equal(await focused(page), 'xterm-helper-textarea');
  // The screen tells a screen reader how Tab works before it is pressed.
  assert.match(await page.$eval('.xterm-helper-textarea', (area) => document.getElementById(
    area.getAttribute('aria-describedby')).textContent), /Shift\+Tab leaves the screen/);
  // At the menu: on to the key bar's first key.
  await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'escape', 'Tab at the menu did not move on to the key bar');

  // At a prompt Tab is the line editor's (eight places on from the start of
  // the answer), and
  // the page says how to move on.
  await page.focus('.xterm-helper-textarea');
  await typeText(page, '1');
  await waitForRow(page, 11, '  RIGHT FRONT WEIGHT? ');
  await page.keyboard.press('Tab');
  await waitForScreen(page, (screen) => screen.cursor.column === 31, 'the cursor at the next tab stop');
  assert.equal(await focused(page), 'xterm-helper-textarea');
  assert.match(await page.$eval('#status', (line) => line.textContent), /Once it is entered, Tab moves on.*Shift\+Tab/);

  // The key bar's left arrow pressed from the keyboard: the key reaches the
  // program and the focus stays; pressed by a tap, the focus goes back to
  // the screen.
  await typeText(page, '12');
  await waitForScreen(page, (screen) => screen.cursor.column === 33, 'the answer typed');
  await page.focus('#keybar button[data-key="left"]');
  await page.keyboard.press('Enter');
  await waitForScreen(page, (screen) => screen.cursor.column === 32, 'the cursor one to the left');
  assert.equal(await focused(page), 'left', 'the key bar button lost the focus when pressed from the keyboard');
  await page.keyboard.press(' ');
  await waitForScreen(page, (screen) => screen.cursor.column === 31, 'the cursor two to the left');
  assert.equal(await focused(page), 'left');
  await page.click('#keybar button[data-key="left"]');
  await waitForScreen(page, (screen) => screen.cursor.column === 30, 'the cursor three to the left');
  assert.equal(await focused(page), 'xterm-helper-textarea', 'a click did not give the focus back to the screen');
});
