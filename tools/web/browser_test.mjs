// The browser suite: the site served on 127.0.0.1, driven in headless Chromium over the DevTools
// protocol in phone emulation (landscape, touch, device-pixel ratio 1 and 2). Any console error
// fails the test it happens in. Timing figures are printed, never asserted: every wait is on an
// event (a room, a step count, a file in storage) with a limit generous enough for a busy
// two-core machine, and pauses are counted in game steps, not in milliseconds.
//   node tools/web/browser_test.mjs SITE_DIR DESKTOP_RUNNER OUT_DIR
import { spawn, execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { launch, sleep } from './cdp.mjs';
import { describe, measure } from './slow_phone.mjs';
import { comparePng, decodePng } from './png.mjs';

const [site, desktop, outDir] = process.argv.slice(2).map((p) => p && resolve(p));
if (!site || !desktop || !outDir) { console.error('usage: browser_test.mjs SITE_DIR DESKTOP_RUNNER OUT_DIR'); process.exit(2); }
mkdirSync(outDir, { recursive: true });
const only = process.env.ONLY ? new RegExp(process.env.ONLY) : null;

// ---- the server
// the server logs every answer (path, status, bytes) for the tests that count what crossed the wire
const work = mkdtempSync(join(tmpdir(), 'grimbeak-web-suite-'));
const requestLog = join(work, 'requests.jsonl');
writeFileSync(requestLog, '');
const server = spawn(process.execPath, [new URL('./serve.mjs', import.meta.url).pathname, site, '0', requestLog], { stdio: ['ignore', 'pipe', 'inherit'] });
const requests = () => readFileSync(requestLog, 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l));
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

