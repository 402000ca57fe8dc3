// Plays the browser build in Debian's chromium with software WebGL (SwiftShader), as a
// player would: keys through the browser's own input. Run by tests/web_test.sh:
//   node play_test.js URL SCREENSHOT_DIR
// Checks the page loads without an uncaught error and asks no other host, the game says
// it is ready on the console without raylib's INFO lines (which ?verbose adds), the menu is
// drawn, Enter starts a run that keeps moving, FULLSCREEN in the setup screen fills the
// screen at 16:9 and the browser's Esc turns it off, a setting toggled in the setup screen
// survives a reload, sound runs after a key press, EXIT says goodbye until a key, and a
// browser without storage still plays and says so, and a run flown to its detection leaves
// its record in the page's storage, with the run's line: both are written beside the
// screenshots (web_last_run.replay, web_last_run.line) for tests/web_test.sh to check
// with the native game. Prints frame rates, a run's also with the floor's cheapest
// shaders and a bare canvas's beside it; never judges them.
'use strict';

const fs = require('fs');
const path = require('path');
const {
  withBrowser, openPage: openGamePage, waitForGame, waitFrames, press, countPixels, shot: shotIn, checks, readyLine,
} = require('./game_page');

const [url, shotDir] = process.argv.slice(2);
const origin = new URL(url).origin;
const results = checks();
const { check } = results;

// ---------------------------------------------------------------------------
// Screenshots, decoded to RGBA.

// Pixels within tolerance of a colour, in a box given as fractions of the image.
function countColour(image, colour, box = [0, 0, 1, 1], tolerance = 40) {
  return countPixels(image, box, (r, g, b) => Math.abs(r - colour[0]) <= tolerance &&
    Math.abs(g - colour[1]) <= tolerance && Math.abs(b - colour[2]) <= tolerance);
}

// Mean absolute difference per channel between two images, in a box; b is sampled at
// the same fractions of its size as a.
function meanDifference(a, b, box = [0, 0, 1, 1]) {
  const [x0, y0, x1, y1] = [box[0] * a.width, box[1] * a.height, box[2] * a.width, box[3] * a.height].map(Math.round);
  let sum = 0;
  for (let y = y0; y < y1; y++) {
    for (let x = x0; x < x1; x++) {
      const i = (y * a.width + x) * 4;
      const j = (Math.floor(y * b.height / a.height) * b.width + Math.floor(x * b.width / a.width)) * 4;
      for (let k = 0; k < 3; k++) sum += Math.abs(a.rgba[i + k] - b.rgba[j + k]);
    }
  }
  return sum / ((x1 - x0) * (y1 - y0) * 3);
}

function shot(page, name) {
  return shotIn(page, shotDir, name);
}

// ---------------------------------------------------------------------------
// The page.

const cyan = [0, 220, 255];          // the menus' titles and the HUD's score
const onGreen = [120, 255, 180];     // a setting's "[ ON  ]" and the sensitivity value
const detectedRed = [255, 50, 100];  // "DETECTED"
const valueColumn = [0.5, 0.25, 0.95, 0.75];  // the setup screen's values, "[ ON  ]" or "[ OFF ]"

// The game's page, with the URLs it asked of other hosts than the game's own; swaps
// replace shaders as the page compiles them (see swapShadersInPage).
async function openPage(browser, { withoutStorage = false, address = url, swaps = null } = {}) {
  const { page, log } = await openGamePage(browser, address, async (page) => {
    if (swaps) await swapShadersInPage(page, swaps);
    if (!withoutStorage) return;
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true });
    });
  });
  log.foreign = () => log.requests.filter((target) => !target.startsWith('data:') && new URL(target).origin !== origin);
  return { page, log };
}

// The page's frames per second over a span: one game frame per animation frame.
async function framesPerSecond(page, seconds) {
  return page.evaluate((s) => new Promise((resolve) => {
    let frames = 0;
    const start = performance.now();
    const step = (now) => {
      frames++;
      if (now - start < s * 1000) requestAnimationFrame(step);
      else resolve(frames / ((now - start) / 1000));
    };
    requestAnimationFrame(step);
  }), seconds);
}

