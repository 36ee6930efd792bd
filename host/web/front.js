// The page's front onto the emulated PC (host/web/web_main.cpp in WebAssembly):
// fetches or takes the article and the two pictures, starts the viewer,
// feeds it keys by position, the mouse and taps, and shows each emulated
// retrace on the canvas from requestAnimationFrame.
'use strict';
(() => {
  const PICTURES = ['plomvex3.vxg', 'plomvex4.vxg'];
  const MAX_FILE = 4 << 20;  // far more than the viewer can read of an article or a picture
  const RUNNING = 1, PICTURE = 2, CONSOLE = 4, PRINTOUT = 8, IDLE = 32;
  const HEARTBEAT = 250;  // ms between frames while the program only polls

  const $ = (id) => document.getElementById(id);
  const canvas = $('screen'), stage = $('stage'), consoleEl = $('console'), message = $('message');
  const ctx = canvas.getContext('2d', { alpha: false });
  const setState = (s) => { document.body.dataset.state = s; };
  const say = (text) => { message.textContent = text; };

  let pc = null;       // the WebAssembly module
  let files = null;    // {article: {name, bytes}, pictures: {name: bytes}}
  let raf = 0;
  let idle = 0;        // the timer of the next frame while the program only polls
  let running = false;
  let printoutNumber = 0;
  let fadeSeen = false;

  // --- keys: by their place (KeyboardEvent.code); the PC's key table is in WebAssembly ---
  function withCode(code, f) { const p = cString(code); try { return f(p); } finally { pc._free(p); } }
  const isKey = (code) => !!pc && withCode(code, (p) => pc._tv_is_key(p)) === 1;
  const sendKey = (code, down) => withCode(code, (p) => pc._tv_key(p, down));
  // Keys the browser keeps for itself even while the viewer runs.
  const BROWSER_KEYS = new Set(['F5', 'F11', 'F12']);

  const held = new Set();
  const buttons = [false, false, false];

  function releaseAll() {
    if (!pc) return;
    for (const code of held) sendKey(code, 0);
    held.clear();
    buttons.forEach((down, b) => { if (down) pc._tv_button(b, 0); buttons[b] = false; });
    wake();
  }

  window.addEventListener('keydown', (e) => {
    if (e.target && e.target.tagName === 'INPUT') return;
    if (e.altKey && (e.code === 'Enter' || e.code === 'NumpadEnter')) {
      e.preventDefault();
      toggleFullscreen();
      return;
    }
    if (!isKey(e.code)) return;
    if (!e.ctrlKey && !e.metaKey && !BROWSER_KEYS.has(e.code)) e.preventDefault();
    if (e.repeat || held.has(e.code) || !pc) return;  // the emulated keyboard repeats by itself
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
  document.addEventListener('visibilitychange', () => { if (document.hidden) releaseAll(); });

  // --- the mouse: absolute, in the picture's pixels ---
  function picturePoint(clientX, clientY) {
    const r = canvas.getBoundingClientRect();
    const clamp = (v, n) => Math.min(n - 1, Math.max(0, Math.floor(v)));
    return [clamp((clientX - r.left) * canvas.width / r.width, canvas.width),
            clamp((clientY - r.top) * canvas.height / r.height, canvas.height)];
  }
  const moveTo = (e) => { if (pc) { pc._tv_mouse(...picturePoint(e.clientX, e.clientY)); wake(); } };
  const BUTTON = { 0: 0, 2: 1, 1: 2 };  // the browser's left, right, middle to the driver's bits
  canvas.addEventListener('mousemove', moveTo);
  canvas.addEventListener('mousedown', (e) => {
    const b = BUTTON[e.button];
    if (b === undefined || !pc) return;
    e.preventDefault();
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

  // --- touch: a tap is a left click at that spot, a two-finger tap the right button ---
  let touch = null;
  canvas.addEventListener('touchstart', (e) => {
    e.preventDefault();
    if (!touch) touch = { fingers: 0, at: null };
    touch.fingers = Math.max(touch.fingers, e.touches.length);
    if (e.touches.length === 1) touch.at = picturePoint(e.touches[0].clientX, e.touches[0].clientY);
  }, { passive: false });
  canvas.addEventListener('touchmove', (e) => {
    e.preventDefault();
    if (touch && e.touches.length === 1) touch.at = picturePoint(e.touches[0].clientX, e.touches[0].clientY);
  }, { passive: false });
  const touchEnd = (e) => {
    e.preventDefault();
    if (!touch || e.touches.length > 0) return;
    const t = touch;
    touch = null;
    if (!pc || e.type === 'touchcancel') return;
    const b = t.fingers >= 2 ? 1 : 0;
    if (b === 0 && t.at) pc._tv_mouse(t.at[0], t.at[1]);
    pc._tv_button(b, 1);  // the release waits until the program has seen the press
    pc._tv_button(b, 0);
    wake();
  };
  canvas.addEventListener('touchend', touchEnd, { passive: false });
  canvas.addEventListener('touchcancel', touchEnd, { passive: false });

  // --- the picture: the largest whole scale that fits, else smoothly smaller ---
  function layout() {
    const w = stage.clientWidth, h = stage.clientHeight;
    if (!w || !h) return;
    const fit = Math.min(w / canvas.width, h / canvas.height);
    const s = fit >= 1 ? Math.floor(fit) : fit;
    const cw = Math.floor(canvas.width * s), ch = Math.floor(canvas.height * s);
    // Centred on whole pixels, so each of the picture's pixels is whole too.
    canvas.style.width = cw + 'px';
    canvas.style.height = ch + 'px';
    canvas.style.left = Math.floor((w - cw) / 2) + 'px';
    canvas.style.top = Math.floor((h - ch) / 2) + 'px';
    canvas.style.imageRendering = fit >= 1 ? 'pixelated' : 'auto';
  }
  new ResizeObserver(layout).observe(stage);

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
  }
  $('fullscreen').addEventListener('click', (e) => { e.currentTarget.blur(); toggleFullscreen(); });

  function present() {
    const w = pc._tv_width(), h = pc._tv_height();
    if (!w || !h) {
      ctx.fillStyle = '#000';
      ctx.fillRect(0, 0, canvas.width, canvas.height);
      return;
    }
    if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; layout(); }
    const rgba = new Uint8ClampedArray(pc.HEAPU8.buffer, pc._tv_pixels(), w * h * 4);
    ctx.putImageData(new ImageData(rgba, w, h), 0, 0);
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

  const text = (ptr, len) => new TextDecoder().decode(pc.HEAPU8.subarray(ptr, ptr + len));

  function takeConsole() {
    const p = pc._tv_console();
    consoleEl.textContent += text(p, pc._tv_console_length());
    consoleEl.scrollTop = consoleEl.scrollHeight;
  }

  function link(name, blob) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    a.textContent = name;
    return a;
  }

  // Each printout, with its form feed, as the bytes sent and as UTF-8 text.
  function takePrintouts() {
    while (pc._tv_printout_take()) {
      const n = String(++printoutNumber).padStart(3, '0');
      const prn = pc.HEAPU8.slice(pc._tv_printout_prn(), pc._tv_printout_prn() + pc._tv_printout_prn_length());
      const txt = pc.HEAPU8.slice(pc._tv_printout_txt(), pc._tv_printout_txt() + pc._tv_printout_txt_length());
      const span = document.createElement('span');
      span.className = 'printout';
      span.append(link(`printout-${n}.prn`, new Blob([prn], { type: 'application/octet-stream' })),
                  link(`printout-${n}.txt`, new Blob([txt], { type: 'text/plain;charset=utf-8' })));
      $('printouts').append(span);
    }
  }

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
      const status = pc._tv_status();
      const end = status ? `The viewer ended with status ${status}.` : 'The viewer has ended.';
      say(message.textContent ? `${message.textContent} ${end}` : end);
      setState('ended');
      return;
    }
    // Waiting for input: no frames until some comes, but for a slow
    // heartbeat in case the program counts its polls.
    if (f & IDLE) idle = setTimeout(() => { idle = 0; raf = requestAnimationFrame(frame); }, HEARTBEAT);
    else raf = requestAnimationFrame(frame);
    setIdle(!!(f & IDLE));
  }

  // Input for an idle program: its next frame now.
  function wake() {
    if (!idle) return;
    clearTimeout(idle);
    idle = 0;
    raf = requestAnimationFrame(frame);
    setIdle(false);
  }

  // data-idle: the page does no work while the program waits for input.
  function setIdle(on) {
    if (on !== (document.body.dataset.idle === 'true')) document.body.dataset.idle = String(on);
  }

  function halt() {
    if (raf) cancelAnimationFrame(raf);
    if (idle) clearTimeout(idle);
    raf = idle = 0;
    setIdle(false);
  }

  function stop(why) {
    halt();
    running = false;
    if (why) say(why);
    setState('ended');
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
    fadeSeen = false;
    const a = cString(files.article.name);
    pc._tv_start(a);
    pc._free(a);
    running = true;
    performance.mark('tviewtm-start');
    setState('running');
    raf = requestAnimationFrame(frame);
  }

  // A DOS name for a file: its last path component, nothing that is not one.
  function dosName(path, fallback) {
    const base = decodeURIComponent(String(path).split(/[/\\]/).pop() || '').replace(/[\x00-\x1f"*:<>?|]/g, '');
    return base && base !== '.' && base !== '..' ? base : fallback;
  }

  async function fetchBytes(url) {
    const early = window.tviewtmEarly || {};
    let r;
    try {
      r = await (early[url.href] || fetch(url, { cache: 'no-cache' }));
      delete early[url.href];  // a restart fetches anew
    } catch (err) {
      throw new Error('the network request failed');
    }
    if (!r.ok) throw new Error(`HTTP ${r.status}${r.statusText ? ' ' + r.statusText : ''}`);
    const len = Number(r.headers.get('Content-Length'));
    if (len > MAX_FILE) throw new Error(`it is larger than ${MAX_FILE >> 20} MB`);
    const b = new Uint8Array(await r.arrayBuffer());
    if (b.length > MAX_FILE) throw new Error(`it is larger than ${MAX_FILE >> 20} MB`);
    return b;
  }

  // ?article=PATH (relative to the page), the pictures from the same folder.
  async function loadFromUrl() {
    const path = new URLSearchParams(location.search).get('article') || 'demo/ARTICLE.TXT';
    let articleUrl;
    try {
      articleUrl = new URL(path, location.href);
    } catch (err) {
      throw new Error(`Cannot load the article "${path}": not a URL.`);
    }
    // A picture copied from a DOS disk may be in capitals on a server that
    // minds the case, as DOS does not.
    const picture = (p) => fetchBytes(new URL(p, articleUrl))
      .catch((err) => fetchBytes(new URL(p.toUpperCase(), articleUrl)).catch(() => { throw err; }));
    const got = await Promise.allSettled([fetchBytes(articleUrl), ...PICTURES.map(picture)]);
    if (got[0].status === 'rejected') throw new Error(`Cannot load the article "${path}": ${got[0].reason.message}.`);
    const loaded = { article: { name: dosName(articleUrl.pathname, 'ARTICLE.TXT'), bytes: got[0].value }, pictures: {} };
    const missing = [];
    PICTURES.forEach((p, i) => {
      if (got[i + 1].status === 'fulfilled') loaded.pictures[p] = got[i + 1].value;
      else missing.push(`${p} (${got[i + 1].reason.message})`);
    });
    return { loaded, note: missing.length ? `Not found next to the article: ${missing.join(', ')}.` : '' };
  }

  // Dropped or chosen files: an article, and pictures by their names; what
  // is not given stays as it was.
  async function takeFiles(list) {
    const next = { article: files && files.article, pictures: Object.assign({}, files && files.pictures) };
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
    say('');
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
  $('restart').addEventListener('click', (e) => {
    e.currentTarget.blur();
    say('');
    if (files && pc) start();
    else boot();
  });

  let pcLoading = null;
  function loadPC() {
    if (!pcLoading) {
      pcLoading = createTviewtm().catch(() => {
        pcLoading = null;
        throw new Error('Cannot load the emulated PC (tviewtm.wasm).');
      });
    }
    return pcLoading;
  }

  async function boot() {
    setState('loading');
    try {
      const [module, url] = await Promise.all([loadPC(), files ? { loaded: files, note: '' } : loadFromUrl()]);
      pc = module;
      files = url.loaded;
      say(url.note);
      start();
    } catch (err) {
      stop(err.message);
    }
  }

  layout();
  boot();
})();
