// Serves the site on 127.0.0.1 the way a static host does (README: hosting the site):
// - the .br or .gz copy the build wrote beside a file, when the browser accepts that encoding
//   (Content-Encoding, Vary: Accept-Encoding);
// - files with a version in their name (grimbeak-0123456789abcdef.wasm) are kept by caches for
//   good ("immutable"); the others are checked again each time (no-cache) and answered with
//   "304 Not Modified" when the browser's copy is still right (ETag).
//   node tools/web/serve.mjs SITE_DIR [PORT] [REQUEST_LOG]   (port 0 picks a free one)
// With REQUEST_LOG, each answer is appended as a JSON line: path, status, encoding, bytes sent
// and the time (ms since 1970).
import { createServer } from 'node:http';
import { createHash } from 'node:crypto';
import { appendFileSync } from 'node:fs';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, sep } from 'node:path';

const site = process.argv[2];
const port = Number(process.argv[3] ?? 8080);
const log = process.argv[4];
if (!site) { console.error('usage: serve.mjs SITE_DIR [PORT] [REQUEST_LOG]'); process.exit(2); }
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png', '.svg': 'image/svg+xml', '.ttf': 'font/ttf', '.otf': 'font/otf',
};
const versioned = /-[0-9a-f]{16}\.[a-z]+$/;
const tags = new Map();
async function etag(file, st) {
  const key = `${file}:${st.mtimeMs}:${st.size}`;
  if (!tags.has(key)) tags.set(key, '"' + createHash('sha256').update(await readFile(file)).digest('hex').slice(0, 24) + '"');
  return tags.get(key);
}
function accepts(req, enc) {
  return (req.headers['accept-encoding'] ?? '').split(',').some((part) => {
    const [name, ...params] = part.trim().split(';').map((x) => x.trim());
    const q = params.find((x) => x.startsWith('q='));
    return name === enc && !(q && Number(q.slice(2)) === 0);
  });
}
function record(entry) {
  if (log) appendFileSync(log, JSON.stringify({ ...entry, t: Date.now() }) + '\n');
}
const server = createServer(async (req, res) => {
  let path = '';
  try {
    path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (path.endsWith('/')) path += 'index.html';
    const file = normalize(join(site, path));
    if (!file.startsWith(normalize(site) + sep) || /\.(br|gz)$/.test(file)) { res.writeHead(404).end(); return; }
    const st = await stat(file);
    if (!st.isFile()) throw new Error('not a file');
    const tag = await etag(file, st);
    const headers = {
      'Content-Type': types[extname(file)] ?? 'application/octet-stream',
      'Cache-Control': versioned.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
      'ETag': tag, 'Vary': 'Accept-Encoding',
    };
    if (req.headers['if-none-match'] === tag) {
      res.writeHead(304, headers).end();
      record({ path, status: 304, bytes: 0 });
      return;
    }
    let body = null, encoding = '';
    for (const [enc, ext] of [['br', '.br'], ['gzip', '.gz']]) {
      if (!accepts(req, enc)) continue;
      try { body = await readFile(file + ext); encoding = enc; break; } catch { /* no such copy */ }
    }
    if (!body) body = await readFile(file);
    if (encoding) headers['Content-Encoding'] = encoding;
    headers['Content-Length'] = body.length;
    res.writeHead(200, headers);
    res.end(req.method === 'HEAD' ? undefined : body);
    record({ path, status: 200, encoding, bytes: req.method === 'HEAD' ? 0 : body.length });
  } catch {
    res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
    record({ path, status: 404, bytes: 0 });
  }
});
server.listen(port, '127.0.0.1', () => {
  console.log(`serving ${site} on http://127.0.0.1:${server.address().port}/`);
});
