// Drivers for the browser suite's other engines, with one small page interface:
// - Firefox ESR, headless, over WebDriver BiDi (JSON over a WebSocket); headless Firefox has no
//   WebGL here, so it also plays the game through SDL's software renderer;
// - WebKitGTK's MiniBrowser through WebKitWebDriver (W3C WebDriver over HTTP) under Xvfb; it has
//   no touch actions, so taps and holds are mouse presses.
// Each browser gets its own temporary profile and ports on 127.0.0.1 and is ended by its
// process id. Page errors are collected by the page itself (window.grimbeakErrors).
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import WebSocket from 'ws';
import { waitForValue } from './cdp.mjs';

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function freePort() {
  return new Promise((resolve, reject) => {
    const s = createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => resolve(port)); });
  });
}

async function stop(proc, ms = 5000) {
  if (!proc || proc.exitCode !== null || proc.signalCode !== null) return;
  const gone = new Promise((r) => { proc.once('exit', r); setTimeout(r, ms); });
  proc.kill('SIGTERM');
  await gone;
  if (proc.exitCode === null && proc.signalCode === null) {
    proc.kill('SIGKILL');
    await new Promise((r) => { proc.once('exit', r); setTimeout(r, 2000); });
  }
}

function removeProfile(dir) {
  try { rmSync(dir, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 }); } catch (e) {
    console.log(`note: could not remove the browser profile ${dir}: ${e.code ?? e.message}`);
  }
}

// An expression's value, carried as JSON (both protocols then need no value decoding).
const asJson = (expr) => `Promise.resolve().then(function () { return (${expr}); }).then(function (v) {
  return JSON.stringify(v === undefined ? null : v); })`;

class EnginePage {
  waitFor(expr, timeoutMs = 30000, what = expr) { return waitForValue(this, expr, timeoutMs, what, 100); }
  async errors() {
    try { return await this.eval('window.grimbeakErrors || []'); } catch { return []; }
  }
  async tap(x, y, holdMs = 60) {
    await this.pointer([{ type: 'pointerMove', x: Math.round(x), y: Math.round(y) }, { type: 'pointerDown', button: 0 },
      { type: 'pause', duration: holdMs }, { type: 'pointerUp', button: 0 }]);
  }
  async swipe(x, y0, y1, ms = 150) {
    const n = 6, acts = [{ type: 'pointerMove', x: Math.round(x), y: Math.round(y0) }, { type: 'pointerDown', button: 0 }];
    for (let i = 1; i <= n; i++) acts.push({ type: 'pointerMove', duration: Math.round(ms / n), x: Math.round(x), y: Math.round(y0 + (y1 - y0) * i / n) });
    acts.push({ type: 'pointerUp', button: 0 });
    await this.pointer(acts);
  }
  // A press held until release() (a separate action each, so the test can wait in between).
  async press(x, y) { await this.pointer([{ type: 'pointerMove', x: Math.round(x), y: Math.round(y) }, { type: 'pointerDown', button: 0 }]); }
  async release() { await this.pointer([{ type: 'pointerUp', button: 0 }]); }
}

// ---------------------------------------------------------------- Firefox (WebDriver BiDi)

