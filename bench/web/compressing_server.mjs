// A static file server for the page's figures as a host serves it: each
// file as the page build precompressed it beside itself, Brotli (NAME.br)
// when the browser takes it, else gzip (NAME.gz, or gzip -9 made here for
// a file without one), as a host that serves precompressed files does
// (`brotli: false` leaves Brotli out, as a host that has only gzip); with
// its content type, an ETag and "no-cache" (a reload asks again and gets
// "304 Not Modified" for a file it has). On 127.0.0.1 and a free port.
import { createHash } from 'node:crypto';
import { readFile, stat } from 'node:fs/promises';
import { extname, join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { CONTENT_TYPES, fileOf, listenLocally } from '../../web/tests/support/static_server.mjs';

// serveCompressed(root) -> { url, requests, sent, stop() }: `requests` lists
// the paths asked for, `sent` the body bytes sent for each (on the wire).
export async function serveCompressed(root, { brotli = true } = {}) {
  const requests = [];
  const sent = [];
  const packed = new Map();
  const listening = await listenLocally(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    requests.push(path);
    let file = fileOf(root, request.url);
    if (file === null) {
      response.writeHead(403).end();
      return;
    }
    try {
      if ((await stat(file)).isDirectory()) file = join(file, 'index.html');
      const raw = await readFile(file);
      const tag = `"${createHash('sha256').update(raw).digest('hex').slice(0, 16)}"`;
      const headers = { 'Content-Type': CONTENT_TYPES[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache', ETag: tag, Vary: 'Accept-Encoding' };
      if (request.headers['if-none-match'] === tag) {
        response.writeHead(304, headers).end();
        sent.push({ path, bytes: 0 });
        return;
      }
      let body = raw;
      const accepted = request.headers['accept-encoding'] || '';
      const compressible = extname(file) !== '.woff2' && extname(file) !== '.png';
      const beside = async (suffix) => readFile(file + suffix).catch(() => null);
      const br = brotli && compressible && /\bbr\b/.test(accepted) ? await beside('.br') : null;
      if (br) {
        body = br;
        headers['Content-Encoding'] = 'br';
      } else if (compressible && /\bgzip\b/.test(accepted)) {
        if (!packed.has(file) || packed.get(file).tag !== tag) {
          packed.set(file, { tag, bytes: (await beside('.gz')) || gzipSync(raw, { level: 9 }) });
        }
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
  return { ...listening, requests, sent };
}
