// The setup tools in the page against the program in tmux: with the Tools
// switch on, the page starts the program again with --tools, as
// `balanzo --tools` starts beside it in tmux; on both a first start (the
// notice, the units question), the corners of the manual page's car (1160
// lbs on the scales, 1200 to make) typed on the main screen, key 6, the
// targets and the car typed in the tools, the two screens compared on all
// 25 rows and the cursor after every step, the plan's among them. The sheet
// goes into the setups log on both sides with its ride heights and tyre
// pressures, and is compared with the sheet over the comparison's three
// pages; the page's Log button downloads
// balanzo-setups.csv with the header and the row the program in tmux
// wrote. Escape comes back to the main screen; a second car, a kart in kg,
// is added beside the first (in lbs) and its snapshot compared with the
// first's, converted. The switch off, the program
// starts again with the default menu, key 6's slot empty, as the program
// without the option shows it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { accessSync, chmodSync, constants, existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import {
  MENU_LAST_ROW, UNITS_QUESTION, launch, readScreen, required, waitForRow, waitInPage,
} from './support/browser.mjs';
import { poll } from './support/driver.mjs';
import { bothSides } from './support/side_by_side.mjs';
import { serveFolder } from './support/static_server.mjs';
import { TmuxProgram } from './support/tmux.mjs';

const LOG_NAME = 'balanzo-setups.csv';
const LOG_HEADER = '\xef\xbb\xbfname,date,note,units,LF,RF,LR,RR,total,front,right,cross,'
  + 'entry,LF spread,RF spread,LR spread,RR spread,car,length unit,pressure unit,minimum total,'
  + 'front target,right target,cross target,ballast,ballast x,ballast y,moved,moved from x,moved from y,'
  + 'moved to x,moved to y,wedge onto RF+LR,turns onto RF+LR,LF height,RF height,LR height,RR height,'
  + 'LF pressure,RF pressure,LR pressure,RR pressure\r\n';
const TOOLS_ROW = '  (6)  SETUP TOOLS                             (U)  UNITS';
const DEFAULT_ROW = '  (6)                                          (U)  UNITS';

// The program comes without arguments from the tmux support: the one with
// the option is a script of the test's own that gives it.
function withTools(program, folder) {
  const script = join(folder, 'balanzo-with-tools.sh');
  writeFileSync(script, `#!/bin/sh\nexec '${program.replace(/'/g, "'\\''")}' --tools "$@"\n`);
  chmodSync(script, 0o755);
  return script;
}

// Without the program or tmux there is nothing to compare with: run.sh
// says so (in CI a failure), and the test is skipped.
function comparisonMissing() {
  const program = process.env.BALANZO_NATIVE_PROGRAM;
  if (!program) return 'no program built for this machine to compare with (BALANZO_NATIVE_PROGRAM)';
  try {
    accessSync(program, constants.X_OK);
    execFileSync('tmux', ['-V'], { stdio: 'ignore' });
  } catch {
    return `no program ${program} or no tmux to run it in`;
  }
  return false;
}

const missing = comparisonMissing();
let server;
let chromium;
let page;
let native;
let plain;
let tools;

before(async () => {
  if (missing) return;
  server = await serveFolder(required('BALANZO_PAGE_DIR'));
  chromium = await launch();
  page = await chromium.browser.newPage();
  // The switch asks before it replaces the running program: yes.
  page.on('dialog', (dialog) => dialog.accept());
  plain = required('BALANZO_NATIVE_PROGRAM');
  native = new TmuxProgram(plain);
  tools = withTools(plain, native.root);
});

after(async () => {
  native?.close();
  await chromium?.close();
  await server?.stop();
});

const { compare, key, type, enterValue } = bothSides(() => ({ page, native }));

const TOOLS_MENU_LAST = '  (V)  VIEW THE LOG, COMPARE             (ESC) BACK TO THE MAIN SCREEN';

// C on the tools screen: `name` typed, and the car row as `shown` says.
async function nameCar(name, shown) {
  await type('c');
  await native.waitForRow(17, '  CAR NAME (A NEW NAME ADDS ONE)?');
  await type(name);
  await key('Enter');
  await native.waitForRow(3, `  (C)  CAR: ${shown}`.padEnd(47) + '(S)  SHEET TO A FILE');
  return compare(`the car ${name}`);
}

// L on the tools screen: each answer typed at its question on row 17 (none:
// Enter alone), both screens compared at each; then the message of the
// snapshot logged.
const LOG_QUESTIONS = ['  NAME OF THIS SETUP?', '  NOTE?', '  RIDE HEIGHTS LF RF LR RR (ENTER: NONE)?',
  '  TYRE PRESSURES LF RF LR RR, PSI/BAR/KPA (ENTER: NONE)?'];
