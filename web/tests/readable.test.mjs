// The screen readable in the hand: on a phone held upright (360 px wide)
// the text stays at 11 CSS px or more and the screen pans, following the
// cursor, with the key bar low within reach of a thumb and a way to see the
// whole screen at once; zoomed to 200 % the text grows; on a small phone on
// its side (568x320) every control stays within the window.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { MENU_LAST_ROW, NOTICE, typeText, waitForRow, waitForScreen, waitInPage } from './support/browser.mjs';
import { servedPage } from './support/page_fixture.mjs';

const fixture = servedPage();
const PHONE = 'Mozilla/5.0 (Linux; Android 14) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120 Mobile Safari/537.36';

async function phonePage(width, height) {
  const page = await fixture.chromium.browser.newPage();
  await page.emulate({
    userAgent: PHONE,
    viewport: { width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: width > height },
  });
  return page;
}

async function toMainScreen(page) {
  await page.goto(fixture.server.url, { waitUntil: 'load' });
  await waitForRow(page, 10, NOTICE);
  await typeText(page, 'm');
  await page.keyboard.press('Enter');
  await waitForRow(page, 22, MENU_LAST_ROW);
}

const rect = (page, selector) => page.$eval(selector, (element) => {
  const r = element.getBoundingClientRect();
  return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
});

// Whether the cursor's cell lies within the part of the screen shown (run
// in the page).
function cursorShownInPage() {
  const screen = document.querySelector('#screen .xterm-screen').getBoundingClientRect();
  const box = document.getElementById('screen').getBoundingClientRect();
  const { cursor } = window.balanzoScreen();
  const left = screen.left + ((cursor.column - 1) * screen.width) / 80;
  const top = screen.top + ((cursor.row - 1) * screen.height) / 25;
  return left >= box.left && left + screen.width / 80 <= box.right + 0.5 && top >= box.top && top <= box.bottom;
}

const fontSize = (page) => page.evaluate(() => window.balanzoPage.fontSize);
// Whether the screen is wider than its box.
const pans = (page) => page.$eval('#screen', (box) => box.querySelector('.xterm-screen').offsetWidth > box.clientWidth);

test('upright on a phone the text is readable, the screen pans to the cursor and can be seen whole', async () => {
  const page = await phonePage(360, 740);
  await toMainScreen(page);
  assert.ok(await fontSize(page) >= 11, `the text is ${await fontSize(page)} CSS px at 360 px wide`);
  assert.ok(await pans(page), 'the screen does not pan');
  const keys = await rect(page, '#keybar');
  assert.ok(keys.top >= 740 / 2 && keys.bottom <= 740, `the key bar ${JSON.stringify(keys)} is out of a thumb's reach`);

  // Panned to the far right, the prompt brings the view back to its cursor,
  // and a long answer takes it along.
  await page.$eval('#screen', (box) => { box.scrollLeft = box.scrollWidth; });
  await typeText(page, '1');
  await waitForRow(page, 11, '  RIGHT FRONT WEIGHT? ');
  await waitForScreen(page, (screen) => screen.cursor.visible !== false, 'the prompt');
  await waitInPage(page, cursorShownInPage, [], 'the cursor of the prompt in view');
  await typeText(page, '12345678901234567890123456789012345');
  await waitForScreen(page, (screen) => screen.cursor.column === 58, 'the long answer');
  await waitInPage(page, cursorShownInPage, [], 'the cursor of the long answer in view');

  // The whole screen at once, and back.
  await page.tap('#whole-screen');
  await waitInPage(page, () => {
    const box = document.getElementById('screen');
    return box.querySelector('.xterm-screen').offsetWidth <= box.clientWidth;
  }, [], 'the whole screen shown');
  assert.ok(await fontSize(page) < 11);
  assert.equal(await page.$eval('#whole-screen', (button) => button.getAttribute('aria-pressed')), 'true');
  await page.tap('#whole-screen');
  await waitInPage(page, () => window.balanzoPage.fontSize >= 11, [], 'the readable size again');
  await waitInPage(page, cursorShownInPage, [], 'the cursor in view again');
});

test('zoomed to 200 % the text grows', async () => {
  const page = await fixture.chromium.browser.newPage();
  await page.setViewport({ width: 1280, height: 800, deviceScaleFactor: 1 });
  await toMainScreen(page);
  const before = await fontSize(page);
  // What a browser's zoom does to a page: half as many CSS pixels, each of
  // two device pixels.
  await page.setViewport({ width: 640, height: 400, deviceScaleFactor: 2 });
  await waitInPage(page, (size) => window.balanzoPage.fontSize !== size, [before], 'the screen refitted');
  const after = await fontSize(page);
  assert.ok(after * 2 > before, `at 200 % the text is ${after * 2} device px, at 100 % ${before}`);
  assert.ok(await pans(page), 'the zoomed screen, wider than its box, does not pan');
});

test('on a small phone on its side every control stays within the window', async () => {
  const page = await phonePage(568, 320);
  await toMainScreen(page);
  const screen = await rect(page, '#screen .xterm-screen');
  for (const button of await page.$$('#controls button')) {
    const shown = await button.evaluate((element) => !element.hidden);
    if (!shown) continue;
    const r = await button.evaluate((element) => {
      const b = element.getBoundingClientRect();
      return { name: element.textContent, left: b.left, top: b.top, right: b.right, bottom: b.bottom };
    });
    assert.ok(r.left >= 0 && r.top >= 0 && r.right <= 568 && r.bottom <= 320, `${r.name} is outside the window: ${JSON.stringify(r)}`);
    assert.ok(r.left >= screen.right || r.bottom <= screen.top, `${r.name} covers the screen`);
  }
});
