// Plays the browser build by touch alone, on a phone emulated upright (390 x 844) and
// sideways (844 x 390) at three screen pixels to a CSS pixel, and on a small phone
// upright (320 x 568 at two, a picture of 640 x 360), in Debian's headless
// chromium: only touch events (CDP Input.dispatchTouchEvent), no mouse, no keys. Run by
// tests/web_touch_test.sh:
//   node touch_test.js URL SCREENSHOT_DIR
// From the boot menu: a tap starts a run, a drag steers it left, and in the run after
// the retry another steers right (each run's record, flown again by REPLAY_PATH, shows
// the ship's offset moving that way),
// the pause button pauses and the pause's row resumes, the run is detected, a tap on
// the retry line retries, one on the menu line goes back, the setup screen opens, a
// row toggles and SAVE & EXIT saves it, the board opens and its footer leaves it. Every
// tap is a finger down and up at once, which the game reads in one frame. Where a
// finger taps comes from the screens' own layout (SCREEN_LAYOUT at the canvas's
// drawing size). Screenshots: SCREENSHOT_DIR/web_touch_SIZE_SCREEN.png.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { withBrowser, waitForGame, waitFrames, countPixels, shot, checks } = require('./game_page');

const [url, shotDir] = process.argv.slice(2);
const results = checks();
const { check } = results;

const phone = { isMobile: true, hasTouch: true };
const sizes = [
  { name: 'portrait', width: 390, height: 844, deviceScaleFactor: 3 },
  { name: 'landscape', width: 844, height: 390, deviceScaleFactor: 3 },
  { name: 'small', width: 320, height: 568, deviceScaleFactor: 2 },  // its picture is 640 x 360
];
const detectedRed = [255, 50, 100];

function countColour(image, colour, box = [0, 0, 1, 1], tolerance = 40) {
  return countPixels(image, box, (r, g, b) => Math.abs(r - colour[0]) <= tolerance &&
    Math.abs(g - colour[1]) <= tolerance && Math.abs(b - colour[2]) <= tolerance);
}

// The screens' hit boxes at a drawing size, as the game lays them out.
function layoutAt(width, height) {
  const text = execFileSync(process.env.SCREEN_LAYOUT, [String(width), String(height)], { encoding: 'utf8' });
  const layout = { menu: [], setup: [], tap: {} };
  for (const line of text.trim().split('\n')) {
    const f = line.split(' ');
    if (f[0] === 'menu') layout.menu[+f[1]] = { x: 0, y: +f[2], width, height: +f[3] };
    if (f[0] === 'setup') {
      const row = { x: +f[3], y: +f[4], width: +f[5], height: +f[6], label: f[7] };
      if (f[1] === '0') layout.setup[+f[2]] = row;
      else (layout.extended = layout.extended || []).push(row);
    }
    if (f[0] === 'tap') layout.tap[f[1]] = { x: +f[2], y: +f[3], width: +f[4], height: +f[5] };
  }
  return layout;
}

async function touch(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map(([x, y], id) => ({ x, y, id, radiusX: 4, radiusY: 4, force: 1 })),
  });
}

function storedFile(page, name) {
  return page.evaluate((name) => new Promise((resolve) => {
    const open = indexedDB.open('/saves');
    open.onerror = () => resolve(null);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) return resolve(null);
      const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/saves/' + name);
      get.onsuccess = () => resolve(get.result ? new TextDecoder().decode(get.result.contents) : null);
      get.onerror = () => resolve(null);
    };
  }), name);
}

async function waitFor(probe, seconds) {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) return null;
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

