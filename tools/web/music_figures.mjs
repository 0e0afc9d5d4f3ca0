// Music figures in headless Chromium with the CPU slowed 4x, for one site or two taken in turns
// (an old build and a new one, measured the same way in the same run):
// - the story on a first visit (its track, a one-shot) and the lion level (its loop) from the
//   tab's test key: from the first frame to the track ready (made whole, or its stream opened and
//   the first piece made) and to its first sound heard (where the build says);
// - the longest main-thread task from the first frame on (Chromium's trace), the longest one in
//   which the track was made, and the music's own share of it (the synthesizer's time in it, or
//   the build's own longest music work in one step);
// - the wasm heap and the music's PCM bytes (the build's figure, or a whole track's frames x 4).
//   node tools/web/music_figures.mjs [--rounds N] SITE_DIR [SITE_DIR...]
// Prints the figures; never fails on a number.
import { spawn } from 'node:child_process';
import { launch, sleep } from './cdp.mjs';

const args = process.argv.slice(2);
let rounds = 2;
if (args[0] === '--rounds') { rounds = Number(args[1]); args.splice(0, 2); }
if (args.length === 0) { console.error('usage: music_figures.mjs [--rounds N] SITE_DIR [SITE_DIR...]'); process.exit(2); }

const W = 844, H = 390, DPR = 3, CPU = 4, WATCH_MS = 12000;
// a whole track's PCM (16-bit stereo at 44100 Hz), for a build that does not say what it holds
const TRACK_FRAMES = { story: 2257920, lion: 1890000 };
const testKey = `try { sessionStorage.setItem('grimbeak-test', '1'); } catch (e) {}`;
// The page's state at each of its frames, kept in the page (a poll from outside waits behind the
// long tasks it is meant to see): only the frames where something of the music changed.
const sampler = `window.grimbeakMusicSamples = [];
(function sample() {
  try {
    if (window.Module && Module._grimbeak_stats) {
      var s = JSON.parse(Module.UTF8ToString(Module._grimbeak_stats()));
      var x = { now: performance.now(), steps: s.steps || 0, synth_ms: s.synth_ms || 0, tracks_made: s.tracks_made || 0,
        music_heard: s.music_heard, music_made: s.music_made, music_bytes: s.music_bytes, music_longest_ms: s.music_longest_ms,
        music_gaps: s.music_gaps, heap: Module.HEAP8 ? Module.HEAP8.length : 0 };
      var a = window.grimbeakMusicSamples, l = a[a.length - 1];
      if (!l || l.steps === 0 && x.steps > 0 || ['synth_ms', 'tracks_made', 'music_heard', 'music_made', 'music_bytes', 'heap']
          .some(function (k) { return x[k] !== l[k] && (k !== 'music_heard' || !l[k]) && (k !== 'music_made' || !l[k]); })) a.push(x);
      else a[a.length - 1] = Object.assign(l, { music_longest_ms: x.music_longest_ms, music_gaps: x.music_gaps });
    }
  } catch (e) {}
  requestAnimationFrame(sample);
})();`;

