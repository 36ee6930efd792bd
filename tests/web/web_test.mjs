// The web page in Debian's chromium (headless, driven by puppeteer-core)
// against the headless runner on the same input: canvas pixels by keys,
// clicks, taps, swipes and the wheel, at every size; printout bytes, the
// print view and the notice; the end panel, back and a restart; keyboard,
// Tab, help and axe-core; the screen's text and Ctrl+C; loading progress and
// the messages for bad input.
//   node tests/web/web_test.mjs URL TVIEWTM WORKDIR
// URL serves build-web/site with the demo in demo/ and the fixtures of
// tests/web/web_test.sh in t/; TVIEWTM is the native viewer; WORKDIR is
// scratch space that holds a copy of the demo in WORKDIR/demo.
import fs from 'node:fs';
import path from 'node:path';
import { headlessRunner, launch, pageTools, sleep } from './web_common.mjs';

const [url, tviewtm, work] = process.argv.slice(2);
let failures = 0;
const fail = (what) => { console.log(`  FAILED: ${what}`); ++failures; };
const pass = (what) => console.log(`  ok: ${what}`);

const press = (k) => `press ${k}\nwait 50\nrelease ${k}\nwait 1500\n`;
const click = (x, y) => `mouse ${x} ${y}\nwait 20\nbutton left down\nwait 50\nbutton left up\nwait 1500\n`;
const FORWARD = [590, 440], BACK = [495, 440], PRINT = [70, 440];

// --- the page ---
const browser = await launch();
const page = await browser.newPage();
page.on('pageerror', (e) => fail(`page error: ${e.message}`));
await page.setViewport({ width: 1000, height: 700 });  // room for 1x, not 2x
const downloads = path.join(work, 'downloads');
fs.mkdirSync(downloads, { recursive: true });
const cdp = await page.createCDPSession();
await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });

const { state, waitState, stillCanvas, forgetStill, sameAsShot, clickPicture, pictureToPage, swipe } =
  pageTools(page, cdp, { fail, pass });
const runHeadless = headlessRunner(tviewtm, work);
async function waitFile(file, ms = 10000) {
  for (let t = 0; t < ms; t += 100) {
    if (fs.existsSync(file)) return fs.readFileSync(file);
    await sleep(100);
  }
  return null;
}

// The pages of an article as the viewer draws them, as #text reads them:
// 90-byte lines, colour codes dropped, 80 columns, code page 437 in UTF-8.
const CP437_HIGH = 'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ';
function drawnPages(bytes) {  // ink of colour 0 on a page after the first: the cleared ground
  const slots = [];
  let line = [];
  for (const b of bytes) {
    if (b === 26) break;
    if (b === 13) continue;
    if (b === 10) { slots.push(line); line = []; continue; }
    if (line.length === 90) { slots.push(line); line = []; }
    line.push(b);
  }
  const code = (c) => c === 0x5E || c === 0xF8;
  const drawn = (l, later) => {
    let out = '', raw = false, colour = 255;
    for (let pos = 0, column = 0; pos < l.length && l[pos] !== 0 && column < 80;) {
      const c = l[pos];
      if (code(c) && l[pos + 1] === 0x30 && (l[pos + 2] === 0x30 || l[pos + 2] === 0x31)) { raw = l[pos + 2] === 0x31; pos += 3; continue; }
      if (code(c) && !raw) {
        if (l[pos + 1] === undefined || l[pos + 1] === 0) break;
        colour = (c === 0x5E ? l[pos + 1] + 202 : l[pos + 1]) & 255;
        pos += 2;
        continue;
      }
      out += later && colour === 0 ? ' ' : c >= 0x80 ? CP437_HIGH[c - 0x80] : c >= 0x20 && c < 0x7F ? String.fromCharCode(c) : c === 0 ? ' ' : '?';
      ++pos, ++column;
    }
    return out.replace(/ +$/, '');
  };
  const pages = [];
  for (let k = 0; k < slots.length; k += 25) {
    pages.push(slots.slice(k, k + 25).map((l) => drawn(l, k > 0)).join('\n').replace(/\n+$/, '') + '\n');
  }
  return pages;
}
async function waitText(want, ms = 8000) {
  let got = '';
  for (const end = Date.now() + ms; Date.now() < end; await sleep(100)) {
    got = await page.evaluate(() => document.getElementById('text').textContent);
    if (got === want) return got;
  }
  return got;
}
const focusedId = () => page.evaluate(() => document.activeElement.id);

