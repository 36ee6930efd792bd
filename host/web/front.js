// The page's front onto the emulated PC (host/web/web_main.cpp in WebAssembly):
// fetches or takes the article and the two pictures, starts the viewer,
// feeds it keys by position, the mouse, taps, swipes and the wheel, shows
// each emulated retrace on the canvas from requestAnimationFrame (none while
// the program only waits for input), and keeps the screen's text, the
// printouts and the page's panels.
'use strict';
(() => {
  // The viewer's constants (viewer/limits.h), written in by the build.
  const PICTURES = ['@TVIEWTM_POINTER_PICTURE@', '@TVIEWTM_SCREEN_PICTURE@'];
  const COVER = 'PLOMVEX.PCX';  // the main program's, in an issue
  const MAX_FILE = 4 << 20;  // far more than the viewer can read of an article or a picture
  const MAX_LINES = @TVIEWTM_MAX_LINES@, LINE_BYTES = @TVIEWTM_LINE_BYTES@;  // the viewer's text buffer
  const SHEET_LINES = @TVIEWTM_SHEET_LINES@;  // a printer's sheet
  const RUNNING = 1, PICTURE = 2, CONSOLE = 4, PRINTOUT = 8, IDLE = 32;
  const W = 640, H = 480;  // the program's picture

  const $ = (id) => document.getElementById(id);
  const canvas = $('screen'), stage = $('stage'), consoleEl = $('console'), message = $('message'), textEl = $('text');
  const ctx = canvas.getContext('2d', { alpha: false });
  const picture = document.createElement('canvas');  // the program's picture at 1x
  picture.width = W, picture.height = H;
  const pctx = picture.getContext('2d', { alpha: false });
  const setState = (s) => { document.body.dataset.state = s; };
  const say = (text) => { message.textContent = text; };
  const params = new URLSearchParams(location.search);

  let pc = null;       // the WebAssembly module
  let files = null;    // {article: {name, bytes, title}, pictures: {name: bytes}, issue: {name, box} for a whole issue}
  let raf = 0;
  let asleep = false;  // no frames asked for: the program waits for input
  let running = false;
  let fadeSeen = false;
  let shown = false;   // the canvas holds a picture of the program
  let textDirty = false;

  // ?name=: the issue's name, in the viewer's printout box; ?title=: the
  // article's title, naming the page and its printouts (else its file name).
  const issueName = params.get('name') || '';
  const named = () => (files.article.title || files.article.name);
  // ?lang=de: the article's language, for the screen's text; else none is claimed.
  const lang = params.get('lang') || '';
  textEl.lang = /^[A-Za-z]{2,3}(-[A-Za-z0-9]{1,8})*$/.test(lang) ? lang : '';
  // An address given to the page: relative, on this site only.
  const onSite = (b) => {
    if (!b || /^([a-z][a-z0-9+.-]*:|[\\/]{2})/i.test(b) || /[\\]/.test(b)) return null;
    try {
      const u = new URL(b, location.href);
      return u.origin === location.origin ? u.href : null;
    } catch (err) {
      return null;
    }
  };
  // ?back=URL: the issue's contents, where the end goes.
  const back = onSite(params.get('back'));
  if (back) { $('back').href = back; $('back').hidden = false; }
  // ?printout=BASE: the site's ready-made BASE.pdf, offered with each printout.
  const madePdf = onSite(params.get('printout') && params.get('printout') + '.pdf');
  if (madePdf) Object.assign($('printout-pdf'), { href: madePdf, hidden: false, textContent: madePdf.split('/').pop() });

  // --- keys: by their place (KeyboardEvent.code); the PC's key table is in WebAssembly ---
  function withCode(code, f) { const p = cString(code); try { return f(p); } finally { pc._free(p); } }
  const isKey = (code) => !!pc && withCode(code, (p) => pc._tv_is_key(p)) === 1;
  const sendKey = (code, down) => withCode(code, (p) => pc._tv_key(p, down));
  // Keys the browser keeps for itself even while the viewer runs.
  const BROWSER_KEYS = new Set(['F5', 'F11', 'F12', 'Tab']);

  const held = new Set();
  const buttons = [false, false, false];

  function releaseAll() {
    if (!pc) return;
    for (const code of held) sendKey(code, 0);
    held.clear();
    buttons.forEach((down, b) => { if (down) pc._tv_button(b, 0); buttons[b] = false; });
    wake();
  }

  // A key pressed and released, as a wheel notch or a swipe types it.
  function typeKey(code) {
    if (!pc || !running || held.has(code)) return;
    sendKey(code, 1);
    sendKey(code, 0);  // the release waits until the program has seen the press
    wake();
  }

  const helpOpen = () => !$('helppanel').hidden;
  window.addEventListener('keydown', (e) => {
    if (e.altKey && (e.code === 'Enter' || e.code === 'NumpadEnter')) {
      e.preventDefault();
      toggleFullscreen();
      return;
    }
    if (e.code === 'Escape' && helpOpen()) { e.preventDefault(); showHelp(false); return; }
    if (e.target !== canvas || helpOpen() || !isKey(e.code)) return;
    if (!e.ctrlKey && !e.metaKey && !BROWSER_KEYS.has(e.code)) e.preventDefault();
    if (BROWSER_KEYS.has(e.code) || e.repeat || held.has(e.code) || !pc) return;  // the emulated keyboard repeats by itself
    held.add(e.code);
    sendKey(e.code, 1);
    wake();
  });
  window.addEventListener('keyup', (e) => {
    if (!held.has(e.code)) return;
    held.delete(e.code);
    if (pc) { sendKey(e.code, 0); wake(); }
  });
  window.addEventListener('blur', releaseAll);
  canvas.addEventListener('blur', releaseAll);
  document.addEventListener('visibilitychange', () => { if (document.hidden) releaseAll(); });
  // Ctrl+C on the picture copies the screen's text.
  document.addEventListener('copy', (e) => {
    if (document.activeElement !== canvas || !e.clipboardData) return;
    e.clipboardData.setData('text/plain', readText());
    e.preventDefault();
  });

  // --- the mouse: absolute, in the picture's pixels ---
  function picturePoint(clientX, clientY) {
    const r = canvas.getBoundingClientRect();
    const clamp = (v, n) => Math.min(n - 1, Math.max(0, Math.floor(v)));
    return [clamp((clientX - r.left) * W / r.width, W), clamp((clientY - r.top) * H / r.height, H)];
  }
  const moveTo = (e) => { if (pc) { pc._tv_mouse(...picturePoint(e.clientX, e.clientY)); wake(); } };
  const BUTTON = { 0: 0, 2: 1, 1: 2 };  // the browser's left, right, middle to the driver's bits
  canvas.addEventListener('mousemove', moveTo);
  canvas.addEventListener('mousedown', (e) => {
    const b = BUTTON[e.button];
    if (b === undefined || !pc) return;
    e.preventDefault();
    canvas.focus({ preventScroll: true });
    moveTo(e);
    if (!buttons[b]) { buttons[b] = true; pc._tv_button(b, 1); wake(); }
  });
  window.addEventListener('mouseup', (e) => {
    const b = BUTTON[e.button];
    if (b === undefined || !buttons[b] || !pc) return;
    buttons[b] = false;
    pc._tv_button(b, 0);
    wake();
  });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  // The wheel pages, a notch (or a touchpad's worth of one) at a time.
  let wheel = 0;
  canvas.addEventListener('wheel', (e) => {
    if (e.ctrlKey) return;  // the browser's zoom
    e.preventDefault();
    wheel += e.deltaY * [1, 40, 800][e.deltaMode];
    if (Math.abs(wheel) < 50) return;
    typeKey(wheel > 0 ? 'PageDown' : 'PageUp');
    wheel = 0;
  }, { passive: false });

  // --- touch: a tap is a left click at that spot; a two-finger tap (down
  // and up together, barely moving) the right button; a swipe up or left
  // Page Down, down or right Page Up; a pinch or a drag is the browser's ---
  const TAP_MOVE = 12, SWIPE = 40, TAP_MS = 400, TOGETHER_MS = 150;
  let gesture = null;  // {start, fingers: Map(id -> {x0, y0, x, y}), most, moved}
  canvas.addEventListener('touchstart', (e) => {
    const now = e.timeStamp;
    if (!gesture) gesture = { start: now, fingers: new Map(), most: 0, late: false };
    for (const t of e.changedTouches) gesture.fingers.set(t.identifier, { x0: t.clientX, y0: t.clientY, x: t.clientX, y: t.clientY });
    if (gesture.fingers.size > 1 && now - gesture.start > TOGETHER_MS) gesture.late = true;
    gesture.most = Math.max(gesture.most, gesture.fingers.size);
  });
  canvas.addEventListener('touchmove', (e) => {
    if (!gesture) return;
    for (const t of e.changedTouches) {
      const f = gesture.fingers.get(t.identifier);
      if (f) f.x = t.clientX, f.y = t.clientY;
    }
    if (gesture.most === 1) e.preventDefault();  // one finger is ours: no scrolling
  }, { passive: false });
  const touchEnd = (e) => {
    if (!gesture) return;
    for (const t of e.changedTouches) {
      const f = gesture.fingers.get(t.identifier);
      if (f) f.x = t.clientX, f.y = t.clientY, f.up = true;
    }
    if (![...gesture.fingers.values()].every((f) => f.up) || e.touches.length) return;
    const g = gesture;
    gesture = null;
    if (e.cancelable) e.preventDefault();  // no mouse events made up after it
    if (!pc || !running || e.type === 'touchcancel') return;
    const moves = [...g.fingers.values()].map((f) => [f.x - f.x0, f.y - f.y0]);
    const still = moves.every(([dx, dy]) => Math.hypot(dx, dy) < TAP_MOVE);
    const quick = e.timeStamp - g.start < TAP_MS;
    if (g.most === 2 && still && quick && !g.late) {
      pc._tv_button(1, 1);
      pc._tv_button(1, 0);
      wake();
    } else if (g.most === 1 && still) {
      const f = g.fingers.values().next().value;
      pc._tv_mouse(...picturePoint(f.x, f.y));
      pc._tv_button(0, 1);  // the release waits until the program has seen the press
      pc._tv_button(0, 0);
      wake();
    } else if (g.most === 1) {
      const [dx, dy] = moves[0];
      if (Math.max(Math.abs(dx), Math.abs(dy)) >= SWIPE) typeKey((Math.abs(dy) >= Math.abs(dx) ? dy : dx) < 0 ? 'PageDown' : 'PageUp');
    }
  };
  canvas.addEventListener('touchend', touchEnd, { passive: false });
  canvas.addEventListener('touchcancel', touchEnd, { passive: false });

  // --- the picture: the largest 4:3 that fits, drawn sharp at the next
  // whole multiple of device pixels (each program pixel a k x k block of
  // the canvas) and smoothed down to its size by the browser ---
  let scale = 1;
  function layout() {
    const w = stage.clientWidth, h = stage.clientHeight;
    if (!w || !h) return;
    const size = Math.min(w / W, h / H), dpr = window.devicePixelRatio || 1;
    const k = Math.max(1, Math.ceil(size * dpr - 1e-3));
    const cw = Math.floor(W * size), ch = Math.floor(H * size);
    canvas.style.width = cw + 'px';
    canvas.style.height = ch + 'px';
    canvas.style.left = Math.floor((w - cw) / 2) + 'px';
    canvas.style.top = Math.floor((h - ch) / 2) + 'px';
    if (k !== scale) {
      scale = k;
      canvas.width = W * k, canvas.height = H * k;
      draw();
    }
  }
  new ResizeObserver(layout).observe(stage);
  matchMedia('print').addEventListener('change', layout);
  window.addEventListener('resize', layout);  // a new device pixel ratio (browser zoom)

  function draw() {
    ctx.imageSmoothingEnabled = false;
    if (shown) ctx.drawImage(picture, 0, 0, canvas.width, canvas.height);
    else { ctx.fillStyle = '#000'; ctx.fillRect(0, 0, canvas.width, canvas.height); }
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().then(() => canvas.focus(), () => {});
  }
  $('fullscreen').addEventListener('click', toggleFullscreen);

  function present() {
    const w = pc._tv_width(), h = pc._tv_height();
    shown = w === W && h === H;
    if (shown) {
      const rgba = new Uint8ClampedArray(pc.HEAPU8.buffer, pc._tv_pixels(), w * h * 4);
      pctx.putImageData(new ImageData(rgba, w, h), 0, 0);
      if (!fadeSeen) {
        // The first frame of the fade-in: the first one that is not all black.
        for (let i = 0; i < rgba.length; i += 4) {
          if (rgba[i] | rgba[i + 1] | rgba[i + 2]) {
            fadeSeen = true;
            performance.mark('tviewtm-first-fade-frame');
            break;
          }
        }
      }
    }
    draw();
    textDirty = true;
  }

  const utf8 = (ptr, len) => new TextDecoder().decode(pc.HEAPU8.subarray(ptr, ptr + len));
  const readText = () => (pc ? utf8(pc._tv_text(), pc._tv_text_length()) : '');
  // The screen's text, once the picture has settled (a polite live region).
  function updateText() {
    textDirty = false;
    const t = readText();
    if (textEl.textContent !== t) textEl.textContent = t;
  }

  function takeConsole() {
    consoleEl.textContent += utf8(pc._tv_console(), pc._tv_console_length());
    consoleEl.scrollTop = consoleEl.scrollHeight;
  }

  // --- printouts: a notice over the picture's edge with a print view and
  // the two files, named after the article and numbered on from the last
  // load's, so that downloads do not clash ---
  const base = () => (files.issue ? 'ISSUE' : files.article.name.replace(/\.[^.]*$/, '')) || 'ARTICLE';
  function nextNumber() {
    const key = 'tviewtm-printouts:' + files.article.name;
    let n = 1;
    try {
      n = (Number(localStorage.getItem(key)) || 0) + 1;
      localStorage.setItem(key, String(n));
    } catch (err) {
      n = (nextNumber.n = (nextNumber.n || 0) + 1);
    }
    return n;
  }
  function offer(a, name, blob) {
    if (a.href) URL.revokeObjectURL(a.href);
    a.href = URL.createObjectURL(blob);
    a.download = name;
    a.textContent = name;
  }
  let printText = '';
  function takePrintouts() {
    while (pc._tv_printout_take()) {
      const n = nextNumber();
      const prn = pc.HEAPU8.slice(pc._tv_printout_prn(), pc._tv_printout_prn() + pc._tv_printout_prn_length());
      printText = utf8(pc._tv_printout_txt(), pc._tv_printout_txt_length());
      offer($('printout-txt'), `${base()}-${n}.txt`, new Blob([printText], { type: 'text/plain;charset=utf-8' }));
      offer($('printout-prn'), `${base()}-${n}.prn`, new Blob([prn], { type: 'application/octet-stream' }));
      $('printout-what').textContent = `Printout ${n} of ${named()} is ready:`;
      $('printout').hidden = false;
    }
  }
  // The print view: 80 columns of a monospace font, a sheet per SHEET_LINES lines
  // and at every form feed.
  function printView() {
    const view = $('printview');
    view.textContent = '';
    printText.replace(/\f$/, '').split('\f').forEach((part) => {
      const lines = part.replace(/\n$/, '').split('\n');
      for (let i = 0; i < lines.length; i += SHEET_LINES) {
        const pre = document.createElement('pre');
        pre.textContent = lines.slice(i, i + SHEET_LINES).join('\n');
        view.append(pre);
      }
    });
  }
  $('print').addEventListener('click', () => { printView(); window.print(); });
  $('printout-close').addEventListener('click', () => { $('printout').hidden = true; canvas.focus(); });

  // --- the help panel: no key reaches the PC while it is open ---
  function showHelp(on) {
    $('helppanel').hidden = !on;
    $('help').setAttribute('aria-expanded', String(on));
    if (on) { releaseAll(); $('help-close').focus(); } else if (running) canvas.focus();
  }
  $('help').addEventListener('click', () => showHelp(!helpOpen()));
  $('help-close').addEventListener('click', () => showHelp(false));

  function frame(now) {
    raf = 0;
    window.tviewtmFrames = (window.tviewtmFrames || 0) + 1;  // for tests: frames run
    let f;
    try {
      pc._tv_frame(now);
      f = pc._tv_flags();
    } catch (err) {
      stop(`The emulated PC stopped: ${err.message || err}`);
      return;
    }
    if (f & PICTURE) present();
    if (f & CONSOLE) takeConsole();
    if (f & PRINTOUT) takePrintouts();
    if (!(f & RUNNING)) {
      running = false;
      releaseAll();
      updateText();
      const status = pc._tv_status();
      if (back && !status && (files.issue || !consoleEl.textContent)) { location.assign(back); return; }
      ended(status ? `The ${files.issue ? 'main program' : 'viewer'} ended with status ${status}.` : '',
        files.issue ? 'The issue has ended.' : undefined);
      return;
    }
    // Waiting for input: no frames until some comes (wake).
    if (f & IDLE) {
      if (textDirty) updateText();
      asleep = true;
    } else {
      raf = requestAnimationFrame(frame);
    }
    setIdle(!!(f & IDLE));
  }

  // For tests: the PC's memory and virtual time against the page's clock.
  const pace = () => ({ wasm: pc.HEAPU8.length, virtual: pc._tv_now_ms(), real: performance.now() });
  window.tviewtmPace = pace;

  // Input for an idle program: its next frame now.
  function wake() {
    if (!asleep) return;
    asleep = false;
    raf = requestAnimationFrame(frame);
    setIdle(false);
  }

  // data-idle: the page does no work while the program waits for input.
  function setIdle(on) {
    if (on !== (document.body.dataset.idle === 'true')) document.body.dataset.idle = String(on);
  }

  function halt() {
    if (raf) cancelAnimationFrame(raf);
    raf = 0;
    asleep = false;
    setIdle(false);
  }

  // The end, never a dead end: fullscreen left, a panel with Restart focused.
  function ended(why, title = 'The article has ended.') {
    setState('ended');
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    $('loading').hidden = true;
    $('ended-title').textContent = title;
    $('ended-why').textContent = why;
    $('ended').hidden = false;
    showHelp(false);
    $('restart').focus();
  }

  function stop(why) {
    halt();
    running = false;
    ended(why, 'The article cannot be shown.');
  }

  function cString(s) {
    const b = new TextEncoder().encode(s);
    const p = pc._malloc(b.length + 1);
    pc.HEAPU8.set(b, p);
    pc.HEAPU8[p + b.length] = 0;
    return p;
  }

  function put(name, bytes) {
    const n = cString(name), p = pc._malloc(Math.max(1, bytes.length));
    pc.HEAPU8.set(bytes, p);
    pc._tv_put(n, p, bytes.length);
    pc._free(p);
    pc._free(n);
  }

  // A fresh PC with the files in its current directory, the viewer on them.
  function start() {
    halt();
    releaseAll();
    pc._tv_reset();
    put(files.article.name, files.article.bytes);
    for (const [name, bytes] of Object.entries(files.pictures)) put(name, bytes);
    consoleEl.textContent = '';
    textEl.textContent = '';
    fadeSeen = shown = false;
    draw();
    const n = cString(files.issue ? files.issue.box : issueName);
    pc._tv_issue_name(n);
    pc._free(n);
    if (files.issue) {
      pc._tv_start_issue();
    } else {
      const a = cString(files.article.name);
      pc._tv_start(a);
      pc._free(a);
    }
    running = true;
    document.title = files.issue ? `${files.issue.name} — plomvex` : `${named()} — tviewtm`;
    $('title').textContent = document.title;
    performance.clearMarks('tviewtm-first-fade-frame');  // one of each per run, not one per restart
    performance.clearMarks('tviewtm-start');
    performance.mark('tviewtm-start');
    setState('running');
    $('loading').hidden = $('ended').hidden = true;
    canvas.setAttribute('aria-label', files.issue
      ? `The magazine's screen, ${files.issue.name}: its keys go to the programs while it has focus; Tab leaves it`
      : `The viewer's screen, ${named()}: its keys go to the viewer while it has focus; Tab leaves it`);
    if (!helpOpen()) canvas.focus({ preventScroll: true });
    raf = requestAnimationFrame(frame);
  }

  // A DOS name for a file: its last path component, nothing that is not one.
  function dosName(path, fallback) {
    let base = String(path).split(/[/\\]/).pop() || '';
    try { base = decodeURIComponent(base); } catch (err) { /* kept as it is */ }
    base = base.replace(/[\x00-\x1f"*:<>?|]/g, '');
    return base && base !== '.' && base !== '..' ? base : fallback;
  }

  // What the reader should know about an article's bytes.
  function notes(bytes) {
    const said = [];
    let slots = 0, column = 0, multi = 0, stray = 0;
    for (let i = 0; i < bytes.length; ++i) {
      const b = bytes[i];
      if (b === 10) { ++slots; column = 0; } else if (column === LINE_BYTES - 1) { ++slots; column = 1; } else ++column;
      if (b < 0x80) continue;
      const n = b >= 0xC2 && b <= 0xDF ? 1 : b >= 0xE0 && b <= 0xEF ? 2 : b >= 0xF0 && b <= 0xF4 ? 3 : -1;
      let ok = n > 0 && i + n < bytes.length;
      for (let k = 1; ok && k <= n; ++k) ok = (bytes[i + k] & 0xC0) === 0x80;
      if (ok) { ++multi; i += n; column += n; } else ++stray;
    }
    if (multi && !stray) {
      said.push('This article looks like UTF-8; the viewer reads code page 437, so its letters beyond ASCII look wrong. ' +
                'Convert it with tvmag convert --to cp437 IN OUT.');
    }
    if (slots > MAX_LINES) said.push(`The article has ${slots} lines; the viewer shows the first ${MAX_LINES}.`);
    return said.join(' ');
  }

  // --- loading, with what and how far, from the first 100 ms ---
  const progress = { got: 0, total: 0, names: [] };
  function showProgress() {
    const kb = (n) => Math.ceil(n / 1024);
    $('progress-text').textContent = `Loading ${progress.names.join(', ')} and the emulated PC: ` +
      (progress.total ? `${kb(progress.got)} of ${kb(progress.total)} KB` : `${kb(progress.got)} KB`);
    if (progress.total) { $('progress').max = progress.total; $('progress').value = Math.min(progress.got, progress.total); }
  }

  // A response's body, counted into the progress as it arrives.
  function counted(r) {
    const len = Number(r.headers.get('Content-Length')) || 0;
    if (len > MAX_FILE) throw new Error(`it is larger than ${MAX_FILE >> 20} MB`);
    progress.total += len;
    let size = 0;
    return new Response(r.body.pipeThrough(new TransformStream({
      transform(chunk, out) {
        size += chunk.length;
        if (size > MAX_FILE) throw new Error(`it is larger than ${MAX_FILE >> 20} MB`);
        progress.got += chunk.length;
        showProgress();
        out.enqueue(chunk);
      },
    })), { headers: { 'Content-Type': r.headers.get('Content-Type') || '' } });
  }

  async function respond(url, count = true) {
    const early = window.tviewtmEarly || {};
    let r;
    try {
      r = await (early[url.href] || fetch(url, { cache: 'no-cache' }));
      delete early[url.href];  // a restart fetches anew
    } catch (err) {
      throw new Error('the network request failed');
    }
    if (!r.ok) throw Object.assign(new Error(`HTTP ${r.status}${r.statusText ? ' ' + r.statusText : ''}`), { status: r.status });
    return count ? counted(r) : r;
  }

  async function fetchBytes(url, article = false) {
    const r = await respond(url);
    const b = new Uint8Array(await r.arrayBuffer());
    // A directory listing or an error page is not an article.
    const head = new TextDecoder('latin1').decode(b.subarray(0, 256)).trimStart().toLowerCase();
    if (article && (/^text\/html/i.test(r.headers.get('Content-Type') || '') || /^<(!doctype html|html)/.test(head))) {
      throw new Error('the server answered with a web page (HTML), not an article');
    }
    return b;
  }

  // A name not found in the case given, in capitals, then in lower case: a
  // file copied from a DOS disk on a server that minds the case, as DOS does not.
  function anyCase(url, article) {
    const name = url.pathname.split('/').pop();
    const tries = [url];
    for (const n of [name.toUpperCase(), name.toLowerCase()]) if (n !== name) tries.push(new URL(encodeURIComponent(decodeURIComponent(n)), url));
    return tries.reduce((p, u, i) => (i ? p.catch((err) => fetchBytes(u, article).then((b) => ({ b, u }), () => { throw err; })) : p),
      fetchBytes(url, article).then((b) => ({ b, u: url })));
  }

  // ?article=PATH (relative to the page), the pictures from the same folder.
  async function loadFromUrl() {
    const path = params.get('article') || 'demo/VORWORT.TXT';
    let articleUrl;
    try {
      articleUrl = new URL(path, location.href);
    } catch (err) {
      throw new Error(`Cannot load the article "${path}": not a URL.`);
    }
    progress.names = [dosName(articleUrl.pathname, 'ARTICLE.TXT'), ...PICTURES];
    showProgress();
    const got = await Promise.allSettled([anyCase(articleUrl, true), ...PICTURES.map((p) => anyCase(new URL(p, articleUrl)))]);
    if (got[0].status === 'rejected') throw new Error(`Cannot load the article "${path}": ${got[0].reason.message}.`);
    const article = got[0].value;
    const loaded = { article: { name: dosName(article.u.pathname, 'ARTICLE.TXT'), bytes: article.b, title: params.get('title') || '' }, pictures: {} };
    const missing = [];
    PICTURES.forEach((p, i) => {
      if (got[i + 1].status === 'fulfilled') loaded.pictures[p] = got[i + 1].value.b;
      else missing.push(`${p} (${got[i + 1].reason.message})`);
    });
    return { loaded, note: missing.length ? `Not found next to the article: ${missing.join(', ')}.` : '' };
  }

  // ?issue=FOLDER (relative to the page): its CONTENTS.TXT, every article it
  // names, the pictures and the cover, for the main program. An article or
  // a cover not there is left out: the programs say so themselves.
  const CP437_HIGH = 'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';
  const cp437 = (bytes) => Array.from(bytes, (b) => (b < 128 ? String.fromCharCode(b) : CP437_HIGH[b - 128])).join('');
  async function loadIssueFromUrl(path) {
    let folder;
    try {
      folder = new URL(path.replace(/\/?$/, '/'), location.href);
    } catch (err) {
      throw new Error(`Cannot load the issue "${path}": not a URL.`);
    }
    progress.names = ['CONTENTS.TXT', ...PICTURES, COVER];
    showProgress();
    let contents;
    try {
      contents = await anyCase(new URL('CONTENTS.TXT', folder), true);
    } catch (err) {
      throw new Error(`Cannot load the issue "${path}": no CONTENTS.TXT (${err.message}).`);
    }
    let text = cp437(contents.b).replace(/^\u2229\u2557\u2510/, '');  // a UTF-8 byte order mark
    let name = decodeURIComponent(folder.pathname.split('/').filter(Boolean).pop() || 'issue');
    let box = '';  // the name the contents file gives, for the viewer's printout box
    const articles = [];
    for (const line of text.split('\n').map((l) => l.replace(/\r$/, ''))) {
      const eq = line.indexOf('='), tab = line.indexOf('\t');
      if (eq >= 0 && (tab < 0 || eq < tab)) {
        if (line.slice(0, eq).trim().toLowerCase() === 'name' && line.slice(eq + 1).trim()) box = name = line.slice(eq + 1).trim();
      } else if (line.trim()) {
        const file = dosName(line.split('\t')[0].trim(), '');
        if (file && !articles.includes(file)) articles.push(file);
      }
    }
    const names = [...articles, ...PICTURES, COVER];
    progress.names = ['CONTENTS.TXT', ...names];
    showProgress();
    const got = await Promise.allSettled(names.map((n, i) => anyCase(new URL(n, folder), i < articles.length)));
    const loaded = { article: { name: 'CONTENTS.TXT', bytes: contents.b }, pictures: {}, issue: { name, box } };
    const missing = [];
    names.forEach((n, i) => {
      if (got[i].status === 'fulfilled') loaded.pictures[n] = got[i].value.b;
      else if (n !== COVER) missing.push(n);
    });
    return { loaded, note: missing.length ? `Not found in the issue: ${missing.join(', ')}.` : '' };
  }

  // Dropped or chosen files: an article, and pictures by their names; what
  // is not given stays as it was.
  async function takeFiles(list) {
    const next = { article: files && !files.issue && files.article, pictures: Object.assign({}, files && !files.issue && files.pictures) };
    let article = null;
    for (const f of list) {
      if (f.size > MAX_FILE) { say(`${f.name} is larger than ${MAX_FILE >> 20} MB.`); return; }
      const name = dosName(f.name, 'ARTICLE.TXT');
      const bytes = new Uint8Array(await f.arrayBuffer());
      if (PICTURES.includes(name.toLowerCase())) next.pictures[name.toLowerCase()] = bytes;
      else if (!article) article = { name, bytes };
    }
    if (article) next.article = article;
    if (!next.article) { say('Drop or choose an article (a text file) to read.'); return; }
    files = next;
    say(notes(files.article.bytes));
    if (pc) start();
  }

  $('files').addEventListener('change', (e) => { takeFiles(Array.from(e.target.files)); e.target.value = ''; });
  document.addEventListener('dragover', (e) => { e.preventDefault(); document.body.classList.add('dragging'); });
  document.addEventListener('dragleave', (e) => { if (!e.relatedTarget) document.body.classList.remove('dragging'); });
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    if (e.dataTransfer && e.dataTransfer.files.length) takeFiles(Array.from(e.dataTransfer.files));
  });
  $('restart').addEventListener('click', () => {
    if (files && pc) start();
    else boot();
  });

  let pcLoading = null;
  function loadPC() {
    if (!pcLoading) {
      // Compiled while it arrives.
      // Compiled while it arrives, straight from the network (a stream made
      // in JavaScript compiles slower); counted once it is in.
      pcLoading = respond(new URL('tviewtm.wasm', location.href), false)
        .then((r) => {
          const len = Number(r.headers.get('Content-Length')) || 0;
          progress.total += len;
          const module = /wasm/.test(r.headers.get('Content-Type')) ? WebAssembly.compileStreaming(r)
            : r.arrayBuffer().then((b) => WebAssembly.compile(b));
          return module.then((m) => { progress.got += len; showProgress(); return m; });
        })
        .then((module) => createTviewtm({
          instantiateWasm: (imports, done) => {
            WebAssembly.instantiate(module, imports).then((instance) => done(instance, module));
            return {};
          },
        }))
        .catch(() => {
          pcLoading = null;
          throw new Error('Cannot load the emulated PC (tviewtm.wasm).');
        });
    }
    return pcLoading;
  }

  async function boot() {
    setState('loading');
    $('ended').hidden = true;
    $('loading').hidden = false;
    try {
      const issue = params.get('issue');
      const [module, url] = await Promise.all([loadPC(), files ? { loaded: files, note: '' } : issue ? loadIssueFromUrl(issue) : loadFromUrl()]);
      pc = module;
      files = url.loaded;
      say([url.note, files.issue ? '' : notes(files.article.bytes)].filter(Boolean).join(' '));
      start();
    } catch (err) {
      stop(err.message);
    }
  }

  layout();
  boot();
})();
