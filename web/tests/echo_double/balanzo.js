// TEST DOUBLE, not the program: a stand-in for the module balanzo.js that
// echoes every input byte back and ends on Escape, for trying the page's
// plumbing (widget, key bar, end and restart, export and import) without
// the WebAssembly build. It keeps the module's shape: createBalanzo(options)
// resolves to a module with balanzoInput, balanzoCheckSettings and FS, and
// calls options.balanzoWrite and options.balanzoExit.
'use strict';
// eslint-disable-next-line no-unused-vars
function createBalanzo(options) {
  const files = new Map();
  const write = (text) => options.balanzoWrite(new TextEncoder().encode(text));
  const module = {
    balanzoInput(bytes) {
      for (const byte of bytes) {
        if (byte === 0x1b && bytes.length === 1) {
          write('\r\nEnded by Escape.');
          setTimeout(() => options.balanzoExit(0), 0);
          return;
        }
      }
      options.balanzoWrite(bytes);
    },
    balanzoCheckSettings(bytes) {
      return bytes.length > 0 && bytes[0] !== 0x21 ? '' : 'Input past end of file';
    },
    FS: {
      readFile(path) {
        if (!files.has(path)) throw new Error('no such file');
        return files.get(path);
      },
      writeFile(path, bytes) { files.set(path, new Uint8Array(bytes)); },
      syncfs(populate, done) { setTimeout(() => done(null), 0); },
    },
  };
  return new Promise((resolve) => setTimeout(() => {
    write('\x1b[2J\x1b[HECHO DOUBLE: not the program\r\n');
    resolve(module);
  }, 0));
}
