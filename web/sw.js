// The service worker: keeps the page's files so that armsim opens offline.
// They are cached whole on the first visit and served from the cache from
// then on. The build writes the list below, each file with the SHA-256 of
// its bytes, and names the cache after the list: a new build is a new
// worker, which the browser finds on the next visit and installs beside the
// running page; that visit goes on with the files it started with, and every
// visit after it has the new ones. A file whose bytes are not the ones
// listed (a server half-way through publishing a build) fails the install,
// and the old build stays.
//
// It fails softly: where the files cannot be cached (storage full, refused)
// the worker is not installed and the page goes on from the network; a file
// missing from the cache (cleared) is fetched again and kept.

const files = @ARMSIM_WEB_FILES@;
const cacheName = 'armsim-@ARMSIM_WEB_VERSION@';

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (byte) => byte.toString(16).padStart(2, '0')).join('');
}

// Whether `response` holds the bytes listed for `name`.
async function isListed(name, response) {
  if (!response.ok) return false;
  return hex(await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer())) === files[name];
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    // Past the browser's HTTP cache, which may hold files of another build.
    const responses = await Promise.all(Object.keys(files).map(async (name) => {
      const response = await fetch(name, { cache: 'reload' });
      if (!(await isListed(name, response))) throw new Error(`${name} is not the file of this build`);
      return [name, response];
    }));
    const cache = await caches.open(cacheName);
    await Promise.all(responses.map(([name, response]) => cache.put(name, response)));
    await self.skipWaiting();
  })().catch(async (error) => {
    await caches.delete(cacheName);
    throw error;
  }));
});

// The caches of older builds go; the pages open now are this worker's.
self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    const names = await caches.keys();
    await Promise.all(names.filter((name) => name.startsWith('armsim-') && name !== cacheName).map((name) => caches.delete(name)));
    await self.clients.claim();
  })());
});

// The listed file that a request asks for, or null. The folder itself is
// index.html; a query (?bench) changes no file.
function listedName(request) {
  if (request.method !== 'GET') return null;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length) || 'index.html';
  return Object.hasOwn(files, name) ? name : null;
}

async function respond(name) {
  let cache = null;
  try {
    cache = await caches.open(cacheName);
    const kept = await cache.match(name);
    if (kept) return kept;
  } catch {
    // No cache to be had: the network, as without a worker.
  }
  const response = await fetch(name);
  // Kept again only where it is this build's; served all the same, kept or
  // not (a full cache refuses it).
  if (cache && (await isListed(name, response))) await cache.put(name, response.clone()).catch(() => {});
  return response;
}

self.addEventListener('fetch', (event) => {
  const name = listedName(event.request);
  if (name !== null) event.respondWith(respond(name));
});
