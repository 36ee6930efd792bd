// Figures of the web page in Debian's chromium (headless): time from
// navigation to the first frame of the fade-in (the page's performance mark
// "tviewtm-first-fade-frame", against navigation start), over several fresh
// browser contexts; and the CPU time of the page over 10 s of idle reading,
// from the browser's own metrics (Performance.getMetrics: TaskDuration, the
// main thread's busy time, and ProcessTime, the whole renderer's) with the
// animation frames it took; and the picture's size in three viewports.
//   node tools/web_figures.mjs URL [RUNS] [IDLE_SECONDS]
import puppeteer from 'puppeteer-core';

const [url, runsArg, secondsArg] = process.argv.slice(2);
const runs = Number(runsArg || 9), seconds = Number(secondsArg || 10);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-extensions', '--disable-quic',
         '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});

async function firstFrame(page) {
  for (let t = 0; t < 10000; t += 20) {
    const m = await page.evaluate(() => performance.getEntriesByName('tviewtm-first-fade-frame').map((e) => e.startTime));
    if (m.length) return m[0];
    await sleep(20);
  }
  throw new Error('no fade-in within 10 s');
}

try {
  const times = [];
  for (let i = 0; i < runs; ++i) {
    const context = await browser.createBrowserContext();  // nothing cached
    const page = await context.newPage();
    await page.setViewport({ width: 1000, height: 700 });
    await page.goto(url, { waitUntil: 'load' });
    times.push(await firstFrame(page));
    await context.close();
  }
  const sorted = [...times].sort((a, b) => a - b);
  console.log(`first frame of the fade-in after navigation: median ${sorted[Math.floor(runs / 2)].toFixed(0)} ms ` +
              `(min ${sorted[0].toFixed(0)}, max ${sorted[runs - 1].toFixed(0)}, ${runs} fresh loads)`);

  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 700 });
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  await page.goto(url, { waitUntil: 'load' });
  await firstFrame(page);
  await sleep(3000);  // past the fade-in: from here on the reader reads
  const metrics = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const frames = () => page.evaluate(() => window.tviewtmFrames);
  const a = await metrics(), fa = await frames();
  await sleep(seconds * 1000);
  const b = await metrics(), fb = await frames();
  const wall = b.Timestamp - a.Timestamp;
  const pct = (k) => (100 * (b[k] - a[k]) / wall).toFixed(2);
  console.log(`idle reading, ${wall.toFixed(1)} s: main thread (TaskDuration) ${pct('TaskDuration')} % of a core, ` +
              `script ${pct('ScriptDuration')} %, whole renderer (ProcessTime) ${pct('ProcessTime')} %, ` +
              `${fb - fa} animation frames`);
  for (const [w, h, dpr, touch] of [[1920, 937, 1, false], [1366, 768, 1, false], [390, 844, 3, true]]) {
    await page.setViewport({ width: w, height: h, deviceScaleFactor: dpr, isMobile: touch, hasTouch: touch });
    await page.goto(url, { waitUntil: 'load' });
    await sleep(500);
    const b = await page.evaluate(() => { const c = document.getElementById('screen'), r = c.getBoundingClientRect();
      return { w: r.width, h: r.height, cw: c.width, ch: c.height }; });
    console.log(`picture in a ${w} x ${h} viewport (${dpr} device pixels per pixel): ${b.w} x ${b.h}, ` +
                `${(100 * b.h / h).toFixed(0)} % of its height, ${(100 * b.w / w).toFixed(0)} % of its width; canvas ${b.cw} x ${b.ch}`);
  }
} finally {
  await browser.close();
}