async function playByTouch(browser, size) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: size.width, height: size.height, deviceScaleFactor: size.deviceScaleFactor, ...phone });
  const log = { errors: [], console: [], requests: [] };
  page.on('pageerror', (error) => log.errors.push(String(error)));
  page.on('console', (message) => log.console.push(message.text()));
  await page.goto(url, { waitUntil: 'load' });
  await waitForGame(page, log);
  const cdp = await page.target().createCDPSession();
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const b = c.getBoundingClientRect();
    return { width: c.width, height: c.height, x: b.x, y: b.y, boxWidth: b.width, boxHeight: b.height };
  });
  const layout = layoutAt(canvas.width, canvas.height);
  // Drawing pixels to the page's CSS pixels, where a finger touches.
  const toPage = (x, y) => [canvas.x + x * canvas.boxWidth / canvas.width, canvas.y + y * canvas.boxHeight / canvas.height];
  const middle = (box) => toPage(box.x + box.width / 2, box.y + box.height / 2);
  const tapAt = async ([x, y], frames = 8) => {
    await touch(cdp, 'touchStart', [[x, y]]);
    await touch(cdp, 'touchEnd', []);
    await waitFrames(page, frames);
  };
  // One finger dragged sideways by dx CSS pixels, a step a frame, as soon as a run
  // begins: a run is slow at a phone's pixels here, and its first gate comes soon.
  const dragBy = async (dx) => {
    const [x0, y0] = toPage(canvas.width / 2, canvas.height / 2);
    await touch(cdp, 'touchStart', [[x0, y0]]);
    for (let i = 1; i <= 5; i++) {
      await touch(cdp, 'touchMove', [[x0 + dx * i / 5, y0]]);
      await waitFrames(page, 1);
    }
    await touch(cdp, 'touchEnd', []);
    await waitFrames(page, 2);
  };
  // The ship's path in the run last recorded: [start, leftmost, rightmost after it].
  const recordedPath = async (count) => {
    const record = await waitFor(async () => {
      const text = await storedFile(page, 'last_run.replay');
      return text && text !== lastRecord ? text : null;
    }, 20);
    if (!record) return null;
    lastRecord = record;
    const file = path.join(os.tmpdir(), `dazo-touch-${process.pid}-${size.name}-${count}.replay`);
    fs.writeFileSync(file, record);
    const found = execFileSync(process.env.REPLAY_PATH, [file], { encoding: 'utf8' }).trim().split(' ').map(Number);
    fs.rmSync(file, { force: true });
    return found;
  };
  let lastRecord = null;
  const snap = (name) => shot(page, shotDir, `touch_${size.name}_${name}`);
  const what = (text) => `${size.name}: ${text}`;
  const runLines = () => log.console.filter((line) => /^run: /.test(line)).length;

  const menu = await snap('menu');
  check(canvas.width === Math.floor(canvas.boxWidth * size.deviceScaleFactor), what(`the canvas draws at the screen's pixels (${canvas.width} x ${canvas.height})`));

  // A run, steered left and then right, paused and resumed.
  await tapAt(middle(layout.menu[0]), 2);
  await dragBy(-120);
  const run = await snap('run');
  const button = layout.tap.pause_button;
  const buttonBox = [button.x / canvas.width, button.y / canvas.height, (button.x + button.width) / canvas.width,
    (button.y + button.height) / canvas.height];
  check(countColour(run, [0, 220, 255], buttonBox, 60) > 10, what('a run started by a tap shows its pause button'));
  await tapAt(middle(button));
  const paused = await snap('paused');
  await waitFrames(page, 5);
  const stillPaused = await snap('paused_again');
  const pausedCyan = countColour(stillPaused, [0, 220, 255], [0.3, 0.35, 0.7, 0.5], 30);
  check(meanDifference(paused, stillPaused) < 1 && pausedCyan > 200,
        what(`the pause button pauses: the run stands still under PAUSED (moved ${meanDifference(paused, stillPaused).toFixed(2)}, ${pausedCyan} cyan)`));
  await tapAt(middle(layout.tap.pause_resume));
  const resumed = await snap('resumed');
  await waitFrames(page, 5);
  const flying = await snap('flying');
  check(meanDifference(resumed, flying) > 1, what(`a tap on the pause line's resume half resumes (moved ${meanDifference(resumed, flying).toFixed(2)})`));

  // Detected, in its own time: the record shows the ship's path.
  const first = await waitFor(() => runLines() >= 1, 120);
  check(first !== null, what('the run is detected'));
  await waitFrames(page, 10);
  const detected = await snap('detected');
  check(countColour(detected, detectedRed) > 50, what('the detection screen shows'));
  const leftRun = await recordedPath(1);
  check(leftRun !== null && leftRun[1] < leftRun[0] - 0.2,
        what(`a drag to the left steers the ship left (${leftRun ? `from ${leftRun[0]} to ${leftRun[1]}` : 'no record'})`));

  // Retry, detected again, and back to the menu.
  await tapAt(middle(layout.tap.detection_retry), 2);
  await dragBy(120);
  const retried = await snap('retried');
  check(countColour(retried, detectedRed) < countColour(detected, detectedRed) / 4, what('a tap on the retry line starts a run'));
  check(await waitFor(() => runLines() >= 2, 120) !== null, what('the second run is detected'));
  const rightRun = await recordedPath(2);
  check(rightRun !== null && rightRun[2] > rightRun[0] + 0.2,
        what(`a drag to the right steers the ship right (${rightRun ? `from ${rightRun[0]} to ${rightRun[2]}` : 'no record'})`));
  await waitFrames(page, 20);
  await tapAt(middle(layout.tap.detection_menu), 15);
  const back = await snap('menu_again');
  check(countColour(back, detectedRed) < 20 && meanDifference(back, menu) < 12,
        what(`a tap on the menu line goes back to the menu (difference ${meanDifference(back, menu).toFixed(1)})`));

  // The setup: a row toggled, saved.
  const before = await storedFile(page, 'settings.cfg');
  await tapAt(middle(layout.menu[1]), 15);
  await snap('setup');
  await tapAt(middle(layout.setup[1]), 15);
  await snap('setup_toggled');
  // PLAYER NAME on the extended page: the phone's keyboard opens (a text field takes the
  // focus), and what its keys type is the name.
  const extendedRow = layout.setup.find((row) => row.label === 'EXTENDED_SETUP');
  const nameRow = layout.extended.find((row) => row.label === 'PLAYER_NAME');
  const mainRow = layout.extended.find((row) => row.label === 'MAIN_SETUP');
  await tapAt(middle(extendedRow), 15);
  await tapAt(middle(nameRow), 15);
  const focused = await waitFor(() => page.evaluate(() => document.activeElement && document.activeElement.tagName === 'INPUT'), 10);
  check(focused !== null, what('a tap on PLAYER NAME opens the phone\'s keyboard'));
  const name = { portrait: 'THUMB', landscape: 'PALM', small: 'PINKY' }[size.name];
  // The edit starts from the name there is (the game's PILOT): the phone's backspace
  // takes it away first, a key a frame, as a thumb types.
  for (let i = 0; i < 5; i++) {
    await page.evaluate(() => {
      const field = document.activeElement;
      field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Unidentified', keyCode: 229, bubbles: true }));
      field.value = field.value.slice(0, -1);
      field.dispatchEvent(new InputEvent('input', { inputType: 'deleteContentBackward', bubbles: true }));
      field.dispatchEvent(new KeyboardEvent('keyup', { key: 'Unidentified', bubbles: true }));
    });
    await waitFrames(page, 3);
  }
  await page.evaluate((text) => {
    const field = document.activeElement;
    for (const c of text) {
      field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Unidentified', keyCode: 229, bubbles: true }));
      field.value += c;
      field.dispatchEvent(new InputEvent('input', { inputType: 'insertText', data: c, bubbles: true }));
      field.dispatchEvent(new KeyboardEvent('keyup', { key: 'Unidentified', bubbles: true }));
    }
    field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
  }, name);
  await waitFrames(page, 10);
  await snap('setup_named');
  check(await page.evaluate(() => !document.activeElement || document.activeElement.tagName !== 'INPUT'),
        what('Enter on the phone\'s keyboard puts it away'));
  await tapAt(middle(mainRow), 15);
  await tapAt(middle(layout.setup[4]), 15);
  let stored = null;
  const saved = await waitFor(async () => {
    stored = await storedFile(page, 'settings.cfg');
    return stored && /invertMouseY=1/.test(stored) && stored.includes(`playerName=${name}\n`) ? stored : null;
  }, 20);
  check(saved !== null, what(`a tapped row toggles, the name typed on the phone's keys is kept, and SAVE & EXIT saves them (before: ${String(before).replace(/\n/g, ' ')}; after: ${String(stored).replace(/\n/g, ' ')})`));
  const fromSetup = await snap('menu_after_setup');
  check(meanDifference(fromSetup, menu) < 12, what('SAVE & EXIT goes back to the menu'));

  // The board, and back by its footer.
  await tapAt(middle(layout.menu[4]), 15);
  const board = await snap('board');
  check(meanDifference(board, menu) > 4, what('DAILY BOARD opens the board'));
  await tapAt(middle(layout.tap.board_back), 15);
  const left = await snap('menu_after_board');
  check(meanDifference(left, menu) < 12, what('a tap on the board\'s footer goes back to the menu'));

  check(log.errors.length === 0, what(`no uncaught error (${log.errors.join(' | ')})`));
  await context.close();
}

function meanDifference(a, b) {
  let sum = 0;
  const n = Math.min(a.rgba.length, b.rgba.length);
  for (let i = 0; i < n; i += 4) {
    for (let k = 0; k < 3; k++) sum += Math.abs(a.rgba[i + k] - b.rgba[i + k]);
  }
  return sum / (n / 4) / 3;
}

(async () => {
  await withBrowser(async (browser) => {
    for (const size of sizes) await playByTouch(browser, size);
  });
  console.log(`touch: ${results.passed} checks passed, ${results.failures.length} failed`);
  if (results.failures.length > 0) process.exit(1);
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
