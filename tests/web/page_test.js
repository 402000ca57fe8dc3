// The browser build's page on phones, installed and offline, in Debian's headless
// chromium with software WebGL. Run by tests/web_page_test.sh:
//   node page_test.js SITE_DIR SCREENSHOT_DIR
// Serves SITE_DIR itself on 127.0.0.1 (a plain static server that counts what it sends
// and can be stopped and started again on the same port) and checks:
// - a phone emulated upright (390 x 844 CSS pixels) and sideways (844 x 390), at three
//   screen pixels to a CSS pixel: the canvas draws at the screen's own pixels, fills the
//   page sideways and is the largest 16:9 upright, between black bars;
// - the phone turned the other way and back: the canvas follows; at other sizes (a
//   small phone, a 4:3 tablet, a page wider than 21:9, a screen past 4K) it sits where
//   it should and draws at the size it should;
// - two-finger spreads and one-finger drags, on the canvas and on the bars, leave the
//   page's zoom at 1 and its scroll at 0;
// - fullscreen asked for a run started by a tap, never after a click, and once a page;
// - the manifest is valid, with icons that load at their sizes, and the browser finds
//   no reason not to install the page;
// - a first visit downloads under 1.2 MB, the service worker then keeps every file, a
//   reload with the server stopped starts the game from its cache, and the daily board
//   is offline (its requests never come from the cache);
// - half of a new build (its sw.js alone) is refused; a whole new build served later
//   replaces the kept one and its old cache.
// Prints, never judges, a run's frame rate at each phone size and a first visit's bytes
// from a server without validators. Screenshots: SCREENSHOT_DIR/web_page_*.png.
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const {
  withBrowser, waitForGame, waitForLine, waitFrames, press, decodePng, countPixels, checks,
} = require('./game_page');
const { makeServer } = require('./static_server');

const [siteDir, shotDir] = process.argv.slice(2);
const results = checks();
const { check } = results;

// ---------------------------------------------------------------------------
// Pages.

const phone = { deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const sizes = [
  { name: 'portrait', width: 390, height: 844 },
  { name: 'landscape', width: 844, height: 390 },
];

// The game's page in a browser context of its own (its own storage and service
// workers), at a viewport, waited for until the game is ready.
async function openPage(context, address, viewport) {
  const page = await context.newPage();
  await page.setViewport(viewport);
  const log = { errors: [], console: [], requests: [], failed: [], fromCache: [] };
  page.on('pageerror', (error) => log.errors.push(String(error)));
  page.on('console', (message) => log.console.push(message.text()));
  page.on('request', (request) => log.requests.push(request.url()));
  page.on('requestfailed', (request) => log.failed.push(request.url()));
  page.on('response', (response) => {
    if (response.fromServiceWorker()) log.fromCache.push(response.url());
  });
  await page.goto(address, { waitUntil: 'load' });
  await waitForGame(page, log);
  return { page, log };
}

// The canvas's drawing size, its box on the page and the page's own measures.
function measure(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const box = canvas.getBoundingClientRect();
    const gl = Module.ctx;
    return {
      width: canvas.width,
      height: canvas.height,
      box: { x: box.x, y: box.y, width: box.width, height: box.height },
      ratio: devicePixelRatio,
      page: { width: innerWidth, height: innerHeight },
      viewport: gl ? Array.from(gl.getParameter(gl.VIEWPORT)) : null,
    };
  });
}

// Whether the page is as it was loaded: no zoom, no pan, no scroll.
function pageMoved(page) {
  return page.evaluate(() => {
    const v = window.visualViewport;
    const moved = [];
    if (v.scale !== 1) moved.push(`zoom ${v.scale}`);
    if (v.offsetLeft !== 0 || v.offsetTop !== 0) moved.push(`panned to ${v.offsetLeft}, ${v.offsetTop}`);
    if (scrollX !== 0 || scrollY !== 0) moved.push(`scrolled to ${scrollX}, ${scrollY}`);
    return moved.join(', ');
  });
}

// The whole page as a screenshot, decoded.
async function pageShot(page, name) {
  const file = path.join(shotDir, `web_page_${name}.png`);
  await page.screenshot({ path: file, captureBeyondViewport: false });
  return decodePng(fs.readFileSync(file));
}

const near = (a, b, slack) => Math.abs(a - b) <= slack;

