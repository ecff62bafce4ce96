// Offline and installable: after one visit the service worker holds every
// file, so with the server gone a reload, and a new tab, still start the
// program; the manifest and icons make the page installable (Chromium
// reports no installability errors).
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

  const session = await page.createCDPSession();
  const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, [], 'the page cannot be installed');

  const url = fixture.server.url;
  const served = fixture.server.requests.length;
  await fixture.server.stop();
  fixture.server = null;

  await page.reload({ waitUntil: 'load' });
  await waitForRow(page, 10, NOTICE);

  const another = await fixture.chromium.browser.newPage();
  await another.goto(url, { waitUntil: 'load' });
  await waitForRow(another, 10, NOTICE);
  assert.ok(served > 0);
});
