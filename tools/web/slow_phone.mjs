// Figures of a first visit and a repeat visit on a slow phone, in headless Chromium with its
// mobile profile: the CPU slowed 4x, 1.6 Mbit/s down, 150 ms latency. Prints figures only; it
// asserts nothing about time. Several sites (e.g. an old build and a new one) are measured in
// turns, the same way, each from its own server, ROUNDS times:
//   node tools/web/slow_phone.mjs [--rounds N] SITE_DIR [SITE_DIR...]
// First visit (storage and caches empty): the loading screen with its progress, the story's first
// frame, the story's music made (its track ready to play), the menus' art and the rest of the art arrived (sites that
// split their data), every file kept by the service worker; the bytes that crossed the wire before
// the story's first frame and the floor they set at that bandwidth. Repeat visit (from the service
// worker, the story seen before): the first frame, a tap on the story, and the main menu usable (its
// room entered and two frames of it drawn), timed from the navigation.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { launch, sleep } from './cdp.mjs';

export const BANDWIDTH = 1.6e6 / 8;  // bytes per second
const LIMIT = 600000;

async function serve(work, site, i) {
  const log = join(work, `requests-${i}.jsonl`);
  writeFileSync(log, '');
  const proc = spawn(process.execPath, [new URL('./serve.mjs', import.meta.url).pathname, site, '0', log], { stdio: ['ignore', 'pipe', 'inherit'] });
  const port = await new Promise((res, rej) => {
    proc.stdout.on('data', (d) => { const m = /127\.0\.0\.1:(\d+)/.exec(String(d)); if (m) res(Number(m[1])); });
    proc.once('exit', () => rej(new Error('the server did not start')));
  });
  return { site, proc, log, origin: `http://127.0.0.1:${port}`, requests: () => readFileSync(log, 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l)) };
}

// Recorded in the page on every animation frame: when the story's music was ready, when the main
// menu was entered and when its second frame was drawn.
const watch = `try { sessionStorage.setItem('grimbeak-test', '1'); } catch (e) {}
(function () {
  var w = window.__slow = {};
  function frame() {
    try {
      if (window.Module && Module._grimbeak_stats && Module.timing && Module.timing.firstFrame) {
        var room = Module.UTF8ToString(Module._grimbeak_room());
        if (!w.music) {
          // the first piece of the track made (builds that make it whole: the track made)
          var st = JSON.parse(Module.UTF8ToString(Module._grimbeak_stats()));
          if (st.music_made === undefined ? st.tracks_made >= 1 : st.tracks_made >= 1 && st.music_made > 0) w.music = performance.now();
        }
        if (room === 'rmMainMenu') {
          var s = Module._grimbeak_steps();
          if (!w.menu) { w.menu = performance.now(); w.menuStep = s; }
          else if (!w.menuUsable && s >= w.menuStep + 2) w.menuUsable = performance.now();
        }
      }
    } catch (e) {}
    requestAnimationFrame(frame);
  }
  requestAnimationFrame(frame);
})();`;

