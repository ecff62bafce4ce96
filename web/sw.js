// BALANZO's offline cache: every file of the page is kept after the first
// visit, so the program starts with no network. The page build fills in the
// files, each with the SHA-256 of its bytes, and a version taken from them;
// a changed page gets a new cache, and the old one is dropped once the new
// one is in use (a page open from before keeps running the program it
// compiled at its start, see app.js).
'use strict';

const CACHE = 'balanzo-@BALANZO_CACHE_VERSION@';
const FILES = {@BALANZO_CACHE_FILES@};
// What the browser fetches for itself, at a moment of its own (the
// manifest and its icons): kept when it has it already, or when it asks for
// it through this worker (fetching it here at once would bring it over the
// network a second time, when the browser asks for it before this worker
// is in control); what is still missing once the worker is in control is
// fetched then, from the HTTP cache where the browser has it by then, so
// that it is there offline.
const FETCHED_BY_THE_BROWSER = ['manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (byte) => byte.toString(16).padStart(2, '0')).join('');
}

async function isFile(response, digest) {
  if (!response.ok) return false;
  return hex(await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer())) === digest;
}

// A file of this version: the copy the page has just loaded, from the HTTP
// cache, so that a first visit brings each file over the network once; from
// the network when that copy is missing or of another version (what the
// server sends then is taken as it is: a host may change a file it serves).
async function fileOfThisVersion(name, digest) {
  try {
    const response = await fetch(new Request(name, { cache: 'force-cache' }));
    if (await isFile(response, digest)) return response;
  } catch (error) {
    // Not in the HTTP cache as it should be: from the network below.
  }
  const response = await fetch(new Request(name, { cache: 'reload' }));
  if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
  return response;
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await Promise.all(Object.entries(FILES).map(async ([name, digest]) => {
      if (!FETCHED_BY_THE_BROWSER.includes(name)) {
        await cache.put(name, await fileOfThisVersion(name, digest));
        return;
      }
      const response = await fetch(new Request(name, { cache: 'only-if-cached', mode: 'same-origin' })).catch(() => null);
      if (response && (await isFile(response, digest))) await cache.put(name, response);
    }));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('balanzo-') && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
    const cache = await caches.open(CACHE);
    await Promise.all(FETCHED_BY_THE_BROWSER.filter((name) => name in FILES).map(async (name) => {
      if (await cache.match(name)) return;
      try {
        await cache.put(name, await fileOfThisVersion(name, FILES[name]));
      } catch (error) {
        // Not to be had now: kept when the browser next asks for it.
      }
    }));
  })());
});

// The cached copy first (the page folder is one version, all or nothing);
// the page itself under any of its names; anything not cached, from the
// network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const page = request.mode === 'navigate' || new URL(request.url).pathname.endsWith('/index.html');
    const cached = await cache.match(request, { ignoreSearch: true })
      || (page ? await cache.match('./') : undefined);
    if (cached) return cached;
    const response = await fetch(request);
    const name = new URL(request.url).pathname.replace(/^.*\//, '');
    if (FETCHED_BY_THE_BROWSER.includes(name) && (await isFile(response, FILES[name]))) {
      await cache.put(name, response.clone());
    }
    return response;
  })());
});
