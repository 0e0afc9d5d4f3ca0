// Finishes the site folder after the build:
// - the program, its wasm, its data and the two packages of art that follow it get names carrying
//   a version made from their contents (grimbeak-VERSION.js, .wasm, .data, .menus, .rest), so that
//   any cache may keep them for good and a page can never mix files of two builds; the page is
//   told their names, sizes and SHA-256 digests (and the title font's) and checks what arrives;
// - the service worker, with the list of every file, caches the whole game for offline play;
// - every file gets a brotli (.br) and a gzip (.gz) copy beside it, for hosts that serve those
//   to browsers that accept them (README: hosting the site).
//   node tools/web/finish.mjs SITE_DIR BUILD_OUT_DIR [COMPRESSED_CACHE_DIR]
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { promisify } from 'node:util';
import { brotliCompress, constants, gzip } from 'node:zlib';

const [site, out, zcache] = process.argv.slice(2);
if (!site || !out) { console.error('usage: finish.mjs SITE_DIR BUILD_OUT_DIR [COMPRESSED_CACHE_DIR]'); process.exit(2); }
const sha = (buf) => createHash('sha256').update(buf).digest('hex');

// The art that follows the start (tools/web/split.mjs left it in OUT/later), each package packed
// in one file the page unpacks into the program's files: a 4-byte little-endian length, that
// many bytes of JSON ([[path as the program reads it, size], ...]), then the files' bodies in
// that order.
const laterDir = join(out, 'later');
const laterList = readFileSync(join(laterDir, 'later.txt'), 'utf8').split('\n').filter(Boolean).map((l) => l.split(' '));
function pack(pkg) {
  const list = laterList.filter(([p, path]) => p === pkg && existsSync(join(laterDir, pkg, path.slice(1)))).map(([, path]) => path);
  const bodies = list.map((f) => readFileSync(join(laterDir, pkg, f.slice(1))));
  const head = Buffer.from(JSON.stringify(list.map((f, i) => [f, bodies[i].length])));
  const len = Buffer.alloc(4);
  len.writeUInt32LE(head.length);
  return Buffer.concat([len, head, ...bodies]);
}

// the loading screen's title font (the menus' too), which the page hands to the program
mkdirSync(join(site, 'fonts'), { recursive: true });
const titles = existsSync(join(laterDir, 'title')) ? readdirSync(join(laterDir, 'title')) : [];
for (const f of titles) writeFileSync(join(site, 'fonts', f), readFileSync(join(laterDir, 'title', f)));

// the program's files, versioned together
const parts = ['js', 'wasm', 'data', 'menus', 'rest'];
const bodies = Object.fromEntries(parts.map((k) => [k, k === 'menus' || k === 'rest' ? pack(k) : readFileSync(join(out, `grimbeak.${k}`))]));
const set = createHash('sha256');
for (const k of parts) set.update(k).update(sha(bodies[k]));
for (const f of titles) set.update(f).update(sha(readFileSync(join(site, 'fonts', f))));
const version = set.digest('hex').slice(0, 16);
const build = { version, files: {} };
for (const k of parts) {
  const name = `grimbeak-${version}.${k}`;
  writeFileSync(join(site, name), bodies[k]);
  build[k] = name;
  build.files[name] = { size: bodies[k].length, sha256: sha(bodies[k]) };
}
if (titles.length) {
  const body = readFileSync(join(site, 'fonts', titles[0]));
  build.title = `fonts/${titles[0]}`;
  build.titlePath = `/fonts/${titles[0]}`;
  build.files[build.title] = { size: body.length, sha256: sha(body) };
}

// the page learns the names and digests
const page = join(site, 'index.html');
const html = readFileSync(page, 'utf8');
const marked = /\/\*GRIMBEAK_BUILD\*\/[\s\S]*?\/\*END\*\//;
if (!marked.test(html)) { console.error('finish.mjs: index.html has no /*GRIMBEAK_BUILD*/ record'); process.exit(1); }
writeFileSync(page, html.replace(marked, () => JSON.stringify(build)));

const files = [];
(function walk(dir) {
  for (const name of readdirSync(dir).sort()) {
    const p = join(dir, name);
    if (statSync(p).isDirectory()) walk(p);
    else if (name !== 'sw.js' && !/\.(br|gz)$/.test(name)) files.push(relative(site, p).split('\\').join('/'));
  }
})(site);
const hash = createHash('sha256');
for (const f of files) hash.update(f).update(readFileSync(join(site, f)));
const cacheVersion = hash.digest('hex').slice(0, 16);
const list = ['./', ...files.filter((f) => f !== 'index.html')];  // the page is kept as ./
const sw = `// The service worker: keeps the whole game for offline play. The page puts what it downloaded
// into this cache itself; the worker adds only what is still missing, so nothing is fetched twice.
// A new build has a new version and replaces the old cache.
const CACHE = 'grimbeak-${version}';
const FILES = ${JSON.stringify(list, null, 1)};
self.addEventListener('install', (ev) => {
  ev.waitUntil(caches.open(CACHE).then((c) => Promise.all(FILES.map((f) =>
    c.match(f).then((hit) => hit || c.add(f))))).then(() => self.skipWaiting()));
});
self.addEventListener('activate', (ev) => {
  ev.waitUntil(caches.keys().then((keys) => Promise.all(keys.filter((k) => k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});
self.addEventListener('fetch', (ev) => {
  if (ev.request.method !== 'GET') return;
  const url = new URL(ev.request.url);
  if (url.origin !== location.origin) return;
  const key = url.pathname.endsWith('/index.html') ? './' : ev.request;
  ev.respondWith(caches.open(CACHE).then((c) =>
    c.match(key, { ignoreSearch: true, ignoreVary: true }).then((hit) => hit || fetch(ev.request).then((r) => {
      if (r.ok) c.put(ev.request, r.clone());
      return r;
    }))));
});
// (site ${cacheVersion})
`;
writeFileSync(join(site, 'sw.js'), sw);

// compressed copies, kept by content in a cache folder so that an unchanged file is not
// compressed again
const brotli = promisify(brotliCompress), gz = promisify(gzip);
if (zcache) mkdirSync(zcache, { recursive: true });
let raw = 0, br = 0, gzBytes = 0;
await Promise.all([...files, 'sw.js'].map(async (f) => {
  const body = readFileSync(join(site, f));
  raw += body.length;
  const key = sha(body);
  for (const [ext, make] of [['br', () => brotli(body, { params: {
    [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: body.length } })],
  ['gz', () => gz(body, { level: 9 })]]) {
    const cached = zcache && join(zcache, `${key}.${ext}`);
    let z;
    if (cached && existsSync(cached)) z = readFileSync(cached);
    else {
      z = await make();
      if (cached) writeFileSync(cached, z);
    }
    writeFileSync(join(site, `${f}.${ext}`), z);
    if (ext === 'br') br += z.length; else gzBytes += z.length;
  }
}));
const mb = (n) => (n / 1048576).toFixed(2);
console.log(`site: ${files.length + 1} files, program version ${version}; ${mb(raw)} MB, ${mb(br)} MB brotli, ${mb(gzBytes)} MB gzip`);
