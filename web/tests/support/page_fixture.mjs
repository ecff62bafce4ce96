// The page served from its folder and one chromium for a test file, both
// started before its tests and closed after them:
//
//   const fixture = servedPage();
//   test('...', async () => {
//     const page = await fixture.chromium.browser.newPage();
//     await page.goto(fixture.server.url, { waitUntil: 'load' });
//   });
//
// `delays` is handed to serveFolder (a slow network for some paths);
// `prepare(fixture)`, where given, runs once both are there, before the
// tests (in the same hook: node runs a file's own before() hooks side by
// side, not one after the other). A test may stop the server itself (to
// take the page offline) and set fixture.server to null.
import { after, before } from 'node:test';
import { launch, required } from './browser.mjs';
import { serveFolder } from './static_server.mjs';

export function servedPage({ delays = {}, prepare = null } = {}) {
  const fixture = { server: null, chromium: null };
  before(async () => {
    fixture.server = await serveFolder(required('BALANZO_PAGE_DIR'), delays);
    fixture.chromium = await launch();
    if (prepare) await prepare(fixture);
  });
  after(async () => {
    await fixture.chromium?.close();
    await fixture.server?.stop();
  });
  return fixture;
}
