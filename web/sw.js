// The service worker of the browser build: it keeps this build's files so the game
// starts without a network, and serves them from its cache. scripts/web.sh writes the
// build's name and each file's SHA-256 here; a new build is a new sw.js, which the
// browser finds when the page is opened again: it gathers the new files into a cache of
// their own, takes over, and deletes the old caches. The page in play keeps the build it
// started with; the next start gets the new one. Only the listed files are answered
// here: the daily board's requests (/api/...) and anything else go to the network
// untouched, so offline the board says it is offline.
'use strict';

const build = '@BUILD@';
const files = {'@FILES@': ''};  // name: SHA-256 in hex

// One folder's build never deletes another's: a host may serve several.
const scope = self.registration.scope;
const cachePrefix = 'dazo ' + scope + ' ';
const cacheName = cachePrefix + build;
const keptUrls = new Set(Object.keys(files).map((file) => new URL(file, scope).href));
const pageUrl = new URL('index.html', scope).href;

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (byte) => byte.toString(16).padStart(2, '0')).join('');
}

// A file of this build, checked by its hash. The page has just loaded most of them,
// so the browser's cache is asked first, whatever its age (a host that sends no
// Last-Modified or ETag leaves nothing to revalidate, and the files would come twice);
// what it holds of another build fails the check and comes from the host.
async function fetchChecked(file, hash) {
  for (const mode of ['force-cache', 'reload']) {
    const response = await fetch(new Request(file, { cache: mode }));
    if (!response.ok) continue;
    const body = await response.clone().arrayBuffer();
    if (hex(await crypto.subtle.digest('SHA-256', body)) === hash) return response;
  }
  throw new Error(`${file} is not this build's (${build})`);
}

self.addEventListener('install', (event) => {
  // Kept only once every file is there and checked: never half a build.
  const names = Object.keys(files);
  event.waitUntil(Promise.all(names.map((file) => fetchChecked(file, files[file])))
    .then(async (responses) => {
      const cache = await caches.open(cacheName);
      try {
        await Promise.all(responses.map((response, i) => cache.put(names[i], response)));
      } catch (error) {
        await caches.delete(cacheName);
        throw error;
      }
    })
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
