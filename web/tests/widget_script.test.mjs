// The widget's script made from its ES module: run as a plain script it
// defines the global Terminal and nothing else; a module of any other form
// stops the page's build rather than giving a page with half a widget.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { runInNewContext } from 'node:vm';
import { widgetScriptFrom } from '../tools/widget_script.mjs';

test('the widget module becomes a script that defines Terminal alone, strict as a module', () => {
  const module = 'var Dl=class{static kind="widget"};var helper=1;function inner(){}\n'
    + 'export{Dl as Terminal};\n//# sourceMappingURL=xterm.mjs.map\n';
  const script = widgetScriptFrom(module);
  assert.ok(!script.includes('sourceMappingURL'), 'the source-map comment is kept');
  const global = {};
  runInNewContext(`${script};globalThis.leaked = [typeof helper, typeof inner].join();`, global);
  assert.equal(global.Terminal?.kind, 'widget', 'Terminal is not the exported class');
  assert.equal(global.leaked, 'undefined,undefined', 'the module leaked its names');
  assert.equal(runInNewContext(`${widgetScriptFrom('function strict(){return this===undefined}'
    + 'var Dl=strict();export{Dl as Terminal};')}Terminal`, {}), true, 'the module code is not strict');
});

test('a widget module of another form is refused', () => {
  for (const [what, module] of [
    ['no export', 'var Dl=1;'],
    ['two exports of Terminal', 'var a=1,b=2;export{a as Terminal};export{b as Terminal};'],
    ['another export', 'var Dl=1,x=2;export{x};export{Dl as Terminal};'],
    ['a default export', 'export default 1;var Dl=1;export{Dl as Terminal};'],
    ['an import', "import{x}from'./x.mjs';var Dl=x;export{Dl as Terminal};"],
    ['import.meta', 'var Dl=import.meta.url;export{Dl as Terminal};'],
  ]) {
    assert.throws(() => widgetScriptFrom(module), Error, what);
  }
});
