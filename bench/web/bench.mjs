// The browser build's figures, in headless chromium (SwiftShader's WebGL) on this machine:
//   node bench/web/bench.mjs [size|load|frames|minute|heap|long|all]     (needs build/web: scripts/web --build-only)
// size:   the bytes the page loads, as sent (gzip)
// load:   page start to the first drawn frame and to a playable level (the first drag the level
//         takes), median of 5 cold loads
// frames: frame times (between animation frames) and the game's own work per frame (input,
//         simulation, frame building, GL calls issued), level 1 mid-burst and level 14 (the
//         busiest shipped level: non-stop, the most debris) under the bot, 720x1280
// minute: main-thread tasks over 50 ms and game time against wall time in a minute of play
// heap:   the wasm memory after 10, 20 and 30 levels of the bot (LEVELS=N for more or fewer)
// long:   the frames of the bot's first 20 s whose own work took over 12 ms (MS=N), each with
//         the trace events of its frame: where to look first (then a CPU profile)
import { resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { openBrowser, Console, touchDrag } from '../../tests/web/page.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const web = resolve(root, 'build/web');
const what = process.argv[2] || 'all';
const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor(q * s.length))] : NaN;
};
const median = (xs) => quantile(xs, 0.5);
const ms = (x) => `${x.toFixed(1)} ms`;

async function freshPage(session, viewport = { width: 720, height: 1280 }) {
  const context = await session.browser.newContext({ viewport, hasTouch: true });
  const page = await context.newPage();
  return { context, page, log: new Console(page) };
}

async function size() {
  let bytes = 0;
  const files = [];
  const session = await openBrowser(web, (line) => {
    const [code, path, n] = line.split(' ');
    if (code === '200') {
      bytes += +n;
      files.push(`${path} ${(+n / 1024).toFixed(0)} KB${line.endsWith('gzip') ? ' (gzip)' : ''}`);
    }
  });
  const { context, page, log } = await freshPage(session);
  await page.goto(session.url + '?trace');
  await log.waitFor((e) => e.ev === 'first_frame', 30000, 'first frame');
  await page.waitForTimeout(500);
  console.log(`size: ${(bytes / 1048576).toFixed(2)} MB sent for the page: ${files.join(', ')}`);
  await context.close();
  await session.close();
}

async function load() {
  const session = await openBrowser(web);
  const first = [], shown = [], playable = [];
  for (let run = 0; run < 5; ++run) {
    const { context, page, log } = await freshPage(session);
    await page.goto(session.url + '?trace');
    const f = await log.waitFor((e) => e.ev === 'first_frame', 30000, 'first frame');
    first.push(f.ms_since_start);
    const s = await log.waitFor((e) => e.ev === 'screen' && e.type === 'GameScreen' && e.phase === 'shown', 30000, 'level');
    const origin = await page.evaluate(() => performance.timeOrigin);
    const wallAt = (ev) => ev.wall + performance.timeOrigin - origin;  // node's clock to the page's
    shown.push(wallAt(s));
    // Quick drags until the level takes one.
    while (!log.find((e) => e.ev === 'drag_begin')) await touchDrag(page, [[360, 700], [360, 780]], 10);
    playable.push(wallAt(log.find((e) => e.ev === 'drag_begin')));
    await context.close();
  }
  console.log(`load: first frame ${ms(median(first))} (of ${first.map((x) => x.toFixed(0)).join(', ')}); ` +
    `level shown ${ms(median(shown))}; playable (first drag taken) ${ms(median(playable))} ` +
    `(of ${playable.map((x) => x.toFixed(0)).join(', ')})`);
  await session.close();
}

// Frames of the bot's bursts: each page_frames report from a shot until the burst's balls are
// back (or `seconds` of play for a non-stop level).
async function framesOf(session, query, label, seconds) {
  const { context, page, log } = await freshPage(session);
  await page.goto(session.url + '?' + query);
  await log.waitFor((e) => e.ev === 'shot', 60000, 'a shot');
  await page.waitForTimeout(seconds * 1000);
  const firstShot = log.events.findIndex((e) => e.ev === 'shot');
  const work = [], interval = [];
  let inBurst = false;
  for (const e of log.events.slice(firstShot)) {
    if (e.ev === 'shot') inBurst = true;
    if (e.ev === 'turn_step' || e.ev === 'result') inBurst = false;
    if (e.ev === 'page_frames' && (inBurst || query.includes('14'))) {
      work.push(...e.work_ms);
      interval.push(...e.interval_ms.filter((x) => x > 0));
    }
  }
  console.log(`frames ${label}: ${interval.length} frames, frame time median ${ms(median(interval))}, ` +
    `p95 ${ms(quantile(interval, 0.95))}; game's work median ${ms(median(work))}, p95 ${ms(quantile(work, 0.95))}, ` +
    `max ${ms(Math.max(...work))}`);
  await context.close();
}

