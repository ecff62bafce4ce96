// "Connect scales" with a fake Web Serial port in Chromium (navigator.serial
// replaced before the page's scripts run): the click asks for the port and
// opens it at the chosen baud rate, the program starts again with live
// readings, and the pad's lines, read by the program's own parser and
// settling, fill the table; where the browser has no Web Serial, a
// sentence says which browsers can.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { NOTICE, typeText, waitForRow, waitInPage } from './support/browser.mjs';
import { servedPage } from './support/page_fixture.mjs';
import { saveAndWait } from './support/sheet_steps.mjs';

const fixture = servedPage();

// A serial port that the test feeds: window.fakeScales.send(text) puts a
// line on it; what the page asked of it is kept.
function fakeSerial() {
  const encoder = new TextEncoder();
  let push = null;
  window.fakeScales = { requested: 0, opened: null, send(text) { if (push) push(encoder.encode(text)); } };
  const port = {
    async open(options) { window.fakeScales.opened = options; },
    async close() { window.fakeScales.closed = true; },
    readable: new ReadableStream({ start(controller) { push = (bytes) => controller.enqueue(bytes); } }),
  };
  Object.defineProperty(navigator, 'serial', {
    configurable: true,
    value: { async requestPort() { window.fakeScales.requested += 1; return port; } },
  });
}

function noSerial() {
  Object.defineProperty(navigator, 'serial', { configurable: true, value: undefined });
}

test('Connect scales reads the pads through the program and the table follows them', async () => {
  const page = await fixture.chromium.browser.newPage();
  let confirmations = 0;
  page.on('dialog', (dialog) => {
    confirmations += 1;
    dialog.accept();
  });
  await page.evaluateOnNewDocument(fakeSerial);
  await page.goto(fixture.server.url, { waitUntil: 'load' });
  await waitForRow(page, 10, NOTICE);
  await typeText(page, 'i');
  await page.keyboard.press('Enter');
  await waitForRow(page, 22, '  (9)  CROSSWEIGHT PERCENTAGE                 (ESC) QUIT');
  // Saved, so that the program started again finds its units.
  await saveAndWait(page);
  assert.equal(await page.$eval('#scales-connect', (button) => button.hidden), false);
  await page.select('#scales-baud', '19200');
  const generation = await page.evaluate(() => window.balanzoPage.generation);
  await page.click('#scales-connect');
  await waitInPage(page, (before) => window.balanzoPage.generation > before && window.balanzoPage.program !== null,
    [generation], 'the program started again');
  assert.deepEqual(await page.evaluate(() => window.fakeScales.opened), { baudRate: 19200 });
  assert.equal(await page.evaluate(() => window.fakeScales.requested), 1);
  assert.equal(confirmations, 1, 'the running program was replaced without asking');
  assert.equal(await page.$eval('#scales-connect', (button) => button.disabled), true);
  await waitForRow(page, 10, '  LIVE  FOLLOWING  the scales (Web Serial)');
  // The pad's lines at 20 a second until the corners have settled.
  await page.evaluate(() => {
    window.fakeScalesTimer = setInterval(() => window.fakeScales.send('LF=300 RF=280 LR=310 RR=270 U=lb\r\n'), 50);
  });
  await waitForRow(page, 24, '=LF STABLE          =RF STABLE          =LR STABLE          =RR STABLE');
  await waitForRow(page, 7, '  52.6% - 610 lbs      CROSS WEIGHT = 50.9% - 590 lbs        550 lbs - 47.4%');
  await page.evaluate(() => clearInterval(window.fakeScalesTimer));
  assert.equal(await page.$eval('#scales-note', (note) => note.textContent),
    'Scales connected at 19200 baud: the corners follow their settled readings.');
});

test('without Web Serial a sentence names the browsers that have it', async () => {
  const page = await fixture.chromium.browser.newPage();
  await page.evaluateOnNewDocument(noSerial);
  await page.goto(fixture.server.url, { waitUntil: 'load' });
  await waitInPage(page, () => window.balanzoPage && window.balanzoPage.program !== null, [], 'the program to come');
  assert.equal(await page.$eval('#scales-connect', (button) => button.hidden), true);
  assert.equal(await page.$eval('#scales-note', (note) => note.textContent),
    'Connecting scales needs a browser with Web Serial: Chrome, Edge or Opera on a desktop computer.');
});