// The tab's test key: the page reads the test settings in its address (seed, room, autoplay,
// turbo, hold) only where it is set.
const testKey = `try { sessionStorage.setItem('grimbeak-test', '1'); } catch (e) {}`;
const noWebGL = `(function(){ var get = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type) { return /webgl/.test(type) ? null : get.apply(this, arguments); }; })();`;
async function newPage({ key = true, stubs = [] } = {}) {
  const p = await browser.newPage();
  if (key) await p.send('Page.addScriptToEvaluateOnNewDocument', { source: testKey });
  for (const s of stubs) await p.send('Page.addScriptToEvaluateOnNewDocument', { source: s });
  return p;
}
async function openPage({ dpr = 1, query = '', stubs = [], fresh = true, w = W, h = H, key = true } = {}) {
  const p = await newPage({ key, stubs });
  await p.phone(w, h, dpr);
  if (fresh) await p.send('Storage.clearDataForOrigin', { origin, storageTypes: 'all' });
  p.dpr = dpr;
  await go(p, query);
  return p;
}
// Limits for waits: far above what a loaded two-core machine needs, so that only a real fault
// times out.
const LOAD_MS = 180000, ROOM_MS = 90000, SAVE_MS = 60000, TEST_MS = 15 * 60000;
async function go(p, query) {
  await p.send('Page.navigate', { url: `${origin}/${query}` });
  await p.waitFor('window.Module && Module.timing && Module.timing.firstFrame', LOAD_MS, 'the first frame');
}
// Waits until the game has run `n` more steps (a pause in game time, whatever the machine's speed).
async function waitSteps(p, n) {
  const s0 = await steps(p);
  await p.waitFor(`Module._grimbeak_steps() >= ${s0 + n}`, ROOM_MS, `${n} steps after step ${s0}`);
}
// Every write is in storage: the save file holds what is wanted and no sync is pending.
async function waitSaved(p, key, value) {
  const want = key ? `&& new TextDecoder().decode(FS.readFile('${SAVE}')).indexOf(${JSON.stringify(key + '=' + value)}) >= 0` : '';
  await p.waitFor(`(function(){ try { return Module.grimbeakSaved() ${want}; } catch (e) { return false; } })()`, SAVE_MS,
    `the save in storage${key ? ` with ${key}=${value}` : ''}`);
}
// The player's lowest and highest position since the last call, sampled in the page on every
// frame (a gesture over the protocol may take longer than the movement it causes).
async function watchPlayer(p) {
  return p.eval(`(function(){
    var w = window.__gbWatch;
    var out = w ? { minX: w.minX, maxX: w.maxX, minY: w.minY, maxY: w.maxY, x: w.x, y: w.y } : null;
    if (!w) {
      w = window.__gbWatch = {};
      (function frame() {
        try {
          var t = JSON.parse(Module.UTF8ToString(Module._grimbeak_trace()));
          var pl = (t.instances || []).find(function (i) { return i.kind === 'objPlayer'; });
          if (pl) {
            w.x = pl.x; w.y = pl.y;
            w.minX = Math.min(w.minX, pl.x); w.maxX = Math.max(w.maxX, pl.x);
            w.minY = Math.min(w.minY, pl.y); w.maxY = Math.max(w.maxY, pl.y);
          }
        } catch (e) {}
        requestAnimationFrame(frame);
      })();
    }
    w.minX = w.minY = Infinity; w.maxX = w.maxY = -Infinity;
    return out;
  })()`);
}
const stats = async (p) => JSON.parse(await p.eval('Module.UTF8ToString(Module._grimbeak_stats())'));
const room = (p) => p.eval('Module.UTF8ToString(Module._grimbeak_room())');
const steps = (p) => p.eval('Module._grimbeak_steps()');
const trace = async (p) => JSON.parse(await p.eval('Module.UTF8ToString(Module._grimbeak_trace())'));
const audio = (p) => p.eval('Module.grimbeakAudioState()');
const saveFile = (p) => p.eval(`(function(){ try { return new TextDecoder().decode(FS.readFile('${SAVE}')); } catch (e) { return ''; } })()`);
const saveValue = (text, key) => { const m = new RegExp(`^${key}=(.*)$`, 'm').exec(text); return m ? m[1] : null; };
async function waitRoom(p, name, ms = ROOM_MS) {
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
           !(t.instances || []).some(function (i) { return /WalkOn/.test(i.kind); }); })()`, ROOM_MS, 'the player in control');
}
function check(cond, what) { if (!cond) throw new Error(what); }
async function test(name, fn) {
  if (only && !only.test(name)) return;
  const t0 = Date.now();
  const pages = [];
  let timer = null;
  try {
    const limit = new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(`no end after ${TEST_MS / 60000} min`)), TEST_MS); });
    await Promise.race([fn((page) => { pages.push(page); return page; }), limit]);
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
    clearTimeout(timer);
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
    // the device's pixels, up to the page's drawing-size cap (about 1280 x 800 worth) in its shape
    const cap = await p.eval('Module.grimbeakMaxDrawPixels');
    check(cap <= 1280 * 800, `the drawing-size cap is ${cap} pixels`);
    const ratio = Math.min(dpr, Math.sqrt(cap / (W * H)));
    const cw = await p.eval('document.getElementById("canvas").width');
    check(Math.abs(cw - W * ratio) <= 1, `the canvas is ${cw} px wide, not ${(W * ratio).toFixed(0)}`);
    // (a busy machine may show the canvas and end the loading screen's fade some moments after
    // the game drew its frame: waited for within a generous limit)
    const spread = async () => {
      const shot = decodePng(await p.screenshot());
      let lo = 255, hi = 0;
      for (let i = 0; i < shot.data.length; i += 4 * 97) { lo = Math.min(lo, shot.data[i]); hi = Math.max(hi, shot.data[i]); }
      return hi - lo;
    };
    let contrast = await spread();
    for (const t = Date.now(); contrast <= 60 && Date.now() - t < ROOM_MS; contrast = await spread()) await sleep(500);
    check(contrast > 60, 'the first frame looks blank');
    await p.waitFor('getComputedStyle(document.getElementById("loading")).display === "none"', ROOM_MS, 'the loading screen gone');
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
  await waitSteps(p, 3);
  check(await audio(p) === 'suspended', 'a touchstart alone should not be taken as the unlock');
  await p.touch('touchEnd', []);
  await p.waitFor('Module.grimbeakAudioState() === "running"', SAVE_MS, 'the audio running after touchend');
});

// The story at full speed on a first visit (it cannot be skipped until it has been seen), then
// normal speed once the main menu is up; the save remembers the story as seen.
async function storySeen(p) {
  await waitRoom(p, 'rmMainMenu', LOAD_MS);
  await p.eval('Module._grimbeak_turbo(0), 1');
  await waitSaved(p, 'cutscene', 1);
}
// One entry on in the level select (a swipe to the left), settled.
async function selectNext(p) {
  await p.touch('touchStart', [[800, 320]]);
  await waitSteps(p, 1);
  await p.touch('touchMove', [[600, 320]]);
  await waitSteps(p, 1);
  await p.touch('touchEnd', []);
  await waitSteps(p, 36);
}

await test('taps skip a seen story and move through the menus to a level; swipe, tilt, quit control and back key', async (keep) => {
  const p = keep(await openPage({ query: '?seed=3&turbo=1' }));
  await storySeen(p);
  await go(p, '?seed=3');
  check(await room(p) === 'rmStory', `starts in ${await room(p)}`);
  await waitSteps(p, 15);
  await p.tap(600, 320);  // skips the story, seen before
  await waitRoom(p, 'rmMainMenu');
  await waitSteps(p, 18);
  await p.tap(600, 320);  // "Play Game"
  await waitRoom(p, 'rmLevelSelect');
  await waitSteps(p, 18);
  await selectNext(p);
  await p.tap(600, 320);
  await waitRoom(p, 'rmEagle');
  await waitPlayer(p);
  // a swipe up jumps (sampled in the page on every frame)
  // (the first swipes may land before the match hands over control: a few tries)
  let y0 = 0, seen = null;
  for (let attempt = 0; attempt < 4; attempt++) {
    y0 = (await player(p)).y;
    await watchPlayer(p);
    await p.swipe(600, 450, 250, 120);
    await waitSteps(p, 20);
    seen = await watchPlayer(p);
    if (seen.minY < y0 - 20) break;
    await waitSteps(p, 30);
  }
  check(seen.minY < y0 - 20, `no jump (y ${y0} -> at best ${seen.minY})`);
  // a tilt set through the protocol steers both ways
  await waitSteps(p, 24);
  for (const [beta, sign] of [[35, 1], [-35, -1]]) {
    await p.send('DeviceOrientation.setDeviceOrientationOverride', { alpha: 0, beta, gamma: 0 });
    await waitSteps(p, 9);
    const x0 = (await player(p)).x;
    await waitSteps(p, 21);
    const s = await stats(p);
    const x1 = (await player(p)).x;
    check(Math.sign(s.tilt) === sign && Math.abs(s.tilt) > 0.5, `tilt ${s.tilt} for beta ${beta}`);
    check(Math.sign(x1 - x0) === sign, `the chicken moved ${x1 - x0} for beta ${beta}`);
    check(s.touch_steering === 0, 'touch steering shown although the sensor works');
  }
  await p.send('DeviceOrientation.setDeviceOrientationOverride', { alpha: 0, beta: 0, gamma: 0 });
  // holding the quit control quits
  await p.touch('touchStart', [[1110, 47]]);
  await waitRoom(p, 'rmLevelSelect');
  await p.touch('touchEnd', []);
  await waitSteps(p, 24);
  await p.tap(600, 320);
  await waitRoom(p, 'rmEagle');
  // Android's back button (a history "back")
  await waitPlayer(p);
  await p.eval('history.back(), 1');
  await waitRoom(p, 'rmLevelSelect');
  // in the menus it goes back at once (a press, not the level's two-second hold)
  await waitSteps(p, 10);
  // the next back press needs a gesture in between (a key the game does not use)
  for (const type of ['keyDown', 'keyUp']) await p.send('Input.dispatchKeyEvent', { type, key: 'Shift', code: 'ShiftLeft', windowsVirtualKeyCode: 16 });
  await waitSteps(p, 10);
  const before = await p.eval('Module._grimbeak_steps()');
  await p.eval('history.back(), 1');
  await waitRoom(p, 'rmMainMenu');
  const took = (await p.eval('Module._grimbeak_steps()')) - before;
  check(took < 45, `the level select went back ${took} steps after the back button (a level's hold is 69)`);
});