async function logSheet(answers, number) {
  await type('l');
  for (const [i, question] of LOG_QUESTIONS.entries()) {
    await native.waitForRow(17, question);
    await compare(`asked: ${question.trim()}`);
    if (answers[i]) await type(answers[i]);
    await key('Enter');
  }
  await native.waitForRow(17, `  The sheet is in ${LOG_NAME} as snapshot ${number}`);
  return compare(`snapshot ${number} logged`);
}

// V: snapshot `number` beside snapshot `other` (none: the sheet), its three
// pages turned with N and each compared, then back on the tools screen.
// The pages' screens.
const PAGE_TURNS = ['  N: next page: the car, the targets and the plan',
  '  N: next page: ride heights and tyre pressures', '  N: next page: the weights'];
async function compareSnapshot(number, other) {
  await type('v');
  await native.waitForRow(22, '  SNAPSHOT TO COMPARE WITH THE SHEET (0: BACK)?');
  await type(String(number));
  await key('Enter');
  await native.waitForRow(22, '  WITH SNAPSHOT (0 OR ENTER: THE SHEET)?');
  if (other) await type(String(other));
  await key('Enter');
  const pages = [];
  for (const [i, turn] of PAGE_TURNS.entries()) {
    if (i > 0) await type('n');
    await native.waitForRow(21, turn);
    pages.push(await compare(`snapshot ${number} beside ${other ? `snapshot ${other}` : 'the sheet'}, page ${i + 1}`));
  }
  await type('x');
  await native.waitForRow(23, TOOLS_MENU_LAST);
  await compare('back on the tools screen');
  return pages;
}

// A first start on both sides (no balanzo.ini on either): the notice, then
// the units question, answered with pounds; the main screen.
async function firstStart(what) {
  await native.waitForRow(10, UNITS_QUESTION);
  await waitForRow(page, 10, UNITS_QUESTION);
  await compare(`${what}: the units question`);
  await type('i');
  await key('Enter');
  await native.waitForRow(22, MENU_LAST_ROW);
  await waitForRow(page, 22, MENU_LAST_ROW);
  return compare(`${what}: the main screen in pounds`);
}

// The Tools switch pressed: the program of the next generation started.
async function switchTools(on) {
  const generation = await page.evaluate(() => window.balanzoPage.generation);
  await page.click('#tools');
  await waitInPage(page, (g) => window.balanzoPage.generation > g && window.balanzoPage.program !== null,
    [generation], 'the program started again by the Tools switch');
  assert.equal(await page.$eval('#tools', (button) => button.getAttribute('aria-pressed')), String(on));
  assert.equal(await page.evaluate(() => window.balanzoPage.tools), on);
}

// The log's rows without their dates (the minute each was written, which
// may turn between the two sides; no name here holds a comma).
const withoutDates = (log) => log.split('\r\n')
  .map((row) => row.split(',').filter((field, i) => i !== 1).join(',')).join('\r\n');

function nativeLog() {
  const path = join(native.dir, LOG_NAME);
  return existsSync(path) ? readFileSync(path, 'latin1') : null;
}