// Two fingers spreading apart: the browser's zoom, not the right button.
async function pinch(x, y) {
  const c = await pictureToPage(x, y);
  const at = (d) => [{ x: c.x - d, y: c.y, id: 1 }, { x: c.x + d, y: c.y, id: 2 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(20) });
  for (let d = 30; d <= 120; d += 10) await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(d) });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}
// Alt+Enter, then the fullscreen element once it has changed (or 3 s passed).
const altEnter = async () => {
  const now = () => page.evaluate(() => (document.fullscreenElement ? document.fullscreenElement.id : ''));
  const before = await now();
  await page.keyboard.down('Alt');
  await page.keyboard.press('Enter');
  await page.keyboard.up('Alt');
  let after = before;
  for (const end = Date.now() + 3000; after === before && Date.now() < end; await sleep(50)) after = await now();
  return after;
};
// axe-core over the page as it is now: no violations.
const axeSource = fs.readFileSync(path.join(path.dirname(new URL(import.meta.url).pathname), '../../node_modules/axe-core/axe.min.js'), 'utf8');
async function axe(what) {
  const found = await page.evaluate(async (src) => {
    if (!window.axe) (0, eval)(src);
    const r = await window.axe.run(document);
    return r.violations.map((v) => `${v.id} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`);
  }, axeSource);
  if (found.length) fail(`axe-core on ${what}: ${found.join('; ')}`);
  else pass(`axe-core on ${what}: no violations`);
}

