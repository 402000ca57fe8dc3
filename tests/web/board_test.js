// The browser build served by dazo-board itself (--web), in Debian's chromium: the page
// asks the board nothing while ONLINE BOARD is off; turned on in setup with keys, its
// address is the page's own origin, a daily run is submitted through the browser's
// fetch and its rank shown; a page address with ?watch=ID plays that run after checking
// it. Run by tests/web_board_test.sh:
//   node board_test.js ORIGIN SCREENSHOT_DIR
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');

const [origin, shotDir] = process.argv.slice(2);
const failures = [];

function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}

// PNG (8-bit RGB or RGBA, not interlaced, as chromium writes) to RGBA.
function decodePng(buffer) {
  let at = 8;
  let width = 0, height = 0, channels = 0;
  const data = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString('ascii', at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rgba = Buffer.alloc(width * height * 4);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? line[x - channels] : 0;
      const b = previous[x];
      const c = x >= channels ? previous[x - channels] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[x] = (line[x] + add) & 255;
    }
    for (let x = 0; x < width; x++) {
      for (let k = 0; k < 3; k++) rgba[(y * width + x) * 4 + k] = line[x * channels + k];
      rgba[(y * width + x) * 4 + 3] = 255;
    }
    previous = line;
  }
  return { width, height, rgba };
}

// Pixels of a greenish text colour (the rank's) in a box given as fractions of the image.
function countGreen(image, box) {
  const [x0, y0, x1, y1] = [box[0] * image.width, box[1] * image.height, box[2] * image.width, box[3] * image.height]
    .map(Math.round);
  let count = 0;
  for (let y = y0; y < y1; y++) {
    for (let x = x0; x < x1; x++) {
      const i = (y * image.width + x) * 4;
      const [r, g, b] = [image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]];
      if (g > 190 && r > 75 && r < 155 && b > 125 && b < 205 && g > b + 38) count++;
    }
  }
  return count;
}

async function shot(page, name) {
  const file = path.join(shotDir, `web_${name}.png`);
  const canvas = await page.$('#canvas');
  await canvas.screenshot({ path: file });
  return decodePng(fs.readFileSync(file));
}

async function waitFrames(page, count) {
  await page.evaluate((n) => new Promise((resolve) => {
    const step = () => (n-- <= 0 ? resolve() : requestAnimationFrame(step));
    requestAnimationFrame(step);
  }), count);
}

async function press(page, key, frames = 3) {
  await page.keyboard.down(key);
  await waitFrames(page, frames);
  await page.keyboard.up(key);
  await waitFrames(page, 3);
}

async function waitForLine(log, pattern, seconds) {
  const deadline = Date.now() + seconds * 1000;
  while (Date.now() < deadline) {
    const line = log.console.find((l) => pattern.test(l));
    if (line) return line;
    await new Promise((r) => setTimeout(r, 200));
  }
  return null;
}

async function openPage(browser, address) {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 450 });
  const log = { errors: [], api: [], console: [] };
  page.on('pageerror', (error) => log.errors.push(String(error)));
  page.on('console', (message) => log.console.push(message.text()));
  page.on('request', (request) => {
    if (new URL(request.url()).pathname.startsWith('/api/')) log.api.push(request.url());
  });
  await page.goto(address, { waitUntil: 'load' });
  await page.waitForFunction(() => document.getElementById('boot').classList.contains('hidden'),
                             { timeout: 120000, polling: 100 });
  await waitFrames(page, 10);
  return { page, log };
}

(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'dazo-board-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    protocolTimeout: 300000,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-quic',
           '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--window-size=800,450'],
  });
  try {
    const page0 = `${origin}/index.html`;
    const { page, log } = await openPage(browser, page0);

    // The board off: a daily run and nothing asked of the board.
    await press(page, 'ArrowUp');
    await press(page, 'ArrowUp');  // [ DAILY RUN ]
    await press(page, 'Enter');
    await page.keyboard.down('w');
    await waitForLine(log, /^run: /, 60);
    await page.keyboard.up('w');
    check(log.console.some((l) => /^run: /.test(l)), 'a daily run with the board off ends in detection');
    check(log.api.length === 0, `nothing asked of the board while it is off (${log.api.join(', ')})`);

    // Turned on in setup with keys, name typed in place. The pointer goes to a corner,
    // where it holds no row's highlight against the keys.
    await press(page, 'Escape');
    await page.mouse.move(5, 440);
    await press(page, 'ArrowDown');
    await press(page, 'Enter');  // SETTINGS
    for (let i = 0; i < 3; i++) await press(page, 'ArrowDown');
    await press(page, 'Enter');  // EXTENDED SETUP
    for (let i = 0; i < 5; i++) await press(page, 'ArrowDown');
    await press(page, 'Enter');  // ONLINE BOARD on
    await press(page, 'ArrowDown');
    await press(page, 'Enter');  // PLAYER NAME
    await press(page, 'Backspace');
    for (const key of ['w', 'e', 'b']) await press(page, key);
    await press(page, 'Enter');
    await shot(page, 'board_setup');
    await press(page, 'Escape');

    // A daily run submitted through the browser's fetch to the page's own origin.
    await page.mouse.move(5, 440);
    for (let i = 0; i < 3; i++) await press(page, 'ArrowUp');  // SETTINGS -> ENCRYPT -> DAILY BOARD -> DAILY RUN
    await press(page, 'Enter');
    await page.keyboard.down('w');
    const ranked = await waitForLine(log, /^board: /, 90);
    await page.keyboard.up('w');
    check(ranked !== null && /^board: rank 1 of 1, daily \d{4}-\d\d-\d\d$/.test(ranked), `the run is ranked: ${ranked}`);
    check(log.api.every((u) => u.startsWith(origin)), 'the board asked is the page\'s own origin');
    await waitFrames(page, 20);
    const detection = await shot(page, 'board_detection');
    check(countGreen(detection, [0.3, 0.75, 0.7, 0.8]) > 20, 'the detection screen shows the rank');

    // ?watch= plays the board's run after checking it.
    const board = await page.evaluate(async () => (await fetch('/api/v1/boards/daily/' +
      new Date().toISOString().slice(0, 10))).json());
    const id = board.entries[0].replay.split('/').pop();
    const watcher = await openPage(browser, `${page0}?watch=${id}`);
    const replayLine = await waitForLine(watcher.log, /^replay: /, 90);
    check(replayLine !== null && replayLine.startsWith(`replay: ${board.entries[0].sectors} sectors, detected at step ${board.entries[0].steps},`),
          `?watch=${id} plays the run: ${replayLine}`);
    check(log.errors.length === 0 && watcher.log.errors.length === 0,
          `no uncaught error (${log.errors.concat(watcher.log.errors).join('; ')})`);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  if (failures.length > 0) {
    console.log(`${failures.length} check(s) failed`);
    process.exit(1);
  }
  console.log('web board test passed');
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