// The page's frames per second over a span: one game frame per animation frame.
function framesPerSecond(page, seconds) {
  return page.evaluate((span) => new Promise((resolve) => {
    let frames = 0;
    const start = performance.now();
    const step = (now) => {
      frames++;
      if (now - start < span * 1000) requestAnimationFrame(step);
      else resolve(frames / ((now - start) / 1000));
    };
    requestAnimationFrame(step);
  }), seconds);
}

// ---------------------------------------------------------------------------
// Touches, as a phone's screen sends them (CDP Input.dispatchTouchEvent: real touch
// events, with the browser's own gestures on them).

async function touch(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map(([x, y], id) => ({ x, y, id, radiusX: 4, radiusY: 4, force: 1 })),
  });
}

// Two fingers spread apart from 40 to 300 CSS pixels around (x, y), as a zoom asks.
async function spread(page, cdp, x, y) {
  const at = (d) => [[x - d / 2, y], [x + d / 2, y]];
  await touch(cdp, 'touchStart', at(40));
  for (let d = 60; d <= 300; d += 20) await touch(cdp, 'touchMove', at(d));
  await touch(cdp, 'touchEnd', []);
  await waitFrames(page, 5);
}

// One finger from (x0, y0) to (x1, y1), as a scroll or a pull to refresh asks.
async function drag(page, cdp, x0, y0, x1, y1) {
  await touch(cdp, 'touchStart', [[x0, y0]]);
  for (let i = 1; i <= 12; i++) await touch(cdp, 'touchMove', [[x0 + (x1 - x0) * i / 12, y0 + (y1 - y0) * i / 12]]);
  await touch(cdp, 'touchEnd', []);
  await waitFrames(page, 5);
}

async function tap(page, cdp, x, y) {
  await touch(cdp, 'touchStart', [[x, y]]);
  await touch(cdp, 'touchEnd', []);
  await waitFrames(page, 3);
}

