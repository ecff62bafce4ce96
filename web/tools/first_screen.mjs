// The program's first screen, as its own output bytes: the program built
// for the page (balanzo.js, balanzo.wasm) run here under node with no
// stored settings file, its bytes taken until it first waits with a time
// limit (the notice's pause). The page writes them to its widget while the
// program's code is still on its way, on a visit that has no stored sheet;
// the program then paints the same screen itself.
//
//   firstScreen(programDir, args) -> the bytes as a latin1 string
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import vm from 'node:vm';

export async function firstScreen(programDir, args = []) {
  const script = readFileSync(join(programDir, 'balanzo.js'), 'utf8');
  const code = await WebAssembly.compile(readFileSync(join(programDir, 'balanzo.wasm')));
  const written = [];
  let settle;
  const painted = new Promise((resolve, reject) => { settle = { resolve, reject }; });
  const timers = [];
  // The program's clock stands still and its timers never fire: its first
  // wait with a time limit ends the capture, and nothing runs after it.
  const sandbox = {
    console, TextDecoder, TextEncoder, WebAssembly, Promise, Uint8Array,
    performance: { now: () => 0 },
    setTimeout: (fn, ms) => {
      timers.push(ms);
      if (ms > 0) settle.resolve();
      return timers.length;
    },
    clearTimeout: () => {},
  };
  sandbox.window = sandbox;
  sandbox.self = sandbox;
  vm.createContext(sandbox);
  vm.runInContext(`${script}\n;this.createBalanzo = createBalanzo;`, sandbox);
  const failed = (what) => settle.reject(new Error(`the program ${what} before its first screen was painted`));
  sandbox.createBalanzo({
    arguments: args,
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(code, imports).then((instance) => receive(instance, code), settle.reject);
      return {};
    },
    balanzoWrite(bytes) { written.push(Buffer.from(bytes)); },
    balanzoExit(status) { failed(`ended (status ${status})`); },
    onAbort(what) { failed(`stopped (${what})`); },
    print() {},
    printErr() {},
  }).catch(settle.reject);
  await painted;
  const bytes = Buffer.concat(written);
  if (bytes.length === 0) throw new Error('the program wrote nothing before its first wait');
  return bytes.toString('latin1');
}
