// BALANZO's offline cache: every file of the page is kept after the first
// visit, so the program starts with no network. The page build fills in the
// list of files and a version taken from their contents; a changed page
// gets a new cache, and the old one is dropped once the new one is in use.
'use strict';

const CACHE = 'balanzo-@BALANZO_CACHE_VERSION@';
const FILES = [@BALANZO_CACHE_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await cache.addAll(FILES.map((name) => new Request(name, { cache: 'reload' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('balanzo-') && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The cached copy first (the page folder is one version, all or nothing);
// anything not cached, from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const cached = await cache.match(request, { ignoreSearch: true })
      || (request.mode === 'navigate' ? await cache.match('./') : undefined);
    return cached || fetch(request);
  })());
});
