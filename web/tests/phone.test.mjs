// A phone on its side (844x390, touch), on a slow network: keys typed
// before the program has come reach it; the screen fits beside the key bar,
// the bar's keys are large enough for a finger, and its Escape and Ctrl-C
// work by tap: Escape clears a half-typed answer, Ctrl-C at the prompt
// breaks off and a key ends the program, and the page offers to start it
// again.
import assert from 'node:assert/strict';
import { after, test } from 'node:test';
import {
  CLOSING, MENU_LAST_ROW, NOTICE, programEnded, readScreen, repeatUntil, typeText, waitForEnd, waitForRow,
  waitInPage,
} from './support/browser.mjs';
import { servedPage } from './support/page_fixture.mjs';

// A slow network: the program comes once the test lets it.
let letProgramCome;
const programHeld = new Promise((resolve) => { letProgramCome = resolve; });

// Let go first, so that no request is left held when the server stops.
after(() => letProgramCome());
const fixture = servedPage({ delays: { '/balanzo.wasm': programHeld } });

const box = (page, selector) => page.$eval(selector, (element) => {
  const r = element.getBoundingClientRect();
  return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
});

test('on a phone the key bar fits beside the screen and its Escape and Ctrl-C work by tap', async () => {
  const page = await fixture.chromium.browser.newPage();
  await page.emulate({
    userAgent: 'Mozilla/5.0 (Linux; Android 14) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120 Mobile Safari/537.36',
    viewport: { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true },
  });
  await page.goto(fixture.server.url, { waitUntil: 'domcontentloaded' });
  // Keys typed while the program is still on its way wait for it, as a
  // terminal keeps them: "m" ends the notice's pause at once and answers
  // the units question.
  await waitInPage(page, () => window.balanzoPage && document.activeElement
    && document.activeElement.className === 'xterm-helper-textarea', [], 'the widget to take the focus');
  assert.equal(await page.evaluate(() => window.balanzoPage.program), null, 'the program came before its file');
  await typeText(page, 'm');
  await page.keyboard.press('Enter');
  letProgramCome();
  await waitForRow(page, 22, MENU_LAST_ROW);

  // Everything within the window, nothing over the screen; fingers' size.
  const screen = await box(page, '#screen .xterm-screen');
  assert.ok(screen.right <= 844 && screen.bottom <= 390 && screen.left >= 0 && screen.top >= 0,
    `the screen ${JSON.stringify(screen)} leaves the window`);
  assert.ok(screen.height >= 300, `the screen is only ${screen.height} px high`);
  for (const button of await page.$$('#keybar button')) {
    const r = await button.evaluate((element) => {
      const b = element.getBoundingClientRect();
      return { left: b.left, right: b.right, bottom: b.bottom, width: b.width, height: b.height };
    });
    assert.ok(r.width >= 44 && r.height >= 44, `a key of ${r.width}x${r.height} px is too small for a finger`);
    assert.ok(r.left >= screen.right || r.bottom <= screen.top, 'a key covers the screen');
    assert.ok(r.right <= 844 && r.bottom <= 390, 'a key is outside the window');
  }

  // A tap on the screen gives the widget (its text field) the focus, which
  // brings up a phone's keyboard.
  await page.evaluate(() => document.activeElement && document.activeElement.blur());
  await page.tap('#screen .xterm-screen');
  // The widget takes the focus on the mouse press the browser makes of the
  // tap, which may come after the tap's own call has returned.
  await waitInPage(page, () => document.activeElement && document.activeElement.className === 'xterm-helper-textarea',
    [], 'a tap on the screen to give the widget the focus (a tap that leaves the keyboard away)');

  // Escape by tap: the half-typed answer goes.
  await typeText(page, '1');
  await typeText(page, '123');
  await waitForRow(page, 11, '  RIGHT FRONT WEIGHT? 123');
  await page.tap('#keybar button[data-key="escape"]');
  await waitForRow(page, 11, '  RIGHT FRONT WEIGHT? ');
  // Ctrl-C by tap: "*Break*", the closing prompt, and a key (Escape, by
  // tap) ends the program with status 0, the screen as drawn.
  await typeText(page, '45');
  await waitForRow(page, 11, '  RIGHT FRONT WEIGHT? 45');
  await page.tap('#keybar button[data-key="ctrl-c"]');
  await waitForRow(page, 12, CLOSING);
  await waitForRow(page, 11, '  RIGHT FRONT WEIGHT? 45*Break*');
  // The closing prompt waits a moment before it takes its key.
  await repeatUntil(() => page.tap('#keybar button[data-key="escape"]'), () => programEnded(page),
    'the end after Escape at the closing prompt');
  assert.equal(await waitForEnd(page), 0);
  assert.equal((await readScreen(page)).rows[10], '  RIGHT FRONT WEIGHT? 45*Break*', 'the screen changed at the end');
  assert.equal(await page.$eval('#ended', (element) => element.hidden), false);

  // Start again, by tap: nothing was saved, so it is a first start again.
  await page.tap('#restart');
  await waitForRow(page, 10, NOTICE);
});