async function serve(site) {
  const server = spawn(process.execPath, [new URL('./serve.mjs', import.meta.url).pathname, site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const port = await new Promise((res, rej) => {
    server.stdout.on('data', (d) => { const m = /127\.0\.0\.1:(\d+)/.exec(String(d)); if (m) res(Number(m[1])); });
    server.once('exit', () => rej(new Error('the server did not start')));
  });
  return { server, origin: `http://127.0.0.1:${port}` };
}

async function measure(browser, origin, scene) {
  const p = await browser.newPage();
  try {
    await p.send('Page.addScriptToEvaluateOnNewDocument', { source: testKey });
    await p.send('Page.addScriptToEvaluateOnNewDocument', { source: sampler });
    await p.send('Emulation.setDeviceMetricsOverride', {
      width: W, height: H, deviceScaleFactor: DPR, mobile: true, screenOrientation: { type: 'landscapePrimary', angle: 90 },
    });
    await p.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    await p.send('Storage.clearDataForOrigin', { origin, storageTypes: 'all' });
    await p.send('Network.enable');
    await p.send('Network.setCacheDisabled', { cacheDisabled: true });
    const events = [];
    let traced;
    const done = new Promise((r) => { traced = r; });
    p.listeners.push((m) => {
      if (m.method === 'Tracing.dataCollected') events.push(...m.params.value);
      if (m.method === 'Tracing.tracingComplete') traced();
    });
    await p.send('Tracing.start', { categories: 'devtools.timeline,disabled-by-default-devtools.timeline', transferMode: 'ReportEvents' });
    await p.send('Emulation.setCPUThrottlingRate', { rate: CPU });
    await p.send('Page.navigate', { url: `${origin}/${scene === 'lion' ? '?seed=7&room=rmLion&autoplay=1' : ''}` });
    const t0 = Date.now();
    while (!(await p.eval('!!(window.Module && Module.timing && Module.timing.firstFrame)').catch(() => false))) {
      if (Date.now() - t0 > 180000) throw new Error('no first frame');
      await sleep(30);
    }
    const first = await p.eval('Module.timing.firstFrame');
    await p.tap(W / 2, H / 2);  // the gesture that lets the page's sound start
    // one mark in both clocks, to place the trace's tasks on the page's
    const mark = await p.eval('(function(){ console.timeStamp("grimbeak-mark"); return performance.now(); })()');
    while ((await p.eval('performance.now()')) - first < WATCH_MS) await sleep(250);
    const samples = await p.eval('window.grimbeakMusicSamples');
    await p.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    await p.send('Tracing.end');
    await done;
    // the page's main thread, and the trace's clock against the page's
    const names = events.filter((e) => e.ph === 'M' && e.name === 'thread_name' && e.args.name === 'CrRendererMain');
    const stamp = events.find((e) => e.name === 'TimeStamp' && e.args?.data?.message === 'grimbeak-mark');
    const main = stamp ? names.find((n) => n.pid === stamp.pid && n.tid === stamp.tid) ?? names[0] : names[0];
    const toPage = (ts) => (stamp ? (ts - stamp.ts) / 1000 + mark : NaN);
    const tasks = events.filter((e) => e.ph === 'X' && (e.name === 'RunTask' || e.name === 'ThreadControllerImpl::RunTask') &&
      main && e.pid === main.pid && e.tid === main.tid).map((e) => ({ from: toPage(e.ts), ms: e.dur / 1000 }));
    const after = tasks.filter((t) => t.from >= first);
    const longest = after.reduce((m, t) => Math.max(m, t.ms), 0);
    // the track ready: made whole, or its first piece made; playing: ready and the room stepping
    const k = samples.findIndex((x) => (x.music_made !== undefined ? x.music_made > 0 : x.tracks_made >= 1));
    const ready = k >= 0 ? samples[k].now : NaN;
    const before = k > 0 ? samples[k - 1].now : first;
    const stepping = samples.find((x) => x.steps > 0);
    const playing = Math.max(ready, stepping ? stepping.now : NaN);
    const heard = samples.find((x) => x.music_heard > 0);
    const inMaking = tasks.filter((t) => t.from + t.ms >= before && t.from <= ready).reduce((m, t) => Math.max(m, t.ms), 0);
    const last = samples[samples.length - 1];
    // the music's own longest piece of work in one frame: the build's figure, or the most the
    // synthesizer took between two frames when a track came
    const own = last.music_longest_ms !== undefined ? last.music_longest_ms
      : samples.reduce((m, x, i) => (i > 0 && x.tracks_made > samples[i - 1].tracks_made ? Math.max(m, x.synth_ms - samples[i - 1].synth_ms) : m), 0);
    // the synthesizer's time in one frame, at most (tracks made whole and the effects, or their pieces)
    const synthFrame = samples.reduce((m, x, i) => (i > 0 ? Math.max(m, x.synth_ms - samples[i - 1].synth_ms) : m), 0);
    const bytes = last.music_bytes !== undefined ? samples.reduce((m, x) => Math.max(m, x.music_bytes || 0), 0) : TRACK_FRAMES[scene] * 4;
    return {
      first, ready: ready - first, playing: playing - first, stepping: stepping ? stepping.now - first : NaN,
      heard: heard ? heard.now - first : NaN, longest, inMaking, own, synthFrame,
      heap: samples.reduce((m, x) => Math.max(m, x.heap), 0), bytes, gaps: last.music_gaps,
      says: last.music_bytes !== undefined,
    };
  } finally {
    await p.close();
  }
}

const sites = [];
for (const dir of args) sites.push({ dir, ...(await serve(dir)), runs: { story: [], lion: [] } });
const browser = await launch();
try {
  for (let r = 0; r < rounds; r++) {
    for (const scene of ['story', 'lion']) {
      for (const s of sites) s.runs[scene].push(await measure(browser, s.origin, scene));
    }
  }
} finally {
  await browser.close();
  for (const s of sites) s.server.kill();
}
const f0 = (v) => (Number.isFinite(v) ? v.toFixed(0) : '-');
const list = (runs, key) => runs.map((x) => f0(x[key])).join(' / ');
console.log(`music figures, ${W}x${H} DPR ${DPR}, CPU ${CPU}x, ${rounds} rounds taken in turns (ms unless said):`);
for (const s of sites) {
  console.log(`${s.dir}:`);
  for (const scene of ['story', 'lion']) {
    const runs = s.runs[scene];
    const mb = (b) => (b / 1048576).toFixed(2);
    console.log(`  ${scene === 'story' ? 'story, first visit' : 'lion level'}: first frame ${list(runs, 'first')} after the page's start; after it, the room steps ${list(runs, 'stepping')}, ` +
      `track ready ${list(runs, 'ready')}, playing ${list(runs, 'playing')}, first heard ${list(runs, 'heard')}; longest task from the first frame ${list(runs, 'longest')}, ` +
      `longest while the track was made ${list(runs, 'inMaking')}, music's own longest piece of work ${list(runs, 'own')}, ` +
      `synthesizer in one frame at most ${list(runs, 'synthFrame')}${runs[0].says ? ' (pieces of music and effects)' : ' (whole tracks and effects)'}; ` +
      `music PCM ${runs.map((x) => mb(x.bytes)).join(' / ')} MB${runs[0].says ? '' : ' (a whole track: frames x 4)'}, ` +
      `wasm heap ${runs.map((x) => mb(x.heap)).join(' / ')} MB` + (runs[0].says ? `, music gaps ${list(runs, 'gaps')} frames` : ''));
  }
}
