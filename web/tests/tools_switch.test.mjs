// The page's Tools switch: off at a first visit, the program started with
// no argument; switched on, the program starts again with --tools, and so
// it does after a reload (the browser remembers); switched off, without it
// again, remembered too. Whatever the program then makes of the option is
// its own affair: the page is watched where it starts the program.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { waitInPage } from './support/browser.mjs';
import { servedPage } from './support/page_fixture.mjs';

const fixture = servedPage();

// The arguments of every start of the program in this document, taken
// from the options the page gives the program's module.
function watchStarts() {
  window.balanzoStarts = [];
  let create;
  Object.defineProperty(window, 'createBalanzo', {
    configurable: true,
    get() { return create; },
    set(real) {
      create = (options) => {
        window.balanzoStarts.push(Array.from(options.arguments || []));
        return real(options);
      };
    },
  });
}

async function startsOf(page, count) {
  await waitInPage(page, (n) => window.balanzoStarts.length >= n, [count], `${count} starts of the program`);
  return page.evaluate(() => window.balanzoStarts);
}

const pressed = (page) => page.$eval('#tools', (button) => button.getAttribute('aria-pressed'));

test('the Tools switch starts the program again with --tools, remembered across visits', async () => {
  const page = await fixture.chromium.browser.newPage();
  let confirmations = 0;
  page.on('dialog', (dialog) => {
    confirmations += 1;
    dialog.accept();
  });
  await page.evaluateOnNewDocument(watchStarts);

  await page.goto(fixture.server.url, { waitUntil: 'load' });
  assert.deepEqual(await startsOf(page, 1), [[]], 'a first visit started the program with arguments');
  assert.equal(await pressed(page), 'false');
  await waitInPage(page, () => window.balanzoPage.program !== null, [], 'the program to come');

  await page.click('#tools');
  assert.deepEqual(await startsOf(page, 2), [[], ['--tools']]);
  assert.equal(await pressed(page), 'true');
  assert.equal(confirmations, 1, 'the running program was replaced without asking');

  await page.reload({ waitUntil: 'load' });
  assert.deepEqual(await startsOf(page, 1), [['--tools']], 'the switch was not remembered');
  assert.equal(await pressed(page), 'true');
  await waitInPage(page, () => window.balanzoPage.program !== null, [], 'the program to come');

  await page.click('#tools');
  assert.deepEqual(await startsOf(page, 2), [['--tools'], []]);
  assert.equal(await pressed(page), 'false');
  await page.reload({ waitUntil: 'load' });
  assert.deepEqual(await startsOf(page, 1), [[]], 'switched off, the switch came back on');
});