await test('the music switch is remembered', async (keep) => {
  const p = keep(await openPage({ query: '?seed=3&turbo=1' }));
  await storySeen(p);
  await go(p, '?seed=3');
  await waitSteps(p, 15);
  await p.tap(600, 320);
  await waitRoom(p, 'rmMainMenu');
  await waitSteps(p, 18);
  check(saveValue(await saveFile(p), 'music') === '1', 'music should start on');
  await p.tap(1132, 472);
  await waitSaved(p, 'music', 0);
  await go(p, '?seed=3');
  check(saveValue(await saveFile(p), 'music') === '0', 'the switch was forgotten after a reload');
});

await test("a won match's score is still there after a reload", async (keep) => {
  // the story at full speed, then the menus by hand into the eagle level, the match at full speed
  // under the built-in player, then taps through the weigh-in and the orb
  const p = keep(await openPage({ query: '?seed=3&turbo=1&autoplay=1' }));
  await storySeen(p);
  await waitSteps(p, 18);
  await p.tap(600, 320);
  await waitRoom(p, 'rmLevelSelect');
  await waitSteps(p, 18);
  await selectNext(p);
  // the built-in player wins most matches; the seed does not fix the outcome here, since the
  // taps land on whatever step the page is at
  let g = null;
  for (let attempt = 0; attempt < 4; attempt++) {
    await p.tap(600, 320);
    await waitRoom(p, 'rmEagle');
    await p.eval('Module._grimbeak_turbo(1), 1');
    await waitRoom(p, 'rmScales', LOAD_MS);
    await p.eval('Module._grimbeak_turbo(0), 1');
    g = (await trace(p)).globals;
    figures.push(`eagle match under the built-in player: ${g.player_score} to ${g.cpu_score}`);
    for (let i = 0; i < 200 && (await room(p)) !== 'rmLevelSelect'; i++) { await p.tap(600, 320); await waitSteps(p, 8); }
    await waitRoom(p, 'rmLevelSelect');
    if (g.player_score > g.cpu_score) break;
    await waitSteps(p, 36);
  }
  check(g.player_score > g.cpu_score, 'the built-in player lost every match');
  await waitSaved(p, 'eagle', g.player_score);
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
  await p.tap(600, 320);
  await waitSteps(p, 15);  // the game goes on
  check(saveValue(await saveFile(p), 'music') === '1', 'the save (in memory) is missing');
  check(await p.eval('!!document.getElementById("stage").textContent.match(/Cannot/)') === false, 'an error was shown');
});

await test('hiding the page pauses the steps and the sound', async (keep) => {
  const p = keep(await openPage({ query: '?seed=1', stubs: [hideScript] }));
  await p.tap(600, 500);
  await p.waitFor('Module.grimbeakAudioState() === "running"', SAVE_MS, 'audio running');
  await waitSteps(p, 15);
  const a0 = await steps(p), t0 = Date.now();
  await sleep(2000);
  const rate = (await steps(p) - a0) / ((Date.now() - t0) / 1000);
  figures.push(`steps per second while visible (story): ${rate.toFixed(2)}`);
  await p.eval('grimbeakSetHidden(true), 1');
  // the next frame sees the page hidden and pauses (however late it comes); from then on no step runs
  await p.waitFor('JSON.parse(Module.UTF8ToString(Module._grimbeak_stats())).paused === 1', ROOM_MS, 'the game paused');
  const s0 = await steps(p);
  await sleep(1200);
  const s1 = await steps(p);
  check(s1 - s0 <= 1, `${s1 - s0} steps ran while hidden`);
  check((await stats(p)).paused === 1, 'not paused');
  await p.waitFor('Module.grimbeakAudioState() === "suspended"', SAVE_MS, 'the sound suspended while hidden');
  await p.eval('grimbeakSetHidden(false), 1');
  await p.waitFor(`Module._grimbeak_steps() >= ${s1 + 20}`, ROOM_MS, 'the steps coming back');
  await p.waitFor('Module.grimbeakAudioState() === "running"', SAVE_MS, 'audio back');
});