const demo = path.join(work, 'demo');
try {
  console.log('web_test: the demo, against the headless runner');
  const head = runHeadless('session', 'wait 2500\nshot 1.png\n' + press('pgdn') + 'shot 2.png\n' + press('pgup') +
    'shot 3.png\n' + click(...FORWARD) + 'shot 4.png\n' + click(...BACK) + 'shot 5.png\n' + click(...PRINT) +
    'wait 3000\n' + press('esc') + 'wait 3000\n', demo, 'VORWORT.TXT');

  await page.goto(url + 'index.html', { waitUntil: 'load' });
  if (!(await waitState('running'))) fail(`state ${await state()}, not running`);
  sameAsShot('after the fade-in', await stillCanvas(), head.shot('1.png'));
  // Waiting for input, the page does no work: no animation frames until input.
  let idle = false;
  for (let t = 0; t < 5000 && !idle; t += 100, await sleep(100)) idle = await page.evaluate(() => document.body.dataset.idle === 'true');
  const frames0 = await page.evaluate(() => window.tviewtmFrames);
  await sleep(2000);
  const idleFrames = (await page.evaluate(() => window.tviewtmFrames)) - frames0;
  if (!idle || idleFrames > 5) fail(`while the viewer waits for input: data-idle ${idle}, ${idleFrames} frames in 2 s`);
  else pass(`idle while the viewer waits for input: ${idleFrames} frames in 2 s`);
  const focused = await page.evaluate(() => document.activeElement.id);
  if (focused !== 'screen') fail(`at the start the focus is on "${focused}", not the picture`);
  await page.keyboard.press('PageDown');
  sameAsShot('after Page Down', await stillCanvas(), head.shot('2.png'));
  await page.keyboard.press('PageUp');
  sameAsShot('after Page Up', await stillCanvas(), head.shot('3.png'));
  // A swipe up types Page Down, a wheel notch up Page Up: as the keys.
  await swipe(320, 300, 320, 150);
  sameAsShot('after a swipe up: as Page Down', await stillCanvas(), head.shot('2.png'));
  const corner = await pictureToPage(0, 0);  // where the pointer is
  await page.mouse.move(corner.x, corner.y);
  await page.mouse.wheel({ deltaY: -100 });
  sameAsShot('after a wheel notch up: as Page Up', await stillCanvas(), head.shot('3.png'));
  await clickPicture(...FORWARD);
  sameAsShot('after a click on the forward arrow', await stillCanvas(), head.shot('4.png'));
  await clickPicture(...BACK);
  sameAsShot('after a click on the back arrow', await stillCanvas(), head.shot('5.png'));
  const scrolled = await page.evaluate(() => [window.scrollX, window.scrollY, document.scrollingElement.scrollTop]);
  if (scrolled.some((v) => v !== 0)) fail(`the page scrolled: ${scrolled}`);

  await clickPicture(...PRINT);
  await page.waitForSelector('#printout:not([hidden])', { timeout: 15000 });
  const names = await page.evaluate(() => [document.getElementById('printout-prn').download, document.getElementById('printout-txt').download]);
  if (/^VORWORT-\d+\.prn$/.test(names[0]) && names[1] === names[0].replace(/prn$/, 'txt')) pass(`the printout notice offers ${names.join(', ')}`);
  else fail(`the printout notice offers ${names.join(', ')}`);
  await page.click('#printout-prn');
  await page.click('#printout-txt');
  const prn = await waitFile(path.join(downloads, names[0]));
  const want = head.printer();
  if (!prn) fail(`no ${names[0]} was downloaded`);
  else if (!want.length) fail('the headless run printed nothing');
  else if (Buffer.compare(prn, want) !== 0) fail(`${names[0]}: ${prn.length} bytes, the runner's capture ${want.length}, not the same`);
  else pass(`${names[0]} equals the runner's --printer capture (${prn.length} bytes)`);
  const txt = await waitFile(path.join(downloads, names[1]));
  // The print view: the printout's text, a sheet per 72 lines and at each form feed.
  await page.evaluate(() => { window.print = () => { window.printed = true; }; });
  await page.click('#print');
  const sheets = await page.evaluate(() => ({ printed: window.printed, pages: [...document.querySelectorAll('#printview pre')].map((p) => p.textContent) }));
  if (txt) {
    const parts = txt.toString('utf8').replace(/\f$/, '').split('\f').map((t) => t.replace(/\n$/, ''));
    const ok = sheets.printed && sheets.pages.every((p) => p.split('\n').length <= 72) && sheets.pages.join('\n') === parts.join('\n');
    if (ok) pass(`the print view holds the printout's text on ${sheets.pages.length} sheets`);
    else fail(`the print view (${sheets.pages.length} sheets, printed ${sheets.printed}) is not the printout's text`);
  }
  if (!txt || !prn) {
    fail(`no ${names[1]} was downloaded`);
  } else {
    // The same text: CR dropped, LF and FF kept, printable ASCII as it is,
    // every other byte one character of code page 437.
    const chars = Array.from(txt.toString('utf8')), bytes = Array.from(prn).filter((b) => b !== 13);
    const bad = bytes.findIndex((b, k) => (b === 10 || b === 12 || (b >= 32 && b < 127))
      ? chars[k] !== String.fromCharCode(b) : !(chars[k] && chars[k].codePointAt(0) >= 127));
    if (chars.length !== bytes.length || bad >= 0) fail(`${names[1]} is not the printout's text (at ${bad})`);
    else pass(`${names[1]} is the same text in UTF-8`);
  }

  await page.focus('#screen');
  await altEnter();
  const inFull = await pictureToPage(320, 240);
  await page.mouse.click(inFull.x, inFull.y, { button: 'right' });
  if (await waitState('ended')) pass('the right button in fullscreen ends the program: state ended');
  else fail(`after the right button the state is ${await state()}`);
  const end = await page.evaluate(() => ({ panel: !document.getElementById('ended').hidden, focus: document.activeElement.id,
    full: !!document.fullscreenElement }));
  if (end.panel && end.focus === 'restart' && !end.full) pass('the end, from fullscreen: fullscreen left, the ended panel with Restart focused');
  else fail(`after the end: ${JSON.stringify(end)}`);
  await axe('the ended panel');
  await page.keyboard.press('Enter');
  if (!(await waitState('running'))) fail(`after restart the state is ${await state()}`);
  sameAsShot('after the restart', await stillCanvas(), head.shot('1.png'));

  console.log('web_test: touch');
  const fwd = await pictureToPage(...FORWARD);
  await page.touchscreen.tap(fwd.x, fwd.y);
  sameAsShot('a tap on the forward arrow: as the click', await stillCanvas(), head.shot('4.png'));
  const f1 = await pictureToPage(200, 200), f2 = await pictureToPage(260, 200);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ ...f1, id: 1 }, { ...f2, id: 2 }] });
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
  forgetStill();
  sameAsShot('the dropped article', await stillCanvas(), headMine.shot('1.png'));

  console.log('web_test: the picture fills the window');
  // The largest 4:3 beside the controls; the canvas at the next whole
  // multiple of device pixels.
  for (const [w, h, dpr, touch] of [[1920, 937, 1, false], [1366, 768, 1, false], [390, 844, 3, true], [844, 390, 3, true],
                                    [1000, 700, 1.25, false]]) {
    await page.setViewport({ width: w, height: h, deviceScaleFactor: dpr, isMobile: touch, hasTouch: touch });
    await sleep(300);
    const got = await page.evaluate(() => { const c = document.getElementById('screen'), b = c.getBoundingClientRect();
      const t = document.getElementById('text');
      return { w: b.width, h: b.height, cw: c.width, ch: c.height, text: t.getBoundingClientRect().height, font: parseFloat(getComputedStyle(t).fontSize) }; });
    // Upright on a phone the screen's text is shown under the picture, in letters that can be read.
    if (touch && w < h && !(got.text >= 300 && got.font >= 14)) fail(`${w}x${h}: the text under the picture is ${got.text} px high in ${got.font} px letters`);
    const k = Math.ceil(got.w * dpr / 640 - 1e-3);
    const fills = touch ? (w < h ? got.w === w : got.h === h) : got.h >= 0.85 * h;
    const what = `${w}x${h} at ${dpr} device pixels per pixel: the picture ${got.w}x${got.h} (${(100 * got.h / h).toFixed(0)} % of the height), canvas ${got.cw}x${got.ch}`;
    if (fills && Math.abs(got.w / got.h - 4 / 3) < 0.01 && got.cw === 640 * k && got.ch === 480 * k) pass(what);
    else fail(what);
  }
  await page.setViewport({ width: 1000, height: 700 });
  // (A change to touch emulation reloaded the page: the demo again.)
  sameAsShot('read back at another scale', await stillCanvas(true), head.shot('1.png'));

  await page.focus('#screen');
  const on = await altEnter(), off = await altEnter();
  if (on === 'stage' && off === '') pass('Alt+Enter toggles fullscreen');
  else fail(`Alt+Enter: fullscreen element "${on}", then "${off}"`);

  // Last on this page: the browser may zoom.
  await pinch(320, 240);
  await sleep(1500);
  if ((await state()) === 'running') pass('a pinch leaves the program running');
  else fail(`after a pinch the state is ${await state()}`);

  console.log('web_test: keyboard, the screen\'s text, help, the page\'s names');
  await page.goto(url + 'index.html?lang=de&printout=t/MADE', { waitUntil: 'load' });
  await waitState('running');
  await stillCanvas(true);
  const names0 = await page.evaluate(() => ({ title: document.title, lang: document.getElementById('text').lang,
    description: document.querySelector('meta[name=description]').content, pdf: document.getElementById('printout-pdf').href, icon: document.querySelector('link[rel=icon]').href.slice(0, 19) }));
  if (names0.title === 'VORWORT.TXT — tviewtm' && names0.lang === 'de' && names0.description && names0.icon === 'data:image/svg+xml,' &&
      names0.pdf.endsWith('/t/MADE.pdf')) {
    pass(`title "${names0.title}", the text's lang "de", a description, an icon of our own, ?printout= offers ${names0.pdf}`);
  } else {
    fail(`names: ${JSON.stringify(names0)}`);
  }
  await axe('the running page');
  // Tab moves through every control with a visible ring, and back.
  const ring = () => page.evaluate(() => { const e = document.activeElement, r = e.id === 'files' ? e.parentElement : e;
    return getComputedStyle(r).outlineStyle !== 'none' && parseFloat(getComputedStyle(r).outlineWidth) >= 2; });
  const order = [];
  for (let i = 0; i < 4; ++i) {
    await page.keyboard.press('Tab');
    order.push(await focusedId() + ((await ring()) ? '' : ' (no ring)'));
  }
  await page.keyboard.down('Shift');
  for (let i = 0; i < 4; ++i) await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  const backTo = await focusedId();
  if (order.slice(0, 3).join() === 'fullscreen,files,help' && backTo === 'screen') pass(`Tab: screen, ${order.slice(0, 3).join(', ')}; Shift+Tab back to the screen`);
  else fail(`Tab goes ${order.join(', ')}; Shift+Tab back to "${backTo}"`);
  // #text: every page of the demo as drawn (the pointer off the text).
  const away = await pictureToPage(320, 470);
  await page.mouse.move(away.x, away.y);
  await page.focus('#screen');
  const pages = drawnPages(fs.readFileSync(path.join(demo, 'VORWORT.TXT')));
  let pagesOk = 0;
  for (let i = 0; i < pages.length; ++i) {
    if (i) await page.keyboard.press('PageDown');
    const got = await waitText(pages[i]);
    if (got === pages[i]) ++pagesOk;
    else {
      let at = 0;
      while (got[at] === pages[i][at]) ++at;
      fail(`#text on page ${i + 1} at ${at}: ${JSON.stringify(got.slice(at - 20, at + 60))}, drawn ${JSON.stringify(pages[i].slice(at - 20, at + 60))}`);
    }
  }
  if (pagesOk === pages.length) pass(`#text equals the drawn lines on all ${pages.length} pages of the demo`);
  // Ctrl+C on the picture copies it.
  await page.evaluate(() => {
    window.copied = null;
    document.addEventListener('copy', (e) => { window.copied = e.clipboardData.getData('text/plain'); }, { once: true });
  });
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyC');
  await page.keyboard.up('Control');
  let copied = null;
  for (const end = Date.now() + 3000; copied === null && Date.now() < end; await sleep(50)) copied = await page.evaluate(() => window.copied);
  const lastPage = await page.evaluate(() => document.getElementById('text').textContent);
  if (copied === lastPage && lastPage) pass('Ctrl+C on the picture copies #text');
  else fail(`Ctrl+C copied ${JSON.stringify(copied && copied.slice(0, 80))}`);
  // Help: a panel; no key reaches the PC while it is open; Esc closes it.
  await page.click('#help');
  const help = await page.evaluate(() => ({ open: !document.getElementById('helppanel').hidden, focus: document.activeElement.id }));
  if (!help.open || help.focus !== 'help-close') fail(`help: ${JSON.stringify(help)}`);
  await axe('the help panel');
  await page.evaluate(() => document.getElementById('screen').focus());
  await page.keyboard.press('PageUp');
  await page.keyboard.press('Escape');
  const panelOpen = () => page.evaluate(() => !document.getElementById('helppanel').hidden);
  for (const end = Date.now() + 3000; (await panelOpen()) && Date.now() < end;) await sleep(50);
  const after = await page.evaluate(() => ({ open: !document.getElementById('helppanel').hidden, text: document.getElementById('text').textContent,
    state: document.body.dataset.state, focus: document.activeElement.id }));
  // The PageUp pressed while help was open must not have reached the PC: one
  // PageUp now, and once the viewer waits for input again (all keys taken)
  // it shows the page before the last, not the one before that.
  await page.keyboard.press('PageUp');
  await stillCanvas();
  const back = await page.evaluate(() => document.getElementById('text').textContent);
  if (help.open && !after.open && after.text === lastPage && after.state === 'running' && after.focus === 'screen' &&
      back === pages[pages.length - 2]) {
    pass('help opens a panel, keys do not reach the viewer while it is open, Esc closes it');
  } else {
    fail(`help: open ${help.open}, then ${JSON.stringify({ ...after, text: after.text === lastPage, back: back === pages[pages.length - 2] })}`);
  }

  console.log('web_test: an article with umlauts and box-drawing characters');
  const boxes = Buffer.from('^1\x8Erger \x81ber Gr\x94\xE1e: \x84\x94\x81\x99\x9A\n\xDA\xC4\xC4\xBF ^2\xC9\xCD\xBB \xB3x\xB3 \xC3\xC5\xB4\n' +
    '\xC0\xC4\xC4\xD9 ^3\xC8\xCD\xBC und ^4Farben\n', 'latin1');
  fs.writeFileSync(path.join(chosen, 'BOXES.TXT'), boxes);
  await (await page.$('#files')).uploadFile(path.join(chosen, 'BOXES.TXT'));
  await waitState('running');
  await stillCanvas(true);  // the pointer is placed after the fade-in
  await page.mouse.move(away.x + 5, away.y);
  await page.mouse.move(away.x, away.y);
  const boxText = await waitText(drawnPages(boxes)[0]);
  if (boxText === drawnPages(boxes)[0]) pass(`#text reads ${JSON.stringify(boxText)}`);
  else fail(`#text reads ${JSON.stringify(boxText)}, drawn ${JSON.stringify(drawnPages(boxes)[0])}`);

  console.log('web_test: back to the contents');
  await page.goto(url + 'index.html?back=t/back.html', { waitUntil: 'load' });
  await waitState('running');
  await stillCanvas(true);
  await page.keyboard.press('Escape');
  for (let t = 0; t < 10000 && !page.url().endsWith('/t/back.html'); t += 100) await sleep(100);
  if (page.url().endsWith('/t/back.html')) pass('?back=t/back.html: the end goes back there');
  else fail(`?back=t/back.html: at the end the page is ${page.url()}`);
  await page.goto(url + 'index.html?back=https://example.com/', { waitUntil: 'load' });
  await waitState('running');
  await stillCanvas(true);
  await page.keyboard.press('Escape');
  await waitState('ended');
  const foreign = await page.evaluate(() => ({ back: !document.getElementById('back').hidden, at: location.pathname }));
  if (!foreign.back && foreign.at.endsWith('/index.html')) pass('?back= to another site is not followed');
  else fail(`?back=https://example.com/: ${JSON.stringify(foreign)}`);

  console.log('web_test: pictures in capitals');
  await page.goto(url + 'index.html?article=t/caps/ARTICLE.TXT', { waitUntil: 'load' });
  if (!(await waitState('running'))) fail(`with pictures in capitals the state is ${await state()}`);
  forgetStill();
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
  const msg = await page.evaluate(() => document.getElementById('ended-why').textContent);
  if (!/Cannot load the article "t\/none\/NOPE\.TXT": HTTP 404/.test(msg)) fail(`the page says ${JSON.stringify(msg)}`);
  else pass(`an unfetchable article: ${JSON.stringify(msg)}`);

  console.log('web_test: bad input in words');
  for (const [article, where, want, running] of [
    ['t/', 'ended-why', /a web page \(HTML\), not an article/, false],
    ['t/utf8/ARTICLE.TXT', 'message', /looks like UTF-8.*code page 437.*tvmag convert/, true],
    ['t/long/ARTICLE.TXT', 'message', /700 lines; the viewer shows the first 600/, true],
    ['t/caps/article.txt', 'message', /^$/, true],
  ]) {
    await page.goto(url + 'index.html?article=' + article, { waitUntil: 'load' });
    await waitState(running ? 'running' : 'ended');
    const said = await page.evaluate((id) => document.getElementById(id).textContent, where);
    if (want.test(said) && (await state()) === (running ? 'running' : 'ended')) pass(`?article=${article}: ${JSON.stringify(said)}, ${await state()}`);
    else fail(`?article=${article}: ${JSON.stringify(said)}, ${await state()}`);
  }

  console.log('web_test: loading at 1.5 Mbit/s');
  await page.setCacheEnabled(false);  // the bytes come over the slow line, not from the cache
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 40, downloadThroughput: 1.5e6 / 8, uploadThroughput: 1e6 / 8 });
  await page.goto(url + 'index.html', { waitUntil: 'domcontentloaded' });
  let loading = '';
  for (let t = 0; t < 10000 && !/\d+ of \d+ KB/.test(loading); t += 20, await sleep(20)) {
    loading = await page.evaluate(() => (document.body.dataset.state === 'loading' ? document.getElementById('progress-text').textContent : ''));
  }
  if (/Loading VORWORT\.TXT, plomvex3\.vxg, plomvex4\.vxg and the emulated PC: \d+ of \d+ KB/.test(loading)) pass(`while loading: ${JSON.stringify(loading)}`);
  else fail(`while loading: ${JSON.stringify(loading)}`);
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  if (!(await waitState('running', 30000))) fail(`after loading slowly the state is ${await state()}`);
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
