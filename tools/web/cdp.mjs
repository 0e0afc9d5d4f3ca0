// A small DevTools-protocol driver for the browser suite: starts Debian's chromium headless with
// its own temporary profile on a loopback debugging port, opens pages, and ends it by its process id.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import WebSocket from 'ws';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function launch() {
  const profile = mkdtempSync(join(tmpdir(), 'grimbeak-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', '--no-default-browser-check', '--mute-audio',
    '--remote-debugging-address=127.0.0.1', '--remote-debugging-port=0', `--user-data-dir=${profile}`,
    '--autoplay-policy=document-user-activation-required', '--enable-unsafe-swiftshader', 'about:blank'];
  if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
  const proc = spawn(process.env.CHROMIUM ?? 'chromium', args, { stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  proc.stderr.on('data', (d) => { stderr += d; });
  const portFile = join(profile, 'DevToolsActivePort');
  for (let i = 0; i < 200 && !existsSync(portFile); i++) await sleep(100);
  if (!existsSync(portFile)) { proc.kill(); throw new Error('chromium did not start: ' + stderr.slice(-500)); }
  const port = Number(readFileSync(portFile, 'utf8').split('\n')[0]);
  return {
    port,
    async close() {
      const exited = () => proc.exitCode !== null || proc.signalCode !== null;
      const waitExit = (ms) => new Promise((r) => { if (exited()) r(); else { proc.once('exit', r); setTimeout(r, ms); } });
      proc.kill('SIGTERM');
      await waitExit(3000);
      if (!exited()) { proc.kill('SIGKILL'); await waitExit(2000); }
      // the browser's helper processes may still be writing into the profile for a moment after
      // the main one has gone: retry, and never fail a run over a temporary folder left behind
      try {
        rmSync(profile, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
      } catch (e) {
        console.log(`note: could not remove the browser profile ${profile}: ${e.code ?? e.message}`);
      }
    },
    async newPage() {
      const res = await fetch(`http://127.0.0.1:${port}/json/new?about:blank`, { method: 'PUT' });
      const info = await res.json();
      return Page.connect(info.webSocketDebuggerUrl, port, info.id);
    },
  };
}

// Evaluates `expr` in the page every `stepMs` until it gives a true value, which it returns; an
// evaluation that throws counts as not yet. Fails after `timeoutMs`.
export async function waitForValue(page, expr, timeoutMs, what, stepMs) {
  const t0 = Date.now();
  for (;;) {
    let v;
    try { v = await page.eval(expr); } catch { v = undefined; }
    if (v) return v;
    if (Date.now() - t0 > timeoutMs) throw new Error('timed out waiting for ' + what);
    await sleep(stepMs);
  }
}

export class Page {
  static async connect(url, port, id) {
    const ws = new WebSocket(url, { perMessageDeflate: false, maxPayload: 256 * 1024 * 1024 });
    await new Promise((r, j) => { ws.once('open', r); ws.once('error', j); });
    const p = new Page(ws, port, id);
    await p.send('Runtime.enable');
    await p.send('Page.enable');
    await p.send('Log.enable');
    return p;
  }
  constructor(ws, port, id) {
    this.ws = ws; this.port = port; this.id = id; this.next = 1; this.waiting = new Map();
    this.errors = []; this.console = []; this.listeners = [];
    ws.on('message', (raw) => {
      const m = JSON.parse(raw);
      if (m.id && this.waiting.has(m.id)) {
        const { resolve, reject } = this.waiting.get(m.id);
        this.waiting.delete(m.id);
        if (m.error) reject(new Error(m.error.message)); else resolve(m.result);
        return;
      }
      if (m.method === 'Runtime.consoleAPICalled') {
        const text = m.params.args.map((a) => a.value ?? a.description ?? '').join(' ');
        this.console.push(`${m.params.type}: ${text}`);
        if (m.params.type === 'error' || m.params.type === 'assert') this.errors.push('console.error: ' + text);
      } else if (m.method === 'Runtime.exceptionThrown') {
        const d = m.params.exceptionDetails;
        this.errors.push('exception: ' + (d.exception?.description ?? d.text));
      } else if (m.method === 'Log.entryAdded' && m.params.entry.level === 'error') {
        this.errors.push('log: ' + m.params.entry.text + ' ' + (m.params.entry.url ?? ''));
      }
      for (const l of this.listeners) l(m);
    });
  }
  send(method, params = {}) {
    const id = this.next++;
    this.ws.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) => this.waiting.set(id, { resolve, reject }));
  }
  async eval(expr) {
    const r = await this.send('Runtime.evaluate', { expression: expr, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error('eval failed: ' + expr + ': ' + (r.exceptionDetails.exception?.description ?? r.exceptionDetails.text));
    return r.result.value;
  }
  waitFor(expr, timeoutMs = 30000, what = expr) { return waitForValue(this, expr, timeoutMs, what, 50); }
  // Phone emulation: a landscape screen with touch at the given device-pixel ratio.
  async phone(width, height, dpr) {
    await this.send('Emulation.setDeviceMetricsOverride', {
      width, height, deviceScaleFactor: dpr, mobile: true,
      screenOrientation: { type: 'landscapePrimary', angle: 90 },
    });
    await this.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  }
  async touch(type, points) {
    await this.send('Input.dispatchTouchEvent', { type, touchPoints: points.map(([x, y], i) => ({ x, y, id: i })) });
  }
  async tap(x, y, holdMs = 60) {
    await this.touch('touchStart', [[x, y]]);
    await sleep(holdMs);
    await this.touch('touchEnd', []);
  }
  async swipe(x, y0, y1, ms = 150) {
    await this.touch('touchStart', [[x, y0]]);
    const n = 6;
    for (let i = 1; i <= n; i++) { await sleep(ms / n); await this.touch('touchMove', [[x, y0 + (y1 - y0) * i / n]]); }
    await this.touch('touchEnd', []);
  }
  async screenshot() {
    const r = await this.send('Page.captureScreenshot', { format: 'png' });
    return Buffer.from(r.data, 'base64');
  }
  async close() {
    try { await fetch(`http://127.0.0.1:${this.port}/json/close/${this.id}`); } catch {}
    this.ws.close();
  }
}

export { sleep };
