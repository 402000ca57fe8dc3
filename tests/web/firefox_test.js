// The browser build in the second engine: Firefox ESR (Debian's firefox-esr) in a real
// window, since headless Firefox offers no WebGL here, driven by puppeteer-core over
// WebDriver BiDi (no geckodriver). Run by tests/web_firefox_test.sh under a display:
//   node firefox_test.js SITE_DIR SCREENSHOT_DIR
// Serves SITE_DIR itself (static_server.js) and checks: the boot menu draws, at the
// page's size; a run started with Enter is flown into its detection; a setting toggled in
// setup is in IndexedDB and shown again after a reload; with the host stopped, a reload
// starts the game from the service worker's cache. Screenshots:
// SCREENSHOT_DIR/web_firefox_*.png.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { waitForGame, waitForLine, waitFrames, press, decodePng, countPixels, checks } = require('./game_page');
const { makeServer } = require('./static_server');

const [siteDir, shotDir] = process.argv.slice(2);
const results = checks();
const { check } = results;

const cyanish = (r, g, b) => g > 120 && b > 150 && r < 120;
// A setting's "[ ON  ]" green, (100, 220, 155) or so as drawn: not the titles' cyan, not grey.
const onGreen = (r, g, b) => g > 180 && g - r > 80 && g - b > 40;
const valueColumn = [0.5, 0.25, 0.95, 0.75];  // the setup screen's values, "[ ON  ]" or "[ OFF ]"

async function shot(page, name) {
  const file = path.join(shotDir, `web_firefox_${name}.png`);
  await page.screenshot({ path: file });
  return decodePng(fs.readFileSync(file));
}

function storedSettings(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open('/saves');
    open.onerror = () => resolve(null);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) return resolve(null);
      const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/saves/settings.cfg');
      get.onsuccess = () => resolve(get.result ? new TextDecoder().decode(get.result.contents) : null);
      get.onerror = () => resolve(null);
    };
  }));
}

async function until(what, test, seconds = 30) {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > deadline) return null;
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

(async () => {
  fs.mkdirSync(shotDir, { recursive: true });
  const server = makeServer(siteDir);
  await server.start();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'dazo-firefox-'));
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
    headless: false,
    userDataDir: profile,
    protocolTimeout: 300000,
    args: ['--width=1000', '--height=700'],
    // Mesa's software OpenGL is a renderer Firefox would rather not offer WebGL on.
    extraPrefsFirefox: { 'webgl.force-enabled': true, 'webgl.disable-fail-if-major-performance-caveat': true },
  });
  try {
    check(/^firefox\//.test(await browser.version()), `the browser is ${await browser.version()}`);
    const address = `http://127.0.0.1:${server.port}/games/dazo/`;
    const page = await browser.newPage();
    await page.setViewport({ width: 800, height: 450 });
    const log = { errors: [], console: [], requests: [] };
    page.on('pageerror', (error) => log.errors.push(String(error)));
    page.on('console', (message) => log.console.push(message.text()));
    await page.goto(address, { waitUntil: 'load' });
    const ready = await waitForGame(page, log);
    check(/^dazo \S+: ready, /.test(ready), `the game is ready: ${ready}`);
    const size = await page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      return [canvas.width, canvas.height, innerWidth, innerHeight];
    });
    check(size.join() === '800,450,800,450', `the canvas draws at the page's size (${size.join(', ')})`);
    const menu = await shot(page, 'menu');
    check(countPixels(menu, [0, 0, 1, 1], cyanish) > 2000, 'the boot menu is drawn');

    // A run, flown into its detection.
    const runFrom = log.console.length;
    await press(page, 'Enter');  // [ ENCRYPT ]
    await page.keyboard.down('w');
    const ran = await waitForLine(log, /^run: /, 120, runFrom);
    await page.keyboard.up('w');
    check(ran !== null, `a run started with Enter is detected: ${ran}`);
    await waitFrames(page, 5);
    await shot(page, 'detected');

    // A setting toggled in setup survives a reload. The pointer goes to a corner, where
    // it holds no row's highlight against the keys.
    await press(page, 'Escape');  // back to the menu
    await page.mouse.move(790, 445);
    await press(page, 'ArrowDown');
    await press(page, 'Enter');  // SETTINGS
    const before = await shot(page, 'setup_before');
    await press(page, 'ArrowDown');  // INVERT MOUSE Y-AXIS
    await press(page, 'Enter');      // ON
    await press(page, 'Escape');     // saved, back to the menu
    const stored = await until('the settings in IndexedDB', async () => /invertMouseY=1/.test((await storedSettings(page)) || ''));
    check(stored !== null, 'the saved setting is written through to IndexedDB');
    const reloadFrom = log.console.length;
    await page.reload({ waitUntil: 'load' });
    await waitForGame(page, log, reloadFrom);
    await page.mouse.move(790, 445);
    await press(page, 'ArrowDown');
    await press(page, 'Enter');  // SETTINGS
    const after = await shot(page, 'setup_after_reload');
    const greenBefore = countPixels(before, valueColumn, onGreen);
    const greenAfter = countPixels(after, valueColumn, onGreen);
    check(greenAfter > greenBefore * 1.3 + 20,
          `after a reload the setup screen shows the setting on (green value pixels ${greenBefore} -> ${greenAfter})`);
    await press(page, 'Escape');

    // Offline: the service worker's copy starts the game with the host gone.
    const kept = await until('the service worker', () => page.evaluate(() => navigator.serviceWorker.controller !== null), 60);
    check(kept !== null, 'the service worker controls the page');
    await server.stop();
    const offlineFrom = log.console.length;
    await page.reload({ waitUntil: 'load' });
    const offline = await waitForGame(page, log, offlineFrom).then((line) => line, () => null);
    check(offline !== null, `with the server stopped, a reload starts the game: ${offline}`);
    const offlineMenu = await shot(page, 'offline');
    check(countPixels(offlineMenu, [0, 0, 1, 1], cyanish) > 2000, 'the boot menu is drawn offline');
    check(log.errors.length === 0, `no uncaught error (${log.errors.join(' | ')})`);
  } finally {
    await browser.close();
    await server.stop().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  }
  if (results.failures.length > 0) {
    console.error(`${results.failures.length} of ${results.passed + results.failures.length} checks failed:`);
    for (const failure of results.failures) console.error(`  ${failure}`);
    process.exit(1);
  }
  console.log(`firefox test passed: ${results.passed} checks`);
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