class FirefoxPage extends EnginePage {
  constructor(ws) {
    super();
    this.ws = ws; this.next = 1; this.waiting = new Map(); this.log = [];
    ws.on('message', (raw) => {
      const m = JSON.parse(raw);
      if (m.id && this.waiting.has(m.id)) {
        const { resolve, reject } = this.waiting.get(m.id);
        this.waiting.delete(m.id);
        if (m.type === 'error' || m.error) reject(new Error(`${m.error}: ${m.message}`)); else resolve(m.result);
      } else if (m.method === 'log.entryAdded') {
        this.log.push(`${m.params.level}: ${m.params.text}`);
      }
    });
  }
  send(method, params = {}) {
    const id = this.next++;
    this.ws.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) => this.waiting.set(id, { resolve, reject }));
  }
  async open(w, h) {
    await this.send('session.new', { capabilities: {} });
    await this.send('session.subscribe', { events: ['log.entryAdded'] });
    const tree = await this.send('browsingContext.getTree', {});
    this.context = tree.contexts[0].context;
    await this.send('browsingContext.setViewport', { context: this.context, viewport: { width: w, height: h }, devicePixelRatio: 1 });
  }
  async navigate(url) {
    await this.send('browsingContext.navigate', { context: this.context, url, wait: 'complete' });
  }
  async eval(expr) {
    const r = await this.send('script.evaluate', { expression: asJson(expr), target: { context: this.context }, awaitPromise: true });
    if (r.type === 'exception') throw new Error('eval failed: ' + expr + ': ' + (r.exceptionDetails?.text ?? ''));
    return JSON.parse(r.result.value);
  }
  async pointer(actions) {
    await this.send('input.performActions', { context: this.context, actions: [
      { type: 'pointer', id: 'finger', parameters: { pointerType: 'touch' }, actions }] });
  }
  async screenshot() {
    const r = await this.send('browsingContext.captureScreenshot', { context: this.context });
    return Buffer.from(r.data, 'base64');
  }
}

export async function launchFirefox(w, h) {
  const profile = mkdtempSync(join(tmpdir(), 'grimbeak-firefox-'));
  const prefs = {
    'remote.active-protocols': 2, 'media.autoplay.default': 1, 'media.cubeb.force_null_context': true, 'dom.w3c_touch_events.enabled': 1,
    'browser.shell.checkDefaultBrowser': false, 'browser.startup.homepage_override.mstone': 'ignore',
    'browser.aboutwelcome.enabled': false, 'datareporting.policy.dataSubmissionEnabled': false,
    'toolkit.telemetry.reportingpolicy.firstRun': false, 'app.update.auto': false, 'app.update.enabled': false,
    'browser.startup.page': 0, 'dom.serviceWorkers.testing.enabled': false, 'network.captive-portal-service.enabled': false,
    'browser.safebrowsing.malware.enabled': false, 'browser.safebrowsing.phishing.enabled': false,
    'extensions.update.enabled': false, 'browser.newtabpage.enabled': false,
  };
  writeFileSync(join(profile, 'user.js'), Object.entries(prefs).map(([k, v]) => `user_pref(${JSON.stringify(k)}, ${JSON.stringify(v)});`).join('\n') + '\n');
  const port = await freePort();
  const proc = spawn(process.env.FIREFOX ?? 'firefox-esr', ['--headless', '--no-remote', '--profile', profile,
    '--remote-debugging-port', String(port), 'about:blank'], { stdio: ['ignore', 'ignore', 'pipe'], env: { ...process.env, MOZ_HEADLESS: '1' } });
  let stderr = '';
  proc.stderr.on('data', (d) => { stderr += d; });
  let ws = null;
  for (let i = 0; i < 600 && !ws; i++) {
    await sleep(100);
    if (proc.exitCode !== null) break;
    try {
      const s = new WebSocket(`ws://127.0.0.1:${port}/session`, { perMessageDeflate: false, maxPayload: 256 * 1024 * 1024 });
      await new Promise((r, j) => { s.once('open', r); s.once('error', j); });
      ws = s;
    } catch { /* not listening yet */ }
  }
  if (!ws) { await stop(proc); removeProfile(profile); throw new Error('firefox did not start: ' + stderr.slice(-500)); }
  const page = new FirefoxPage(ws);
  await page.open(w, h);
  page.name = 'Firefox';
  page.close = async () => {
    try { await Promise.race([page.send('session.end', {}), sleep(3000)]); } catch { /* gone already */ }
    ws.close();
    await stop(proc);
    removeProfile(profile);
  };
  return page;
}

// ---------------------------------------------------------------- WebKit (W3C WebDriver)

