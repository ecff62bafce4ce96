// The terminal widget as the page runs it: a plain script that defines the
// global Terminal, made from the package's ES module build (lib/xterm.mjs),
// which is a quarter smaller than its UMD build (lib/xterm.js) for the same
// widget, a third of the page's first visit less on a slow network. The
// module's code runs unchanged inside a function of its own, in strict mode
// as a module's does; its one export, Terminal, becomes the global.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

// A script that ends with a source-map comment makes a browser with its
// developer tools open ask for a file the page does not carry.
function withoutSourceMap(text) {
  return text.replace(/\n\/\/# sourceMappingURL=\S+\s*$/, '\n');
}

// The widget's script from the module's text; throws on a module that is
// not of the form this expects (an import, another export, import.meta),
// so that an upgrade of the widget cannot slip by half converted.
export function widgetScriptFrom(moduleText) {
  const text = withoutSourceMap(moduleText);
  const exports = [...text.matchAll(/export\s*\{\s*([\w$]+)\s+as\s+Terminal\s*\};?/g)];
  if (exports.length !== 1) throw new Error('the widget module does not end by exporting Terminal alone');
  const [statement, local] = exports[0];
  const body = text.slice(0, exports[0].index) + text.slice(exports[0].index + statement.length);
  if (/\bimport\s*\.\s*meta\b|^\s*import[\s{*'"]|\bexport\s*[{*]|\bexport\s+(default|const|let|var|function|class)\b/m.test(body)) {
    throw new Error('the widget module imports or exports more than Terminal');
  }
  return `(function () {\n'use strict';\n${body}\nglobalThis.Terminal = ${local};\n})();\n`;
}

// The widget's script from its package folder (node_modules/@xterm/xterm).
export function widgetScript(xtermDir) {
  return widgetScriptFrom(readFileSync(join(xtermDir, 'lib', 'xterm.mjs'), 'utf8'));
}
