// Offline and installable: after one visit the service worker holds every
// file, so with the server gone a reload, and a new tab, still start the
// program; the manifest and icons make the page installable (Chromium
// reports no installability errors).
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { NOTICE, launch, required, waitForRow, waitInPage } from './support/browser.mjs';
import { serveFolder } from './support/static_server.mjs';

let server;
let chromium;

before(async () => {
  server = await serveFolder(required('BALANZO_PAGE_DIR'));
  chromium = await launch();
});

after(async () => {
  await chromium?.close();
  await server?.stop();
});

test('after one visit the page starts the program with no network', async () => {
  const page = await chromium.browser.newPage();
  await page.goto(server.url, { waitUntil: 'load' });
  await waitForRow(page, 10, NOTICE);
  await waitInPage(page, () => navigator.serviceWorker.controller !== null, [], 'the service worker to control the page');

  const session = await page.createCDPSession();
  const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, [], 'the page cannot be installed');

  const url = server.url;
  const served = server.requests.length;
  await server.stop();
  server = null;

  await page.reload({ waitUntil: 'load' });
  await waitForRow(page, 10, NOTICE);

  const another = await chromium.browser.newPage();
  await another.goto(url, { waitUntil: 'load' });
  await waitForRow(another, 10, NOTICE);
  assert.ok(served > 0);
});