await test('a refused motion permission (iOS) falls back to touch steering', async (keep) => {
  const stub = `window.DeviceOrientationEvent && (DeviceOrientationEvent.requestPermission = function () { return Promise.resolve('denied'); });`;
  const p = keep(await openPage({ query: '?seed=3&room=rmEagle', stubs: [stub] }));
  await p.send('DeviceOrientation.setDeviceOrientationOverride', { alpha: 0, beta: 30, gamma: 0 });
  await waitPlayer(p);
  await p.tap(600, 120);  // the first tap asks for the permission, which is refused
  await p.waitFor('Module.grimbeakMotion.refused', SAVE_MS, 'the refusal');
  await p.waitFor('JSON.parse(Module.UTF8ToString(Module._grimbeak_stats())).touch_steering === 1', ROOM_MS, 'touch steering after the refusal');
  writeFileSync(join(outDir, 'touch_steering.png'), await p.screenshot());
  for (const [x, sign] of [[1118, 1], [82, -1]]) {
    await p.touch('touchStart', [[x, 320]]);
    await waitSteps(p, 8);
    const x0 = (await player(p)).x;
    await waitSteps(p, 18);
    const s = await stats(p);
    const x1 = (await player(p)).x;
    await p.touch('touchEnd', []);
    check(s.tilt === sign, `holding the ${sign > 0 ? 'right' : 'left'} control tilts ${s.tilt}`);
    check(Math.sign(x1 - x0) === sign, `the chicken moved ${x1 - x0}`);
    await waitSteps(p, 9);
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
      const p = keep(await newPage());
      await p.phone(W, H, dpr);
      await p.send('Storage.clearDataForOrigin', { origin, storageTypes: 'all' });
      if (c.sensor) await p.send('DeviceOrientation.setDeviceOrientationOverride', { alpha: 0, beta: 0, gamma: 0 });
      // drawn at the desktop's own drawing-size cap, so that the two pictures are made alike
      await go(p, `${c.query}&hold=${c.step + 1}&drawpixels=${1920 * 1080}`);
      await p.waitFor(`Module._grimbeak_steps() >= ${c.step + 1}`, ROOM_MS, `step ${c.step}`);
      // the game holds that step's picture; a busy machine's browser may still be showing an
      // older frame for a while: screenshots until the held one shows, within a generous limit
      const wanted = decodePng(readFileSync(want));
      const alike = (x) => !x.sizeMismatch && x.mean < 4 && x.farShare < 0.02;
      let gotBuf, cmpr;
      for (const t = Date.now(); ; await sleep(500)) {
        await sleep(300);
        gotBuf = await p.screenshot();
        cmpr = comparePng(decodePng(gotBuf), wanted);
        if (alike(cmpr) || Date.now() - t > 30000) break;
      }
      writeFileSync(join(outDir, `browser_${c.name}_dpr${dpr}.png`), gotBuf);
      figures.push(`screenshot ${c.name} step ${c.step} DPR ${dpr}: mean difference ${cmpr.mean.toFixed(2)}/255, ` +
        `${(cmpr.farShare * 100).toFixed(2)} % of pixels far apart`);
      check(!cmpr.sizeMismatch, 'the sizes differ');
      check(cmpr.mean < 4 && cmpr.farShare < 0.02, `${c.name}: the frames differ (mean ${cmpr.mean.toFixed(2)}, far ${(cmpr.farShare * 100).toFixed(2)} %)`);
    }
  });
}

await test('offline after the first visit (service worker)', async (keep) => {
  const p = keep(await openPage({ query: '?seed=1' }));
  await p.waitFor('navigator.serviceWorker.ready.then(function (r) { return !!r.active; })', LOAD_MS, 'the service worker');
  await p.waitFor(`caches.keys().then(function (k) { return k.length > 0 && caches.open(k[0]).then(function (c) { return c.keys().then(function (x) { return x.length; }); }); })`, LOAD_MS, 'the cache');
  const cached = await p.eval(`caches.keys().then(function (k) { return caches.open(k[0]).then(function (c) { return c.keys().then(function (x) { return x.length; }); }); })`);
  const manifest = await p.eval('fetch("manifest.webmanifest").then(function (r) { return r.json(); })');
  check(manifest.orientation === 'landscape' && manifest.display === 'fullscreen' && manifest.icons.length >= 2, 'manifest');
  await p.send('Network.enable');
  await p.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  await go(p, '?seed=2');
  await waitSteps(p, 5);  // offline, the game runs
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
  await p.waitFor('Module.grimbeakSaved() && window.grimbeakFailReads === 0', SAVE_MS, 'the failed sync to end');
  // the next sync works: a change reaches the storage and is there after a reload
  await p.eval(`(FS.writeFile('${SAVE}', '[scores]\\nmusic=0\\n'), Module.grimbeakSync(), Module.grimbeakSync(), 1)`);
  await p.waitFor('Module.grimbeakSaved()', SAVE_MS, 'the save in storage');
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
  await p.waitFor('Module.grimbeakSaved()', SAVE_MS, 'the save in storage');
  check(await p.eval('window.grimbeakAsked') === 0, 'asked to keep the storage before any write');
  await go(p, '?seed=3&room=rmEagle&autoplay=1&turbo=1');
  await waitRoom(p, 'rmScales', LOAD_MS);
  await p.eval('Module._grimbeak_turbo(0), 1');
  const g = (await trace(p)).globals;
  check(g.player_score > 100 && g.player_score > g.cpu_score, `the match ended ${g.player_score} to ${g.cpu_score}`);
  let r = '';
  for (let i = 0; i < 200; i++) {
    r = await room(p);
    if (r === 'rmLevelSelect' || r === 'rmOrbs') break;
    await p.tap(600, 320);
    await waitSteps(p, 8);
  }
  // the eagle was won before: no second orb, and the better score is stored
  check(r === 'rmLevelSelect', `after the weigh-in: ${r} (the stored score was not read)`);
  await p.waitFor('Module.grimbeakSaved()', SAVE_MS, 'the save in storage');
  check(saveValue(await saveFile(p), 'eagle') === String(g.player_score), `eagle=${saveValue(await saveFile(p), 'eagle')}`);
  await p.waitFor('Module.grimbeakPersisted !== null', SAVE_MS, 'the answer to the storage question');
  check(await p.eval('window.grimbeakAsked') === 1, `asked ${await p.eval('window.grimbeakAsked')} times`);
  check(p.console.some((l) => /storage kept for the saves: granted/.test(l)), 'the answer was not logged');
  figures.push(`storage question after a won match: asked once, answer logged (${p.console.filter((l) => /storage kept/.test(l)).join('; ')})`);
  // what this browser itself answers, unstubbed
  const real = await p.eval('StorageManager.prototype.persist.call(navigator.storage).then((a) => String(a), (e) => "error: " + e)');
  figures.push(`${await p.eval('navigator.userAgent.match(/(Headless)?Chrom\\w+\\/[\\d.]+|Firefox\\/[\\d.]+|Version\\/[\\d.]+ Safari/)?.[0] ?? navigator.userAgent')} answers navigator.storage.persist(): ${real}`);
});

