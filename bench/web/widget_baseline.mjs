// The floor of the echo figures: the page's widget alone, with the page's
// font and options, echoing each key (widget_echo.html). The page folder
// has the widget and the style inlined, so they come from where the page
// build takes them. Returns a new folder to serve; the caller removes it.
import { copyFileSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

export function widgetBaselineFolder(nodeModules, pageDir) {
  const folder = mkdtempSync(join(tmpdir(), 'balanzo-bench-echo-'));
  const xterm = join(nodeModules, '@xterm', 'xterm');
  const web = fileURLToPath(new URL('../../web/', import.meta.url));
  copyFileSync(join(xterm, 'lib', 'xterm.js'), join(folder, 'xterm.js'));
  copyFileSync(join(xterm, 'css', 'xterm.css'), join(folder, 'xterm.css'));
  copyFileSync(join(web, 'style.css'), join(folder, 'style.css'));
  copyFileSync(join(pageDir, 'balanzo-mono.woff2'), join(folder, 'balanzo-mono.woff2'));
  copyFileSync(fileURLToPath(new URL('widget_echo.html', import.meta.url)), join(folder, 'index.html'));
  return folder;
}