class WebKitPage extends EnginePage {
  constructor(base) { super(); this.base = base; }
  async call(method, path, body) {
    const r = await fetch(`${this.base}/session/${this.id}${path}`, {
      method, headers: { 'Content-Type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body) });
    const j = await r.json();
    if (j.value && j.value.error) throw new Error(`${j.value.error}: ${j.value.message}`);
    return j.value;
  }
  async navigate(url) { await this.call('POST', '/url', { url }); }
  async eval(expr) {
    const script = `var done = arguments[arguments.length - 1];
      ${asJson(expr)}.then(done, function (e) { done(JSON.stringify({ __error: String(e) })); });`;
    const v = JSON.parse(await this.call('POST', '/execute/async', { script, args: [] }));
    if (v && v.__error) throw new Error('eval failed: ' + expr + ': ' + v.__error);
    return v;
  }
  async pointer(actions) {
    await this.call('POST', '/actions', { actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
      actions: actions.map((a) => (a.type === 'pointerMove' ? { ...a, origin: 'viewport' } : a)) }] });
  }
  async screenshot() { return Buffer.from(await this.call('GET', '/screenshot'), 'base64'); }
}

export async function launchWebKit(w, h) {
  const work = mkdtempSync(join(tmpdir(), 'grimbeak-webkit-'));
  // a display of its own: Xvfb picks a free number and says which
  const xvfb = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], { stdio: ['ignore', 'pipe', 'ignore'] });
  const display = await new Promise((resolve, reject) => {
    let out = '';
    xvfb.stdout.on('data', (d) => { out += d; if (/\n/.test(out)) resolve(':' + out.trim()); });
    xvfb.once('exit', () => reject(new Error('Xvfb did not start')));
    setTimeout(() => reject(new Error('Xvfb did not start')), 30000);
  });
  const port = await freePort();
  const env = { ...process.env, DISPLAY: display, HOME: work, XDG_CACHE_HOME: join(work, 'cache'),
    XDG_DATA_HOME: join(work, 'data'), XDG_CONFIG_HOME: join(work, 'config'), WEBKIT_DISABLE_COMPOSITING_MODE: '1' };
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], { stdio: ['ignore', 'ignore', 'pipe'], env });
  let stderr = '';
  driver.stderr.on('data', (d) => { stderr += d; });
  const base = `http://127.0.0.1:${port}`;
  const end = async () => { await stop(driver); await stop(xvfb); removeProfile(work); };
  let ready = false;
  for (let i = 0; i < 300 && !ready; i++) {
    await sleep(100);
    try { ready = (await (await fetch(`${base}/status`)).json()).value?.ready === true; } catch { /* not yet */ }
  }
  if (!ready) { await end(); throw new Error('WebKitWebDriver did not start: ' + stderr.slice(-500)); }
  const binary = process.env.MINIBROWSER ?? ['/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser', '/usr/libexec/webkit2gtk-4.1/MiniBrowser']
    .find((p) => existsSync(p));
  const r = await (await fetch(`${base}/session`, { method: 'POST', headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ capabilities: { alwaysMatch: { browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': { binary, args: ['--automation'] } } } }) })).json();
  if (!r.value?.sessionId) { await end(); throw new Error('no WebKit session: ' + JSON.stringify(r.value).slice(0, 300)); }
  const page = new WebKitPage(base);
  page.id = r.value.sessionId;
  page.name = 'WebKit';
  // the window is sized so that the page gets about w x h
  await page.call('POST', '/window/rect', { width: w, height: h });
  const inner = await page.eval('[innerWidth, innerHeight]');
  await page.call('POST', '/window/rect', { width: w + (w - inner[0]), height: h + (h - inner[1]) });
  page.close = async () => {
    try { await Promise.race([fetch(`${base}/session/${page.id}`, { method: 'DELETE' }), sleep(5000)]); } catch { /* gone */ }
    await end();
  };
  return page;
}
