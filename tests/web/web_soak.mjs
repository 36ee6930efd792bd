// An evening of reading, shortened: the web page in Debian's chromium under
// restarts and dropped articles, random keys, clicks, taps, swipes and wheel
// notches, and its tab hidden and shown again. The JS heap and the
// WebAssembly memory stay flat, no page error, the canvas equals the
// headless runner after each checkpoint's restart, and coming back from a
// hidden tab does not fast-forward the PC (its time slips, at most 100 ms
// behind real time is caught up).
//   node tests/web/web_soak.mjs URL TVIEWTM WORKDIR
// Short under CI (CI=true), longer outside; WEB_SOAK_SCALE multiplies.
import fs from 'node:fs';
import path from 'node:path';
import { headlessRunner, launch, pageTools, sleep } from './web_common.mjs';

const [url, tviewtm, work] = process.argv.slice(2);
const ci = /^(true|1)$/i.test(process.env.CI || '');
const scale = Number(process.env.WEB_SOAK_SCALE || 1);
const RESTARTS = Math.round((ci ? 20 : 100) * scale), EVENTS = Math.round((ci ? 1500 : 6000) * scale);
const HIDDEN_MS = (ci ? 10 : 60) * 1000 * Math.min(scale, 1);
const CHECKPOINTS = 4;
const SLIP_MS = 100;            // web_main.cpp: further behind than this, the PC's time slips
let failures = 0;
const fail = (what) => { console.log(`  FAILED: ${what}`); ++failures; };
const pass = (what) => console.log(`  ok: ${what}`);

// A seeded generator: a failing run can be run again.
let seed = Number(process.env.WEB_SOAK_SEED || 19);
const random = () => ((seed = (seed * 1103515245 + 12345) >>> 0) / 2 ** 32);
const pick = (list) => list[Math.floor(random() * list.length)];

const demo = path.join(work, 'demo');
const head = headlessRunner(tviewtm, work)('soak', 'wait 2500\nshot 1.png\n', demo, 'VORWORT.TXT');
const browser = await launch();
const page = await browser.newPage();
const errors = [];
page.on('pageerror', (e) => errors.push(e.message));
await page.setViewport({ width: 1000, height: 700, hasTouch: true });
await page.evaluateOnNewDocument(() => { window.print = () => {}; });  // no print dialog
const cdp = await page.createCDPSession();
await cdp.send('Performance.enable');
const { state, waitState, stillCanvas, sameAsShot, pictureToPage, swipe } = pageTools(page, cdp, { fail, pass });

async function memory() {
  await cdp.send('HeapProfiler.collectGarbage');
  const heap = (await cdp.send('Runtime.getHeapUsage')).usedSize;
  const wasm = await page.evaluate(() => (window.tviewtmPace ? window.tviewtmPace().wasm : 0));
  return { heap, wasm };
}
const mb = (n) => `${(n / 1048576).toFixed(2)} MB`;

// An article dropped onto the page (the demo's pictures stay).
const drop = (name, bytes) => page.evaluate((name, b64) => {
  const dt = new DataTransfer();
  dt.items.add(new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], name));
  document.getElementById('stage').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
}, name, Buffer.from(bytes).toString('base64'));
const demoArticle = fs.readFileSync(path.join(demo, 'VORWORT.TXT'));
function dropArticle(n) {
  const lines = Array.from({ length: 5 + Math.floor(random() * 80) }, (_, i) => `^${i % 6}soak ${n} line ${i} ${'x'.repeat(Math.floor(random() * 60))}`);
  return drop(`SOAK${n % 10}.TXT`, lines.join('\n') + '\n');
}
// The demo afresh, without leaving the page: as the runner shows it.
async function checkpoint(what) {
  await drop('VORWORT.TXT', demoArticle);
  await waitState('running');
  sameAsShot(what, await stillCanvas(true), head.shot('1.png'));
}

const KEYS = ['PageDown', 'PageUp', 'ArrowDown', 'ArrowUp', 'Numpad3', 'Numpad9', 'Home', 'End', 'KeyA', 'Space', 'Enter', 'KeyP', 'Escape'];
async function randomEvent() {
  const x = Math.floor(random() * 640), y = Math.floor(random() * 480);
  const at = await pictureToPage(x, y);
  const what = random();
  if (what < 0.45) {
    await page.focus('#screen');
    // Printing and leaving take seconds: rarer than paging.
    const key = pick(KEYS);
    if ((key === 'KeyP' || key === 'Escape') && random() < 0.9) return page.keyboard.press('PageDown');
    return page.keyboard.press(key);
  }
  if (what < 0.65) return page.mouse.click(at.x, at.y, { button: random() < 0.03 ? 'right' : 'left' });
  if (what < 0.8) return page.touchscreen.tap(at.x, at.y);
  if (what < 0.9) return swipe(x, y, x + pick([-150, 0, 150]), y + pick([-150, 150]));
  await page.mouse.move(at.x, at.y);
  return page.mouse.wheel({ deltaY: pick([-100, 100]) });
}

