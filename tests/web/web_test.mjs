// The web page in Debian's chromium (headless, driven by puppeteer-core)
// against the headless runner on the same input: canvas pixels, printout
// bytes, the end and a restart, and the messages for missing files.
//   node tests/web/web_test.mjs URL TVIEWTM WORKDIR
// URL serves build-web/site with the demo in demo/ and the fixtures of
// tests/web/web_test.sh in t/; TVIEWTM is the native viewer; WORKDIR is
// scratch space that holds a copy of the demo in WORKDIR/demo.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const [url, tviewtm, work] = process.argv.slice(2);
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
let failures = 0;
const fail = (what) => { console.log(`  FAILED: ${what}`); ++failures; };
const pass = (what) => console.log(`  ok: ${what}`);

// --- the headless runner's screenshots: 8-bit indexed PNG to RGB ---
function decodePng(file) {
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

// --- the runner on a script, in a folder of its own ---
function runHeadless(name, script, folder, article = 'ARTICLE.TXT') {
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

const press = (k) => `press ${k}\nwait 50\nrelease ${k}\nwait 1500\n`;
const click = (x, y) => `mouse ${x} ${y}\nwait 20\nbutton left down\nwait 50\nbutton left up\nwait 1500\n`;
const FORWARD = [590, 440], BACK = [495, 440], PRINT = [70, 440];

// --- the page ---
const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  // No sandbox as root; no connections of its own on a closed network.
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-extensions', '--disable-quic',
         '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
const page = await browser.newPage();
page.on('pageerror', (e) => fail(`page error: ${e.message}`));
await page.setViewport({ width: 1000, height: 700 });  // room for 1x, not 2x
const downloads = path.join(work, 'downloads');
fs.mkdirSync(downloads, { recursive: true });
const cdp = await page.createCDPSession();
await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });

const state = () => page.evaluate(() => document.body.dataset.state);
async function waitState(want, ms = 10000) {
  for (let t = 0; t < ms; t += 50) {
    if ((await state()) === want) return true;
    await sleep(50);
  }
  return false;
}
const canvasRgba = () => page.evaluate(() => {
  const c = document.getElementById('screen');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let s = '';
  for (let i = 0; i < d.length; i += 8192) s += String.fromCharCode.apply(null, d.subarray(i, i + 8192));
  return { w: c.width, h: c.height, data: btoa(s), idle: document.body.dataset.idle === 'true' };
});
// The canvas once it shows something new (not black, not the last one
// taken) and has not changed for 600 ms, the viewer waiting for input.
let lastStill = null;
async function stillCanvas() {
  let last = null, since = Date.now();
  for (const end = Date.now() + 15000; Date.now() < end; await sleep(100)) {
    const c = await canvasRgba();
    const rgba = Buffer.from(c.data, 'base64');
    const fresh = rgba.some((v, k) => (k & 3) !== 3 && v !== 0) && c.data !== lastStill;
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
  const r = await page.evaluate(() => { const b = document.getElementById('screen').getBoundingClientRect();
    return { left: b.left, top: b.top, sx: b.width / 640, sy: b.height / 480 }; });
  await page.mouse.click(r.left + (x + 0.25) * r.sx, r.top + (y + 0.25) * r.sy);  // rounded or cut: x
}
async function waitFile(file, ms = 10000) {
  for (let t = 0; t < ms; t += 100) {
    if (fs.existsSync(file)) return fs.readFileSync(file);
    await sleep(100);
  }
  return null;
}

const demo = path.join(work, 'demo');
try {
  console.log('web_test: the demo, against the headless runner');
  const head = runHeadless('session', 'wait 2500\nshot 1.png\n' + press('pgdn') + 'shot 2.png\n' + press('pgup') +
    'shot 3.png\n' + click(...FORWARD) + 'shot 4.png\n' + click(...BACK) + 'shot 5.png\n' + click(...PRINT) +
    'wait 3000\n' + press('esc') + 'wait 3000\n', demo);

  await page.goto(url + 'index.html', { waitUntil: 'load' });
  if (!(await waitState('running'))) fail(`state ${await state()}, not running`);
  sameAsShot('after the fade-in', await stillCanvas(), head.shot('1.png'));
  // Waiting for input, the page does no work: no frame per retrace.
  let idle = false;
  for (let t = 0; t < 5000 && !idle; t += 100, await sleep(100)) idle = await page.evaluate(() => document.body.dataset.idle === 'true');
  const frames0 = await page.evaluate(() => window.tviewtmFrames);
  await sleep(2000);
  const idleFrames = (await page.evaluate(() => window.tviewtmFrames)) - frames0;
  if (!idle || idleFrames > 20) fail(`while the viewer waits for input: data-idle ${idle}, ${idleFrames} frames in 2 s`);
  else pass(`idle while the viewer waits for input: ${idleFrames} frames in 2 s`);
  await page.keyboard.press('PageDown');
  sameAsShot('after Page Down', await stillCanvas(), head.shot('2.png'));
  await page.keyboard.press('PageUp');
  sameAsShot('after Page Up', await stillCanvas(), head.shot('3.png'));
  await clickPicture(...FORWARD);
  sameAsShot('after a click on the forward arrow', await stillCanvas(), head.shot('4.png'));
  await clickPicture(...BACK);
  sameAsShot('after a click on the back arrow', await stillCanvas(), head.shot('5.png'));
  const scrolled = await page.evaluate(() => [window.scrollX, window.scrollY, document.scrollingElement.scrollTop]);
  if (scrolled.some((v) => v !== 0)) fail(`the page scrolled: ${scrolled}`);

  await clickPicture(...PRINT);
  await page.waitForSelector('a[download="printout-001.prn"]', { timeout: 15000 });
  await page.click('a[download="printout-001.prn"]');
  await page.click('a[download="printout-001.txt"]');
  const prn = await waitFile(path.join(downloads, 'printout-001.prn'));
  const want = head.printer();
  if (!prn) fail('no printout-001.prn was downloaded');
  else if (!want.length) fail('the headless run printed nothing');
  else if (Buffer.compare(prn, want) !== 0) fail(`printout-001.prn: ${prn.length} bytes, the runner's capture ${want.length}, not the same`);
  else pass(`printout-001.prn equals the runner's --printer capture (${prn.length} bytes)`);
  const txt = await waitFile(path.join(downloads, 'printout-001.txt'));
  if (!txt || !prn) {
    fail('no printout-001.txt was downloaded');
  } else {
    // The same text: CR dropped, LF and FF kept, printable ASCII as it is,
    // every other byte one character of code page 437.
    const chars = Array.from(txt.toString('utf8')), bytes = Array.from(prn).filter((b) => b !== 13);
    const bad = bytes.findIndex((b, k) => (b === 10 || b === 12 || (b >= 32 && b < 127))
      ? chars[k] !== String.fromCharCode(b) : !(chars[k] && chars[k].codePointAt(0) >= 127));
    if (chars.length !== bytes.length || bad >= 0) fail(`printout-001.txt is not the printout's text (at ${bad})`);
    else pass('printout-001.txt is the same text in UTF-8');
  }

  await page.keyboard.press('Escape');
  if (await waitState('ended')) pass('Esc ends the program: state ended');
  else fail(`after Esc the state is ${await state()}`);
  const visible = await page.evaluate(() => getComputedStyle(document.getElementById('restart')).display !== 'none');
  if (!visible) fail('no restart button after the end');
  await page.click('#restart');
  if (!(await waitState('running'))) fail(`after restart the state is ${await state()}`);
  sameAsShot('after the restart', await stillCanvas(), head.shot('1.png'));

  console.log('web_test: touch');
  const r = await page.evaluate(() => { const b = document.getElementById('screen').getBoundingClientRect();
    return { left: b.left, top: b.top }; });
  await page.touchscreen.tap(r.left + FORWARD[0] + 0.25, r.top + FORWARD[1] + 0.25);
  sameAsShot('a tap on the forward arrow: as the click', await stillCanvas(), head.shot('4.png'));
  const finger = (x, y, id) => ({ x: r.left + x, y: r.top + y, id });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [finger(200, 200, 1), finger(260, 200, 2)] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  if (await waitState('ended')) pass('a two-finger tap is the right button: the program ends');
  else fail(`after a two-finger tap the state is ${await state()}`);

  console.log('web_test: an article chosen with the file button');
  const chosen = path.join(work, 'chosen');
  fs.mkdirSync(chosen, { recursive: true });
  const lines = ['^1Chosen with the file button', '', ...Array.from({ length: 30 }, (_, i) => `^${i % 6}line ${i + 1}`)];
  fs.writeFileSync(path.join(chosen, 'MINE.TXT'), lines.join('\n') + '\n');
  for (const p of ['plomvex3.vxg', 'plomvex4.vxg']) fs.copyFileSync(path.join(demo, p), path.join(chosen, p));
  const headMine = runHeadless('mine', 'wait 2500\nshot 1.png\n' + press('esc'), chosen, 'MINE.TXT');
  const input = await page.$('#files');
  await input.uploadFile(path.join(chosen, 'MINE.TXT'));
  await sleep(300);
  if (!(await waitState('running'))) fail(`after choosing a file the state is ${await state()}`);
  sameAsShot('the chosen article', await stillCanvas(), headMine.shot('1.png'));

  console.log('web_test: an article dropped onto the page');
  await page.keyboard.press('Escape');
  await waitState('ended');
  const text = fs.readFileSync(path.join(chosen, 'MINE.TXT')).toString('latin1');
  await page.evaluate((t) => {
    const dt = new DataTransfer();
    dt.items.add(new File([Uint8Array.from(t, (c) => c.charCodeAt(0))], 'MINE.TXT'));
    document.getElementById('stage').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, text);
  if (!(await waitState('running'))) fail(`after a drop the state is ${await state()}`);
  lastStill = null;
  sameAsShot('the dropped article', await stillCanvas(), headMine.shot('1.png'));

  console.log('web_test: the scale');
  for (const [w, h, want, rendering] of [[1400, 1100, '1280x960', 'pixelated'], [1000, 700, '640x480', 'pixelated'],
                                         [500, 420, null, 'auto']]) {
    await page.setViewport({ width: w, height: h });
    await sleep(200);
    const got = await page.evaluate(() => { const c = document.getElementById('screen'), b = c.getBoundingClientRect();
      return { size: `${b.width}x${b.height}`, ratio: b.width / b.height, rendering: getComputedStyle(c).imageRendering }; });
    const ok = (want ? got.size === want : Math.abs(got.ratio - 4 / 3) < 0.01 && parseFloat(got.size) < 640) &&
               got.rendering === rendering;
    if (ok) pass(`a ${w}x${h} page shows the picture at ${got.size}, ${got.rendering}`);
    else fail(`a ${w}x${h} page shows the picture at ${got.size}, ${got.rendering}`);
  }
  await page.setViewport({ width: 1000, height: 700 });

  const altEnter = async () => {
    await page.keyboard.down('Alt');
    await page.keyboard.press('Enter');
    await page.keyboard.up('Alt');
    await sleep(300);
    return page.evaluate(() => (document.fullscreenElement ? document.fullscreenElement.id : ''));
  };
  const on = await altEnter(), off = await altEnter();
  if (on === 'stage' && off === '') pass('Alt+Enter toggles fullscreen');
  else fail(`Alt+Enter: fullscreen element "${on}", then "${off}"`);

  console.log('web_test: pictures in capitals');
  await page.goto(url + 'index.html?article=t/caps/ARTICLE.TXT', { waitUntil: 'load' });
  if (!(await waitState('running'))) fail(`with pictures in capitals the state is ${await state()}`);
  lastStill = null;
  sameAsShot('pictures named PLOMVEX3.VXG and PLOMVEX4.VXG', await stillCanvas(), head.shot('1.png'));

  console.log('web_test: missing files');
  const nopic = runHeadless('nopic', 'wait 3000\n', path.join(work, 'site', 't', 'nopic'));
  await page.goto(url + 'index.html?article=t/nopic/ARTICLE.TXT', { waitUntil: 'load' });
  if (!(await waitState('ended'))) fail(`without pictures the state is ${await state()}`);
  const shown = await page.evaluate(() => document.getElementById('console').textContent);
  if (!nopic.stdout.trim()) fail('the headless runner printed no message without pictures');
  else if (shown !== nopic.stdout) fail(`#console shows ${JSON.stringify(shown)}, the program said ${JSON.stringify(nopic.stdout)}`);
  else pass(`a missing picture: #console shows the program's message ${JSON.stringify(shown)}`);

  await page.goto(url + 'index.html?article=t/none/NOPE.TXT', { waitUntil: 'load' });
  if (!(await waitState('ended'))) fail(`for an unfetchable article the state is ${await state()}`);
  const msg = await page.evaluate(() => document.getElementById('message').textContent);
  if (!/Cannot load the article "t\/none\/NOPE\.TXT": HTTP 404/.test(msg)) fail(`the page says ${JSON.stringify(msg)}`);
  else pass(`an unfetchable article: ${JSON.stringify(msg)}`);
} catch (e) {
  fail(e.stack || String(e));
} finally {
  await browser.close();
}
if (failures) {
  console.log(`web_test: FAILED (${failures})`);
  process.exit(1);
}
console.log('web_test: passed');
