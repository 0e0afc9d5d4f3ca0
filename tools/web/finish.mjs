// Finishes the site folder after the build: the service worker with the list of every file
// and a version from their contents, so that one visit caches the whole game for offline play.
//   node tools/web/finish.mjs SITE_DIR
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join, relative } from 'node:path';

const site = process.argv[2];
if (!site) { console.error('usage: finish.mjs SITE_DIR'); process.exit(2); }
const files = [];
(function walk(dir) {
  for (const name of readdirSync(dir).sort()) {
    const p = join(dir, name);
    if (statSync(p).isDirectory()) walk(p);
    else if (name !== 'sw.js') files.push(relative(site, p).split('\\').join('/'));
  }
})(site);
const hash = createHash('sha256');
for (const f of files) hash.update(f).update(readFileSync(join(site, f)));
const version = hash.digest('hex').slice(0, 16);
const list = ['./', ...files];
const sw = `// The service worker: caches the whole game on the first visit; after that the game starts
// with no network. A new build has a new version and replaces the old cache.
const CACHE = 'grimbeak-${version}';
const FILES = ${JSON.stringify(list, null, 1)};
self.addEventListener('install', (ev) => {
  ev.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});
self.addEventListener('activate', (ev) => {
  ev.waitUntil(caches.keys().then((keys) => Promise.all(keys.filter((k) => k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});
self.addEventListener('fetch', (ev) => {
  if (ev.request.method !== 'GET') return;
  const url = new URL(ev.request.url);
  if (url.origin !== location.origin) return;
  ev.respondWith(caches.open(CACHE).then((c) =>
    c.match(ev.request, { ignoreSearch: true }).then((hit) => hit || fetch(ev.request).then((r) => {
      if (r.ok) c.put(ev.request, r.clone());
      return r;
    }))));
});
`;
writeFileSync(join(site, 'sw.js'), sw);
console.log(`site: ${files.length + 1} files, service worker version ${version}`);
