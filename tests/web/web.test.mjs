// The browser build in headless chromium: first frame, touch aiming, the bot winning a level,
// saves kept in IndexedDB across a reload, a hidden page pausing the game, storage refused,
// and a screenshot of a drawn level with its HUD. Behaviour is compared, never bytes: wasm's
// physics may differ from the desktop's in the last bits.
// Run by `scripts/test web` (node --test tests/web); needs build/web (scripts/web --build-only).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { openBrowser, Console, touchDrag, decodePng } from './page.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const out = resolve(root, 'build/web-test');
let session;
let context;  // one browser profile: its IndexedDB is the player's save across reloads
let page;
let log;

before(async () => {
  mkdirSync(out, { recursive: true });
  session = await openBrowser(resolve(root, 'build/web'));
  context = await session.browser.newContext({ viewport: { width: 720, height: 1280 }, hasTouch: true });
  page = await context.newPage();
  log = new Console(page);
});

after(async () => {
  writeFileSync(resolve(out, 'console.log'), log.lines.join('\n') + '\n');
  await session?.close();
});

const isEv = (name, extra = () => true) => (e) => e.ev === name && extra(e);

test('the page draws its first frame, and a touch drag aims and fires', async () => {
  await page.goto(session.url + '?trace&seed=7&bogus=1');
  await log.waitFor(isEv('first_frame'), 30000, 'first frame');
  assert.ok(log.lines.some((l) => l.includes("unknown option '--bogus'") && l.includes('ignored')),
    'an unknown option is reported on the console');
  const shown = await log.waitFor(isEv('screen', (e) => e.type === 'GameScreen' && e.phase === 'shown'), 30000,
    'game screen');
  const lastInput = log.events.slice(0, log.events.indexOf(shown) + 1).filter(isEv('input')).pop();
  assert.ok(lastInput?.enabled, 'input is on once the game screen is shown');
  // The fade back still covers the level for a moment after the screen reports itself shown:
  // drags before then go unheard, so the finger tries again.
  const from = log.events.length;
  for (let i = 0; i < 40 && !log.find(isEv('drag_end'), from); ++i) {
    await touchDrag(page, [[360, 700], [360, 760], [330, 900], [300, 1000]]);
    await page.waitForTimeout(250);
  }
  const drag = await log.waitFor(isEv('drag_end'), 10000, 'drag_end', from);
  const shot = await log.waitFor(isEv('shot'), 10000, 'shot', log.events.indexOf(drag));
  await log.waitFor(isEv('contact'), 20000, 'contact', log.events.indexOf(shot));
});

test('a hidden page passes no game time and resumes', async () => {
  const before = await log.waitFor(isEv('frame_stats'), 10000, 'frame_stats', log.events.length);
  const setHidden = (hidden) =>
    page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { value: h, configurable: true });
      Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
  await setHidden(true);
  await page.waitForTimeout(2500);
  const during = log.events.length;
  await page.waitForTimeout(500);
  assert.equal(log.events.slice(during).filter((e) => e.ev !== 'store').length, 0, 'no events while hidden');
  await setHidden(false);
  const resumed = await log.waitFor(isEv('frame_stats'), 10000, 'frame_stats after showing', during);
  const wall = (resumed.wall - before.wall) / 1000;
  const game = resumed.t - before.t;
  assert.ok(game < wall - 2, `game time ${game.toFixed(2)} s over ${wall.toFixed(2)} s of wall time`);
});