async function frames() {
  const session = await openBrowser(web);
  await framesOf(session, 'autoplay&trace&seed=7', 'level 1 mid-burst', 12);
  await framesOf(session, 'autoplay&trace&seed=7&level=/content/levels/14.json', 'level 14', 20);
  await session.close();
}

async function heap() {
  const levels = +(process.env.LEVELS || 30);
  const session = await openBrowser(web);
  // A small viewport keeps SwiftShader's frames short, so the bot plays in real time; the
  // pictures live in the GPU process, not in the wasm memory.
  const { context, page, log } = await freshPage(session, { width: 360, height: 640 });
  await page.goto(session.url + `?autoplay&trace&seed=7&levels=${levels}`);
  const marks = [];
  for (let n = 1; n <= levels; ++n) {
    const r = await log.waitFor((e) => e.ev === 'autoplay_result' && e.attempt === n, 600000, `level attempt ${n}`);
    if (process.env.VERBOSE) console.log(`attempt ${n}: level ${r.number} ${r.win ? 'won' : 'lost'}`);
    if (n % 10 === 0 || n === 1) {
      const kb = await page.evaluate(() => window.Module.HEAP8 ? window.Module.HEAP8.length / 1024 : -1);
      const last = log.events.filter((e) => e.ev === 'page_frames').pop();
      marks.push(`${n}: ${((last ? last.heap_kb : kb) / 1024).toFixed(0)} MB`);
      console.log(`heap after ${marks[marks.length - 1]}`);
    }
  }
  console.log(`heap: wasm memory after level attempts ${marks.join(', ')}`);
  await context.close();
  await session.close();
}

// A minute of the bot's play at 720x1280 after load: main-thread tasks over 50 ms (the
// browser's long tasks) and game time against wall time.
async function minute() {
  const session = await openBrowser(web);
  const { context, page, log } = await freshPage(session);
  await context.addInitScript(() => {
    window.__longTasks = [];
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.__longTasks.push([e.startTime, e.duration]);
    }).observe({ type: 'longtask', buffered: true });
  });
  await page.goto(session.url + '?autoplay&trace&seed=7');
  const start = await log.waitFor((e) => e.ev === 'level_created', 60000, 'a level');
  const startPage = await page.evaluate(() => performance.now());
  await page.waitForTimeout(60000);
  const end = log.events.filter((e) => e.ev === 'frame_stats').pop();
  const tasks = await page.evaluate((t0) => window.__longTasks.filter(([s]) => s >= t0), startPage);
  const wall = (end.wall - start.wall) / 1000;
  // Which events fell in each long task (page clock to node's clock through timeOrigin).
  const origin = await page.evaluate(() => performance.timeOrigin);
  for (const [at, length] of tasks) {
    const from = origin + at - performance.timeOrigin, to = from + length + 50;
    const names = [...new Set(log.events.filter((e) => e.wall >= from && e.wall <= to).map((e) => e.ev))];
    console.log(`  a ${length.toFixed(0)} ms task with ${names.slice(0, 8).join(', ') || 'no events'}`);
  }
  console.log(`minute: ${tasks.length} main-thread tasks over 50 ms after load` +
    (tasks.length ? ` (longest ${Math.max(...tasks.map((t) => t[1])).toFixed(0)} ms)` : '') +
    `; game time ${(end.t - start.t).toFixed(1)} s over ${wall.toFixed(1)} s of wall time`);
  await context.close();
  await session.close();
}

async function long() {
  const session = await openBrowser(web);
  const { context, page, log } = await freshPage(session);
  await page.goto(session.url + '?autoplay&trace&seed=7');
  await page.waitForTimeout(20000);
  // page_frames lists the frames up to its own, in order.
  const work = new Map();
  for (const e of log.events.filter((e) => e.ev === 'page_frames'))
    e.work_ms.forEach((w, i) => work.set(e.frame - e.work_ms.length + 1 + i, w));
  const limit = +(process.env.MS || 12);
  for (const [frame, w] of work) {
    if (w <= limit) continue;
    const names = log.events.filter((e) => e.frame === frame && e.ev !== 'page_frames' && e.ev !== 'frame_stats')
      .map((e) => e.ev + (e.type ? ':' + e.type : ''));
    console.log(`long: frame ${frame}: ${ms(w)} of work; ${[...new Set(names)].slice(0, 10).join(', ') || 'no events'}`);
  }
  await context.close();
  await session.close();
}

const runs = { size, load, frames, minute, heap, long };
for (const name of what === 'all' ? Object.keys(runs) : [what]) await runs[name]();