// Where the canvas goes at other sizes, as fitCanvas in web/pre.js places it: its box on
// the page in CSS pixels [x, y, width, height] and its drawing size.
const fits = [
  { name: 'a small phone upright, 2 pixels a pixel',
    viewport: { width: 320, height: 568, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
    box: [0, 194, 320, 180], drawn: [640, 360] },
  { name: 'a 4:3 tablet, 2 pixels a pixel',
    viewport: { width: 1024, height: 768, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
    box: [0, 96, 1024, 576], drawn: [2048, 1152] },
  { name: 'a page wider than 21:9', viewport: { width: 1800, height: 600 }, box: [200, 0, 1400, 600], drawn: [1400, 600] },
  { name: 'a screen past 4K, held to a 4K\'s pixels',
    viewport: { width: 1920, height: 1080, deviceScaleFactor: 2.5 }, box: [0, 0, 1920, 1080], drawn: [3840, 2160] },
];

// ---------------------------------------------------------------------------
// The checks.

async function checkFits(browser, address) {
  const context = await browser.createBrowserContext();
  try {
    for (const fit of fits) {
      const { page } = await openPage(context, address, fit.viewport);
      const m = await measure(page);
      const box = [m.box.x, m.box.y, m.box.width, m.box.height];
      check(box.every((v, i) => near(v, fit.box[i], 1)) && near(m.width, fit.drawn[0], 1) && near(m.height, fit.drawn[1], 1) &&
            m.viewport && m.viewport[2] === m.width && m.viewport[3] === m.height,
            `${fit.name}: the canvas at ${box.join(', ')} draws ${m.width} x ${m.height} ` +
            `(expected ${fit.box.join(', ')}, ${fit.drawn.join(' x ')})`);
      await page.close();
    }
  } finally {
    await context.close();
  }
}

async function checkPhone(browser, address, size) {
  const context = await browser.createBrowserContext();
  try {
    const { page, log } = await openPage(context, address, { width: size.width, height: size.height, ...phone });
    await waitFrames(page, 10);
    const m = await measure(page);
    check(log.errors.length === 0, `${size.name}: no uncaught error (${log.errors.join(' | ')})`);
    check(m.ratio === 3 && m.page.width === size.width && m.page.height === size.height,
          `${size.name}: the page is ${m.page.width} x ${m.page.height} at ${m.ratio} screen pixels a pixel`);
    // The game draws at the screen's pixels: the canvas's backing store is its CSS
    // box times the ratio, and the game's viewport follows it.
    check(near(m.width, m.box.width * m.ratio, 1) && near(m.height, m.box.height * m.ratio, 1),
          `${size.name}: the canvas draws ${m.width} x ${m.height} for its ${m.box.width} x ${m.box.height} on the page`);
    check(m.viewport && m.viewport[2] === m.width && m.viewport[3] === m.height,
          `${size.name}: the game draws into all of it (viewport ${m.viewport})`);
    const shotImage = await pageShot(page, size.name);
    const cyanish = (r, g, b) => g > 120 && b > 150 && r < 120;
    const inCanvas = [m.box.x / size.width, m.box.y / size.height, (m.box.x + m.box.width) / size.width,
                      (m.box.y + m.box.height) / size.height];
    check(countPixels(shotImage, inCanvas, cyanish) > 2000, `${size.name}: the boot menu is drawn in the canvas`);
    if (size.width > size.height) {
      check(m.box.x === 0 && m.box.y === 0 && m.box.width === size.width && m.box.height === size.height,
            `${size.name}: the canvas fills the page (${JSON.stringify(m.box)})`);
    } else {
      const height = size.width * 9 / 16;
      check(m.box.x === 0 && m.box.width === size.width && near(m.box.height, height, 1) &&
            near(m.box.y, (size.height - m.box.height) / 2, 1) && near(m.width / m.height, 16 / 9, 0.01),
            `${size.name}: the canvas is the page's width at 16:9, centred (${JSON.stringify(m.box)})`);
      const black = (r, g, b) => r + g + b === 0;
      const top = [0, 0, 1, m.box.y / size.height - 0.01];
      const bottom = [0, (m.box.y + m.box.height) / size.height + 0.01, 1, 1];
      const barPixels = (image, box) => Math.round((box[2] - box[0]) * image.width) * Math.round((box[3] - box[1]) * image.height);
      check(countPixels(shotImage, top, black) === barPixels(shotImage, top) &&
            countPixels(shotImage, bottom, black) === barPixels(shotImage, bottom),
            `${size.name}: black bars above and below it`);
    }

    // Gestures anywhere: the page never zooms, pans or scrolls.
    const cdp = await page.createCDPSession();
    const middle = [m.box.x + m.box.width / 2, m.box.y + m.box.height / 2];
    const places = [['the canvas', middle]];
    if (m.box.y > 40) places.push(['the top bar', [size.width / 2, m.box.y / 2]],
                                  ['the bottom bar', [size.width / 2, (m.box.y + m.box.height + size.height) / 2]]);
    for (const [where, [x, y]] of places) {
      await spread(page, cdp, x, y);
      let moved = await pageMoved(page);
      check(moved === '', `${size.name}: a two-finger spread on ${where} leaves the page as it was ${moved}`);
      await drag(page, cdp, x, y, x + 40, Math.min(size.height - 5, y + 150));
      await drag(page, cdp, x, y, x - 40, Math.max(5, y - 150));
      moved = await pageMoved(page);
      check(moved === '', `${size.name}: drags on ${where} leave the page as it was ${moved}`);
    }
    await cdp.send('Input.synthesizePinchGesture', { x: middle[0], y: middle[1], scaleFactor: 2.5, gestureSourceType: 'touch' });
    await waitFrames(page, 5);
    const moved = await pageMoved(page);
    check(moved === '', `${size.name}: the browser's own pinch gesture leaves the page as it was ${moved}`);
    check((await measure(page)).box.width === m.box.width, `${size.name}: the canvas keeps its size after the gestures`);

    // The phone turned the other way up, and back: the canvas follows each time.
    for (const [width, height] of [[size.height, size.width], [size.width, size.height]]) {
      await page.setViewport({ width, height, ...phone });
      const wide = width > height;
      const turned = await page.waitForFunction((w, h, fills) => {
        const box = document.getElementById('canvas').getBoundingClientRect();
        return fills ? box.width === w && box.height === h : box.width === w && box.height < h;
      }, { timeout: 30000, polling: 100 }, width, height, wide).then(() => true, () => false);
      await waitFrames(page, 3);
      const t = await measure(page);
      check(turned && near(t.width, t.box.width * 3, 1) && near(t.height, t.box.height * 3, 1) &&
            t.viewport[2] === t.width && t.viewport[3] === t.height,
            `${size.name}: turned to ${width} x ${height}, the canvas follows (${t.box.width} x ${t.box.height}, ` +
            `drawing ${t.width} x ${t.height})`);
    }

    // Fullscreen for a run started by a tap (the game asks RequestFullscreenOnGesture
    // as a run starts), and only once a page.
    await page.mouse.click(5, 5);
    await page.evaluate(() => Module.requestFullscreenOnGesture());
    await waitFrames(page, 5);
    check(!(await page.evaluate(() => !!document.fullscreenElement)), `${size.name}: no fullscreen after a click`);
    await tap(page, cdp, middle[0], middle[1]);
    await page.evaluate(() => Module.requestFullscreenOnGesture());
    const full = await page.waitForFunction(() => !!document.fullscreenElement, { timeout: 10000 }).then(() => true, () => false);
    check(full, `${size.name}: a run started by a tap asks for fullscreen`);
    await page.evaluate(() => document.exitFullscreen().catch(() => {}));
    await page.waitForFunction(() => !document.fullscreenElement, { timeout: 10000 });
    await tap(page, cdp, middle[0], middle[1]);
    await page.evaluate(() => Module.requestFullscreenOnGesture());
    await waitFrames(page, 10);
    check(!(await page.evaluate(() => !!document.fullscreenElement)), `${size.name}: it asks only once a page`);
    await page.close();

    // For the figures: a run at the phone's pixels, the scene at dynamic resolution's
    // choice. Seed 14452's first gates leave the middle open: flown straight, a run keeps
    // going for twelve seconds. Printed, never judged.
    const run = await openPage(context, `${address}?seed=14452`, { width: size.width, height: size.height, ...phone });
    await press(run.page, 'Enter');  // [ ENCRYPT ]
    await waitFrames(run.page, 30);
    const rate = await framesPerSecond(run.page, 4);
    const drawn = await measure(run.page);
    console.log(`figure: ${size.name}, a run at ${drawn.width} x ${drawn.height}: ${rate.toFixed(1)} frames per second`);
    await pageShot(run.page, `${size.name}_run`);
    await run.page.close();
  } finally {
    await context.close();
  }
}

async function checkManifest(page, cdp) {
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="manifest"]');
    const response = await fetch(link.href, { cache: 'no-store' });
    return { href: link.href, status: response.status, text: await response.text() };
  });
  let parsed = null;
  try {
    parsed = JSON.parse(manifest.text);
  } catch (error) {
    parsed = null;
  }
  check(manifest.status === 200 && parsed !== null, `the manifest is served as JSON (${manifest.href}, ${manifest.status})`);
  if (parsed === null) return;
  check(parsed.name && parsed.short_name && parsed.start_url && ['fullscreen', 'standalone'].includes(parsed.display) &&
        parsed.orientation === 'landscape' && /^#[0-9a-f]{6}$/i.test(parsed.background_color) &&
        /^#[0-9a-f]{6}$/i.test(parsed.theme_color),
        `the manifest names the game, starts it fullscreen sideways in its colours (${parsed.short_name}, ${parsed.display})`);
  const icons = await page.evaluate(async (list, base) => Promise.all(list.map((icon) => new Promise((resolve) => {
    const image = new Image();
    image.onload = () => resolve({ sizes: icon.sizes, width: image.naturalWidth, height: image.naturalHeight });
    image.onerror = () => resolve({ sizes: icon.sizes, width: 0, height: 0 });
    image.src = new URL(icon.src, base).href;
  }))), parsed.icons || [], manifest.href);
  check(icons.some((i) => i.sizes === '192x192') && icons.some((i) => i.sizes === '512x512'),
        `the manifest has the icons an installed game needs (${icons.map((i) => i.sizes).join(', ')})`);
  for (const icon of icons) {
    check(`${icon.width}x${icon.height}` === icon.sizes, `the ${icon.sizes} icon loads at ${icon.width} x ${icon.height}`);
  }
  const app = await cdp.send('Page.getAppManifest');
  check(app.errors.length === 0, `chromium reads the manifest without an error (${JSON.stringify(app.errors)})`);
  const installable = await cdp.send('Page.getInstallabilityErrors');
  check(installable.installabilityErrors.length === 0,
        `chromium finds the page installable (${JSON.stringify(installable.installabilityErrors)})`);
}