export async function measure(browser, srv) {
  const p = await browser.newPage();
  await p.send('Page.addScriptToEvaluateOnNewDocument', { source: watch });
  await p.phone(1200, 640, 1);
  await p.send('Storage.clearDataForOrigin', { origin: srv.origin, storageTypes: 'all' });
  await p.send('Network.enable');
  await p.send('Network.clearBrowserCache');
  await p.send('Network.emulateNetworkConditions', { offline: false, latency: 150, downloadThroughput: BANDWIDTH, uploadThroughput: 750e3 / 8 });
  await p.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  writeFileSync(srv.log, '');
  const t0 = Date.now();
  await p.send('Page.navigate', { url: `${srv.origin}/` });
  await p.waitFor('window.Module && Module.timing && Module.timing.firstFrame', LIMIT, 'the first frame');
  const f = { shown: await p.eval('window.grimbeakLoadLog[0][0]'), first: await p.eval('Module.timing.firstFrame') };
  const firstAt = t0 + f.first;
  await p.waitFor('window.__slow.music', LIMIT, "the story's music");
  f.music = await p.eval('window.__slow.music');
  f.menus = await p.eval('(Module.timing && Module.timing.menusArrived) || 0');
  f.rest = await p.eval('(Module.timing && Module.timing.restArrived) || 0');
  if (!f.rest && await p.eval('!!document.querySelector("#wait")')) {
    await p.waitFor('Module.timing.restArrived', LIMIT, 'the rest of the art');
    f.rest = await p.eval('Module.timing.restArrived');
  }
  await p.waitFor(`navigator.serviceWorker.ready.then(function (r) { return r.active && r.active.state === 'activated' && performance.now(); })`, LIMIT, 'the service worker');
  f.cached = await p.eval('performance.now()');
  const ok = srv.requests().filter((r) => r.status === 200);
  // (the art that follows the start may already be on its way when the first frame comes)
  f.needed = ok.filter((r) => r.t <= firstAt && !/\.(menus|rest)$/.test(r.path)).reduce((n, r) => n + r.bytes, 0);
  f.all = ok.reduce((n, r) => n + r.bytes, 0);
  // the story once to its end at full speed, so that the repeat visit may skip it
  await p.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  await p.eval('Module._grimbeak_turbo(1), 1');
  await p.waitFor(`Module.UTF8ToString(Module._grimbeak_room()) === 'rmMainMenu'`, LIMIT, 'the main menu');
  await p.eval('Module._grimbeak_turbo(0), 1');
  await p.waitFor(`(function(){ try { return Module.grimbeakSaved() && new TextDecoder().decode(FS.readFile('/libsdl/Grimbeak/Grimbeak/Grimbeak.ini')).indexOf('cutscene=1') >= 0; } catch (e) { return false; } })()`, LIMIT, 'the story saved as seen');
  // the repeat visit
  await p.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  writeFileSync(srv.log, '');
  await p.send('Page.navigate', { url: `${srv.origin}/` });
  await p.waitFor('window.Module && Module.timing && Module.timing.firstFrame && Module._grimbeak_steps() >= 1', LIMIT, 'the first frame again');
  f.again = await p.eval('Module.timing.firstFrame');
  for (let i = 0; i < 200 && !(await p.eval('window.__slow.menu || 0')); i++) {
    if (i === 0) f.tap = await p.eval('performance.now()');
    await p.tap(600, 320);
    await sleep(100);
  }
  await p.waitFor('window.__slow.menuUsable', LIMIT, 'the main menu usable');
  f.menu = await p.eval('window.__slow.menuUsable');
  f.againRest = await p.eval('(Module.timing && Module.timing.restArrived) || 0');
  f.againBytes = srv.requests().filter((r) => r.status === 200 && /grimbeak-/.test(r.path)).reduce((n, r) => n + r.bytes, 0);
  f.errors = p.errors.slice();
  await p.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  await p.close();
  return f;
}

const s = (ms) => (ms / 1000).toFixed(1) + ' s';
const mb = (n) => (n / 1048576).toFixed(2) + ' MB';
export function describe(f) {
  return `first visit: loading screen ${s(f.shown)}, story's first frame ${s(f.first)}, story's music ${s(f.music)}, ` +
    (f.menus ? `menus' art ${s(f.menus)}, ` : '') + (f.rest ? `rest of the art ${s(f.rest)}, ` : '') + `all kept by the service worker ${s(f.cached)}; ` +
    `${mb(f.needed)} before the story's first frame (floor ${s(f.needed / BANDWIDTH * 1000)} at 1.6 Mbit/s), ${mb(f.all)} in all. ` +
    `Repeat visit: first frame ${s(f.again)}, a tap on the story at ${s(f.tap)}, main menu usable ${s(f.menu)}` +
    (f.againRest ? `, rest of the art ${s(f.againRest)}` : '') + ` (${mb(f.againBytes)} of the program over the wire)` +
    (f.errors.length ? `; page errors: ${f.errors.slice(0, 3).join(' | ')}` : '');
}

if (import.meta.url === `file://${resolve(process.argv[1])}`) {
  const args = process.argv.slice(2);
  let rounds = 1;
  if (args[0] === '--rounds') { rounds = Number(args[1]); args.splice(0, 2); }
  if (!args.length || !(rounds >= 1)) { console.error('usage: slow_phone.mjs [--rounds N] SITE_DIR [SITE_DIR...]'); process.exit(2); }
  const sites = args.map((a) => resolve(a));
  const work = mkdtempSync(join(tmpdir(), 'grimbeak-slow-phone-'));
  const servers = [];
  for (let i = 0; i < sites.length; i++) servers.push(await serve(work, sites[i], i));
  const browser = await launch();
  const all = sites.map(() => []);
  try {
    for (let r = 0; r < rounds; r++) {
      for (let i = 0; i < servers.length; i++) {
        const f = await measure(browser, servers[i]);
        all[i].push(f);
        console.log(`round ${r + 1}, ${sites[i]}: ${describe(f)}`);
      }
    }
  } finally {
    await browser.close();
    for (const v of servers) v.proc.kill();
    rmSync(work, { recursive: true, force: true });
  }
  if (rounds > 1) {
    const median = (xs) => { const v = [...xs].sort((a, b) => a - b); return v[Math.floor(v.length / 2)]; };
    for (let i = 0; i < sites.length; i++) {
      const m = {};
      for (const k of Object.keys(all[i][0])) m[k] = k === 'errors' ? [] : median(all[i].map((f) => f[k]));
      console.log(`median of ${rounds}, ${sites[i]}: ${describe(m)}`);
    }
  }
}
