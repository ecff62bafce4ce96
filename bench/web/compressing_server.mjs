// A static file server for the page's figures as a host serves it: each
// file gzip -9 when the browser takes gzip (as any static host does), with
// its content type, an ETag and "no-cache" (a reload asks again and gets
// "304 Not Modified" for a file it has). On 127.0.0.1 and a free port.
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, sep } from 'node:path';
import { gzipSync } from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.woff2': 'font/woff2',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.txt': 'text/plain; charset=utf-8',
};

// serveCompressed(root) -> { url, requests, sent, stop() }: `requests` lists
// the paths asked for, `sent` the body bytes sent for each (on the wire).
export async function serveCompressed(root) {
  const requests = [];
  const sent = [];
  const packed = new Map();
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    requests.push(path);
    const relative = normalize(path).replace(/^[/\\]+/, '');
    let file = join(root, relative === '' ? 'index.html' : relative);
    if (!file.startsWith(normalize(root + sep)) && file !== normalize(root)) {
      response.writeHead(403).end();
      return;
    }
    try {
      if ((await stat(file)).isDirectory()) file = join(file, 'index.html');
      const raw = await readFile(file);
      const tag = `"${createHash('sha256').update(raw).digest('hex').slice(0, 16)}"`;
      const headers = { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache', ETag: tag, Vary: 'Accept-Encoding' };
      if (request.headers['if-none-match'] === tag) {
        response.writeHead(304, headers).end();
        sent.push({ path, bytes: 0 });
        return;
      }
      let body = raw;
      if (/\bgzip\b/.test(request.headers['accept-encoding'] || '') && extname(file) !== '.woff2' && extname(file) !== '.png') {
        if (!packed.has(file) || packed.get(file).tag !== tag) packed.set(file, { tag, bytes: gzipSync(raw, { level: 9 }) });
        body = packed.get(file).bytes;
        headers['Content-Encoding'] = 'gzip';
      }
      headers['Content-Length'] = body.length;
      response.writeHead(200, headers);
      response.end(request.method === 'HEAD' ? undefined : body);
      sent.push({ path, bytes: body.length });
    } catch (error) {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
    }
  });
  const sockets = new Set();
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    requests,
    sent,
    stop() {
      for (const socket of sockets) socket.destroy();
      return new Promise((resolve) => server.close(() => resolve()));
    },
  };
}
