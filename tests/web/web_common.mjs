// Shared by the web page's test and its soak (tests/web): Debian's chromium
// driven by puppeteer-core, the headless runner's screenshots, and the
// page's canvas read back and compared with them.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export const launch = () => puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  // No sandbox as root; no connections of its own on a closed network.
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-extensions', '--disable-quic',
         '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});

// --- the headless runner's screenshots: 8-bit indexed PNG to RGB ---
export function decodePng(file) {
  const d = fs.readFileSync(file);
  let i = 8, w = 0, h = 0, type = 0, pal = null;
  const idat = [];
  while (i < d.length) {
    const n = d.readUInt32BE(i), t = d.toString('latin1', i + 4, i + 8), c = d.subarray(i + 8, i + 8 + n);
    if (t === 'IHDR') { w = c.readUInt32BE(0); h = c.readUInt32BE(4); type = c[9]; }
    if (t === 'PLTE') pal = c;
    if (t === 'IDAT') idat.push(c);
    i += 12 + n;
  }
  if (type !== 3 || !pal) throw new Error(`${file}: not an indexed PNG`);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const rows = Buffer.alloc(w * h);
  const paeth = (a, b, c) => { const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c; };
  for (let y = 0; y < h; ++y) {
    const f = raw[y * (w + 1)], src = raw.subarray(y * (w + 1) + 1, (y + 1) * (w + 1));
    for (let x = 0; x < w; ++x) {
      const a = x ? rows[y * w + x - 1] : 0, b = y ? rows[(y - 1) * w + x] : 0, c = x && y ? rows[(y - 1) * w + x - 1] : 0;
      const pred = [0, a, b, (a + b) >> 1, paeth(a, b, c)][f];
      rows[y * w + x] = (src[x] + pred) & 255;
    }
  }
  const rgb = Buffer.alloc(w * h * 3);
  for (let k = 0; k < w * h; ++k) pal.copy(rgb, k * 3, rows[k] * 3, rows[k] * 3 + 3);
  return { w, h, rgb };
}

// The runner (TVIEWTM) on a script, in a folder of its own under WORK.
export function headlessRunner(tviewtm, work) {
  return function runHeadless(name, script, folder, article = 'ARTICLE.TXT') {
    const dir = path.join(work, name);
    fs.rmSync(dir, { recursive: true, force: true });
    fs.cpSync(folder, dir, { recursive: true });
    fs.writeFileSync(path.join(dir, 'script.txt'), script);
    let stdout = '';
    try {
      stdout = execFileSync(tviewtm, ['--headless', '--script', 'script.txt', '--printer', 'printer.prn', article],
                            { cwd: dir, encoding: 'latin1', stdio: ['ignore', 'pipe', 'pipe'] });
    } catch (e) {
      stdout = e.stdout || '';  // the program's own exit status
    }
    return { dir, stdout, shot: (n) => decodePng(path.join(dir, n)), printer: () => fs.readFileSync(path.join(dir, 'printer.prn')) };
  }
}

// The page's state and canvas, checked with fail and pass.
export function pageTools(page, cdp, { fail, pass }) {
  const state = () => page.evaluate(() => document.body.dataset.state);
  async function waitState(want, ms = 10000) {
    for (let t = 0; t < ms; t += 50) {
      if ((await state()) === want) return true;
      await sleep(50);
    }
    return false;
  }
  // The program's picture read back from the canvas: one pixel of each k x k
  // block (the canvas holds the picture at a whole multiple k).
  const canvasRgba = () => page.evaluate(() => {
    const c = document.getElementById('screen'), k = c.width / 640;
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const out = new Uint8Array(640 * 480 * 4);
    for (let y = 0; y < 480; ++y) {
      for (let x = 0; x < 640; ++x) out.set(d.subarray(((y * k) * c.width + x * k) * 4, ((y * k) * c.width + x * k) * 4 + 4), (y * 640 + x) * 4);
    }
    let s = '';
    for (let i = 0; i < out.length; i += 8192) s += String.fromCharCode.apply(null, out.subarray(i, i + 8192));
    return { w: 640, h: 480, data: btoa(s), idle: document.body.dataset.idle === 'true' };
  });
  // The canvas once it shows something new (not black, not the last one
  // taken) and has not changed for 600 ms, the viewer waiting for input.
  let lastStill = null;
  async function stillCanvas(again = false) {
    let last = null, since = Date.now();
    for (const end = Date.now() + 15000; Date.now() < end; await sleep(100)) {
      const c = await canvasRgba();
      const rgba = Buffer.from(c.data, 'base64');
      const fresh = rgba.some((v, k) => (k & 3) !== 3 && v !== 0) && (again || c.data !== lastStill);
      if (fresh && c.idle && last && c.data === last.data) {
        if (Date.now() - since >= 600) {
          lastStill = c.data;
          return { w: c.w, h: c.h, rgba };
        }
      } else {
        since = Date.now();
      }
      last = c;
    }
    throw new Error('the canvas never settled on a new picture');
  }
  function sameAsShot(what, c, shot) {
    if (c.w !== shot.w || c.h !== shot.h) return fail(`${what}: canvas ${c.w}x${c.h}, screenshot ${shot.w}x${shot.h}`);
    let diff = 0, first = -1;
    for (let k = 0; k < c.w * c.h; ++k) {
      if (c.rgba[k * 4] !== shot.rgb[k * 3] || c.rgba[k * 4 + 1] !== shot.rgb[k * 3 + 1] || c.rgba[k * 4 + 2] !== shot.rgb[k * 3 + 2]) {
        if (first < 0) first = k;
        ++diff;
      }
    }
    if (diff) {
      // Both pictures, for a look: /tmp/web_test-canvas.ppm and -headless.ppm.
      const ppm = (rgb) => Buffer.concat([Buffer.from(`P6 ${c.w} ${c.h} 255\n`), rgb]);
      const canvasRgb = Buffer.alloc(c.w * c.h * 3);
      for (let k = 0; k < c.w * c.h; ++k) c.rgba.copy(canvasRgb, k * 3, k * 4, k * 4 + 3);
      fs.writeFileSync('/tmp/web_test-canvas.ppm', ppm(canvasRgb));
      fs.writeFileSync('/tmp/web_test-headless.ppm', ppm(shot.rgb));
      return fail(`${what}: ${diff} pixels differ from the headless screenshot (first at ${first % c.w},${Math.floor(first / c.w)}; ` +
                  'kept in /tmp/web_test-*.ppm)');
    }
    pass(`${what}: canvas equals the headless screenshot`);
  }
  async function clickPicture(x, y) {
    const p = await pictureToPage(x, y);
    await page.mouse.click(p.x, p.y);
  }
  // Where the picture's pixel (x, y) is on the page.
  const pictureToPage = (x, y) => page.evaluate((x, y) => {
    const b = document.getElementById('screen').getBoundingClientRect();
    // Whole page pixels, as mouse events carry them, inside the picture's pixel.
    return { x: Math.ceil(b.left + x * b.width / 640), y: Math.ceil(b.top + y * b.height / 480) };
  }, x, y);
  async function swipe(x0, y0, x1, y1) {
    const a = await pictureToPage(x0, y0), b = await pictureToPage(x1, y1);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ ...a, id: 1 }] });
    for (let i = 1; i <= 5; ++i) {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: a.x + (b.x - a.x) * i / 5, y: a.y + (b.y - a.y) * i / 5, id: 1 }] });
    }
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }
  return { state, waitState, canvasRgba, stillCanvas, forgetStill: () => { lastStill = null; }, sameAsShot,
           clickPicture, pictureToPage, swipe };
}
