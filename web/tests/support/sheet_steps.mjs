// Steps through the program's screens that several page tests take: a
// first start to the main screen, a corner typed, a save waited for.
import {
  MENU_LAST_ROW, NOTICE, typeText, waitForRow, waitForText,
} from './browser.mjs';

// A first start in metric units, from the notice to the main screen.
export async function firstStart(page, url) {
  await page.goto(url, { waitUntil: 'load' });
  await waitForRow(page, 10, NOTICE);
  await typeText(page, 'm');
  await page.keyboard.press('Enter');
  await waitForRow(page, 22, MENU_LAST_ROW);
}

// Menu key 1 and `value` typed for the right front, in this tab.
export async function setRightFront(page, value) {
  await page.bringToFront();
  await typeText(page, '1');
  await typeText(page, value);
  await page.keyboard.press('Enter');
  await waitForRow(page, 11, '');
}

// S, and the save done: the help page answers H only after it.
export async function saveAndWait(page) {
  await page.bringToFront();
  await typeText(page, 's');
  await typeText(page, 'h');
  await waitForText(page, 'Press any key');
  await typeText(page, 'x');
  await waitForRow(page, 22, MENU_LAST_ROW);
}