async function checkOffline(browser, server) {
  // The browser's own profile (a fresh one, see withBrowser): chromium installs nothing
  // from a private window, which a context of its own would be.
  const context = browser.defaultBrowserContext();
  const address = `http://127.0.0.1:${server.port}/games/dazo/`;
  try {
    server.reset();
    const { page, log } = await openPage(context, address, { width: 800, height: 450 });
    // The service worker is asked for once the game runs, and keeps the files.
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 60000, polling: 200 });
    const kept = await page.evaluate(async () => {
      const names = await caches.keys();
      const urls = [];
      for (const name of names) for (const request of await (await caches.open(name)).keys()) urls.push(request.url);
      return { names, urls };
    });
    const files = ['index.html', 'dazo.js', 'dazo.wasm', 'favicon.png', 'icon-192.png', 'icon-512.png', 'manifest.json'];
    check(kept.names.length === 1 && files.every((f) => kept.urls.includes(address + f)),
          `the service worker keeps the page's files (${kept.names.join(', ')}: ${kept.urls.length} files)`);
    const firstVisit = server.served.bytes;
    console.log(`first visit: ${firstVisit} bytes sent, ${server.served.requests.length} answers ` +
                `(${server.served.requests.join(', ')})`);
    check(firstVisit < 1200000, `a first visit, the service worker's copies included, downloads under 1.2 MB (${firstVisit} bytes)`);

    const cdp = await page.createCDPSession();
    await checkManifest(page, cdp);

    // The daily board on, in setup by keys, for the offline check below. The pointer
    // goes to a corner, where it holds no row's highlight against the keys.
    await page.mouse.move(5, 440);
    await press(page, 'ArrowDown');
    await press(page, 'Enter');  // SETTINGS
    for (let i = 0; i < 3; i++) await press(page, 'ArrowDown');
    await press(page, 'Enter');  // EXTENDED SETUP
    for (let i = 0; i < 5; i++) await press(page, 'ArrowDown');
    await press(page, 'Enter');  // ONLINE BOARD on
    await pageShot(page, 'board_on');
    await press(page, 'Escape');
    await press(page, 'Escape');
    await waitFrames(page, 10);

    // The host gone: the reload is the service worker's.
    await server.stop();
    const from = log.console.length;
    log.fromCache.length = 0;
    log.failed.length = 0;
    await page.reload({ waitUntil: 'load' });
    const ready = await waitForGame(page, log, from).then((line) => line, () => null);
    check(ready !== null, `with the server stopped, a reload starts the game: ${ready}`);
    check([address, address + 'dazo.js', address + 'dazo.wasm'].every((u) => log.fromCache.includes(u)),
          `the page, its script and its wasm came from the service worker (${log.fromCache.join(', ')})`);
    const shotImage = await pageShot(page, 'offline');
    check(countPixels(shotImage, [0, 0, 1, 1], (r, g, b) => g > 120 && b > 150 && r < 120) > 2000, 'the boot menu is drawn offline');

    // The board needs its server: offline it says so, and none of its requests is
    // answered from the cache.
    await press(page, 'ArrowUp');  // [ DAILY BOARD ]
    await press(page, 'Enter');
    const askedBoard = () => log.failed.some((u) => new URL(u).pathname.includes('/api/'));
    for (let i = 0; i < 300 && !askedBoard(); i++) await waitFrames(page, 2);
    check(askedBoard(), `the board screen asks the board, and the request fails offline (${log.failed.join(', ')})`);
    await waitFrames(page, 20);
    await pageShot(page, 'offline_board');
    const againFrom = log.console.length;
    await page.reload({ waitUntil: 'load' });
    await waitForGame(page, log, againFrom);
    await press(page, 'ArrowUp');
    await press(page, 'ArrowUp');  // [ DAILY RUN ]
    await press(page, 'Enter');
    const runFrom = log.console.length;
    await page.keyboard.down('w');
    const ran = await waitForLine(log, /^run: /, 120, runFrom);
    await page.keyboard.up('w');
    const said = await waitForLine(log, /^board: /, 60, runFrom);
    check(ran !== null && said === 'board: offline', `a daily run offline ends with the board offline: ${ran} / ${said}`);
    check(!log.fromCache.some((u) => u.includes('/api/')), 'no board request was answered from the cache');
    await pageShot(page, 'offline_detection');

    // A new build on the same host. Half of it first (its sw.js, and a page that is
    // still the old one): the worker refuses it and the kept build stays.
    const site = path.join(siteDir, 'games/dazo');
    // As web.sh writes it: the changed page's hash and a new build name in sw.js.
    const sha256 = (text) => crypto.createHash('sha256').update(text).digest('hex');
    const index = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
    const nextIndex = index.replace('</body>', '<!-- the next build -->\n</body>');
    const worker = fs.readFileSync(path.join(site, 'sw.js'), 'utf8');
    check(worker.includes(`'index.html': '${sha256(index)}'`), 'sw.js holds the page\'s hash');
    fs.writeFileSync(path.join(site, 'sw.js'), worker.replace(/const build = '([^']*)'/, "const build = '$1-next'")
      .replace(sha256(index), sha256(nextIndex)));
    await server.start(server.port);
    const halfDone = await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      await registration.update();
      const worker = registration.installing || registration.waiting;
      if (!worker) return { state: 'none', names: await caches.keys() };
      const final = ['redundant', 'installed', 'activated'];
      const state = await new Promise((resolve) => {
        if (final.includes(worker.state)) resolve(worker.state);
        worker.addEventListener('statechange', () => { if (final.includes(worker.state)) resolve(worker.state); });
      });
      return { state, names: await caches.keys() };
    });
    check(halfDone.state === 'redundant' && halfDone.names.length === 1 && !halfDone.names[0].endsWith('-next'),
          `half a new build is refused, the kept one stays (the new worker ${halfDone.state}, caches ${halfDone.names.join(', ')})`);

    // Then the whole of it: the page in play keeps its build and says a new one is
    // ready, and the next start is the new build, with the old cache gone.
    fs.writeFileSync(path.join(site, 'index.html'), nextIndex);
    const updateFrom = log.console.length;
    await page.reload({ waitUntil: 'load' });
    await waitForGame(page, log, updateFrom);
    const noticed = await page.waitForFunction(() => /new version/.test(document.getElementById('notice').textContent),
                                               { timeout: 60000, polling: 200 }).then(() => true, () => false);
    check(noticed, 'a new build served: the page in play says it is ready');
    const nextFrom = log.console.length;
    await page.reload({ waitUntil: 'load' });
    await waitForGame(page, log, nextFrom);
    const next = await page.evaluate(async () => ({
      marked: document.documentElement.outerHTML.includes('the next build'),
      names: await caches.keys(),
    }));
    check(next.marked, 'the next start is the new build');
    check(next.names.length === 1 && next.names[0].endsWith('-next'), `the old build's cache is gone (${next.names.join(', ')})`);
    await page.close();
  } finally {
    for (const page of await context.pages()) await page.close();
  }
}