test('a tools session in the page shows what balanzo --tools shows in tmux; the log downloads as CSV',
  { skip: missing },
  async () => {
    // A first visit starts the program without the option; the switch on
    // starts it again with it, as the terminal's is started.
    await page.goto(server.url, { waitUntil: 'load' });
    await waitInPage(page, () => window.balanzoPage && window.balanzoPage.program !== null, [],
      'the program started');
    native.program = tools;
    await native.start();
    await switchTools(true);
    const main = await firstStart('with the tools');
    assert.equal(main.rows[18], TOOLS_ROW, 'key 6 of the menu is not the tools');

    // The car of the manual page's example on the scales.
    await enterValue('1', '300', 'right front 300');
    await enterValue('2', '280', 'right rear 280');
    await enterValue('3', '310', 'left rear 310');
    await enterValue('4', '270', 'left front 270');
    const sheet = await readScreen(page);

    // The tools: no plan until the car is typed; then the targets and the
    // car, and the plan on both sides alike.
    await type('6');
    await native.waitForRow(13, '  NO PLAN: The wheelbase must be more than 0');
    await compare('the tools without a car');
    await enterValue('5', '100', 'the wheelbase');
    await enterValue('6', '60', 'the track width');
    await enterValue('1', '1200', 'the minimum total');
    await enterValue('2', '50', 'the front target');
    await enterValue('3', '50', 'the right target');
    await enterValue('4', '50', 'the cross target');
    await enterValue('7', '10', 'the weight per turn');
    const plan = await compare("the plan's screen");
    assert.equal(plan.rows[4], '  MEASURED       270.0   300.0   310.0   280.0   610.0   550.0  1160.0',
      'the plan is not of the typed corners');
    assert.equal(plan.rows[12], '  BALLAST     40.0 lbs, 25.0 behind the front axle, on the centreline',
      'the plan places no ballast');
    assert.equal(plan.rows[15], '              1.50 turns of one bolt: in at LF or RR, or out at RF or LR',
      'the plan gives no turns');

    // The sheet into the setups log, with a note that needs quoting, the
    // ride heights (the car has no length unit here) and the tyre
    // pressures with theirs; then beside the sheet, turned to its plan and
    // its corners.
    await logSheet(['Heat 1', 'soft rear, "2" turns', '3.5 3.5 4 4', '26 26 24.5 24.5 psi'], 1);
    const [, plans, corners] = await compareSnapshot(1);
    assert.equal(plans.rows[10], '  BALLAST             40.0        40.0         0.0', 'the plans are not side by side');
    assert.equal(corners.rows[13], '  PRESSURE RR                    24.50', 'the pressures are not shown');

    // The Log button: the stored log downloaded, as the program in tmux
    // wrote its own.
    const written = await poll(nativeLog, `the program in tmux to write ${LOG_NAME}`);
    await waitInPage(page, (name) => window.balanzoPage.program.balanzoStoredFile(name).then((bytes) => bytes !== null),
      [LOG_NAME], `the page to store ${LOG_NAME}`);
    const downloaded = (await chromium.download(page, '#export-log', LOG_NAME)).toString('latin1');
    assert.ok(downloaded.startsWith(LOG_HEADER), `the log's header:\n${downloaded}`);
    const rows = downloaded.slice(LOG_HEADER.length).split('\r\n');
    assert.equal(rows.length, 2, `not one row after the header:\n${downloaded}`);
    assert.equal(rows[1], '', 'the row does not end the line with CR LF');
    assert.match(rows[0],
      new RegExp('^Heat 1,\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2},"soft rear, ""2"" turns",lbs,270,300,310,280,1160,49\\.14,50,52\\.59,'
        + ',,,,,,,psi,1200,50,50,50,40,25,0,,,,,,-15,-1\\.5,3\\.5,3\\.5,4,4,26,26,24\\.5,24\\.5$'),
      'the logged row');
    assert.equal(withoutDates(downloaded), withoutDates(written), 'the page logged otherwise than the program in tmux');
    assert.ok((await page.$eval('#status', (line) => line.textContent)).includes(`${LOG_NAME} exported`));

    // Escape: the main screen as it was, the keys going to the program
    // again after the button.
    await key('Escape');
    await native.waitForRow(22, MENU_LAST_ROW);
    const back = await compare('back on the main screen');
    assert.deepEqual(back.rows, sheet.rows, 'the main screen is not as the tools found it');

    // Two cars in two units. The first is named; U asks the units again
    // (kilograms) and clears the corners, a kart's are typed in kg, and C
    // adds the kart with the first car's values, whose weights in lbs show
    // converted until the kart's own are typed in kg. The kart's snapshot
    // is compared with the first car's, converted from lbs.
    await type('6');
    await nameCar('Late model', 'Late model');
    await key('Escape');
    await native.waitForRow(22, MENU_LAST_ROW);
    await type('u');
    await native.waitForRow(10, UNITS_QUESTION);
    await type('m');
    await key('Enter');
    await native.waitForRow(22, MENU_LAST_ROW);
    await enterValue('1', '42', 'the kart: right front');
    await enterValue('2', '43', 'right rear');
    await enterValue('3', '45', 'left rear');
    await enterValue('4', '40', 'left front');
    await type('6');
    const copied = await nameCar('Kart', 'Kart  (2 cars)');
    assert.equal(copied.rows[16], '  In kg: minimum total 1200 lbs = 544.31, weight per turn 10 lbs = 4.54',
      'the first car\'s weights are not converted');
    await enterValue('1', '175', 'the kart\'s minimum in kg');
    await enterValue('7', '1', 'the kart\'s weight per turn in kg');
    await enterValue('5', '42', 'the kart\'s wheelbase');
    await enterValue('6', '45', 'the kart\'s track');
    const kart = await compare('the kart\'s plan in kg');
    assert.equal(kart.rows[16], '', 'the kart\'s own weights are converted');
    await logSheet(['Kart 1', '', '', '0.8 0.8 0.75 0.75 bar'], 2);
    const [converted, cars] = await compareSnapshot(1, 2);
    assert.equal(converted.rows[15], '  The snapshot\'s weights converted from lbs to kg (1 lb = 0.45359237 kg)');
    assert.equal(cars.rows[4], '  CAR: Kart (SNAPSHOT 2), not named (SNAPSHOT 1)', 'the first car was named after its log');
    assert.equal(cars.rows[6], '  MINIMUM            175.0       544.3      -369.3');
    await key('Escape');
    await native.waitForRow(22, MENU_LAST_ROW);
    await compare('back on the main screen in kg');

    // The switch off: the program starts again without the option (nothing
    // was saved with S, so as at a first start), key 6's slot empty as in
    // the program started without it.
    native.program = plain;
    await native.start();
    await switchTools(false);
    const plainMain = await firstStart('without the tools');
    assert.equal(plainMain.rows[18], DEFAULT_ROW, 'the default menu shows something at key 6');
  });
