// Offline and installable: after one visit the page says that its offline
// copy is ready, the service worker holds every file, the manifest's icons
// among them, so with the server gone a reload, and a new tab, still start
// the program and the icons still come; the manifest and icons make the
// page installable (Chromium reports no installability errors).
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { NOTICE, waitForRow, waitInPage } from './support/browser.mjs';
import { servedPage } from './support/page_fixture.mjs';

const fixture = servedPage();

test('after one visit the page starts the program with no network', async () => {
  const page = await fixture.chromium.browser.newPage();
  await page.goto(fixture.server.url, { waitUntil: 'load' });
  await waitForRow(page, 10, NOTICE);
  await waitInPage(page, () => navigator.serviceWorker.controller !== null, [], 'the service worker to control the page');
  await waitInPage(page, () => document.getElementById('status').textContent.includes('Ready offline'), [],
    'the page to say that its offline copy is ready');

  const session = await page.createCDPSession();
  const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, [], 'the page cannot be installed');

  const url = fixture.server.url;
  const served = fixture.server.requests.length;
  await fixture.server.stop();
  fixture.server = null;

  const failed = [];
  page.on('requestfailed', (request) => failed.push(request.url()));
  await page.reload({ waitUntil: 'load' });
  await waitForRow(page, 10, NOTICE);
  const icons = await page.evaluate(async () => Promise.all(['icon-192.png', 'icon-512.png'].map(async (name) => {
    const response = await fetch(name).catch(() => null);
    return `${name} ${response ? response.status : 'failed'}`;
  })));
  assert.deepEqual(icons, ['icon-192.png 200', 'icon-512.png 200'], 'the icons are not kept offline');
  assert.deepEqual(failed, [], 'the offline reload asked for files it does not keep');
  assert.ok(!(await page.$eval('#status', (line) => line.textContent)).includes('Ready offline'),
    'a later visit says again that the offline copy is ready');

  const another = await fixture.chromium.browser.newPage();
  await another.goto(url, { waitUntil: 'load' });
  await waitForRow(another, 10, NOTICE);
  assert.ok(served > 0);
});
