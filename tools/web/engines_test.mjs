// The browser suite's flows in the other engines: Firefox ESR (headless, over WebDriver BiDi,
// by touch, without WebGL) and WebKitGTK (MiniBrowser through WebKitWebDriver under Xvfb, by
// mouse). In each, one visitor's way through the game: the load and first frame, the sound
// unlocked by a gesture, the story watched once and skipped the next time, the menus to a level,
// a jump, steering by the on-screen controls, the quit control, a won score kept across a reload
// and across a visit through another address, and an offline start. A flow that fails skips the
// rest of its engine. Every wait is on an event with a generous limit.
//   node tools/web/engines_test.mjs SITE_DIR OUT_DIR [firefox|webkit ...]
import { spawn } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { launchFirefox, launchWebKit, sleep } from './engines.mjs';
import { decodePng } from './png.mjs';

const [site, outDir] = process.argv.slice(2, 4).map((p) => p && resolve(p));
const engines = process.argv.slice(4).length ? process.argv.slice(4) : ['firefox', 'webkit'];
if (!site || !outDir) { console.error('usage: engines_test.mjs SITE_DIR OUT_DIR [firefox|webkit ...]'); process.exit(2); }
mkdirSync(outDir, { recursive: true });

let server = null, origin = '';
async function startServer() {
  server = spawn(process.execPath, [new URL('./serve.mjs', import.meta.url).pathname, site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const port = await new Promise((res, rej) => {
    server.stdout.on('data', (d) => { const m = /127\.0\.0\.1:(\d+)/.exec(String(d)); if (m) res(Number(m[1])); });
    server.once('exit', () => rej(new Error('the server did not start')));
  });
  origin = `http://127.0.0.1:${port}`;
}

const W = 1200, H = 640;
const SAVE = '/libsdl/Grimbeak/Grimbeak/Grimbeak.ini';
const LOAD_MS = 240000, ROOM_MS = 120000, SAVE_MS = 60000;
const figures = [];
const failures = [];
let passed = 0;
const check = (cond, what) => { if (!cond) throw new Error(what); };

const room = (p) => p.eval('Module.UTF8ToString(Module._grimbeak_room())');
const steps = (p) => p.eval('Module._grimbeak_steps()');
const saveFile = (p) => p.eval(`(function(){ try { return new TextDecoder().decode(FS.readFile('${SAVE}')); } catch (e) { return ''; } })()`);
const saveValue = (text, key) => { const m = new RegExp(`^${key}=(.*)$`, 'm').exec(text); return m ? m[1] : null; };
// WebKitGTK 2.50's optimizing WebAssembly tier now and then makes the program trap during its
// start-up or first steps ("RuntimeError: Out of bounds memory access" in the synthesizer's inner loops):
// it comes and goes with when the background compiler finishes, and was never seen with that
// tier off (JSC_useOMGJIT=false) nor in the other engines. Such a load is tried once more, and
// counted and shown in the figures, so the suite still fails if it comes twice in a row.
const traps = {};
async function go(p, query) {
  for (let attempt = 0; ; attempt++) {
    // the first time by address, a second time as a player would: the page's "Try again", which
    // loads it afresh (a page left for another address may be kept frozen by WebKit in the middle
    // of filling its offline cache)
    if (attempt === 0) await p.navigate(`${origin}/${query}`);
    else await p.eval('window.__gbLeft = 1, document.getElementById("retry").click(), 1');
    // the first frame and a second of play (where such a trap comes), or the page's failure
    await p.waitFor('!window.__gbLeft && (window.grimbeakFailed || (window.Module && Module.timing && Module.timing.firstFrame && Module._grimbeak_steps() >= 30))',
      LOAD_MS, 'the first frame and 30 steps');
    const failed = await p.eval('window.grimbeakFailed || ""');
    if (failed && p.name === 'WebKit' && attempt === 0 && failed === 'The game stopped') {
      const errs = await p.errors();
      if (errs.some((e) => /RuntimeError/.test(e))) {
        traps[p.name] = (traps[p.name] ?? 0) + 1;
        console.log(`note ${p.name}: the program trapped while loading ${query || '/'}; loading it once more (its "Try again"). Page errors:\n    ${errs.join('\n    ')}`);
        continue;
      }
    }
    check(!failed, `the page says: ${failed}`);
    return;
  }
}
async function waitRoom(p, name, ms = ROOM_MS) {
  await p.waitFor(`Module.UTF8ToString(Module._grimbeak_room()) === ${JSON.stringify(name)}`, ms, `room ${name}`);
}
async function waitSteps(p, n) {
  const s0 = await steps(p);
  await p.waitFor(`Module._grimbeak_steps() >= ${s0 + n}`, ROOM_MS, `${n} steps after step ${s0}`);
}
async function waitSaved(p, key, value) {
  await p.waitFor(`(function(){ try { return Module.grimbeakSaved() &&
    new TextDecoder().decode(FS.readFile('${SAVE}')).indexOf(${JSON.stringify(`${key}=${value}`)}) >= 0; } catch (e) { return false; } })()`,
  SAVE_MS, `${key}=${value} in storage`);
}
const playerExpr = `(JSON.parse(Module.UTF8ToString(Module._grimbeak_trace())).instances || []).find(function (i) { return i.kind === 'objPlayer'; })`;
async function waitPlayer(p) {
  await p.waitFor(`(function(){ var t = JSON.parse(Module.UTF8ToString(Module._grimbeak_trace())).instances || [];
    return t.some(function (i) { return i.kind === 'objPlayer'; }) && !t.some(function (i) { return /WalkOn/.test(i.kind); }); })()`,
  ROOM_MS, 'the player in control');
}
// the player's extremes since the last call, sampled in the page on every frame
async function watchPlayer(p) {
  return p.eval(`(function(){
    var w = window.__gbWatch, out = w ? { minX: w.minX, maxX: w.maxX, minY: w.minY, maxY: w.maxY } : null;
    if (!w) {
      w = window.__gbWatch = {};
      (function frame() {
        try { var pl = ${playerExpr};
          if (pl) { w.minX = Math.min(w.minX, pl.x); w.maxX = Math.max(w.maxX, pl.x); w.minY = Math.min(w.minY, pl.y); w.maxY = Math.max(w.maxY, pl.y); }
        } catch (e) {}
        requestAnimationFrame(frame);
      })();
    }
    w.minX = w.minY = Infinity; w.maxX = w.maxY = -Infinity;
    return out;
  })()`);
}
// A fresh visitor: no storage, no service worker, no cache; the tab gets the test key (the
// page reads test settings from its address only with it).
async function fresh(p) {
  await p.navigate(`${origin}/icon.svg`);
  await p.eval(`Promise.all([
    navigator.serviceWorker ? navigator.serviceWorker.getRegistrations().then(function (rs) { return Promise.all(rs.map(function (r) { return r.unregister(); })); }) : 0,
    window.caches ? caches.keys().then(function (k) { return Promise.all(k.map(function (n) { return caches.delete(n); })); }) : 0,
    new Promise(function (res) { var r = indexedDB.deleteDatabase('/libsdl'); r.onsuccess = r.onerror = r.onblocked = function () { res(1); }; })
  ]).then(function () { sessionStorage.setItem('grimbeak-test', '1'); return 1; })`);
}

async function flows(name, launch) {
  const t0 = Date.now();
  let p;
  try { p = await launch(W, H); } catch (e) { failures.push(`${name}: start`); console.log(`FAIL ${name}: the browser did not start: ${e.message}`); return; }
  const inner = await p.eval('[innerWidth, innerHeight, devicePixelRatio]');
  figures.push(`${name}: page ${inner[0]}x${inner[1]} at ratio ${inner[2]}, browser started in ${((Date.now() - t0) / 1000).toFixed(1)} s`);
  const sx = inner[0] / W, sy = inner[1] / H;  // the window may differ a little from the size asked for
  const at = (x, y) => [x * sx, y * sy];
  let stop = false;
  async function flow(what, fn) {
    if (stop) { console.log(`skip ${name}: ${what}`); failures.push(`${name}: ${what} (skipped)`); return; }
    const t = Date.now();
    try {
      await fn();
      const errs = await p.errors();
      check(errs.length === 0, 'page errors:\n    ' + errs.join('\n    '));
      passed++;
      console.log(`ok   ${name}: ${what} (${((Date.now() - t) / 1000).toFixed(1)} s)`);
    } catch (e) {
      stop = true;
      failures.push(`${name}: ${what}`);
      console.log(`FAIL ${name}: ${what}: ${e.message}`);
      const errs = await Promise.race([p.errors(), sleep(10000).then(() => ['(the page did not answer)'])]);
      if (errs.length) console.log('  page errors:\n    ' + errs.join('\n    '));
      // (a page whose program died may never answer a screenshot: not waited for long)
      try {
        const shot = await Promise.race([p.screenshot(), sleep(20000).then(() => null)]);
        if (shot) writeFileSync(join(outDir, `${name}_${what.replace(/\W+/g, '_')}.png`), shot);
      } catch { /* no picture */ }
    }
  }
  try {
    await flow('loads and draws the first frame', async () => {
      await fresh(p);
      await go(p, '?seed=1');
      await waitSteps(p, 10);
      const first = await p.eval('Module.timing.firstFrame');
      // On a busy machine the browser may show the canvas some moments after the game drew it:
      // screenshots until the picture is there, within a generous limit.
      const spread = () => p.screenshot().then((png) => {
        const shot = decodePng(png);
        let lo = 255, hi = 0;
        for (let i = 0; i < shot.data.length; i += 4 * 97) { lo = Math.min(lo, shot.data[i]); hi = Math.max(hi, shot.data[i]); }
        return hi - lo;
      });
      let contrast = await spread();
      for (const t = Date.now(); contrast <= 60 && Date.now() - t < ROOM_MS; contrast = await spread()) await sleep(500);
      check(contrast > 60, 'the first frame looks blank');
      writeFileSync(join(outDir, `${name}_story.png`), await p.screenshot());
      const webgl = await p.eval('Module.grimbeakWebGL');
      figures.push(`${name}: first frame ${first.toFixed(0)} ms after navigation; WebGL ${webgl ? 'yes' : 'no (software renderer)'}; storage ${await p.eval('Module.grimbeakStorage')}`);
      // what this engine answers when asked to keep the site's storage (a figure, never a failure)
      let kept;
      try {
        kept = await p.eval('(navigator.storage && navigator.storage.persist) ? Promise.race([' +
          'navigator.storage.persist().then((a) => String(a), (e) => "error: " + e), ' +
          'new Promise((r) => setTimeout(() => r("no answer within 5 s"), 5000))]) : Promise.resolve("not offered")');
      } catch (e) { kept = 'could not ask: ' + e.message; }
      figures.push(`${name} answers navigator.storage.persist(): ${kept}`);
    });
    await flow('a gesture unlocks the sound', async () => {
      // (Firefox on a machine without a sound device never finishes resuming the context; there
      // the gesture must have asked for it and the browser's policy must allow it from then on)
      const policy = 'navigator.getAutoplayPolicy ? navigator.getAutoplayPolicy("audiocontext") : ""';
      check(await p.eval('Module.grimbeakAudioState()') === 'suspended', 'the sound ran before any gesture');
      check(!(await p.eval('Module.grimbeakAudioAsked || 0')), 'the sound was asked for before any gesture');
      const before = await p.eval(policy);
      await p.tap(...at(600, 500));
      await p.waitFor(`Module.grimbeakAudioState() === "running" || (Module.grimbeakAudioAsked > 0 && ${policy} === "allowed")`,
        SAVE_MS, 'the sound unlocked after the tap');
      figures.push(`${name}: sound after a tap: ${await p.eval('Module.grimbeakAudioState()')} (autoplay policy ${before || 'n/a'} -> ${await p.eval(policy) || 'n/a'})`);
    });
    await flow('the story, once watched, is kept as seen', async () => {
      await go(p, '?seed=3&turbo=1');
      await waitRoom(p, 'rmMainMenu', LOAD_MS);
      await p.eval('Module._grimbeak_turbo(0), 1');
      await waitSaved(p, 'cutscene', 1);
    });
    await flow('taps skip the story and lead through the menus to a level', async () => {
      await go(p, '?seed=3');
      check(await room(p) === 'rmStory', `starts in ${await room(p)}`);
      await waitSteps(p, 15);
      await p.tap(...at(600, 320));
      await waitRoom(p, 'rmMainMenu');
      await waitSteps(p, 18);
      await p.tap(...at(600, 320));  // "Play Game"
      await waitRoom(p, 'rmLevelSelect');
      await waitSteps(p, 18);
      await p.pointer([{ type: 'pointerMove', x: Math.round(800 * sx), y: Math.round(320 * sy) }, { type: 'pointerDown', button: 0 },
        { type: 'pointerMove', duration: 80, x: Math.round(600 * sx), y: Math.round(320 * sy) }, { type: 'pointerUp', button: 0 }]);
      await waitSteps(p, 36);
      await p.tap(...at(600, 320));
      await waitRoom(p, 'rmEagle');
      await waitPlayer(p);
    });
    await flow('a swipe up jumps', async () => {
      let y0 = 0, seen = null;
      for (let attempt = 0; attempt < 4; attempt++) {  // the first swipe may come before the match hands over
        y0 = (await p.eval(playerExpr)).y;
        await watchPlayer(p);
        await p.swipe(...at(600, 450).slice(0, 1), 450 * sy, 250 * sy);
        await waitSteps(p, 20);
        seen = await watchPlayer(p);
        if (seen.minY < y0 - 20) break;
        await waitSteps(p, 30);
      }
      check(seen.minY < y0 - 20, `no jump (y ${y0} -> at best ${seen.minY})`);
    });
    await flow('the on-screen steering steers', async () => {
      await p.waitFor('JSON.parse(Module.UTF8ToString(Module._grimbeak_stats())).touch_steering === 1', ROOM_MS, 'the steering controls');
      await waitSteps(p, 20);
      await watchPlayer(p);
      await p.press(...at(1118, 320));
      await waitSteps(p, 20);
      const tilt = JSON.parse(await p.eval('Module.UTF8ToString(Module._grimbeak_stats())')).tilt;
      await p.release();
      const seen = await watchPlayer(p);
      check(tilt === 1, `holding the right control tilts ${tilt}`);
      check(seen.maxX > seen.minX + 10, `the chicken moved ${seen.maxX - seen.minX}`);
    });
    await flow('holding the quit control quits', async () => {
      await p.press(...at(1110, 47));
      await waitRoom(p, 'rmLevelSelect');
      await p.release();
    });
    await flow('a won score is kept across a reload and across another address', async () => {
      await waitSteps(p, 24);
      let g = null;
      for (let attempt = 0; attempt < 4; attempt++) {
        await p.tap(...at(600, 320));
        await waitRoom(p, 'rmEagle');
        await p.eval('Module._grimbeak_autoplay(1), Module._grimbeak_turbo(1), 1');
        await waitRoom(p, 'rmScales', LOAD_MS);
        await p.eval('Module._grimbeak_turbo(0), Module._grimbeak_autoplay(0), 1');
        g = JSON.parse(await p.eval('Module.UTF8ToString(Module._grimbeak_trace())')).globals;
        for (let i = 0; i < 200 && (await room(p)) !== 'rmLevelSelect'; i++) { await p.tap(...at(600, 320)); await waitSteps(p, 8); }
        await waitRoom(p, 'rmLevelSelect');
        if (g.player_score > g.cpu_score) break;
        await waitSteps(p, 36);
      }
      check(g.player_score > g.cpu_score, 'the built-in player lost every match');
      await waitSaved(p, 'eagle', g.player_score);
      const won = saveValue(await saveFile(p), 'eagle');
      await go(p, '?seed=3');
      check(saveValue(await saveFile(p), 'eagle') === won, 'the score was lost on reload');
      await go(p, '?seed=3&v=1');
      const storage = await p.eval('[Module.grimbeakStorage, Module.grimbeakStorageMs]');
      check(storage[0] === 'ok', `through another address the storage was ${storage[0]} after ${storage[1]} ms`);
      check(saveValue(await saveFile(p), 'eagle') === won, 'the score was lost through another address');
      figures.push(`${name}: won eagle match ${g.player_score} to ${g.cpu_score}, kept across a reload and another address (storage answered in ${storage[1]} ms)`);
    });
    await flow('starts offline after the first visit', async () => {
      await p.waitFor(`navigator.serviceWorker.ready.then(function (r) { return !!r.active && r.active.state === 'activated'; })`, LOAD_MS, 'the service worker');
      await p.waitFor(`fetch('sw.js').then(function (x) { return x.text(); }).then(function (t) {
        var files = JSON.parse(/FILES = (\\[[\\s\\S]*?\\]);/.exec(t)[1]);
        return caches.open(/CACHE = '([^']+)'/.exec(t)[1]).then(function (c) {
          return Promise.all(files.map(function (f) { return c.match(f); })).then(function (all) { return all.every(Boolean); }); }); })`,
      LOAD_MS, 'every file in the cache');
      server.kill();
      await new Promise((r) => { server.once('exit', r); setTimeout(r, 3000); });
      await go(p, '?seed=2');
      await waitSteps(p, 10);
      await startServer();  // a new server (on a new port) for whatever follows
    });
  } finally {
    await p.close();
  }
}

await startServer();
for (const e of engines) {
  if (e === 'firefox') await flows('Firefox', launchFirefox);
  else if (e === 'webkit') await flows('WebKit', launchWebKit);
  else { console.error(`unknown engine ${e}`); process.exit(2); }
}
server.kill();
for (const e of engines) if (e === 'webkit') figures.push(`WebKit: loads tried again after the program trapped: ${traps.WebKit ?? 0}`);
console.log('\nfigures:');
for (const f of figures) console.log('  ' + f);
console.log(`\n${passed} passed, ${failures.length} failed`);
if (failures.length) { console.log('failed: ' + failures.join('; ')); process.exit(1); }
