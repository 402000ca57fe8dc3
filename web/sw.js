// The service worker of the browser build: it keeps this build's files so the game
// starts without a network, and serves them from its cache. scripts/web.sh writes the
// build's name (a hash of its files) and the list of files here; a new build is a new
// sw.js, which the browser finds when the page is opened again: it fetches the new
// files into a cache of their own, takes over, and deletes the old caches. The page in
// play keeps the build it started with; the next start gets the new one. Only the
// listed files are answered here: the daily board's requests (/api/...) and anything
// else go to the network untouched, so offline the board says it is offline.
'use strict';

const build = '@BUILD@';
const files = ['@FILES@'];

// One folder's build never deletes another's: a host may serve several.
const scope = self.registration.scope;
const cachePrefix = 'dazo ' + scope + ' ';
const cacheName = cachePrefix + build;
const keptUrls = new Set(files.map((file) => new URL(file, scope).href));
const pageUrl = new URL('index.html', scope).href;

self.addEventListener('install', (event) => {
  // Past the browser's own cache, which may hold an older file under the same name,
  // yet asking it first, so that a first visit does not download everything twice.
  event.waitUntil(caches.open(cacheName)
    .then((cache) => cache.addAll(files.map((file) => new Request(file, { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith(cachePrefix) && name !== cacheName)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  // The page's address carries the run's choice (?seed=42, ?daily, ?watch=ID): the
  // same page whatever it says.
  url.search = '';
  url.hash = '';
  const key = url.href === scope ? pageUrl : url.href;
  if (!keptUrls.has(key)) return;
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(key))
    .then((kept) => kept || fetch(request)));
});
