// What the browser tests (play_test.js, board_test.js) share: Debian's chromium
// launched headless with software WebGL, the game's page opened and waited for until the
// game says it is ready, its frames, key presses and screenshots.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');

// Runs use(browser) in a headless chromium with a profile of its own, removed after.
async function withBrowser(use) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'dazo-chromium-'));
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
    return await use(browser);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// The line the game prints once its window, WebGL and sound are up.
const readyLine = /^dazo \S+: ready, /;

// Opens address in an 800 x 450 page and waits for the game. The log gathers the page's
// uncaught errors, its console lines and every URL it asked for. beforeLoad(page) runs
// before the page loads (to take its storage away, say).
async function openPage(browser, address, beforeLoad = async () => {}) {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 450 });
  const log = { errors: [], console: [], requests: [] };
  page.on('pageerror', (error) => log.errors.push(String(error)));
  page.on('console', (message) => log.console.push(message.text()));
  page.on('request', (request) => log.requests.push(request.url()));
  await beforeLoad(page);
  await page.goto(address, { waitUntil: 'load' });
  await waitForGame(page, log);
  return { page, log };
}

// The game runs once the boot line is hidden, the game has said it is ready (in a console
// line after the first `from` of the log) and the page has shown a few frames since.
async function waitForGame(page, log, from = 0) {
  await page.waitForFunction(() => document.getElementById('boot').classList.contains('hidden'),
                             { timeout: 120000, polling: 100 });
  const ready = await waitForLine(log, readyLine, 120, from);
  if (ready === null) throw new Error(`the game never said it was ready: ${log.console.slice(from).join(' | ')}`);
  await waitFrames(page, 10);
  return ready;
}

// The first console line from index `from` on that matches pattern, looked for up to
// `seconds`; null if none came.
async function waitForLine(log, pattern, seconds, from = 0) {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    const line = log.console.slice(from).find((l) => pattern.test(l));
    if (line) return line;
    if (Date.now() > deadline) return null;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

async function waitFrames(page, count) {
  await page.evaluate((n) => new Promise((resolve) => {
    const step = () => (n-- <= 0 ? resolve() : requestAnimationFrame(step));
    requestAnimationFrame(step);
  }), count);
}

// A key press the game sees: held for a few page frames, as a player's would be.
async function press(page, key, frames = 3) {
  await page.keyboard.down(key);
  await waitFrames(page, frames);
  await page.keyboard.up(key);
  await waitFrames(page, 3);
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
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0) throw new Error('unexpected PNG format');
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
      rgba[(y * width + x) * 4 + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    previous = line;
  }
  return { width, height, rgba };
}

// Pixels for which matches(r, g, b) holds, in a box given as fractions of the image.
function countPixels(image, box, matches) {
  const [x0, y0, x1, y1] = [box[0] * image.width, box[1] * image.height, box[2] * image.width, box[3] * image.height]
    .map(Math.round);
  let count = 0;
  for (let y = y0; y < y1; y++) {
    for (let x = x0; x < x1; x++) {
      const i = (y * image.width + x) * 4;
      if (matches(image.rgba[i], image.rgba[i + 1], image.rgba[i + 2])) count++;
    }
  }
  return count;
}

// The canvas as shotDir/web_NAME.png, decoded. Taken within the viewport: a capture
// beyond it resizes the page for the moment, and the game redraws a resized page whole.
async function shot(page, shotDir, name) {
  const file = path.join(shotDir, `web_${name}.png`);
  const canvas = await page.$('#canvas');
  await canvas.screenshot({ path: file, captureBeyondViewport: false });
  return decodePng(fs.readFileSync(file));
}

// check(ok, what) prints each check as it goes; failures lists those that failed.
function checks() {
  const result = { passed: 0, failures: [] };
  result.check = (ok, what) => {
    console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
    if (ok) result.passed++;
    else result.failures.push(what);
  };
  return result;
}

module.exports = {
  withBrowser, openPage, waitForGame, waitForLine, waitFrames, press, decodePng, countPixels, shot, checks, readyLine,
};
