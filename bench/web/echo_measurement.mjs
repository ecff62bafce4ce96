// The echo figure, measured one way for measure_page.mjs and
// measure_engines.mjs: the program's page at a prompt and the floor (the
// widget alone, echoing each key itself) open side by side in one browser,
// in one run; the keys typed into one and the other in turn (which one
// first alternating), each waited for, after a warm-up key on each that is
// not counted; each time from the keydown to the widget's next paint; the
// figure is the ratio of the means (a paint waits for the widget's next
// frame or not, so that a median jumps between runs where the mean holds).
import { sleep } from '../../web/tests/support/browser.mjs';
import { copyFileSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { widgetScript } from '../../web/tools/widget_script.mjs';

// The floor: the page's widget alone, with the page's font and options,
// echoing each key (widget_echo.html). The page folder has the widget and
// the style inlined, so they come from where the page build takes them.
// Returns a new folder to serve; the caller removes it.
export function widgetBaselineFolder(nodeModules, pageDir) {
  const folder = mkdtempSync(join(tmpdir(), 'balanzo-bench-echo-'));
  const xterm = join(nodeModules, '@xterm', 'xterm');
  const web = fileURLToPath(new URL('../../web/', import.meta.url));
  writeFileSync(join(folder, 'xterm.js'), widgetScript(xterm));
  copyFileSync(join(xterm, 'css', 'xterm.css'), join(folder, 'xterm.css'));
  copyFileSync(join(web, 'style.css'), join(folder, 'style.css'));
  copyFileSync(join(web, 'fonts', 'balanzo-mono.woff2'), join(folder, 'balanzo-mono.woff2'));
  copyFileSync(fileURLToPath(new URL('widget_echo.html', import.meta.url)), join(folder, 'index.html'));
  return folder;
}

// In the page (the program's or the floor's): from each keydown to the
// widget's next paint, recorded in window.balanzoEcho.times.
export function recordEchoes() {
  const term = window.balanzoBenchTerminal || window.balanzoPage.terminal;
  window.balanzoEcho = { times: [], pressed: null };
  term.textarea.addEventListener('keydown', () => { window.balanzoEcho.pressed = performance.now(); }, true);
  term.onRender(() => {
    const echo = window.balanzoEcho;
    if (echo.pressed !== null) {
      echo.times.push(performance.now() - echo.pressed);
      echo.pressed = null;
    }
  });
  term.focus();
}

// The pause after key i: of its own length, so that the keys fall anywhere
// in the widget's frame.
export const echoGapMs = (i) => 10 + ((i * 7) % 23);

const mean = (values) => values.reduce((sum, value) => sum + value, 0) / values.length;
const sorted = (values) => [...values].sort((a, b) => a - b);
const median = (values) => sorted(values)[Math.floor(values.length / 2)];
const p90 = (values) => sorted(values)[Math.min(values.length - 1, Math.floor(values.length * 0.9))];

// interleavedEcho({ program, widget }, keys) -> { program, widget, ratio }:
// each side a page with evaluate(fn, ...args), typeText(text),
// waitFor(fn, args, what) and front() (brings it to the front, so that it
// paints); the program's at a prompt, the widget's open. The times of each
// side (warm-up left out) and the ratio of their means.
export async function interleavedEcho(sides, keys) {
  const order = [sides.program, sides.widget];
  for (const side of order) {
    await side.front();
    await side.evaluate(recordEchoes);
  }
  const typed = new Map(order.map((side) => [side, 0]));
  const key = async (side, i) => {
    await side.front();
    await side.typeText(String(i % 10));
    const count = typed.get(side) + 1;
    typed.set(side, count);
    await side.waitFor((n) => window.balanzoEcho.times.length >= n, [count], `the echo of key ${count}`);
  };
  // The warm-up key of each side, not counted.
  for (const side of order) await key(side, 0);
  for (let i = 0; i < keys; ++i) {
    const pair = i % 2 === 0 ? order : [...order].reverse();
    for (const side of pair) await key(side, i + 1);
    await sleep(echoGapMs(i));
  }
  const times = async (side) => (await side.evaluate(() => window.balanzoEcho.times)).slice(1);
  const program = await times(sides.program);
  const widget = await times(sides.widget);
  return { program, widget, ratio: mean(program) / mean(widget) };
}

// One line of an echo figure.
export function echoReport({ program, widget, ratio }) {
  const ms = (value) => `${value.toFixed(1)} ms`;
  const side = (name, values) => `${name} mean ${ms(mean(values))}, median ${ms(median(values))}, p90 ${ms(p90(values))}`;
  return `${side('program', program)}; ${side('widget alone', widget)}; ratio of means ${ratio.toFixed(2)}`;
}