// the last with the CPU slowed 4x, as on a mid-range phone
for (const [w, h, dpr, cpu] of [[1200, 640, 1, 1], [844, 390, 3, 1], [844, 390, 3, 4]]) {
  await test(`figures: steps per second and memory in a busy level (${w}x${h}, DPR ${dpr}, CPU ${cpu}x)`, async (keep) => {
    const p = keep(await newPage());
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
      `longest ${st.longest_gap_ms} ms, longest after the room change ${st.longest_room_change_gap_ms} ms; ` +
      `drawing-size changes ${JSON.stringify(await p.eval('Module.grimbeakDrawChanges'))}`);
  });
}

await test('the shipped page takes no test settings from its address', async (keep) => {
  const p = keep(await openPage({ query: '?seed=5&room=rmLion&autoplay=1&turbo=1', key: false }));
  await waitSteps(p, 10);
  const s0 = await steps(p), t0 = Date.now();
  await sleep(1000);
  const rate = (await steps(p) - s0) / ((Date.now() - t0) / 1000);
  check(['rmInit', 'rmStory'].includes(await room(p)), `the address chose the room ${await room(p)}`);
  check(rate < 100, `${rate.toFixed(0)} steps a second: the address turned on full speed`);
});

// The pages shown when the game cannot start: they wait for a message, not for the first frame.
async function openFailing(query, setup) {
  const p = await newPage({ stubs: setup.stubs ?? [] });
  await p.phone(W, H, 1);
  await p.send('Storage.clearDataForOrigin', { origin, storageTypes: 'all' });
  await p.send('Network.enable');
  await p.send('Network.clearBrowserCache');
  if (setup.before) await setup.before(p);
  await p.send('Page.navigate', { url: `${origin}/${query}` });
  return p;
}
const failedTitle = (p) => p.waitFor('window.grimbeakFailed', LOAD_MS, 'the page saying the game cannot start');
async function tapElement(p, id) {
  const r = await p.eval(`(function(){ var b = document.getElementById('${id}').getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2, b.width, b.height]; })()`);
  await p.tap(r[0], r[1]);
  return r;
}

await test('a browser without WebAssembly is told so in the game\'s style', async (keep) => {
  const p = keep(await openFailing('', { stubs: ['delete window.WebAssembly;'] }));
  const title = await failedTitle(p);
  const why = await p.eval('document.getElementById("why").textContent');
  check(/cannot run/.test(title) && /WebAssembly/.test(why), `said "${title}: ${why}"`);
  check(await p.eval('document.getElementById("retry").classList.contains("hidden")'), 'a retry that cannot help');
  writeFileSync(join(outDir, 'no_webassembly.png'), await p.screenshot());
  p.errors.length = 0;
});

await test('a failed download offers a retry, which starts the game', async (keep) => {
  let fails = 1;
  const p = keep(await openFailing('?seed=1', { before: async (q) => {
    q.listeners.push((m) => {
      if (m.method !== 'Fetch.requestPaused') return;
      if (fails > 0) { fails--; q.send('Fetch.failRequest', { requestId: m.params.requestId, errorReason: 'ConnectionReset' }); }
      else q.send('Fetch.continueRequest', { requestId: m.params.requestId });
    });
    await q.send('Fetch.enable', { patterns: [{ urlPattern: '*.data' }] });
  } }));
  const title = await failedTitle(p);
  check(/download stopped/.test(title), `said "${title}"`);
  writeFileSync(join(outDir, 'download_failed.png'), await p.screenshot());
  const [, , bw, bh] = await tapElement(p, 'retry');
  check(bw >= 48 && bh >= 48, `the retry button is ${bw}x${bh} CSS px`);
  await p.waitFor('window.Module && Module.timing && Module.timing.firstFrame', LOAD_MS, 'the first frame after the retry');
  await waitSteps(p, 5);
  p.errors.length = 0;  // the failed request itself is logged
});

await test('data that does not belong to the program is refused', async (keep) => {
  const p = keep(await openFailing('?seed=1', { before: async (q) => {
    q.listeners.push((m) => {
      if (m.method !== 'Fetch.requestPaused') return;
      q.send('Fetch.fulfillRequest', { requestId: m.params.requestId, responseCode: 200,
        responseHeaders: [{ name: 'Content-Type', value: 'application/octet-stream' }], body: Buffer.from('not the game').toString('base64') });
    });
    await q.send('Fetch.enable', { patterns: [{ urlPattern: '*.data' }] });
  } }));
  const title = await failedTitle(p);
  check(/went wrong/.test(title), `said "${title}"`);
  check(!(await p.eval('!!(window.Module && Module.calledRun)')), 'the program ran with the wrong data');
  p.errors.length = 0;
});

// A trap in the program, as a wasm fault ends the game's main loop: the next animation frame the
// game asks for throws the RuntimeError a fault throws.
const trapScript = `window.grimbeakTrapNextFrame = function () {
  var raf = window.requestAnimationFrame;
  window.requestAnimationFrame = function () {
    window.requestAnimationFrame = raf;
    return raf.call(window, function () { throw new WebAssembly.RuntimeError('Out of bounds memory access (a test)'); });
  };
};`;
await test('a fault in the program shows that the game stopped, and its retry starts afresh', async (keep) => {
  const p = keep(await openFailing('?seed=1', { stubs: [trapScript] }));
  await p.waitFor('window.Module && Module.timing && Module.timing.firstFrame', LOAD_MS, 'the first frame');
  await waitSteps(p, 5);
  await p.eval('window.grimbeakTrapNextFrame()');
  const title = await failedTitle(p);
  await sleep(600);  // past the loading screen's fade-out, which must not hide this page
  check(/stopped/.test(title), `said "${title}"`);
  const why = await p.eval('document.getElementById("why").textContent');
  check(/Out of bounds/.test(why), `the page says "${why}"`);
  check(await p.eval('getComputedStyle(document.getElementById("loading")).display !== "none"'), 'the page is hidden behind the frozen game');
  writeFileSync(join(outDir, 'program_fault.png'), await p.screenshot());
  const [, , bw, bh] = await tapElement(p, 'retry');
  check(bw >= 48 && bh >= 48, `the retry button is ${bw}x${bh} CSS px`);
  await p.waitFor('window.Module && Module.timing && Module.timing.firstFrame && !window.grimbeakFailed', LOAD_MS, 'the first frame after the retry');
  await waitSteps(p, 5);
  p.errors.length = 0;  // the fault itself is logged
});

