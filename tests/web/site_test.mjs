// A site of `tvmag site` in Debian's chromium: axe-core on the table of
// contents and a text page, Read runs the viewer on the article (canvas
// against the headless runner's first screen), and its end returns to the
// table of contents with the next article marked.
//   node tests/web/site_test.mjs URL FIRST_RGB
// URL serves the site of tests/web/site_test.sh; FIRST_RGB is the runner's
// first screen of B-ZWEI.TXT as 640 x 480 RGB bytes, LIST_RGB plomvex's list.
// "Read the issue as on the disk" runs plomvex: its list, the second article
// in the viewer, axe-core on the page, the end back at the contents.
import fs from 'node:fs';
import { createRequire } from 'node:module';
import puppeteer from 'puppeteer-core';

const [url, firstRgb, listRgb] = process.argv.slice(2);
const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
let failures = 0;
const fail = (what) => { console.log(`  FAILED: ${what}`); ++failures; };
const pass = (what) => console.log(`  ok: ${what}`);

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-extensions', '--disable-quic',
         '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
const page = await browser.newPage();
page.on('pageerror', (e) => fail(`page error: ${e.message}`));

async function axe(what) {
  await page.addScriptTag({ content: axeSource });
  const r = await page.evaluate(async () => (await window.axe.run(document)).violations
    .map((v) => `${v.id}: ${v.nodes.length} (${v.nodes[0].target.join(' ')})`));
  if (r.length) fail(`${what}: axe-core: ${r.join('; ')}`);
  else pass(`${what}: axe-core finds no violation`);
}
async function noSidewaysScroll(what) {
  const w = await page.evaluate(() => [document.documentElement.scrollWidth, window.innerWidth]);
  if (w[0] > w[1]) fail(`${what}: ${w[0]} px wide in a ${w[1]} px window`);
  else pass(`${what}: no sideways scrolling at ${w[1]} px`);
}

// The program's picture: the canvas holds k x 640 by k x 480, each pixel a
// k x k block (or the picture itself).
async function canvasPicture() {
  return page.evaluate(() => {
    const c = document.getElementById('screen');
    const k = Math.max(1, Math.round(c.width / 640));
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const out = new Array(640 * 480 * 3);
    for (let y = 0; y < 480; ++y)
      for (let x = 0; x < 640; ++x)
        for (let j = 0; j < 3; ++j) out[(y * 640 + x) * 3 + j] = d[((y * k) * c.width + x * k) * 4 + j];
    return out;
  });
}

// Waits until the canvas shows the picture in `file` (RGB bytes).
async function canvasBecomes(file, what) {
  const shot = fs.readFileSync(file);
  let same = false, last = null;
  for (const end = Date.now() + 15000; Date.now() < end && !same; await sleep(200)) {
    last = await canvasPicture();
    same = last.length === shot.length && last.every((v, i) => v === shot[i]);
  }
  if (same) pass(`${what}: the canvas equals the headless screenshot`);
  else fail(`${what}: the canvas never equalled the headless screenshot (${last.filter((v, i) => v !== shot[i]).length} values differ)`);
}

try {
  console.log('site_test: the table of contents');
  await page.setViewport({ width: 1280, height: 800 });
  await page.goto(url + 'index.html', { waitUntil: 'load' });
  const titles = await page.$$eval('ol.toc h2', (h) => h.map((e) => e.textContent));
  const want = ['Grüße aus Köln', 'Zwei Seiten', 'Das volle Heft'];
  if (JSON.stringify(titles) !== JSON.stringify(want)) fail(`titles ${JSON.stringify(titles)}`);
  else pass('the titles in order');
  await axe('the table of contents');
  await page.setViewport({ width: 360, height: 740, isMobile: true, hasTouch: true });
  await noSidewaysScroll('the table of contents on a phone');

  console.log('site_test: a text page');
  await page.goto(url + 'b-zwei/index.html', { waitUntil: 'load' });
  await noSidewaysScroll('the text page on a phone');
  await page.setViewport({ width: 1280, height: 800 });
  await axe('the text page');

  console.log('site_test: Read');
  await page.goto(url + 'index.html', { waitUntil: 'load' });
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click('#a-2 a[href^="viewer/"]')]);
  await canvasBecomes(firstRgb, 'Read runs the viewer on the article');

  const pdf = await page.$eval('#printout-pdf', (a) => (a.hidden ? '' : a.href));
  if (pdf === url + 'b-zwei.pdf') pass('the viewer offers the site\'s own PDF of the printout');
  else fail(`the viewer's PDF link is "${pdf}", not the site's b-zwei.pdf`);

  const back = await page.evaluate(() => new URLSearchParams(location.search).get('back'));
  await page.focus('#screen').catch(() => {});
  const arrived = page.waitForNavigation({ waitUntil: 'load', timeout: 10000 }).then(() => true, () => false);
  await page.keyboard.press('Escape');
  if (await arrived) {
    const at = page.url();
    if (at === url + 'index.html#a-3') pass('Esc returns to the table of contents, the next article marked');
    else fail(`after Esc the page is ${at}, not the table of contents (back=${back})`);
  } else {
    fail(`Esc did not return to the table of contents (back=${back})`);
  }

  console.log('site_test: Read the issue as on the disk');
  await page.goto(url + 'index.html', { waitUntil: 'load' });
  const disk = await page.$$('a[href*="?issue="]');
  if (disk.length !== 1 || (await disk[0].evaluate((a) => a.textContent)) !== 'Read the issue as on the disk') {
    fail('the table of contents offers no "Read the issue as on the disk"');
  } else {
    await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), disk[0].click()]);
    // The host's mouse on the picture's top left pixel, where the program
    // puts its pointer.
    const box = await page.$eval('#screen', (c) => { const r = c.getBoundingClientRect(); return [r.left, r.top]; });
    await page.mouse.move(box[0] + 0.5, box[1] + 0.5);
    await canvasBecomes(listRgb, 'the main program\'s list');
    const title = await page.title();
    if (title === 'heft — plomvex') pass('the page is titled after the issue');
    else fail(`the page is titled "${title}"`);
    await axe('the page running the issue');
    await page.focus('#screen');
    await page.keyboard.press('ArrowDown');
    await sleep(200);
    await page.keyboard.press('Enter');
    await canvasBecomes(firstRgb, 'Down, Enter: the viewer on the second article');
    await page.keyboard.press('Escape');
    await sleep(3000);
    const arrived = page.waitForNavigation({ waitUntil: 'load', timeout: 10000 }).then(() => true, () => false);
    await page.keyboard.press('Escape');
    if (await arrived && page.url() === url + 'index.html') pass('Esc on the list returns to the table of contents');
    else fail(`after Esc on the list the page is ${page.url()}`);
  }
} catch (e) {
  fail(e.stack || String(e));
}
await browser.close();
if (failures) {
  console.log(`site_test: ${failures} failed`);
  process.exit(1);
}
console.log('site_test: passed');
