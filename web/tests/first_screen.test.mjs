// The program's first screen painted by the page before the program's
// script and code have come (a first visit on a slow network): the notice
// shows while both are held back, as the program itself then paints it,
// cell for cell and cursor; keys typed meanwhile reach the program in
// their order. A visit with a stored sheet paints nothing of the kind (its
// first screen is the main screen, which the program paints itself).
import assert from 'node:assert/strict';
import { after, test } from 'node:test';
import { MENU_LAST_ROW, NOTICE, readScreen, screenText, typeText, waitForRow, waitInPage } from './support/browser.mjs';
import { servedPage } from './support/page_fixture.mjs';
import { saveAndWait } from './support/sheet_steps.mjs';

// The program's script, held back from holdProgram() until
// letProgramCome(): every request for it meanwhile (the page's, the
// offline copy's) waits, and those after it pass.
let holds = null;
const holdProgram = () => { holds = holds || []; };
const letProgramCome = () => {
  const held = holds || [];
  holds = null;
  held.forEach((letGo) => letGo());
};
const delays = {};
Object.defineProperty(delays, '/balanzo.js', {
  enumerable: true,
  get: () => (holds ? new Promise((resolve) => holds.push(resolve)) : 0),
});
after(letProgramCome);
const fixture = servedPage({ delays });

const decided = (page) => waitInPage(page, () => window.balanzoPage && window.balanzoPage.firstScreen, [],
  'the page to decide on the first screen');

test('a first visit shows the notice before the program comes, and keys typed then reach it in order', async () => {
  const page = await fixture.chromium.browser.newPage();
  holdProgram();
  await page.goto(fixture.server.url, { waitUntil: 'domcontentloaded' });
  assert.equal(await decided(page), 'painted');
  await waitForRow(page, 10, NOTICE);
  assert.equal(await page.evaluate(() => typeof createBalanzo), 'undefined', 'the program came before its script');
  // "i" and Enter, typed while the program is on its way: the notice's
  // pause ends at once and the units question takes pounds.
  await waitInPage(page, () => document.activeElement && document.activeElement.className === 'xterm-helper-textarea',
    [], 'the widget to take the focus');
  await typeText(page, 'i');
  await page.keyboard.press('Enter');
  assert.equal(await page.evaluate(() => window.balanzoPage.program), null, 'the program came before the keys');
  letProgramCome();
  const main = await waitForRow(page, 22, MENU_LAST_ROW);
  assert.ok(main.rows.some((row) => row.includes('lbs')), `not in pounds:\n${screenText(main)}`);
  await page.close();

  // The screen painted is the program's own: held back again with no key
  // typed, the page's paint and then the program's, without its setup
  // tools and with them (the Tools switch remembered: --tools).
  for (const tools of [false, true]) {
    const own = await fixture.chromium.browser.newPage();
    // Past the offline copy the first visit made, which would bring the
    // program at once.
    await own.setBypassServiceWorker(true);
    if (tools) await own.evaluateOnNewDocument(() => window.localStorage.setItem('balanzo-tools', 'on'));
    holdProgram();
    await own.goto(fixture.server.url, { waitUntil: 'domcontentloaded' });
    assert.equal(await decided(own), 'painted');
    await waitInPage(own, () => performance.getEntriesByName('balanzo-first-screen').length > 0, [],
      'the first screen to be painted');
    const early = await readScreen(own);
    assert.equal(await own.evaluate(() => window.balanzoPage.program), null, 'the program came before its script');
    letProgramCome();
    await waitInPage(own, () => performance.getEntriesByName('balanzo-output').length > 0, [], 'the program to paint');
    assert.equal(await own.evaluate(() => window.balanzoPage.tools), tools);
    const painted = await readScreen(own);
    assert.deepEqual(early, painted, `tools ${tools}: the page painted\n${screenText(early)}\n`
      + `the program\n${screenText(painted)}`);
    await own.close();
  }
});

test('a visit with a stored sheet leaves the first screen to the program', async () => {
  const page = await fixture.chromium.browser.newPage();
  page.on('dialog', (dialog) => dialog.accept());
  await page.setBypassServiceWorker(true);
  holdProgram();
  await page.goto(fixture.server.url, { waitUntil: 'domcontentloaded' });
  await decided(page);
  letProgramCome();
  await waitForRow(page, 10, NOTICE);
  await typeText(page, 'm');
  await page.keyboard.press('Enter');
  await waitForRow(page, 22, MENU_LAST_ROW);
  await saveAndWait(page);

  holdProgram();
  await page.reload({ waitUntil: 'domcontentloaded' });
  assert.equal(await decided(page), 'stored');
  const blank = await readScreen(page);
  assert.ok(blank.rows.every((row) => row === ''), `the page painted before the program:\n${screenText(blank)}`);
  letProgramCome();
  await waitForRow(page, 22, MENU_LAST_ROW);
  await page.close();
});
