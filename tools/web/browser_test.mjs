// The browser suite: the site served on 127.0.0.1, driven in headless Chromium over the DevTools
// protocol in phone emulation (landscape, touch, device-pixel ratio 1 and 2). Any console error
// fails the test it happens in. Timing figures are printed, never asserted.
//   node tools/web/browser_test.mjs SITE_DIR DESKTOP_RUNNER OUT_DIR
import { spawn, execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { launch, sleep } from './cdp.mjs';
import { comparePng, decodePng } from './png.mjs';

const [site, desktop, outDir] = process.argv.slice(2).map((p) => p && resolve(p));
if (!site || !desktop || !outDir) { console.error('usage: browser_test.mjs SITE_DIR DESKTOP_RUNNER OUT_DIR'); process.exit(2); }
mkdirSync(outDir, { recursive: true });
const only = process.env.ONLY ? new RegExp(process.env.ONLY) : null;

// ---- the server
const server = spawn(process.execPath, [new URL('./serve.mjs', import.meta.url).pathname, site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
const port = await new Promise((res, rej) => {
  server.stdout.on('data', (d) => { const m = /127\.0\.0\.1:(\d+)/.exec(String(d)); if (m) res(Number(m[1])); });
  server.once('exit', () => rej(new Error('the server did not start')));
});
const origin = `http://127.0.0.1:${port}`;
const browser = await launch();

const W = 1200, H = 640;
const SAVE = '/libsdl/Grimbeak/Grimbeak/Grimbeak.ini';
const figures = [];
const failures = [];
let passed = 0;

async function openPage({ dpr = 1, query = '', stubs = [], fresh = true, w = W, h = H } = {}) {
  const p = await browser.newPage();
  await p.phone(w, h, dpr);
  if (fresh) await p.send('Storage.clearDataForOrigin', { origin, storageTypes: 'all' });
  for (const s of stubs) await p.send('Page.addScriptToEvaluateOnNewDocument', { source: s });
  p.dpr = dpr;
  await go(p, query);
  return p;
}
async function go(p, query) {
  await p.send('Page.navigate', { url: `${origin}/${query}` });
  await p.waitFor('window.Module && Module.timing && Module.timing.firstFrame', 40000, 'the first frame');
}
const stats = async (p) => JSON.parse(await p.eval('Module.UTF8ToString(Module._grimbeak_stats())'));
const room = (p) => p.eval('Module.UTF8ToString(Module._grimbeak_room())');
const steps = (p) => p.eval('Module._grimbeak_steps()');
const trace = async (p) => JSON.parse(await p.eval('Module.UTF8ToString(Module._grimbeak_trace())'));
const audio = (p) => p.eval('Module.grimbeakAudioState()');
const saveFile = (p) => p.eval(`(function(){ try { return new TextDecoder().decode(FS.readFile('${SAVE}')); } catch (e) { return ''; } })()`);
const saveValue = (text, key) => { const m = new RegExp(`^${key}=(.*)$`, 'm').exec(text); return m ? m[1] : null; };
async function waitRoom(p, name, ms = 15000) {
  await p.waitFor(`Module.UTF8ToString(Module._grimbeak_room()) === ${JSON.stringify(name)}`, ms, `room ${name} (in ${await room(p)})`);
}
async function player(p) {
  const t = await trace(p);
  return (t.instances || []).find((i) => i.kind === 'objPlayer');
}
async function waitPlayer(p) {
  // the match begins once the contestants have walked on and the player is in control
  await p.waitFor(`(function(){ var t = JSON.parse(Module.UTF8ToString(Module._grimbeak_trace()));
    return (t.instances || []).some(function (i) { return i.kind === 'objPlayer'; }) &&
           !(t.instances || []).some(function (i) { return /WalkOn/.test(i.kind); }); })()`, 20000, 'the player in control');
}
function check(cond, what) { if (!cond) throw new Error(what); }
async function test(name, fn) {
  if (only && !only.test(name)) return;
  const t0 = Date.now();
  const pages = [];
  try {
    await fn((page) => { pages.push(page); return page; });
    const errs = pages.flatMap((p) => p.errors);
    if (errs.length) throw new Error('console errors:\n    ' + errs.join('\n    '));
    passed++;
    console.log(`ok   ${name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
  } catch (e) {
    failures.push(name);
    console.log(`FAIL ${name}: ${e.message}`);
    for (const p of pages) { try { writeFileSync(join(outDir, name.replace(/\W+/g, '_') + '.png'), await p.screenshot()); } catch {} }
    for (const p of pages) if (p.console.length) console.log('  console:\n    ' + p.console.slice(-15).join('\n    '));
  } finally {
    for (const p of pages) await p.close();
  }
}

const hideScript = `(function(){ var hidden = false;
  Object.defineProperty(document, 'hidden', { configurable: true, get: function () { return hidden; } });
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: function () { return hidden ? 'hidden' : 'visible'; } });
  window.grimbeakSetHidden = function (h) { hidden = h; document.dispatchEvent(new Event('visibilitychange')); }; })();`;

// ---------------------------------------------------------------- the tests

for (const dpr of [1, 2]) {
  await test(`loads with a progress bar and draws the first frame (DPR ${dpr})`, async (keep) => {
    const t0 = Date.now();
    const p = keep(await openPage({ dpr, query: '?seed=1' }));
    const wall = Date.now() - t0;
    const log = await p.eval('window.grimbeakLoadLog');
    check(log.length >= 5, `the bar moved only ${log.length} times`);
    for (let i = 1; i < log.length; i++) check(log[i][1] >= log[i - 1][1], 'the bar went back');
    check(log[log.length - 1][1] === 1, 'the bar did not reach the end');
    check(new Set(log.map((e) => e[1].toFixed(2))).size >= 5, 'the bar jumped instead of advancing');
    // the device's pixels, up to the drawing-size cap (about 1920 x 1080 worth) in the page's shape
    const ratio = Math.min(dpr, Math.sqrt(1920 * 1080 / (W * H)));
    const cw = await p.eval('document.getElementById("canvas").width');
    check(Math.abs(cw - W * ratio) <= 1, `the canvas is ${cw} px wide, not ${(W * ratio).toFixed(0)}`);
    await sleep(800);
    const shot = decodePng(await p.screenshot());
    let lo = 255, hi = 0;
    for (let i = 0; i < shot.data.length; i += 4 * 97) { lo = Math.min(lo, shot.data[i]); hi = Math.max(hi, shot.data[i]); }
    check(hi - lo > 60, 'the first frame looks blank');
    check(await p.eval('getComputedStyle(document.getElementById("loading")).display') === 'none', 'the loading screen stayed');
    const s = await stats(p);
    const first = await p.eval('Module.timing.firstFrame');
    figures.push(`DPR ${dpr}: first frame ${first.toFixed(0)} ms after navigation (${wall} ms as the test saw it); ` +
      `synthesizer ${s.synth_ms.toFixed(0)} ms; first room's art ${s.first_room_art_ms.toFixed(0)} ms; textures ${(s.texture_bytes / 1048576).toFixed(1)} MB`);
  });
}

await test('the audio context is suspended before the first gesture and running after a touchend', async (keep) => {
  const p = keep(await openPage({ query: '?seed=1' }));
  check(await audio(p) === 'suspended', `audio is ${await audio(p)} before any gesture`);
  await p.touch('touchStart', [[600, 500]]);
  await sleep(100);
  check(await audio(p) === 'suspended', 'a touchstart alone should not be taken as the unlock');
  await p.touch('touchEnd', []);
  await p.waitFor('Module.grimbeakAudioState() === "running"', 5000, 'the audio running after touchend');
});

await test('taps skip a seen story and move through the menus to a level; swipe, tilt, quit control and back key', async (keep) => {
  // a first visit watches the story to its end (quickly), which the save remembers
  const p = keep(await openPage({ query: '?seed=3&turbo=1' }));
  await waitRoom(p, 'rmMainMenu', 30000);
  await p.waitFor('Module.grimbeakSaved()', 10000, 'the save in storage');
  check(saveValue(await saveFile(p), 'cutscene') === '1', 'the story was not remembered as seen');
  await sleep(300);
  await go(p, '?seed=3');
  check(await room(p) === 'rmStory', `starts in ${await room(p)}`);
  await sleep(500);
  await p.tap(600, 320);  // skips the story, seen before
  await waitRoom(p, 'rmMainMenu', 5000);
  await sleep(600);
  await p.tap(600, 320);  // "Play Game"
  await waitRoom(p, 'rmLevelSelect', 5000);
  await sleep(600);
  const hswipe = [[800, 320], [600, 320]];
  await p.touch('touchStart', [hswipe[0]]);
  await sleep(40);
  await p.touch('touchMove', [hswipe[1]]);
  await sleep(40);
  await p.touch('touchEnd', []);
  await sleep(1200);
  await p.tap(600, 320);
  await waitRoom(p, 'rmEagle', 5000);
  await waitPlayer(p);
  // a swipe up jumps
  // (the first swipes may land before the match hands over control: a few tries)
  let y0 = 0, minY = 0;
  for (let attempt = 0; attempt < 4; attempt++) {
    y0 = (await player(p)).y;
    await p.swipe(600, 450, 250, 120);
    minY = y0;
    for (let i = 0; i < 20; i++) { minY = Math.min(minY, (await player(p)).y); await sleep(30); }
    if (minY < y0 - 20) break;
    await sleep(1000);
  }
  check(minY < y0 - 20, `no jump (y ${y0} -> at best ${minY})`);
  // a tilt set through the protocol steers both ways
  await sleep(800);
  for (const [beta, sign] of [[35, 1], [-35, -1]]) {
    await p.send('DeviceOrientation.setDeviceOrientationOverride', { alpha: 0, beta, gamma: 0 });
    await sleep(300);
    const x0 = (await player(p)).x;
    await sleep(700);
    const s = await stats(p);
    const x1 = (await player(p)).x;
    check(Math.sign(s.tilt) === sign && Math.abs(s.tilt) > 0.5, `tilt ${s.tilt} for beta ${beta}`);
    check(Math.sign(x1 - x0) === sign, `the chicken moved ${x1 - x0} for beta ${beta}`);
    check(s.touch_steering === 0, 'touch steering shown although the sensor works');
  }
  await p.send('DeviceOrientation.setDeviceOrientationOverride', { alpha: 0, beta: 0, gamma: 0 });
  // holding the quit control quits
  await p.touch('touchStart', [[1110, 47]]);
  await waitRoom(p, 'rmLevelSelect', 6000);
  await p.touch('touchEnd', []);
  await sleep(800);
  await p.tap(600, 320);
  await waitRoom(p, 'rmEagle', 5000);
  await sleep(500);
  // Android's back button (a history "back")
  await waitPlayer(p);
  await p.eval('history.back(), 1');
  await waitRoom(p, 'rmLevelSelect', 6000);
});

await test('the music switch is remembered', async (keep) => {
  const p = keep(await openPage({ query: '?seed=3&turbo=1' }));
  await waitRoom(p, 'rmMainMenu', 30000);
  await p.waitFor('Module.grimbeakSaved()', 10000, 'the save in storage');
  await go(p, '?seed=3');
  await sleep(500);
  await p.tap(600, 320);
  await waitRoom(p, 'rmMainMenu', 5000);
  await sleep(600);
  check(saveValue(await saveFile(p), 'music') === '1', 'music should start on');
  await p.tap(1132, 472);
  await p.waitFor(`new TextDecoder().decode(FS.readFile('${SAVE}')).indexOf('music=0') >= 0`, 3000, 'music=0 in the save');
  await p.waitFor('Module.grimbeakSaved()', 10000, 'the save in storage');
  await go(p, '?seed=3');
  check(saveValue(await saveFile(p), 'music') === '0', 'the switch was forgotten after a reload');
});

await test("a won match's score is still there after a reload", async (keep) => {
  // the story at full speed, then the menus by hand into the eagle level, the match at full speed
  // under the built-in player, then taps through the weigh-in and the orb
  const p = keep(await openPage({ query: '?seed=3&turbo=1&autoplay=1' }));
  await waitRoom(p, 'rmMainMenu', 30000);
  await p.eval('Module._grimbeak_turbo(0), 1');
  await sleep(600);
  await p.tap(600, 320);
  await waitRoom(p, 'rmLevelSelect', 5000);
  await sleep(600);
  await p.touch('touchStart', [[800, 320]]);
  await sleep(40);
  await p.touch('touchMove', [[600, 320]]);
  await sleep(40);
  await p.touch('touchEnd', []);
  await sleep(1200);
  // the built-in player wins most matches; the seed does not fix the outcome here, since the
  // taps land on whatever step the page is at
  let g = null;
  for (let attempt = 0; attempt < 4; attempt++) {
    await p.tap(600, 320);
    await waitRoom(p, 'rmEagle', 5000);
    await p.eval('Module._grimbeak_turbo(1), 1');
    await waitRoom(p, 'rmScales', 60000);
    await p.eval('Module._grimbeak_turbo(0), 1');
    g = (await trace(p)).globals;
    figures.push(`eagle match under the built-in player: ${g.player_score} to ${g.cpu_score}`);
    for (let i = 0; i < 80 && (await room(p)) !== 'rmLevelSelect'; i++) { await p.tap(600, 320); await sleep(250); }
    await waitRoom(p, 'rmLevelSelect', 5000);
    if (g.player_score > g.cpu_score) break;
    await sleep(1200);
  }
  check(g.player_score > g.cpu_score, 'the built-in player lost every match');
  await p.waitFor('Module.grimbeakSaved()', 10000, 'the save in storage');
  const won = saveValue(await saveFile(p), 'eagle');
  check(won && Number(won) > 0, `no score saved (${won})`);
  await go(p, '');
  check(saveValue(await saveFile(p), 'eagle') === won, 'the score was lost on reload');
  figures.push(`won eagle match (seed 3, autoplayer): score ${won} kept across a reload`);
});

await test('a private window without storage plays on', async (keep) => {
  const stub = `(function(){ var f = function () { throw new DOMException('The user denied permission to access the database.', 'SecurityError'); };
    try { Object.defineProperty(window, 'indexedDB', { configurable: true, get: function () { return { open: f, deleteDatabase: f }; } }); } catch (e) {} })();`;
  const p = keep(await openPage({ query: '?seed=1', stubs: [stub] }));
  const s0 = await steps(p);
  await p.tap(600, 320);
  await sleep(1000);
  check(await steps(p) > s0 + 15, 'the game did not go on');
  check(saveValue(await saveFile(p), 'music') === '1', 'the save (in memory) is missing');
  check(await p.eval('!!document.getElementById("stage").textContent.match(/Cannot/)') === false, 'an error was shown');
});

await test('hiding the page pauses the steps and the sound', async (keep) => {
  const p = keep(await openPage({ query: '?seed=1', stubs: [hideScript] }));
  await p.tap(600, 500);
  await p.waitFor('Module.grimbeakAudioState() === "running"', 5000, 'audio running');
  await sleep(500);
  const a0 = await steps(p), t0 = Date.now();
  await sleep(2000);
  const rate = (await steps(p) - a0) / ((Date.now() - t0) / 1000);
  figures.push(`steps per second while visible (story): ${rate.toFixed(2)}`);
  await p.eval('grimbeakSetHidden(true), 1');
  await sleep(200);
  const s0 = await steps(p);
  await sleep(1200);
  const s1 = await steps(p);
  check(s1 - s0 <= 1, `${s1 - s0} steps ran while hidden`);
  check((await stats(p)).paused === 1, 'not paused');
  check(await audio(p) === 'suspended', `audio ${await audio(p)} while hidden`);
  await p.eval('grimbeakSetHidden(false), 1');
  await sleep(1000);
  check(await steps(p) - s1 >= 20, 'the steps did not come back');
  await p.waitFor('Module.grimbeakAudioState() === "running"', 3000, 'audio back');
});

await test('a refused motion permission (iOS) falls back to touch steering', async (keep) => {
  const stub = `window.DeviceOrientationEvent && (DeviceOrientationEvent.requestPermission = function () { return Promise.resolve('denied'); });`;
  const p = keep(await openPage({ query: '?seed=3&room=rmEagle', stubs: [stub] }));
  await p.send('DeviceOrientation.setDeviceOrientationOverride', { alpha: 0, beta: 30, gamma: 0 });
  await waitPlayer(p);
  await p.tap(600, 120);  // the first tap asks for the permission, which is refused
  await p.waitFor('Module.grimbeakMotion.refused', 3000, 'the refusal');
  await sleep(300);
  check((await stats(p)).touch_steering === 1, 'no touch steering after the refusal');
  writeFileSync(join(outDir, 'touch_steering.png'), await p.screenshot());
  for (const [x, sign] of [[1118, 1], [82, -1]]) {
    await p.touch('touchStart', [[x, 320]]);
    await sleep(250);
    const x0 = (await player(p)).x;
    await sleep(600);
    const s = await stats(p);
    const x1 = (await player(p)).x;
    await p.touch('touchEnd', []);
    check(s.tilt === sign, `holding the ${sign > 0 ? 'right' : 'left'} control tilts ${s.tilt}`);
    check(Math.sign(x1 - x0) === sign, `the chicken moved ${x1 - x0}`);
    await sleep(300);
    check((await stats(p)).tilt === 0, 'the tilt stayed after letting go');
  }
});

for (const dpr of [1, 2]) {
  await test(`screenshots match the desktop runner's (DPR ${dpr})`, async (keep) => {
    const cases = [
      { name: 'story', query: '?seed=1', step: 60 },
      { name: 'eagle', query: '?seed=3&room=rmEagle', step: 150, sensor: true },
    ];
    for (const c of cases) {
      const dir = mkdtempSync(join(tmpdir(), 'grimbeak-shot-'));
      const want = join(outDir, `desktop_${c.name}_dpr${dpr}.png`);
      const args = ['--headless', '--seed', /seed=(\d+)/.exec(c.query)[1], '--steps', String(c.step + 1),
        '--screenshot', `${c.step}:${want}`, '--display', `${W * dpr}x${H * dpr}`, '--save-dir', dir];
      const r = /room=(\w+)/.exec(c.query);
      if (r) args.push('--room', r[1]);
      execFileSync(desktop, args, { env: { ...process.env, SDL_AUDIODRIVER: 'dummy', SDL_VIDEODRIVER: 'dummy' }, stdio: 'ignore' });
      rmSync(dir, { recursive: true, force: true });
      const p = keep(await browser.newPage());
      await p.phone(W, H, dpr);
      await p.send('Storage.clearDataForOrigin', { origin, storageTypes: 'all' });
      if (c.sensor) await p.send('DeviceOrientation.setDeviceOrientationOverride', { alpha: 0, beta: 0, gamma: 0 });
      await go(p, `${c.query}&hold=${c.step + 1}`);
      await p.waitFor(`Module._grimbeak_steps() >= ${c.step + 1}`, 20000, `step ${c.step}`);
      await sleep(300);
      const gotBuf = await p.screenshot();
      writeFileSync(join(outDir, `browser_${c.name}_dpr${dpr}.png`), gotBuf);
      const cmpr = comparePng(decodePng(gotBuf), decodePng(readFileSync(want)));
      figures.push(`screenshot ${c.name} step ${c.step} DPR ${dpr}: mean difference ${cmpr.mean.toFixed(2)}/255, ` +
        `${(cmpr.farShare * 100).toFixed(2)} % of pixels far apart`);
      check(!cmpr.sizeMismatch, 'the sizes differ');
      check(cmpr.mean < 4 && cmpr.farShare < 0.02, `${c.name}: the frames differ (mean ${cmpr.mean.toFixed(2)}, far ${(cmpr.farShare * 100).toFixed(2)} %)`);
    }
  });
}

await test('offline after the first visit (service worker)', async (keep) => {
  const p = keep(await openPage({ query: '?seed=1' }));
  await p.waitFor('navigator.serviceWorker.ready.then(function (r) { return !!r.active; })', 20000, 'the service worker');
  await p.waitFor(`caches.keys().then(function (k) { return k.length > 0 && caches.open(k[0]).then(function (c) { return c.keys().then(function (x) { return x.length; }); }); })`, 20000, 'the cache');
  const cached = await p.eval(`caches.keys().then(function (k) { return caches.open(k[0]).then(function (c) { return c.keys().then(function (x) { return x.length; }); }); })`);
  const manifest = await p.eval('fetch("manifest.webmanifest").then(function (r) { return r.json(); })');
  check(manifest.orientation === 'landscape' && manifest.display === 'fullscreen' && manifest.icons.length >= 2, 'manifest');
  await p.send('Network.enable');
  await p.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  await go(p, '?seed=2');
  const s0 = await steps(p);
  await sleep(500);
  check(await steps(p) > s0, 'offline: the game does not run');
  figures.push(`offline start from the service worker's cache (${cached} files)`);
  // the offline page may log failed requests for nothing else; there must be no errors
});

await test('a storage read that fails without an error ends its sync cleanly, and syncs never overlap', async (keep) => {
  // on demand, the storage's next read of its file list fails as a failed transaction does: the
  // transaction's error event, with no result; and every sync in flight is counted
  const stub = `(function(){ window.grimbeakFailReads = 0;
    var open = IDBIndex.prototype.openKeyCursor;
    IDBIndex.prototype.openKeyCursor = function () {
      if (window.grimbeakFailReads <= 0) return open.apply(this, arguments);
      window.grimbeakFailReads--;
      var tx = this.objectStore.transaction;
      setTimeout(function () { var ev = new Event('error'); if (tx.onerror) tx.onerror(ev); }, 0);
      return {};
    }; })();`;
  const p = keep(await openPage({ query: '?seed=1', stubs: [stub] }));
  await p.eval(`(function () { window.grimbeakInFlight = 0; window.grimbeakMostInFlight = 0; var s = FS.syncfs;
    FS.syncfs = function (populate, cb) { window.grimbeakInFlight++;
      window.grimbeakMostInFlight = Math.max(window.grimbeakMostInFlight, window.grimbeakInFlight);
      return s.call(FS, populate, function (e) { window.grimbeakInFlight--; cb(e); }); }; return 1; })()`);
  await p.eval('(window.grimbeakFailReads = 1, Module.grimbeakSync(), Module.grimbeakSync(), Module.grimbeakSync(), 1)');
  await p.waitFor('Module.grimbeakSaved() && window.grimbeakFailReads === 0', 10000, 'the failed sync to end');
  // the next sync works: a change reaches the storage and is there after a reload
  await p.eval(`(FS.writeFile('${SAVE}', '[scores]\\nmusic=0\\n'), Module.grimbeakSync(), Module.grimbeakSync(), 1)`);
  await p.waitFor('Module.grimbeakSaved()', 10000, 'the save in storage');
  check(await p.eval('window.grimbeakMostInFlight') === 1, `${await p.eval('window.grimbeakMostInFlight')} syncs at once`);
  await go(p, '?seed=1');
  check(saveValue(await saveFile(p), 'music') === '0', 'the change after the failed sync was not kept');
});

await test('a start from the address reads the saves, and the first won match asks to keep them', async (keep) => {
  // the storage question answered yes, counted; a save in which the eagle was won before
  const stub = `(function(){ window.grimbeakAsked = 0; try { var st = navigator.storage;
    st.persisted = function () { return Promise.resolve(false); };
    st.persist = function () { window.grimbeakAsked++; return Promise.resolve(true); }; } catch (e) {} })();`;
  const p = keep(await openPage({ query: '?seed=1', stubs: [stub] }));
  const keys = ['cutscene=1', 'tutorial=0', 'music=1', 'eagle=100', 'shark=0', 'camel=0', 'penguin=0', 'kangaroo=0',
    'elephant=0', 'panda=0', 'monkey=0', 'bull=0', 'lion=0'];
  await p.eval(`(FS.writeFile('${SAVE}', '[scores]\\n${keys.join('\\n')}\\n'), Module.grimbeakSync(), 1)`);
  await p.waitFor('Module.grimbeakSaved()', 10000, 'the save in storage');
  check(await p.eval('window.grimbeakAsked') === 0, 'asked to keep the storage before any write');
  await go(p, '?seed=3&room=rmEagle&autoplay=1&turbo=1');
  await waitRoom(p, 'rmScales', 60000);
  await p.eval('Module._grimbeak_turbo(0), 1');
  const g = (await trace(p)).globals;
  check(g.player_score > 100 && g.player_score > g.cpu_score, `the match ended ${g.player_score} to ${g.cpu_score}`);
  let r = '';
  for (let i = 0; i < 80; i++) {
    r = await room(p);
    if (r === 'rmLevelSelect' || r === 'rmOrbs') break;
    await p.tap(600, 320);
    await sleep(250);
  }
  // the eagle was won before: no second orb, and the better score is stored
  check(r === 'rmLevelSelect', `after the weigh-in: ${r} (the stored score was not read)`);
  await p.waitFor('Module.grimbeakSaved()', 10000, 'the save in storage');
  check(saveValue(await saveFile(p), 'eagle') === String(g.player_score), `eagle=${saveValue(await saveFile(p), 'eagle')}`);
  await p.waitFor('Module.grimbeakPersisted !== null', 10000, 'the answer to the storage question');
  check(await p.eval('window.grimbeakAsked') === 1, `asked ${await p.eval('window.grimbeakAsked')} times`);
  check(p.console.some((l) => /storage kept for the saves: granted/.test(l)), 'the answer was not logged');
  figures.push(`storage question after a won match: asked once, answer logged (${p.console.filter((l) => /storage kept/.test(l)).join('; ')})`);
});

// the last with the CPU slowed 4x, as on a mid-range phone
for (const [w, h, dpr, cpu] of [[1200, 640, 1, 1], [844, 390, 3, 1], [844, 390, 3, 4]]) {
  await test(`figures: steps per second and memory in a busy level (${w}x${h}, DPR ${dpr}, CPU ${cpu}x)`, async (keep) => {
    const p = keep(await browser.newPage());
    await p.phone(w, h, dpr);
    if (cpu > 1) await p.send('Emulation.setCPUThrottlingRate', { rate: cpu });
    await p.send('Storage.clearDataForOrigin', { origin, storageTypes: 'all' });
    await p.send('DeviceOrientation.setDeviceOrientationOverride', { alpha: 0, beta: 0, gamma: 0 });
    await go(p, '?seed=7&room=rmLion&autoplay=1');
    await waitPlayer(p);
    await sleep(1000);
    const s0 = await steps(p), t0 = Date.now();
    let peakHeap = 0;
    for (let i = 0; i < 16; i++) { await sleep(500); peakHeap = Math.max(peakHeap, await p.eval('Module.HEAP8.length')); }
    const rate = (await steps(p) - s0) / ((Date.now() - t0) / 1000);
    const st = await stats(p);
    const cw = await p.eval('document.getElementById("canvas").width'), ch = await p.eval('document.getElementById("canvas").height');
    const canvasBytes = cw * ch * 4 * 2;  // the drawing buffer and the displayed one
    const mb = (b) => (b / 1048576).toFixed(1);
    figures.push(`${w}x${h} DPR ${dpr} CPU ${cpu}x, lion level under the built-in player: ${rate.toFixed(2)} steps/s; ` +
      `wasm heap ${mb(peakHeap)} MB, textures peak ${mb(st.peak_texture_bytes)} MB, canvas ${mb(canvasBytes)} MB; ` +
      `total ${mb(peakHeap + st.peak_texture_bytes + canvasBytes)} MB; canvas ${cw}x${ch}; ` +
      `frames with their drawing: median ${st.frame_median_ms.toFixed(1)} ms, slowest ${st.frame_slowest_ms.toFixed(0)} ms, ` +
      `${st.frames_over_33} over 33 ms, ${st.frames_over_50} over 50 ms of ${st.frames}; between the page's frames: ` +
      `${st.gaps_over_33} over 33 ms, ${st.gaps_over_50} over 50 ms, ${st.gaps_over_100} over 100 ms of ${st.gaps}, ` +
      `longest ${st.longest_gap_ms} ms, longest after the room change ${st.longest_room_change_gap_ms} ms`);
  });
}

// ---------------------------------------------------------------- done
await browser.close();
server.kill();
console.log('\nfigures:');
for (const f of figures) console.log('  ' + f);
console.log(`\n${passed} passed, ${failures.length} failed`);
if (failures.length) { console.log('failed: ' + failures.join('; ')); process.exit(1); }
