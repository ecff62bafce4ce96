// The page and the program in tmux side by side: their screens compared on
// all 25 rows and the cursor. The terminal's screen is read once settled,
// the page's until it shows the same (it runs on its own time); a
// difference that lasts fails the step with both screens.
import assert from 'node:assert/strict';
import { pressKey, readScreen, screenText, sleep, typeText } from './browser.mjs';
import { WAIT_LIMIT_MS } from './driver.mjs';

// The cursor's visibility counts where both sides tell it (null: unknown).
export function sameScreen(a, b) {
  if (a.rows.some((row, i) => row !== b.rows[i])) return false;
  if (a.cursor.row !== b.cursor.row || a.cursor.column !== b.cursor.column) return false;
  return a.cursor.visible === null || b.cursor.visible === null || a.cursor.visible === b.cursor.visible;
}

export function differences(terminal, web) {
  const lines = [];
  terminal.rows.forEach((row, i) => {
    if (row !== web.rows[i]) lines.push(`row ${i + 1}:\n  tmux '${row}'\n  page '${web.rows[i]}'`);
  });
  const [t, w] = [terminal.cursor, web.cursor];
  if (t.row !== w.row || t.column !== w.column || (w.visible !== null && t.visible !== w.visible)) {
    lines.push(`cursor: tmux ${t.row},${t.column}${t.visible ? '' : ' hidden'}; `
      + `page ${w.row},${w.column}${w.visible === false ? ' hidden' : ''}`);
  }
  return lines.join('\n');
}

// Waits until the page's screen (readPage()) is the terminal's
// (readTerminal()), both read again each time; fails with the difference
// after timeoutMs.
export async function expectSameScreens(step, readTerminal, readPage, timeoutMs = WAIT_LIMIT_MS) {
  const until = Date.now() + timeoutMs;
  let terminal;
  let web;
  for (;;) {
    terminal = await readTerminal();
    web = await readPage();
    if (web && sameScreen(terminal, web)) return terminal;
    if (Date.now() > until) break;
    await sleep(50);
  }
  assert.fail(`${step}: the page differs from the terminal\n${web ? differences(terminal, web) : 'no screen'}\n`
    + `tmux:\n${screenText(terminal)}\npage:\n${web ? screenText(web) : '(none)'}`);
}

// The terminal's screen once settled and the page's alike. (A terminal that
// seemed settled while the program was kept from the processor is read
// again.)
export function compare(step, native, readPage, timeoutMs = WAIT_LIMIT_MS) {
  return expectSameScreens(step, () => native.settledScreen({ timeoutMs }), readPage, timeoutMs);
}

// One key on both sides: [tmux key name, the page's key name].
// The keys of a step typed on both sides at once, in Chromium: `sides()`
// gives the page and the program in tmux as they are now (a test may start
// either again). compare(step) waits until both show the same screen.
export function bothSides(sides) {
  const compareNow = (step) => {
    const { page, native } = sides();
    return compare(step, native, () => readScreen(page));
  };
  const key = async (name) => {
    const [tmuxName, pageName] = KEYS[name];
    const { page, native } = sides();
    native.keys(tmuxName);
    await pressKey(page, pageName);
  };
  const type = async (text) => {
    const { page, native } = sides();
    native.type(text);
    await typeText(page, text);
  };
  // A value at its prompt: the key, the value, Enter, both screens alike.
  const enterValue = async (menuKey, value, step) => {
    await type(menuKey);
    await type(value);
    await key('Enter');
    await compareNow(step);
  };
  return { compare: compareNow, key, type, enterValue };
}

export const KEYS = {
  Enter: ['Enter', 'Enter'],
  Escape: ['Escape', 'Escape'],
  Left: ['Left', 'ArrowLeft'],
  Right: ['Right', 'ArrowRight'],
  Up: ['Up', 'ArrowUp'],
  Down: ['Down', 'ArrowDown'],
  Home: ['Home', 'Home'],
  End: ['End', 'End'],
  Insert: ['IC', 'Insert'],
  Delete: ['DC', 'Delete'],
  Backspace: ['BSpace', 'Backspace'],
  CtrlC: ['C-c', 'Control+c'],
  CtrlT: ['C-t', 'Control+t'],
};

// The key bar's buttons (their data-key) and the same keys in tmux.
export const KEY_BAR = {
  escape: 'Escape', 'ctrl-c': 'C-c', 'ctrl-t': 'C-t', insert: 'IC', delete: 'DC',
  home: 'Home', end: 'End', left: 'Left', up: 'Up', down: 'Down', right: 'Right',
};
