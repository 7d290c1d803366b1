// The page's service worker: keeps the files of one build of the page, so
// that the page opens with the network gone.
//
// The build writes this file as service-worker.js with BUILD replaced by a
// hash of those files, so that a new build is a new worker: the browser
// finds it changed on the next visit, installs it (fetching the new files
// into a cache of their own), and it takes over at once and removes the
// caches of the builds before. The network always comes first while there
// is one, so a visit never shows an old page when a new one is served; the
// cache answers only when the network does not.
const build = 'BUILD';
const files = FILES;
const cacheName = 'zorvel-peel-' + build;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(cacheName)
    .then(cache => cache.addAll(files.map(name => new Request(name, {cache: 'reload'}))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys()
    .then(names => Promise.all(names.filter(name => name.startsWith('zorvel-peel-') && name !== cacheName)
                                    .map(name => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The page's own files only (the folder's address stands for index.html);
// any other request is the browser's as if there were no worker.
function keptName(request) {
  if (request.method !== 'GET')
    return null;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname))
    return null;
  const name = url.pathname.slice(scope.pathname.length) || 'index.html';
  return files.includes(name) ? name : null;
}

self.addEventListener('fetch', function (event) {
  const name = keptName(event.request);
  if (!name)
    return;
  event.respondWith(fetch(event.request).catch(function (error) {
    return caches.open(cacheName).then(cache => cache.match(name)).then(function (kept) {
      if (!kept)
        throw error;
      return kept;
    });
  }));
});