await test('without JavaScript the page says the game needs it', async (keep) => {
  const p = keep(await newPage());
  await p.phone(W, H, 1);
  await p.send('Emulation.setScriptExecutionDisabled', { value: true });
  await p.send('Page.navigate', { url: `${origin}/` });
  const text = await p.waitFor('(function(){ var n = document.getElementById("noscript"); return n && n.textContent; })()', LOAD_MS, 'the message');
  check(/needs JavaScript/.test(text), `says "${text}"`);
  writeFileSync(join(outDir, 'no_javascript.png'), await p.screenshot());
});

await test('a first visit moves every file over the wire once, compressed; a repeat visit moves none of the program', async (keep) => {
  writeFileSync(requestLog, '');
  const p = keep(await newPage());
  await p.phone(W, H, 1);
  await p.send('Storage.clearDataForOrigin', { origin, storageTypes: 'all' });
  await p.send('Network.enable');
  await p.send('Network.clearBrowserCache');
  await go(p, '');  // the address a player opens, which the worker keeps as ./
  const files = await p.waitFor(`navigator.serviceWorker.ready.then(function (r) { return r.active && r.active.state === 'activated' &&
    fetch('sw.js').then(function (x) { return x.text(); }).then(function (t) { return JSON.parse(/FILES = (\\[[\\s\\S]*?\\]);/.exec(t)[1]); }); })`, LOAD_MS, 'the service worker');
  const cacheHas = `caches.keys().then(function (k) { return Promise.all(k.map(function (n) { return caches.open(n).then(function (c) { return c.keys(); }); })); })
    .then(function (all) { return [].concat.apply([], all).map(function (r) { return new URL(r.url).pathname; }); })`;
  await p.waitFor(`${cacheHas}.then(function (have) { return ${JSON.stringify(files)}.every(function (f) {
    return have.indexOf(new URL(f, location.href).pathname) >= 0; }); })`, LOAD_MS, 'every file in the cache');
  const first = requests().filter((r) => r.status === 200);
  const count = {};
  for (const r of first) count[r.path] = (count[r.path] ?? 0) + 1;
  const twice = Object.entries(count).filter(([, n]) => n > 1).map(([f, n]) => `${f} ${n} times`);
  check(twice.length === 0, `sent more than once: ${twice.join(', ')}`);
  const program = first.filter((r) => /grimbeak-[0-9a-f]{16}\.(wasm|data|js|menus|rest)$/.test(r.path));
  check(program.length === 5, `the program's files: ${program.map((r) => r.path).join(', ')}`);
  check(program.every((r) => r.encoding === 'br' || r.encoding === 'gzip'), `sent uncompressed: ${program.filter((r) => !r.encoding).map((r) => r.path)}`);
  const bytes = first.reduce((n, r) => n + r.bytes, 0);
  figures.push(`first visit: ${first.length} files, ${(bytes / 1048576).toFixed(2)} MB over the wire ` +
    `(program ${program.map((r) => `${r.path.replace(/.*\./, '')} ${(r.bytes / 1048576).toFixed(2)} MB ${r.encoding}`).join(', ')})`);
  writeFileSync(requestLog, '');
  await go(p, '?seed=1');
  await waitSteps(p, 5);
  const again = requests().filter((r) => r.status === 200 && /grimbeak-/.test(r.path));
  check(again.length === 0, `a repeat visit fetched ${again.map((r) => r.path).join(', ')}`);
});

// The picture without WebGL (SDL's software renderer): it must fill the screen at any ratio, and
// taps land on what is drawn there.
const desktopShot = (name, seed, step, room) => {
  const want = join(outDir, `desktop_${name}.png`);
  const dir = mkdtempSync(join(tmpdir(), 'grimbeak-shot-'));
  const args = ['--headless', '--seed', String(seed), '--steps', String(step + 1), '--screenshot', `${step}:${want}`,
    '--display', `${W}x${H}`, '--save-dir', dir];
  if (room) args.push('--room', room);
  execFileSync(desktop, args, { env: { ...process.env, SDL_AUDIODRIVER: 'dummy', SDL_VIDEODRIVER: 'dummy' }, stdio: 'ignore' });
  rmSync(dir, { recursive: true, force: true });
  return decodePng(readFileSync(want));
};
function shrink(img, f) {  // a box filter down by a whole factor
  const w = Math.floor(img.width / f), h = Math.floor(img.height / f), data = new Uint8Array(w * h * 4);
  for (let y = 0; y < h; y++) for (let x = 0; x < w; x++) for (let c = 0; c < 4; c++) {
    let sum = 0;
    for (let dy = 0; dy < f; dy++) for (let dx = 0; dx < f; dx++) sum += img.data[((y * f + dy) * img.width + x * f + dx) * 4 + c];
    data[(y * w + x) * 4 + c] = Math.round(sum / (f * f));
  }
  return { width: w, height: h, data };
}
for (const dpr of [2, 3]) {
  await test(`without WebGL the picture fills the screen and taps land where drawn (DPR ${dpr})`, async (keep) => {
    const want = desktopShot('story_60', 1, 60);
    const p = keep(await openPage({ dpr, query: '?seed=1&hold=61', stubs: [noWebGL] }));
    check(await p.eval('Module.grimbeakWebGL') === false, 'WebGL was found');
    await p.waitFor('Module._grimbeak_steps() >= 61', ROOM_MS, 'step 60');
    await sleep(300);
    const buf = await p.screenshot();
    writeFileSync(join(outDir, `browser_story_nowebgl_dpr${dpr}.png`), buf);
    const got = shrink(decodePng(buf), dpr);
    const c = comparePng(got, want);
    figures.push(`no WebGL, DPR ${dpr}: story step 60 against the desktop's, mean difference ${c.mean.toFixed(2)}/255, ${(c.farShare * 100).toFixed(2)} % far apart`);
    check(!c.sizeMismatch && c.mean < 12 && c.farShare < 0.1, `the picture does not fill the screen (mean ${c.mean.toFixed(2)}, far ${(c.farShare * 100).toFixed(2)} %)`);
    // a tap on the music switch in the main menu's bottom-right corner turns the music off
    await go(p, '?seed=3&room=rmMainMenu');
    await waitSteps(p, 30);
    await p.tap(1132, 472);
    await waitSaved(p, 'music', 0);
  });
}

