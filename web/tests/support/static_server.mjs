// A static file server for the tests and the benchmarks: one folder, on
// 127.0.0.1 and a free port, each file with its content type (wasm needs
// its own for streaming compilation). It can be stopped at once, open
// connections included, to take the page offline.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, sep } from 'node:path';

// Each served file's content type, by its extension.
export const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
  '.woff2': 'font/woff2',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.txt': 'text/plain; charset=utf-8',
  '.ini': 'application/octet-stream',
};

// The file of `root` that a request's URL names (a folder's index.html
// left to the caller): null for a path that leads out of `root`.
export function fileOf(root, requestUrl) {
  const path = decodeURIComponent(new URL(requestUrl, 'http://127.0.0.1').pathname);
  const relative = normalize(path).replace(/^[/\\]+/, '');
  const file = join(root, relative === '' ? 'index.html' : relative);
  if (!file.startsWith(normalize(root + sep)) && file !== normalize(root)) return null;
  return file;
}

// listenLocally(handler) -> { url, stop() }: an HTTP server on 127.0.0.1
// and a free port; stop() ends it at once, open connections included.
export async function listenLocally(handler) {
  const sockets = new Set();
  const server = createServer(handler);
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    stop() {
      for (const socket of sockets) socket.destroy();
      return new Promise((resolve) => server.close(() => resolve()));
    },
  };
}

// serveFolder(root, delays) -> { url, requests, stop() }: `requests` lists
// the paths asked for, in order; `delays` holds a wait for some paths, for
// a slow network: milliseconds ({ '/balanzo.wasm': 1000 }) or a promise,
// the file held back until it settles (until the test lets it go).
export async function serveFolder(root, delays = {}) {
  const requests = [];
  const listening = await listenLocally(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    requests.push(path);
    const delay = delays[path];
    if (typeof delay === 'number') await new Promise((resolve) => setTimeout(resolve, delay));
    else if (delay) await delay;
    const file = fileOf(root, request.url);
    if (file === null) {
      response.writeHead(403).end();
      return;
    }
    try {
      const info = await stat(file);
      const target = info.isDirectory() ? join(file, 'index.html') : file;
      const body = await readFile(target);
      response.writeHead(200, {
        'Content-Type': CONTENT_TYPES[extname(target)] || 'application/octet-stream',
        'Content-Length': body.length,
        'Cache-Control': 'no-cache',
      });
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch (error) {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
    }
  });
  return { ...listening, requests };
}
