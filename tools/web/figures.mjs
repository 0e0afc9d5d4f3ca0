// Frame and memory figures of one or more builds of the site in headless Chromium, the builds
// taking turns case by case, measured the same way (nothing here asserts a time: it prints).
//   node tools/web/figures.mjs [--runs N] [--cases lion,session] [--cpu 4] NAME=SITE_DIR [NAME=SITE_DIR ...]
// e.g. node tools/web/figures.mjs old=/work/base/build-web/site new=build-web/site
// A site may carry test settings for every address: NAME=SITE_DIR?drawpixels=1000000
// Cases (phone emulation at 844x390, device-pixel ratio 3, touch):
//   lion     the lion level under the built-in player (seed 7), with the CPU not slowed and slowed
//            (--cpu, 4x by default): steps per second, the gaps between the page's frames (over
//            33/50/100 ms, the longest, the median), the game's own frame work, memory (wasm heap,
//            textures, canvas)
//   session  a whole first session with the CPU slowed: the story watched to its end, the main
//            menu, the level select, the eagle level under the built-in player, the weigh-in, the
//            orb award (when won), back to the level select; the longest gap between frames in the
//            second before and the second after each room change, and where the longest gaps were
// FIGURES_CONSOLE=PREFIX writes the page's console of each session to PREFIX.NAME.txt.
// The gaps are taken in the page on every animation frame, so builds without the game's own
// frame figures are measured the same way.
import { spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { launch, sleep, waitForValue } from './cdp.mjs';

const args = process.argv.slice(2);
let runs = 1, cases = ['lion', 'session'], cpu = 4;
const sites = [];
for (let i = 0; i < args.length; i++) {
  const a = args[i];
  if (a === '--runs') runs = Number(args[++i]);
  else if (a === '--cases') cases = args[++i].split(',');
  else if (a === '--cpu') cpu = Number(args[++i]);
  else if (/^[\w.-]+=/.test(a)) {
    // NAME=SITE_DIR, or NAME=SITE_DIR?SETTINGS for test settings added to every address (&drawpixels=N)
    const name = a.slice(0, a.indexOf('=')), rest = a.slice(a.indexOf('=') + 1), q = rest.indexOf('?');
    sites.push({ name, dir: resolve(q < 0 ? rest : rest.slice(0, q)), extra: q < 0 ? '' : '&' + rest.slice(q + 1) });
  }
  else { console.error(`figures.mjs: unknown argument ${a}`); process.exit(2); }
}
if (!sites.length || !(runs >= 1) || !(cpu >= 1) || cases.some((c) => !['lion', 'session'].includes(c))) {
  console.error('usage: figures.mjs [--runs N] [--cases lion,session] [--cpu RATE] NAME=SITE_DIR [NAME=SITE_DIR ...]');
  process.exit(2);
}

const servers = [];
for (const s of sites) {
  const proc = spawn(process.execPath, [new URL('./serve.mjs', import.meta.url).pathname, s.dir, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  servers.push(proc);
  s.origin = `http://127.0.0.1:${await new Promise((res, rej) => {
    proc.stdout.on('data', (d) => { const m = /127\.0\.0\.1:(\d+)/.exec(String(d)); if (m) res(Number(m[1])); });
    proc.once('exit', () => rej(new Error(`the server for ${s.dir} did not start`)));
  })}`;
}
const browser = await launch();
const W = 844, H = 390, DPR = 3;
const LIMIT = 300000;

// Records every animation frame's time, the game's room and step, from the page's first script on.
const recorder = `try { sessionStorage.setItem('grimbeak-test', '1'); } catch (e) {}
(function () {
  // (builds that report effects_ms count the music in synth_ms already)
  // work: after a gap over 40 ms, what the game's frame in it did (builds that say: grimbeak_last_frame)
  var f = window.__gbFrames = { t: [], room: [], step: [], synth: [], tex: [], work: [] };
  function frame(now) {
    var r = '', s = 0, synth = 0, tex = 0, work = '';
    try {
      if (window.Module && Module._grimbeak_room && Module.timing && Module.timing.firstFrame) {
        r = Module.UTF8ToString(Module._grimbeak_room()); s = Module._grimbeak_steps();
        { var st = JSON.parse(Module.UTF8ToString(Module._grimbeak_stats())); synth = st.effects_ms !== undefined ? st.synth_ms : st.synth_ms + (st.music_ms || 0); tex = st.texture_bytes; }
        if (f.t.length && now - f.t[f.t.length - 1] > 40 && Module._grimbeak_last_frame) work = Module.UTF8ToString(Module._grimbeak_last_frame());
      }
    } catch (e) {}
    f.t.push(now); f.room.push(r); f.step.push(s); f.synth.push(synth); f.tex.push(tex); f.work.push(work);
    requestAnimationFrame(frame);
  }
  requestAnimationFrame(frame);
  // the browser's own account of its long frames (over 50 ms): the scripts that ran in them and
  // where the rendering began, so that time outside the game's frame can be told apart
  try {
    var loaf = window.__gbLoaf = [];
    new PerformanceObserver(function (list) {
      list.getEntries().forEach(function (e) {
        loaf.push({ s: e.startTime, d: e.duration, r: e.renderStart, scripts: (e.scripts || []).filter(function (x) { return x.duration >= 5; }).map(function (x) {
          return [x.invoker + (x.sourceFunctionName ? ' ' + x.sourceFunctionName : ''), x.duration, x.forcedStyleAndLayoutDuration || 0];
        }) });
      });
    }).observe({ type: 'long-animation-frame', buffered: true });
  } catch (e) {}
})();`;

async function open(site, rate, query) {
  const p = await browser.newPage();
  await p.send('Page.addScriptToEvaluateOnNewDocument', { source: recorder });
  await p.phone(W, H, DPR);
  await p.send('Emulation.setCPUThrottlingRate', { rate });
  await p.send('Storage.clearDataForOrigin', { origin: site.origin, storageTypes: 'all' });
  await p.send('DeviceOrientation.setDeviceOrientationOverride', { alpha: 0, beta: 0, gamma: 0 });
  await p.send('Page.navigate', { url: `${site.origin}/${query}${site.extra}` });
  await p.waitFor('window.Module && Module.timing && Module.timing.firstFrame', LIMIT, 'the first frame');
  return p;
}
const room = (p) => p.eval('Module.UTF8ToString(Module._grimbeak_room())');
const steps = (p) => p.eval('Module._grimbeak_steps()');
const stats = async (p) => JSON.parse(await p.eval('Module.UTF8ToString(Module._grimbeak_stats())'));
async function waitSteps(p, n) { const s0 = await steps(p); await p.waitFor(`Module._grimbeak_steps() >= ${s0 + n}`, LIMIT, `${n} steps`); }
async function waitRoom(p, name) { await p.waitFor(`Module.UTF8ToString(Module._grimbeak_room()) === ${JSON.stringify(name)}`, LIMIT, `room ${name}`); }
const frames = (p) => p.eval('JSON.stringify({ f: window.__gbFrames, loaf: window.__gbLoaf || [] })').then((t) => {
  const { f, loaf } = JSON.parse(t);
  f.loaf = loaf;
  return f;
});
// the browser's long frames within the gap that ends at frame i, with their scripts
function browserText(f, i) {
  if (!f.loaf || i < 1) return '';
  const from = f.t[i - 1], to = f.t[i];
  const over = f.loaf.filter((e) => e.s < to && e.s + e.d > from);
  return over.map((e) => `browser frame ${e.d.toFixed(0)} ms (scripts: ${e.scripts.map(([n, d, l]) => `${n} ${d.toFixed(0)}${l >= 1 ? ` with ${l.toFixed(0)} forced layout` : ''}`).join(', ') || 'none over 5 ms'}; ` +
    `rendering ${Math.max(0, e.s + e.d - e.r).toFixed(0)} ms)`).join('; ');
}
const heap = (p) => p.eval('Module.HEAP8.length');
const canvasSize = (p) => p.eval('(function(){ var c = document.getElementById("canvas"); return [c.width, c.height]; })()');
const mb = (b) => (b / 1048576).toFixed(1);

// gaps between frames [from, to) of a recording
function gapFigures(f, from = 1, to = f.t.length) {
  const g = [];
  for (let i = Math.max(1, from); i < to; i++) g.push(f.t[i] - f.t[i - 1]);
  const sorted = [...g].sort((a, b) => a - b);
  return {
    n: g.length, over33: g.filter((x) => x > 33.4).length, over50: g.filter((x) => x > 50).length,
    over100: g.filter((x) => x > 100).length, longest: sorted.length ? sorted[sorted.length - 1] : 0,
    median: sorted.length ? sorted[sorted.length >> 1] : 0,
  };
}
const gapText = (g) => `gaps ${g.over33}/${g.over50}/${g.over100} over 33/50/100 ms of ${g.n}, median ${g.median.toFixed(0)} ms, longest ${g.longest.toFixed(0)} ms`;

// what the game did in the frame before a gap: sound and music made (ms) and textures added (MB),
// and where a build that says so spent the frame (`work`, from grimbeak_last_frame)
const what = ([gap, , , synth, tex, work, browser]) => {
  const parts = [synth > 0.5 ? `sound ${synth.toFixed(0)} ms` : '', Math.abs(tex) > 0.05 ? `textures ${tex > 0 ? '+' : ''}${tex.toFixed(1)} MB` : ''];
  if (work) parts.push(workText(JSON.parse(work), gap));
  if (browser) parts.push(browser);
  return parts.filter(Boolean).join(', ');
};
function workText(w, gap) {
  const ms = (v) => `${v.toFixed(0)}`;
  const out = [`the game's frame ${ms(w.ms)} ms of it (${w.steps} steps, ${w.shown} drawn: steps ${ms(w.step_ms)}, of which drawing ${ms(w.draw_ms)}`];
  if (w.drawn_rasters) out.push(`rasters made in the draw ${w.drawn_rasters} (${w.drawn_mpx.toFixed(2)} MP, ${ms(w.drawn_ms)} ms)`);
  if (w.texts) out.push(`text ${w.texts} (${ms(w.text_ms)} ms)`);
  out.push(`present ${ms(w.present_ms)}`, `background work ${ms(w.tasks_ms)}`);
  if (w.handed) out.push(`rasters handed over ${w.handed} (${w.handed_mpx.toFixed(2)} MP)`);
  if (w.prepare_ms >= 1) out.push(`art posted ${ms(w.prepare_ms)}`);
  if (w.sound_ms >= 1) out.push(`sound ${ms(w.sound_ms)}`);
  const notes = (w.notes || []).slice(0, 4).map(([n, t]) => `${n} ${ms(t)}`).join('; ');
  return out.join(', ') + `)${notes ? '; longest pieces: ' + notes : ''}; outside the game's frame ${ms(Math.max(0, gap - w.ms))} ms`;
}

async function lion(site, rate) {
  const p = await open(site, rate, '?seed=7&room=rmLion&autoplay=1');
  try {
    await p.waitFor(`(function(){ var t = JSON.parse(Module.UTF8ToString(Module._grimbeak_trace()));
      return (t.instances || []).some(function (i) { return i.kind === 'objPlayer'; }) &&
             !(t.instances || []).some(function (i) { return /WalkOn/.test(i.kind); }); })()`, LIMIT, 'the player in control');
    await sleep(1000);
    // (only the count: reading the whole recording here would itself hold a frame)
    const f0 = await p.eval('window.__gbFrames.t.length'), s0 = await steps(p), t0 = Date.now();
    let peakHeap = 0;
    for (let i = 0; i < 20; i++) { await sleep(500); peakHeap = Math.max(peakHeap, await heap(p)); }
    const rate2 = (await steps(p) - s0) / ((Date.now() - t0) / 1000);
    const f = await frames(p), st = await stats(p), [cw, ch] = await canvasSize(p);
    const canvasBytes = cw * ch * 4 * 2;  // the drawing buffer and the displayed one
    const g = gapFigures(f, f0 + 1);
    const own = st.frame_median_ms !== undefined ? `; the game's frame work median ${st.frame_median_ms.toFixed(1)} ms` : '';
    const changes = await p.eval('JSON.stringify(Module.grimbeakDrawChanges || null)');
    // the longest gaps, with what the frame before each did, and when (ms after the page's start)
    const worst = [];
    for (let i = f0 + 2; i < f.t.length; i++)
      worst.push([f.t[i] - f.t[i - 1], f.t[i], f.step[i], f.synth[i] - f.synth[i - 1], (f.tex[i] - f.tex[i - 1]) / 1048576, f.work[i], browserText(f, i)]);
    worst.sort((a, b) => b[0] - a[0]);
    const longest = worst.slice(0, 3).map((w) => `${w[0].toFixed(0)} ms at ${w[1].toFixed(0)} ms (step ${w[2]}${what(w) ? '; ' + what(w) : ''})`).join(', ');
    return `${rate2.toFixed(2)} steps/s; ${gapText(g)} (${longest})${own}; canvas ${cw}x${ch} (drawing-size changes ${changes}); memory: wasm heap ${mb(peakHeap)} + ` +
      `textures peak ${mb(st.peak_texture_bytes)} + canvas ${mb(canvasBytes)} = ${mb(peakHeap + st.peak_texture_bytes + canvasBytes)} MB`;
  } finally { await p.close(); }
}

// A tap in CSS pixels, and a swipe one entry on in the level select
async function tap(p, x, y) { await p.touch('touchStart', [[x, y]]); await sleep(60); await p.touch('touchEnd', []); }
async function selectNext(p) {
  await p.touch('touchStart', [[W * 0.73, H / 2]]);
  await waitSteps(p, 1);
  await p.touch('touchMove', [[W / 2, H / 2]]);
  await waitSteps(p, 1);
  await p.touch('touchEnd', []);
  await waitSteps(p, 36);
}

async function session(site, rate) {
  const p = await open(site, rate, '?seed=3&autoplay=1');
  try {
    let peakHeap = 0;
    const sample = async () => { peakHeap = Math.max(peakHeap, await heap(p)); };
    await waitRoom(p, 'rmStory');
    // the story is watched to its end (the first time it cannot be skipped)
    for (;;) { await sleep(500); await sample(); if (await room(p) === 'rmMainMenu') break; }
    await waitSteps(p, 18);
    await tap(p, W / 2, H / 2);  // "Play Game"
    await waitRoom(p, 'rmLevelSelect');
    await waitSteps(p, 18);
    await selectNext(p);
    await tap(p, W / 2, H / 2);  // the eagle level
    await waitRoom(p, 'rmEagle');
    for (;;) { await sleep(500); await sample(); if (await room(p) === 'rmScales') break; }
    // taps through the weigh-in and the orb award, as a player who waits a little
    for (let i = 0; i < 60 && (await room(p)) !== 'rmLevelSelect'; i++) {
      await waitSteps(p, 60);
      await sample();
      if ((await room(p)) !== 'rmLevelSelect') await tap(p, W / 2, H / 2);
    }
    await waitRoom(p, 'rmLevelSelect');
    await waitSteps(p, 60);
    await sample();
    const f = await frames(p), st = await stats(p), [cw, ch] = await canvasSize(p);
    const lines = [];
    // room changes: the first frame that shows the new room's name
    let start = f.room.findIndex((r) => r !== '');
    for (let i = start + 1; i < f.t.length; i++) {
      if (f.room[i] === f.room[i - 1]) continue;
      const sec = (j, dir) => { let k = j; while (k + dir >= 1 && k + dir < f.t.length && Math.abs(f.t[k + dir] - f.t[j]) < 1000) k += dir; return k; };
      const before = gapFigures(f, sec(i, -1) + 1, i), after = gapFigures(f, i, sec(i, 1) + 1);
      let at = i;
      for (let k = i; k <= sec(i, 1); k++) if (f.t[k] - f.t[k - 1] > f.t[at] - f.t[at - 1]) at = k;
      const w = [f.t[at] - f.t[at - 1], '', 0, f.synth[at] - f.synth[at - 1], (f.tex[at] - f.tex[at - 1]) / 1048576, f.work[at], browserText(f, at)];
      lines.push(`${f.room[i - 1]} -> ${f.room[i]} (step ${f.step[i]}): longest gap ${before.longest.toFixed(0)} ms in the second before, ` +
        `${after.longest.toFixed(0)} ms in the second after (${after.over50} over 50, ${after.over100} over 100 ms; the longest at step ${f.step[at]}` +
        `${what(w) ? ', ' + what(w) : ''})`);
    }
    const all = gapFigures(f, start + 1);
    const worst = [];
    for (let i = start + 2; i < f.t.length; i++)
      worst.push([f.t[i] - f.t[i - 1], f.room[i], f.step[i], f.synth[i] - f.synth[i - 1], (f.tex[i] - f.tex[i - 1]) / 1048576, f.work[i], browserText(f, i)]);
    worst.sort((a, b) => b[0] - a[0]);
    const canvasBytes = cw * ch * 4 * 2;
    lines.push(`whole session: ${gapText(all)}; longest:\n      ${worst.slice(0, 8).map((w) => `${w[0].toFixed(0)} ms (${w[1]} step ${w[2]}${what(w) ? '; ' + what(w) : ''})`).join('\n      ')}`);
    lines.push(`steps ${st.steps}, tracks made ${st.tracks_made ?? '?'}, synthesizer ${st.synth_ms?.toFixed(0) ?? '?'} ms; memory peak: wasm heap ${mb(peakHeap)} + ` +
      `textures ${mb(st.peak_texture_bytes)} + canvas ${mb(canvasBytes)} = ${mb(peakHeap + st.peak_texture_bytes + canvasBytes)} MB (canvas ${cw}x${ch}, ` +
      `drawing-size changes ${await p.eval('JSON.stringify(Module.grimbeakDrawChanges || null)')})`);
    if (process.env.FIGURES_CONSOLE) writeFileSync(`${process.env.FIGURES_CONSOLE}.${site.name}.txt`, p.console.join('\n') + '\n');
    return lines.join('\n    ');
  } finally { await p.close(); }
}

try {
  for (let run = 1; run <= runs; run++) {
    const plan = [];
    if (cases.includes('lion')) plan.push(['lion level, CPU 1x', (s) => lion(s, 1)], [`lion level, CPU ${cpu}x`, (s) => lion(s, cpu)]);
    if (cases.includes('session')) plan.push([`whole first session, CPU ${cpu}x`, (s) => session(s, cpu)]);
    for (const [what, fn] of plan)
      for (const s of sites) {
        const t0 = Date.now();
        let out;
        try { out = await fn(s); } catch (e) { out = `FAILED: ${e.message}`; }
        console.log(`run ${run}, ${what}, ${s.name} (${((Date.now() - t0) / 1000).toFixed(0)} s): ${out}`);
      }
  }
} finally {
  await browser.close();
  for (const s of servers) s.kill();
}