await test('the jump and duck areas and the quit control are at least 48 CSS px at DPR 3', async (keep) => {
  const p = keep(await openPage({ dpr: 3, w: 844, h: 390, query: '?seed=3&room=rmEagle' }));
  await waitPlayer(p);
  const s = await stats(p);
  check(s.key_areas.length === 2, `${s.key_areas.length} key areas`);
  // (the drawing may hold fewer pixels than the screen: the areas are in drawn pixels, s.density a CSS px)
  const d = s.density;
  for (const [x, y, w, h] of s.key_areas) {
    check(w / d >= 48 && h / d >= 48, `a key area of ${(w / d).toFixed(1)}x${(h / d).toFixed(1)} CSS px`);
    check(x >= 0 && y >= 0 && x + w <= 844 * d + 0.5 && y + h <= 390 * d + 0.5, 'a key area off the screen');
  }
  figures.push(`key areas at 844x390 DPR 3 (drawn at ${d.toFixed(2)} px per CSS px): ${s.key_areas.map(([, , w, h]) => `${(w / d).toFixed(0)}x${(h / d).toFixed(0)}`).join(', ')} CSS px`);
  // The room (1200 x 640) is fitted below a 1.5 % margin at the top, 2.5 % at the bottom: about
  // 0.585 CSS px per room pixel here, so the quit control at its own size (64 high from y 15)
  // ends 52 CSS px down. Grown to 48 CSS px high it reaches 62: a finger held at 58 quits.
  const perRoom = Math.min(844 * 0.94 / 1200, 390 * 0.96 / 640);
  const y = 390 * 0.015 + (390 * 0.96 - 640 * perRoom) / 2 + (15 + 64) * perRoom + 6;
  const x = (844 - 1200 * perRoom) / 2 + 1150 * perRoom;
  await p.touch('touchStart', [[x, y]]);
  await waitRoom(p, 'rmLevelSelect');
  await p.touch('touchEnd', []);
});

await test('on an iPhone outside the Home Screen a hint to add the game shows once; elsewhere never', async (keep) => {
  const ua = 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_5 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.5 Mobile/15E148 Safari/604.1';
  const p = keep(await newPage());
  await p.send('Emulation.setUserAgentOverride', { userAgent: ua });
  await p.phone(844, 390, 3);
  await p.send('Storage.clearDataForOrigin', { origin, storageTypes: 'all' });
  await go(p, '?seed=1');
  const hint = await p.waitFor('window.grimbeakHint', ROOM_MS, 'the hint');
  check(/Home Screen/.test(hint), `the hint says "${hint}"`);
  const box = await p.eval('(function(){ var b = document.getElementById("hint").getBoundingClientRect(); return [b.width, b.height]; })()');
  check(box[0] > 100 && box[1] >= 48, `the hint is ${box[0]}x${box[1]} CSS px`);
  writeFileSync(join(outDir, 'ios_hint.png'), await p.screenshot());
  await p.tap(422, 40);  // a tap on it puts it away
  await p.waitFor('document.getElementById("hint").classList.contains("hidden")', ROOM_MS, 'the hint put away');
  await go(p, '?seed=1');
  await waitSteps(p, 30);
  check(!(await p.eval('window.grimbeakHint || ""')), 'the hint came back on the next visit');
  const q = keep(await openPage({ query: '?seed=1' }));
  await waitSteps(q, 30);
  check(!(await q.eval('window.grimbeakHint || ""')), 'a hint outside iOS');
});

await test('the story and the main menu play before the rest of the art arrives; a room that needs it waits for it', async (keep) => {
  // the rest of the art is held at the server's door until the main menu has asked for the level select
  let held = null;
  const p = keep(await openFailing('?seed=3&room=rmMainMenu', { before: async (q) => {
    q.listeners.push((m) => { if (m.method === 'Fetch.requestPaused') held = m.params.requestId; });
    await q.send('Fetch.enable', { patterns: [{ urlPattern: '*.rest' }] });
  } }));
  await p.waitFor('window.Module && Module.timing && Module.timing.firstFrame', LOAD_MS, 'the first frame');
  await waitRoom(p, 'rmMainMenu');
  await waitSteps(p, 18);
  check(held && !(await p.eval('!!Module.grimbeakRestArrived')), 'the rest of the art was not held back');
  await p.tap(600, 320);  // "Play Game"
  await p.waitFor('JSON.parse(Module.UTF8ToString(Module._grimbeak_stats())).waiting_for === "rmLevelSelect"', ROOM_MS, 'the wait for the level select');
  await p.waitFor('Module.grimbeakWaitShown >= 1 && !document.getElementById("wait").classList.contains("hidden")', ROOM_MS, 'the wait shown');
  const s0 = await steps(p);
  writeFileSync(join(outDir, 'waiting_for_the_rest.png'), await p.screenshot());
  await sleep(500);
  check(await room(p) === 'rmMainMenu' && await steps(p) === s0, 'the game went on while waiting for the art');
  await p.send('Fetch.continueRequest', { requestId: held });
  await waitRoom(p, 'rmLevelSelect');
  await waitSteps(p, 18);
  await p.waitFor('document.getElementById("wait").classList.contains("hidden")', ROOM_MS, 'the wait put away');
  check((await stats(p)).room_waits === 1, 'waited more than once');
  // the about screen, reached from the menu, draws only art of the first screens
  const a = keep(await openFailing('?seed=3&room=rmAbout', { before: async (r) => {
    await r.send('Fetch.enable', { patterns: [{ urlPattern: '*.rest' }] });
  } }));
  await a.waitFor('window.Module && Module.timing && Module.timing.firstFrame', LOAD_MS, 'the about screen');
  await waitSteps(a, 30);
  check(!(await a.eval('!!Module.grimbeakRestArrived')), 'the rest of the art was not held back');
  // a start in a level with the rest held shows the loading screen until it arrives
  held = null;
  const q = keep(await openFailing('?seed=3&room=rmEagle', { before: async (r) => {
    r.listeners.push((m) => { if (m.method === 'Fetch.requestPaused') held = m.params.requestId; });
    await r.send('Fetch.enable', { patterns: [{ urlPattern: '*.rest' }] });
  } }));
  await q.waitFor('window.grimbeakLoad && window.grimbeakLoad.fraction >= 0.95', LOAD_MS, 'the loading screen waiting for the rest');
  await sleep(500);
  check(!(await q.eval('!!(Module.timing && Module.timing.firstFrame)')) && held, 'the level started without its art');
  await q.send('Fetch.continueRequest', { requestId: held });
  await waitPlayer(q);
});

