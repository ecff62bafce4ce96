// Steps through the program's screens that several page tests take: a
// first start to the main screen, a corner typed, a save waited for.
import {
  MENU_LAST_ROW, NOTICE, typeText, waitForRow, waitForScreen, waitForText,
} from './browser.mjs';

// A first start in metric units, from the notice to the main screen.
export async function firstStart(page, url) {
  await page.goto(url, { waitUntil: 'load' });
  await waitForRow(page, 10, NOTICE);
  await typeText(page, 'm');
  await page.keyboard.press('Enter');
  await waitForRow(page, 22, MENU_LAST_ROW);
}

// Menu key 1 and `value` typed for the right front, in this tab, and the
// sheet showing it (in kilograms, as after firstStart).
export async function setRightFront(page, value) {
  await page.bringToFront();
  await typeText(page, '1');
  await typeText(page, value);
  await page.keyboard.press('Enter');
  await waitForScreen(page, (screen) => screen.rows[10] === '' && screen.rows[4].includes(` ${value} kg`),
    `the right front of ${value} kg`);
}

// The keys before now taken, a save among them done: the help page
// answers H only after them.
export async function keysDone(page) {
  await page.bringToFront();
  await typeText(page, 'h');
  await waitForText(page, 'Press any key');
  await typeText(page, 'x');
  await waitForRow(page, 22, MENU_LAST_ROW);
}

// S, and the save done.
export async function saveAndWait(page) {
  await page.bringToFront();
  await typeText(page, 's');
  await keysDone(page);
}