const started = Date.now();
let events = 0, restarts = 0;
try {
  console.log(`web_soak: ${RESTARTS} restarts, ${EVENTS} events, the tab hidden ${HIDDEN_MS / 1000} s${ci ? ' (CI)' : ''}`);
  await page.goto(url + 'index.html', { waitUntil: 'load' });
  if (!(await waitState('running'))) throw new Error(`state ${await state()}, not running`);
  await stillCanvas();
  const first = await memory();
  console.log(`  at the start: JS heap ${mb(first.heap)}, WebAssembly memory ${mb(first.wasm)}`);

  const perRestart = Math.ceil(EVENTS / RESTARTS);
  for (let r = 0; r < RESTARTS; ++r) {
    for (let i = 0; i < perRestart && events < EVENTS; ++i, ++events) {
      if ((await state()) !== 'running') break;
      await randomEvent();
    }
    // A checkpoint: the demo afresh, as the runner shows it.
    if ((r + 1) % Math.ceil(RESTARTS / CHECKPOINTS) === 0) {
      await checkpoint(`checkpoint after ${r + 1} restarts, ${events} events`);
      ++restarts;
      continue;
    }
    // Every other restart a dropped article, else Restart after the end.
    if (r % 2) {
      await dropArticle(r);
    } else {
      // Esc, again while the viewer is busy (printing) and has not seen it.
      for (let t = 0; t < 10 && (await state()) === 'running'; ++t) {
        await page.focus('#screen');
        await page.keyboard.press('Escape');
        await waitState('ended', 3000);
      }
      if ((await state()) !== 'ended') throw new Error(`restart ${r + 1}: Esc did not end the program`);
      await page.click('#restart');
    }
    if (!(await waitState('running'))) fail(`restart ${r + 1}: the state is ${await state()}`);
    ++restarts;
  }
  const soakMinutes = (Date.now() - started) / 60000;

  // Hidden and shown: no frames meanwhile, and no burst after.
  await checkpoint('before hiding the tab');
  const before = await page.evaluate(() => window.tviewtmPace());
  const other = await browser.newPage();
  await other.bringToFront();
  const hidden = await page.evaluate(() => document.visibilityState);
  await sleep(HIDDEN_MS);
  const hiddenPace = await page.evaluate(() => window.tviewtmPace());
  await page.bringToFront();
  await other.close();
  const shownAt = await page.evaluate(() => performance.now());
  await sleep(1000);
  const after = await page.evaluate(() => window.tviewtmPace());
  const away = (hiddenPace.real - before.real) / 1000, moved = (after.virtual - before.virtual) / 1000;
  // While hidden, at most what ran before the tab went; once shown, real time since then and the slip.
  const allowed = (after.real - shownAt + SLIP_MS + 2 * 50) / 1000 + (hiddenPace.virtual - before.virtual) / 1000;
  const what = `hidden (${hidden}) ${away.toFixed(1)} s, then shown 1 s: the PC's time moved ${moved.toFixed(2)} s (allowed ${allowed.toFixed(2)} s)`;
  if (hidden === 'hidden' && moved <= allowed && moved < away / 2) pass(what);
  else fail(what);
  // Still reading: a page and back.
  await page.focus('#screen');
  await page.keyboard.press('PageDown');
  await stillCanvas();
  await page.keyboard.press('PageUp');
  sameAsShot('after the hidden tab, a page down and up', await stillCanvas(), head.shot('1.png'));

  const last = await memory();
  const growth = (a, b) => `${mb(a)} to ${mb(b)} (${b >= a ? '+' : ''}${(100 * (b - a) / a).toFixed(1)} %)`;
  console.log(`  JS heap ${growth(first.heap, last.heap)}, WebAssembly memory ${growth(first.wasm, last.wasm)}`);
  console.log(`  ${(events / soakMinutes).toFixed(0)} events and ${(restarts / soakMinutes).toFixed(1)} restarts per minute ` +
              `(${events} events, ${restarts} restarts in ${soakMinutes.toFixed(1)} min)`);
  // Flat: the heap within 2 MB or 30 %, the WebAssembly memory not grown past one growth step.
  if (last.heap - first.heap > Math.max(2 << 20, 0.3 * first.heap)) fail(`the JS heap grew from ${mb(first.heap)} to ${mb(last.heap)}`);
  if (last.wasm > first.wasm + (16 << 20)) fail(`the WebAssembly memory grew from ${mb(first.wasm)} to ${mb(last.wasm)}`);
  if (errors.length) fail(`page errors: ${errors.slice(0, 5).join('; ')}`);
  else pass('no page error');
} catch (e) {
  fail(e.stack || String(e));
} finally {
  await browser.close();
}
if (failures) {
  console.log(`web_soak: FAILED (${failures})`);
  process.exit(1);
}
console.log('web_soak: passed');
fs.rmSync(path.join(work, 'soak'), { recursive: true, force: true });