await test('the story plays before the menus\' art and fonts arrive; its end waits for them, as does a start in the menu', async (keep) => {
  // the menus' package is held at the server's door (and so the rest, which follows it)
  let held = null;
  const hold = async (q) => {
    q.listeners.push((m) => { if (m.method === 'Fetch.requestPaused') held = m.params.requestId; });
    await q.send('Fetch.enable', { patterns: [{ urlPattern: '*.menus' }] });
  };
  const p = keep(await openFailing('?seed=3', { before: hold }));
  await p.waitFor('window.Module && Module.timing && Module.timing.firstFrame', LOAD_MS, 'the first frame');
  await waitRoom(p, 'rmStory');
  check(held && !(await p.eval('Module.grimbeakPackages')), 'the menus\' art was not held back');
  // the story's pictures and its chicken come with the start: all of it plays (at full speed)
  await p.eval('Module._grimbeak_turbo(1), 1');
  await p.waitFor('JSON.parse(Module.UTF8ToString(Module._grimbeak_stats())).waiting_for === "rmMainMenu"', ROOM_MS, 'the wait for the main menu');
  await p.eval('Module._grimbeak_turbo(0), 1');
  const s0 = await steps(p);
  check(s0 > 600, `the story ended after ${s0} steps`);
  await sleep(500);
  check(await room(p) === 'rmStory' && await steps(p) === s0, 'the game went on while waiting for the menus\' art');
  check(!(await p.eval('FS.analyzePath("/fonts/Dosis-Bold.otf").exists')), 'a font of the menus was there before its package');
  await p.send('Fetch.continueRequest', { requestId: held });
  await waitRoom(p, 'rmMainMenu');
  await waitSteps(p, s0 + 18);
  check(await p.eval('new TextDecoder().decode(FS.readFile("/assets/sprites/menus/bg_menu.svg")).length') > 1000, 'the menu\'s art is not the real one');
  // a start in the main menu waits on the loading screen until the menus' art is here
  held = null;
  const q = keep(await openFailing('?seed=3&room=rmMainMenu', { before: hold }));
  await q.waitFor('window.grimbeakLoad && window.grimbeakLoad.fraction >= 0.95', LOAD_MS, 'the loading screen waiting for the menus\' art');
  await sleep(500);
  check(!(await q.eval('!!(Module.timing && Module.timing.firstFrame)')) && held, 'the main menu started without its art');
  await q.send('Fetch.continueRequest', { requestId: held });
  await waitRoom(q, 'rmMainMenu');
  await waitSteps(q, 18);
});

await test('a damaged rest of the art is refused and fetched again; the game plays on meanwhile', async (keep) => {
  let sent = 0;
  const p = keep(await openFailing('?seed=3&room=rmMainMenu', { before: async (q) => {
    q.listeners.push((m) => {
      if (m.method !== 'Fetch.requestPaused') return;
      if (sent++ === 0) {
        q.send('Fetch.fulfillRequest', { requestId: m.params.requestId, responseCode: 200,
          responseHeaders: [{ name: 'Content-Type', value: 'application/octet-stream' }], body: Buffer.from('not the art').toString('base64') });
      } else q.send('Fetch.continueRequest', { requestId: m.params.requestId });
    });
    await q.send('Fetch.enable', { patterns: [{ urlPattern: '*.rest' }] });
  } }));
  await p.waitFor('window.Module && Module.timing && Module.timing.firstFrame', LOAD_MS, 'the first frame');
  await p.waitFor('Module.grimbeakRestArrived', LOAD_MS, 'the rest of the art fetched again');
  check(sent === 2, `the rest was asked for ${sent} times`);
  check(await p.eval('new TextDecoder().decode(FS.readFile("/assets/sprites/levels/bg_city.svg")).length') > 1000, 'the art is not the real one');
  await waitSteps(p, 5);
});

await test('figures: a first visit and a repeat visit on a slow phone (CPU 4x, 1.6 Mbit/s, 150 ms)', async () => {
  const f = await measure(browser, { origin, log: requestLog, requests });
  figures.push(`slow phone (tools/web/slow_phone.mjs), ${describe(f)}`);
  check(f.errors.length === 0, 'page errors:\n    ' + f.errors.join('\n    '));
});

// ---------------------------------------------------------------- done
await browser.close();
server.kill();
rmSync(work, { recursive: true, force: true });
console.log('\nfigures:');
for (const f of figures) console.log('  ' + f);
console.log(`\n${passed} passed, ${failures.length} failed`);
if (failures.length) { console.log('failed: ' + failures.join('; ')); process.exit(1); }
