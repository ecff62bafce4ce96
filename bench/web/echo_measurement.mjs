// What the echo figures of measure_page.mjs and measure_engines.mjs share:
// the floor they are measured against, and the recording in the page.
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
  copyFileSync(join(pageDir, 'balanzo-mono.woff2'), join(folder, 'balanzo-mono.woff2'));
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
