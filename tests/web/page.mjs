// Shared by the browser test and the browser benchmark: serves build/web, opens the page in
// the system's chromium (headless, SwiftShader's WebGL) through playwright-core, and gathers
// the game's trace lines from the console.
import { execFileSync } from 'node:child_process';
import { inflateSync } from 'node:zlib';
import { chromium } from 'playwright-core';
import { serve } from '../../tools/web/serve.mjs';

export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {}
  }
  throw new Error('no chromium on PATH (scripts/setup web installs it)');
}

// `log` (optional) gets one line per request the server answers.
export async function openBrowser(folder, log = null) {
  const { server, url } = await serve(folder, 0, log);
  const browser = await chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--no-sandbox'],
  });
  return {
    url,
    browser,
    async close() {
      await browser.close();
      server.close();
    },
  };
}

// One page's console: trace events (parsed) and every other line.
export class Console {
  constructor(page) {
    this.events = [];
    this.lines = [];
    this.waiters = [];
    page.on('console', (m) => this.add(m.text()));
    page.on('pageerror', (e) => this.add('pageerror: ' + e.message));
  }
  add(text) {
    this.lines.push(text);
    if (text.startsWith('{"t":')) {
      try {
        const ev = JSON.parse(text);
        ev.wall = performance.now();
        this.events.push(ev);
      } catch {}
    }
    this.waiters = this.waiters.filter((w) => !w());
  }
  reset() {
    this.events = [];
    this.lines = [];
  }
  find(pred, from = 0) {
    for (let i = from; i < this.events.length; ++i) if (pred(this.events[i])) return this.events[i];
    return null;
  }
  // Resolves with the first event (from index `from`) that `pred` accepts.
  waitFor(pred, timeoutMs, what, from = 0) {
    return new Promise((ok, fail) => {
      const check = () => {
        const ev = this.find(pred, from);
        if (ev) {
          clearTimeout(timer);
          ok(ev);
          return true;
        }
        return false;
      };
      const timer = setTimeout(() => {
        const tail = this.lines.slice(-15).join('\n');
        fail(new Error(`no ${what} within ${timeoutMs} ms; the console's last lines:\n${tail}`));
      }, timeoutMs);
      if (!check()) this.waiters.push(check);
    });
  }
}

// A touch drag through the DevTools protocol: the page sees real touchstart/move/end events.
export async function touchDrag(page, points, stepMs = 30) {
  const cdp = await page.context().newCDPSession(page);
  const touch = (type, p) =>
    cdp.send('Input.dispatchTouchEvent', { type, touchPoints: p ? [{ x: p[0], y: p[1], id: 1 }] : [] });
  await touch('touchStart', points[0]);
  for (const p of points.slice(1)) {
    await page.waitForTimeout(stepMs);
    await touch('touchMove', p);
  }
  await page.waitForTimeout(stepMs);
  await touch('touchEnd', null);
  await cdp.detach();
}

// Decodes an 8-bit RGB or RGBA PNG (what chromium's screenshots are) into RGBA pixels.
export function decodePng(buf) {
  let pos = 8;
  let width = 0, height = 0, channels = 4;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString('ascii', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || (data[9] !== 2 && data[9] !== 6) || data[12] !== 0)
        throw new Error('only 8-bit RGB(A) PNGs without interlace');
      channels = data[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? line[x - channels] : 0, b = prev[x], c = x >= channels ? prev[x - channels] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[x] = (line[x] + add) & 255;
    }
    for (let x = 0; x < width; ++x) {
      const o = (y * width + x) * 4;
      out[o] = line[x * channels];
      out[o + 1] = line[x * channels + 1];
      out[o + 2] = line[x * channels + 2];
      out[o + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    prev = line;
  }
  return { width, height, pixels: out };
}