function audioState(page) {
  return page.evaluate(() => {
    const devices = (window.miniaudio && window.miniaudio.devices || []).filter((d) => d && d.webaudio);
    return { states: devices.map((d) => d.webaudio.state), time: Math.max(0, ...devices.map((d) => d.webaudio.currentTime)) };
  });
}

// The saved settings as the browser's IndexedDB holds them (emscripten's IDBFS layout).
function storedSettings(page) {
  return storedFile(page, 'settings.cfg');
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

// The floor of a run's frame in the browser: the game's tube and gate fragment shaders
// swapped, as the page compiles them, for bench/floor's (the tube in a flat tint thinned
// by the fog, the gates' discs with their holes cut in flat neon), as frame_bench draws
// its floor natively; everything else is the game's own frame. The swap is the driver's,
// not the page's: the game shipped knows nothing of it. Each source is turned into
// WebGL 2's as the build does (cmake/embed_shaders.cmake: change both).
function glslEs(file) {
  const text = fs.readFileSync(path.join(__dirname, '..', '..', file), 'utf8');
  return text.replace(/^#version 330[ \t\r]*\n/,
                      '#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n');
}

function floorShaders() {
  const tube = glslEs('bench/floor/tunnel_floor.fs');
  return [[glslEs('shaders/tunnel.fs'), tube], [glslEs('shaders/tunnel_far.fs'), tube],
          [glslEs('shaders/gate.fs'), glslEs('bench/floor/gate_floor.fs')]];
}

async function swapShadersInPage(page, swaps) {
  await page.evaluateOnNewDocument((swaps) => {
    window.dazoShadersSwapped = 0;
    const shaderSource = WebGL2RenderingContext.prototype.shaderSource;
    WebGL2RenderingContext.prototype.shaderSource = function (shader, text) {
      const swap = swaps.find(([game]) => game === text);
      if (swap) window.dazoShadersSwapped++;
      return shaderSource.call(this, shader, swap ? swap[1] : text);
    };
  }, swaps);
}

// A page with nothing but what a scaled run's frame does around its scene: each
// animation frame a quarter-size picture stretched over the 800 x 450 canvas with
// filtering, one pixel read back (the scaler's wait) and the canvas presented. No
// game's frame at that size can run faster in this browser.
const canvasAlonePage = `<!doctype html><body style="margin:0;background:#000">
<canvas id="canvas" width="800" height="450" style="display:block"></canvas><script>
const gl = document.getElementById('canvas').getContext('webgl2');
function stage(type, text) { const s = gl.createShader(type); gl.shaderSource(s, text); gl.compileShader(s); return s; }
const program = gl.createProgram();
gl.attachShader(program, stage(gl.VERTEX_SHADER, \`#version 300 es
in vec2 corner; out vec2 uv; void main() { uv = corner * 0.5 + 0.5; gl_Position = vec4(corner, 0.0, 1.0); }\`));
gl.attachShader(program, stage(gl.FRAGMENT_SHADER, \`#version 300 es
precision highp float; in vec2 uv; uniform sampler2D picture; out vec4 colour;
void main() { colour = texture(picture, uv); }\`));
gl.linkProgram(program);
gl.useProgram(program);
gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
gl.enableVertexAttribArray(0);
gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
const texels = new Uint8Array(200 * 112 * 4).map((_, i) => (i * 37) & 255);
gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 200, 112, 0, gl.RGBA, gl.UNSIGNED_BYTE, texels);
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
const pixel = new Uint8Array(4);
(function frame() {
  gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
  requestAnimationFrame(frame);
})();
</script>`;

async function waitFor(what, probe, seconds = 60) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

async function main() {
  fs.mkdirSync(shotDir, { recursive: true });
  await withBrowser(async (browser) => {
    // Load and menu.
    const { page, log } = await openPage(browser);
    // The console holds the game's ready line, and none of raylib's INFO lines without ?verbose.
    const ready = log.console.find((line) => readyLine.test(line));
    const infos = log.console.filter((line) => /INFO:/.test(line));
    check(ready !== undefined && infos.length === 0,
          `the console has the ready line and no INFO line ("${ready}", ${infos.length} INFO lines)`);
    // Headless chromium lets a page start its sound unasked; a browser met for the first
    // time holds it until the player acts. Hold it the same way here.
    await page.evaluate(() => Promise.all((window.miniaudio && window.miniaudio.devices || [])
      .filter((d) => d && d.webaudio).map((d) => d.webaudio.suspend())));
    const audioBefore = await audioState(page);
    const menu = await shot(page, 'menu');
    check(menu.width === 800 && menu.height === 450, `the canvas fills the 800 x 450 page (${menu.width} x ${menu.height})`);
    const menuCyan = countColour(menu, cyan);
    check(menuCyan > 1500, `the boot menu is drawn (${menuCyan} cyan pixels)`);
    console.log(`menu: ${(await framesPerSecond(page, 3)).toFixed(1)} frames per second`);

    // Sound starts on the first key, here the Enter that starts a run.
    await press(page, 'Enter');
    const audioAfter = await waitFor('sound to run', async () => {
      const state = await audioState(page);
      return state.states.includes('running') && state.time > 0 ? state : null;
    }).catch(() => null);
    check(audioBefore.states.length > 0 && !audioBefore.states.includes('running'),
          `sound waits for the player (${audioBefore.states.join(',') || 'no device'} before any key)`);
    check(audioAfter !== null, `sound runs after a key press (${audioAfter ? audioAfter.states.join(',') : 'not running'})`);
    if (audioAfter) {
      await waitFrames(page, 10);
      const later = await audioState(page);
      check(later.time > audioAfter.time, `the sound clock moves (${audioAfter.time.toFixed(2)} s -> ${later.time.toFixed(2)} s)`);
    }

    // The run keeps moving: the tunnel changes from frame to frame, the HUD is up.
    await waitFrames(page, 5);
    const runA = await shot(page, 'run_1');
    await waitFrames(page, 15);
    const runB = await shot(page, 'run_2');
    const fromMenu = meanDifference(menu, runA);
    check(fromMenu > 8, `Enter leaves the menu for a run (difference ${fromMenu.toFixed(1)})`);
    const hudCyan = countColour(runA, cyan, [0, 0, 0.45, 0.1]);
    check(hudCyan > 150, `the run's HUD shows the score (${hudCyan} cyan pixels)`);
    const moved = meanDifference(runA, runB, [0.1, 0.15, 0.9, 0.9]);
    check(moved > 1, `the run keeps moving (difference ${moved.toFixed(2)} between frames 15 apart)`);
    const detected = countColour(runB, detectedRed, [0.2, 0.2, 0.8, 0.6], 25);
    check(detected < 300, `the run is still flying, not detected (${detected} red pixels)`);
    console.log(`run at 800 x 450: ${(await framesPerSecond(page, 5)).toFixed(1)} frames per second`);

    // A click captures the pointer; the browser's Esc releases it, which pauses the run.
    await page.mouse.move(400, 225);
    await page.mouse.down();
    await waitFrames(page, 3);
    await page.mouse.up();
    const locked = await waitFor('the pointer lock', () => page.evaluate(() => !!document.pointerLockElement), 20)
      .catch(() => false);
    check(locked, 'a click in a run captures the pointer');
    await page.evaluate(() => document.exitPointerLock());  // what the browser's Esc does
    await waitFrames(page, 6);
    const pausedA = await shot(page, 'paused');
    await waitFrames(page, 10);
    const pausedB = await shot(page, 'paused_later');
    const pausedTitle = countColour(pausedA, cyan, [0.3, 0.3, 0.7, 0.5]);
    const stood = meanDifference(pausedA, pausedB, [0.1, 0.15, 0.9, 0.9]);
    check(pausedTitle > 300 && stood < 0.5,
          `releasing the pointer pauses the run (${pausedTitle} cyan "PAUSED" pixels, difference ${stood.toFixed(2)})`);
    // The pause shows the run it froze, darkened, not a black canvas: the kept frame is
    // drawn in WebGL too. Black would differ from the run by its whole brightness.
    const frozen = meanDifference(pausedA, runB, [0.05, 0.6, 0.95, 0.95]);
    const black = { width: 1, height: 1, rgba: [0, 0, 0, 255] };
    const shown = meanDifference(pausedA, black, [0.05, 0.6, 0.95, 0.95]);
    check(shown > 4, `the pause shows the frozen run under its shade (brightness ${shown.toFixed(1)}, ${frozen.toFixed(1)} from the run)`);
    // And with F3's readout over it, which is drawn afresh on the kept frame each frame.
    await press(page, 'F3');
    await waitFrames(page, 10);
    const pausedReadout = await shot(page, 'paused_readout');
    await press(page, 'F3');
    const sameUnder = meanDifference(pausedReadout, pausedA, [0.05, 0.35, 0.95, 0.95]);
    check(sameUnder < 2 && countColour(pausedReadout, onGreen, [0.7, 0.05, 1.0, 0.3]) > 50,
          `the paused run stays under F3's readout (difference ${sameUnder.toFixed(2)} from the pause without it)`);

    // A setting toggled in the setup screen survives a reload. Leaving the run puts the
    // pointer in the middle of the page, where it would hold the setup screen's
    // highlight on its row: the player moves it aside to use the keys.
    await press(page, 'Escape');          // the run back to the menu
    await page.mouse.move(790, 445);
    await press(page, 'ArrowDown');       // SETTINGS
    await press(page, 'Enter');
    const setupBefore = await shot(page, 'setup_before');

    // FULLSCREEN: the Enter that toggles it gets the page fullscreen, with the canvas at
    // 16:9 in the middle of the screen; the browser's Esc ends it, the canvas comes back
    // to the page and the setting follows. Headless chromium's fullscreen takes its
    // screen's size (800 x 600) only when the page has the window's own size, so the
    // fixed 800 x 450 view is lifted for this part.
    await page.setViewport(null);
    await waitFrames(page, 3);
    await press(page, 'Enter');
    const fullscreenState = () => page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      const box = canvas.getBoundingClientRect();
      return { fullscreen: !!document.fullscreenElement, screen: [screen.width, screen.height],
               page: [window.innerWidth, window.innerHeight], canvas: [canvas.width, canvas.height],
               box: [box.width, box.height], at: [Math.round(box.left), Math.round(box.top)] };
    });
    const full = await waitFor('fullscreen at the screen\'s size', async () => {
      const state = await fullscreenState();
      return state.fullscreen && state.page.join() === state.screen.join() &&
        state.canvas.join() === state.box.map(Math.round).join() ? state : null;  // fitted
    }, 20).catch(async () => { console.log('fullscreen:', JSON.stringify(await fullscreenState())); return null; });
    const [pageW, pageH] = full ? full.page : [0, 0];
    const [canvasW, canvasH] = full ? full.canvas : [0, 0];
    const fitted = full !== null && Math.abs(canvasW * 9 - canvasH * 16) <= 16 && (canvasW === pageW || canvasH === pageH) &&
      Math.abs(full.at[0] * 2 + canvasW - pageW) <= 2 && Math.abs(full.at[1] * 2 + canvasH - pageH) <= 2;
    check(fitted, `Enter on FULLSCREEN makes the page fullscreen, the canvas centred at 16:9 (${
      full ? `${canvasW} x ${canvasH} at ${full.at.join(',')} on ${pageW} x ${pageH}` : 'not fullscreen'})`);
    await waitFrames(page, 3);
    const setupFull = await shot(page, 'setup_fullscreen');
    await page.evaluate(() => document.exitFullscreen());  // what the browser's Esc does
    await page.setViewport({ width: 800, height: 450 });
    const windowed = await waitFor('the canvas back in the page', () => page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      return !document.fullscreenElement && canvas.width === 800 && canvas.height === 450;
    }), 20).catch(() => false);
    await waitFrames(page, 6);
    const setupLeft = await shot(page, 'setup_fullscreen_left');
    // The FULLSCREEN row's value: "[ ON  ]" in fullscreen, "[ OFF ]" again after.
    const fullscreenValue = [0.66, 0.34, 0.78, 0.41];
    const turnedOn = meanDifference(setupBefore, setupFull, fullscreenValue);
    const turnedOff = meanDifference(setupBefore, setupLeft, fullscreenValue);
    check(windowed && turnedOn > 8 && turnedOff < 2,
          'leaving it with the browser\'s Esc brings the 800 x 450 canvas back and turns the setting off ' +
          `(value difference from OFF: ${turnedOn.toFixed(1)} in fullscreen, ${turnedOff.toFixed(1)} after)`);

    await press(page, 'ArrowDown');       // INVERT MOUSE Y-AXIS
    await press(page, 'Enter');           // ON
    await press(page, 'Escape');          // save and back to the menu
    const stored = await waitFor('the settings in IndexedDB',
                                 async () => /fullscreen=0\ninvertMouseY=1/.test((await storedSettings(page)) || ''))
      .catch(() => false);
    check(stored, 'the saved settings are written through to IndexedDB (fullscreen off, inverted mouse on)');
    check(log.errors.length === 0, `no uncaught error on the page (${log.errors.join(' | ') || 'none'})`);
    check(log.foreign().length === 0, `no request to another host (${log.foreign().join(' ') || 'none'})`);

    const beforeReload = log.console.length;
    await page.reload({ waitUntil: 'load' });
    await waitForGame(page, log, beforeReload);
    await page.mouse.move(790, 445);
    await press(page, 'ArrowDown');
    await press(page, 'Enter');
    const setupAfter = await shot(page, 'setup_after_reload');
    const greenBefore = countColour(setupBefore, onGreen, valueColumn, 30);
    const greenAfter = countColour(setupAfter, onGreen, valueColumn, 30);
    check(greenAfter > greenBefore * 1.3 + 20,
          `after a reload the setup screen shows the setting on (green value pixels ${greenBefore} -> ${greenAfter})`);

    // F3 is the game's: the browser neither opens its find bar nor gets the key first,
    // and the game shows its readout (green lines in the top right corner); F12 likewise.
    await page.evaluate(() => {
      window.dazoKeys = [];
      window.addEventListener('keydown', (e) => window.dazoKeys.push({ key: e.key, taken: e.defaultPrevented }));
    });
    await press(page, 'F3');
    await waitFrames(page, 4);
    const readout = await shot(page, 'readout');
    const readoutGreen = countColour(readout, onGreen, [0.7, 0.05, 1.0, 0.3]);
    await press(page, 'F3');
    // F12 itself would have the game save a screenshot, a download here: a key event
    // that only the page sees asks the same of it.
    const f12Taken = await page.evaluate(() => !document.dispatchEvent(
      new KeyboardEvent('keydown', { key: 'F12', bubbles: true, cancelable: true })));
    const keys = await page.evaluate(() => window.dazoKeys);
    const taken = keys.filter((k) => k.key === 'F3' && k.taken).length;
    check(taken === 2 && f12Taken,
          `the page takes F3 and F12 before the browser (F3 ${taken} of 2 presses, F12 ${f12Taken ? 'taken' : 'left to the browser'})`);
    check(readoutGreen > 50, `F3 shows the game's readout (${readoutGreen} green pixels)`);

    // EXIT: a page cannot close itself, so the game says goodbye until a key.
    await press(page, 'Escape');          // the setup screen back to the menu
    // A screen takes no click in its first quarter second (a double-click must not fall
    // through to it): wait that out on the page's clock, then a frame more.
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 300)));
    await waitFrames(page, 2);
    await page.mouse.move(400, 342);      // "[ EXIT ]", clicked as a hand would, over a few frames
    // A screen ignores clicks in its first quarter second (the second click of a double
    // click would otherwise land on it): the hand takes longer than that to get there.
    await new Promise((resolve) => setTimeout(resolve, 400));
    await page.mouse.down();
    await waitFrames(page, 3);
    await page.mouse.up();
    await waitFrames(page, 5);
    const goodbye = await shot(page, 'goodbye');
    const menuTitle = [0.35, 0.25, 0.65, 0.36];  // the menu's "DAZO"
    const goodbyeTitle = countColour(goodbye, cyan, [0.25, 0.36, 0.75, 0.46]);
    const goodbyeOverTitle = countColour(goodbye, cyan, menuTitle);
    check(goodbyeTitle > 1000 && goodbyeOverTitle < 20,
          `EXIT shows the goodbye screen (${goodbyeTitle} cyan title pixels, ${goodbyeOverTitle} where the menu has its title)`);
    await press(page, 'KeyX');
    const back = await shot(page, 'menu_after_goodbye');
    const backTitle = countColour(back, cyan, menuTitle);
    check(countColour(back, cyan) > 1500 && backTitle > 100, `any key goes back to the menu (${backTitle} cyan title pixels)`);
    check(log.errors.length === 0, `no uncaught error after the reload (${log.errors.join(' | ') || 'none'})`);
    await page.close();

    // Without storage the game plays on and says so once.
    const bare = await openPage(browser, { withoutStorage: true });
    const noticeText = await bare.page.$eval('#notice', (n) => (n.classList.contains('hidden') ? '' : n.textContent));
    check(/storage/.test(noticeText), `without storage the page says so ("${noticeText}")`);
    const bareMenu = await shot(bare.page, 'menu_without_storage');
    check(countColour(bareMenu, cyan) > 1500, 'without storage the menu is drawn');
    await press(bare.page, 'ArrowDown');
    await press(bare.page, 'Enter');
    await press(bare.page, 'Escape');
    await waitFrames(bare.page, 10);
    const warnings = bare.log.console.filter((line) => /saves are off/.test(line)).length;
    check(warnings === 1, `it is said once, whatever is saved (${warnings} times)`);
    check(bare.log.errors.length === 0, `no uncaught error without storage (${bare.log.errors.join(' | ') || 'none'})`);
    await bare.page.close();

    // A run flown to its detection, with a little steering, leaves its record in the
    // storage at once, and prints its line.
    const flown = await openPage(browser);
    await press(flown.page, 'Enter');
    const runLine = await waitFor('the run\'s line', async () => {
      await press(flown.page, 'ArrowLeft');
      return flown.log.console.find((line) => /^run: /.test(line));
    }, 240).catch(() => null);
    check(runLine !== null, `a run ends in detection with its line (${runLine})`);
    const record = runLine ? await waitFor('last_run.replay in the storage', () => storedFile(flown.page, 'last_run.replay'), 20)
      .catch(() => null) : null;
    check(record !== null && record.startsWith('DAZO-REPLAY 2\n'), 'the run\'s record is in the page\'s storage');
    if (record) fs.writeFileSync(path.join(shotDir, 'web_last_run.replay'), record);
    if (runLine) fs.writeFileSync(path.join(shotDir, 'web_last_run.line'), `${runLine}\n`);
    await flown.page.close();

    // ?verbose puts raylib's INFO lines on the console, as --verbose does on the desktop.
    const verbose = await openPage(browser, { address: `${url}${url.includes('?') ? '&' : '?'}verbose` });
    const verboseInfos = verbose.log.console.filter((line) => /INFO:/.test(line)).length;
    check(verboseInfos > 0, `?verbose shows raylib's INFO lines (${verboseInfos} of them)`);
    await verbose.page.close();

    // The same run's frame with the floor's shaders (see floorShaders), measured as the
    // run above was: from a page opened anew, a second after Enter.
    const swaps = floorShaders();
    const floor = await openPage(browser, { swaps });
    await press(floor.page, 'Enter');
    await waitFrames(floor.page, 20);
    const swapped = await floor.page.evaluate(() => window.dazoShadersSwapped);
    if (swapped === swaps.length) {
      console.log(`floor run at 800 x 450: ${(await framesPerSecond(floor.page, 5)).toFixed(1)} frames per second`);
    } else {
      console.log(`floor run: not measured, ${swapped} of the ${swaps.length} shaders swapped (their sources changed?)`);
    }
    await floor.page.close();
    const bareCanvas = await browser.newPage();
    await bareCanvas.setViewport({ width: 800, height: 450 });
    await bareCanvas.setContent(canvasAlonePage, { waitUntil: 'load' });
    await waitFrames(bareCanvas, 20);
    console.log(`canvas alone at 800 x 450: ${(await framesPerSecond(bareCanvas, 5)).toFixed(1)} frames per second`);
    await bareCanvas.close();
  });
  console.log(`${results.passed} passed, ${results.failures.length} failed`);
  process.exit(results.failures.length === 0 ? 0 : 1);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