// For the figures: a first visit's bytes from a server that sends no validators, where
// the service worker's copies are downloads of their own. Printed, never judged.
async function firstVisitWithoutValidators(browser) {
  const server = makeServer(siteDir, { validators: false });
  await server.start();
  const context = await browser.createBrowserContext();
  try {
    const { page } = await openPage(context, `http://127.0.0.1:${server.port}/games/dazo/`, { width: 800, height: 450 });
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 60000, polling: 200 });
    console.log(`figure: a first visit from a server without validators: ${server.served.bytes} bytes sent, ` +
                `${server.served.requests.length} answers`);
  } finally {
    await context.close();
    await server.stop();
  }
}

(async () => {
  fs.mkdirSync(shotDir, { recursive: true });
  const server = makeServer(siteDir);
  await server.start();
  try {
    await withBrowser(async (browser) => {
      const address = `http://127.0.0.1:${server.port}/games/dazo/`;
      for (const size of sizes) await checkPhone(browser, address, size);
      await checkFits(browser, address);
      await checkOffline(browser, server);
      await firstVisitWithoutValidators(browser);
    });
  } finally {
    await server.stop().catch(() => {});
  }
  if (results.failures.length > 0) {
    console.error(`${results.failures.length} of ${results.passed + results.failures.length} checks failed:`);
    for (const failure of results.failures) console.error(`  ${failure}`);
    process.exit(1);
  }
  console.log(`web page test passed: ${results.passed} checks`);
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
