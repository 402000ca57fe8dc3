// The browser build served by dazo-board itself (--web), in Debian's chromium: the page
// asks the board nothing while ONLINE BOARD is off; turned on in setup with keys, its
// address is the page's own origin, a daily run is submitted through the browser's
// fetch and its rank shown; a page address with ?watch=ID plays that run after checking
// it. Run by tests/web_board_test.sh:
//   node board_test.js ORIGIN SCREENSHOT_DIR
'use strict';

const { withBrowser, openPage, waitForLine, waitFrames, press, countPixels, shot: shotIn, checks } = require('./game_page');

const [origin, shotDir] = process.argv.slice(2);
const { check, failures } = checks();
const shot = (page, name) => shotIn(page, shotDir, name);

// Pixels of a greenish text colour (the rank's) in a box given as fractions of the image.
function countGreen(image, box) {
  return countPixels(image, box, (r, g, b) => g > 190 && r > 75 && r < 155 && b > 125 && b < 205 && g > b + 38);
}

(async () => {
  await withBrowser(async (browser) => {
    const page0 = `${origin}/index.html`;
    const { page, log } = await openPage(browser, page0);
    const api = () => log.requests.filter((u) => new URL(u).pathname.startsWith('/api/'));

    // The board off: a daily run and nothing asked of the board.
    await press(page, 'ArrowUp');
    await press(page, 'ArrowUp');  // [ DAILY RUN ]
    await press(page, 'Enter');
    await page.keyboard.down('w');
    await waitForLine(log, /^run: /, 60);
    await page.keyboard.up('w');
    check(log.console.some((l) => /^run: /.test(l)), 'a daily run with the board off ends in detection');
    check(api().length === 0, `nothing asked of the board while it is off (${api().join(', ')})`);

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
    await press(page, 'Enter');  // PLAYER NAME, edited from PILOT on
    for (let i = 0; i < 5; i++) await press(page, 'Backspace');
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
    check(api().length > 0 && api().every((u) => u.startsWith(origin)), 'the board asked is the page\'s own origin');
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
    // Its end claims no best, though the run's sectors match the best this origin keeps:
    // the result line is the grey "ANALYZED ...", not the green "NEW BEST".
    await waitFrames(watcher.page, 10);
    const watchEnd = await shot(watcher.page, 'board_watch_end');
    check(countGreen(watchEnd, [0.2, 0.48, 0.8, 0.54]) < 20,
          `the watched run's end shows no new best (${board.entries[0].sectors} sectors)`);
    check(log.errors.length === 0 && watcher.log.errors.length === 0,
          `no uncaught error (${log.errors.concat(watcher.log.errors).join('; ')})`);
  });
  if (failures.length > 0) {
    console.log(`${failures.length} check(s) failed`);
    process.exit(1);
  }
  console.log('web board test passed');
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