test('the bot wins level 1; a reload opens level 2 with the coins kept', async () => {
  log.reset();
  await page.goto(session.url + '?autoplay&trace');
  await log.waitFor(isEv('level_created', (e) => e.number === 1), 30000, 'level 1');
  await log.waitFor(isEv('result', (e) => e.win), 240000, 'a win');
  await log.waitFor(isEv('level_created', (e) => e.number === 2), 30000, 'level 2 after the win');
  const coins = log.events.filter(isEv('store', (e) => e.key === 'coins_count')).pop();
  assert.ok(coins, 'the win paid coins');
  // The page copies the save folder to IndexedDB a moment after each commit.
  await page.waitForFunction(() => {
    const s = window.Module && window.Module.ricochetSaves;
    return s && s.enabled && !s.timer && !s.inFlight;
  }, null, { timeout: 10000 });

  log.reset();
  await page.goto(session.url + '?trace');  // a reload, without the bot
  const stats = await log.waitFor(isEv('statistics'), 30000, 'the stored progress');
  assert.equal(stats.level, 1, 'the next level is kept');
  assert.equal(stats.coins, coins.value, 'the coins are kept');
  await log.waitFor(isEv('level_created', (e) => e.number === 2), 30000, 'level 2 after the reload');
  await log.waitFor(isEv('screen', (e) => e.type === 'GameScreen' && e.phase === 'shown'), 30000, 'game screen');
  await page.waitForTimeout(1000);

  const png = await page.screenshot({ type: 'png' });
  writeFileSync(resolve(out, 'level2.png'), png);
  const { width, height, pixels } = decodePng(png);
  assert.deepEqual([width, height], [720, 1280]);
  const band = (y0, y1, fn) => {
    let n = 0, hits = 0;
    for (let y = Math.floor(y0 * height); y < y1 * height; y += 2)
      for (let x = 0; x < width; x += 2, ++n) {
        const o = (y * width + x) * 4;
        if (fn(pixels[o], pixels[o + 1], pixels[o + 2])) ++hits;
      }
    return hits / n;
  };
  const colours = new Set();
  for (let o = 0; o < pixels.length; o += 4 * 7) colours.add((pixels[o] >> 4) << 8 | (pixels[o + 1] >> 4) << 4 | pixels[o + 2] >> 4);
  assert.ok(colours.size > 60, `a drawn picture has many colours (${colours.size})`);
  const lum = (r, g, b) => 0.3 * r + 0.59 * g + 0.11 * b;
  // The HUD: a dark top bar holding the golden coin; the level below it: a light floor.
  assert.ok(band(0.01, 0.17, (r, g, b) => lum(r, g, b) < 90) > 0.4, 'the HUD bar is drawn');
  assert.ok(band(0.01, 0.17, (r, g, b) => r > 200 && g > 140 && b < 100) > 0.005, 'the coin is drawn');
  assert.ok(band(0.35, 0.65, (r, g, b) => lum(r, g, b) > 110) > 0.6, 'the level floor is drawn');
});

test('a browser that refuses storage still plays and says so once', async () => {
  const privateContext = await session.browser.newContext({ viewport: { width: 720, height: 1280 } });
  await privateContext.addInitScript(() => {
    Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true });
  });
  const p = await privateContext.newPage();
  const c = new Console(p);
  await p.goto(session.url + '?trace');
  await c.waitFor(isEv('level_created'), 30000, 'a level without storage');
  await c.waitFor(isEv('first_frame'), 30000, 'first frame without storage');
  assert.equal(c.lines.filter((l) => l.includes('saves are not kept')).length, 1);
  await privateContext.close();
});

test('a failed download or a browser without WebGL 2 shows a plain message', async () => {
  const cases = [
    { what: 'the data package fails', text: /could not be loaded|could not start/,
      setup: (p) => p.route('**/index.data', (r) => r.abort()) },
    { what: 'no WebGL 2', text: /needs WebGL 2/,
      setup: (p) => p.addInitScript(() => {
        const get = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
          return kind === 'webgl2' ? null : get.call(this, kind, ...rest);
        };
      }) },
  ];
  for (const c of cases) {
    const ctx = await session.browser.newContext({ viewport: { width: 720, height: 1280 } });
    const p = await ctx.newPage();
    await c.setup(p);
    await p.goto(session.url);
    const message = p.locator('#message');
    await message.waitFor({ state: 'visible', timeout: 20000 });
    assert.match(await message.textContent(), c.text, c.what);
    await ctx.close();
  }
});
