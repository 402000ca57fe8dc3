// Runs inside the game's module before it starts (linked with --pre-js).

// Saves. The folder /saves lives in the browser's IndexedDB: it is read in before the
// game starts and written back after every save (SavesChanged). Where the browser
// offers no storage (some private modes), the game plays on without saving and the
// page says so once.
var savesOff = false;

function savesUnavailable(error) {
  if (savesOff) return;
  savesOff = true;
  console.warn('dazo: saves are off, this browser offers no storage here (' + error + ')');
  if (Module.showNotice) {
    Module.showNotice('This browser offers no storage here: settings and best score will not be kept.');
  }
}

// The page's address chooses the runs as the desktop's command line does:
// index.html?seed=42 lays out seed 42's gates in every run, index.html?daily starts
// today's daily run, index.html?verbose puts raylib's INFO lines on the console too.
// Anything else in the address is left alone.
(function () {
  if (typeof location === 'undefined') return;
  var params = new URLSearchParams(location.search);
  var args = Module.arguments || [];
  if (params.has('daily')) args.push('--daily');
  if (params.has('verbose')) args.push('--verbose');
  var seed = params.get('seed');
  if (seed !== null && /^[0-9]{1,10}$/.test(seed) && Number(seed) <= 4294967295) args.push('--seed', seed);
  Module.arguments = args;
})();

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/saves');
  if (typeof indexedDB === 'undefined' || indexedDB === null) {
    savesUnavailable('no IndexedDB');
    return;
  }
  FS.mount(IDBFS, {}, '/saves');
  addRunDependency('dazo-saves');
  try {
    FS.syncfs(true, function (error) {
      if (error) savesUnavailable(error);
      removeRunDependency('dazo-saves');
    });
  } catch (error) {
    savesUnavailable(error);
    removeRunDependency('dazo-saves');
  }
});

Module.flushSaves = function () {
  if (savesOff) return;
  FS.syncfs(false, function (error) {
    if (error) savesUnavailable(error);
  });
};

// Sound. miniaudio resumes the page's audio on a click or a touch; the menus are
// played with the keyboard, so a key press resumes it too.
document.addEventListener('keydown', function () {
  var audio = window.miniaudio;
  if (!audio || !audio.devices) return;
  var suspended = audio.devices.some(function (device) {
    return device && device.webaudio && device.webaudio.state !== 'running';
  });
  if (suspended && audio.unlock) audio.unlock();
}, true);

// The game's own keys are the game's, not the browser's: F3 (the frame-rate readout)
// would open the find bar, which takes the focus and so pauses a run, and F12 (a
// screenshot) the developer tools. The key still reaches the game.
document.addEventListener('keydown', function (event) {
  if (event.key === 'F3' || event.key === 'F12') event.preventDefault();
}, true);

// The browser's Esc releases the captured pointer and never reaches the game: tell
// the game its canvas lost the focus for a frame, which pauses a run as a focus loss
// does on the desktop. Everywhere else a focus loss changes nothing.
document.addEventListener('pointerlockchange', function () {
  if (document.pointerLockElement || !Module.canvas) return;
  Module.canvas.dispatchEvent(new FocusEvent('blur'));
  requestAnimationFrame(function () {
    requestAnimationFrame(function () {
      if (document.hasFocus()) Module.canvas.dispatchEvent(new FocusEvent('focus'));
    });
  });
});

// Fullscreen. A browser grants it only in answer to the player's key or click. The
// game asks from its frame, which runs right after the key or click that changed the
// setting, while that still counts as the player's; a request without one (a saved
// setting at start) waits for the next click or key, made from inside its handler.
// The whole page goes fullscreen and the game fits the canvas to it at 16:9.
(function () {
  var wanted = false;        // the game's setting
  var waiting = false;       // a refused request waits for the next click or key
  var leftByPlayer = false;  // the browser's own Esc ended it: the setting follows

  function stopWaiting() {
    if (!waiting) return;
    waiting = false;
    document.removeEventListener('click', onGesture, true);
    document.removeEventListener('keydown', onGesture, true);
  }

  function waitForGesture() {
    if (waiting || !wanted) return;
    waiting = true;
    document.addEventListener('click', onGesture, true);
    document.addEventListener('keydown', onGesture, true);
  }

  function onGesture(event) {
    if (event.type === 'keydown' && event.key === 'Escape') return;  // never grants it
    stopWaiting();
    ask();
  }

  function ask() {
    if (!wanted || document.fullscreenElement) return;
    var activation = navigator.userActivation;
    if (activation && !activation.isActive) {
      waitForGesture();
      return;
    }
    var asked;
    try {
      asked = Promise.resolve(document.documentElement.requestFullscreen({ navigationUI: 'hide' }));
    } catch (error) {
      asked = Promise.reject(error);
    }
    asked.then(function () {
      // Turned off again while the browser was granting it.
      if (!wanted && document.fullscreenElement) document.exitFullscreen();
    }, function () {
      waitForGesture();
    });
  }

  Module.setFullscreen = function (on) {
    wanted = on;
    leftByPlayer = false;
    if (on) {
      ask();
      return;
    }
    stopWaiting();
    if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
  };

  Module.takeFullscreenLeft = function () {
    var left = leftByPlayer;
    leftByPlayer = false;
    return left;
  };

  // Emscripten's GLFW takes a fullscreen page for a fullscreen window of the screen's
  // size (800 x 600 on a 4:3 screen) whenever the canvas is resized. The game fits the
  // canvas to the page itself, so GLFW is told the page is not fullscreen (the game and
  // raylib ask document.fullscreenElement).
  ['fullscreen', 'fullScreen', 'mozFullScreen', 'webkitIsFullScreen'].forEach(function (name) {
    if (name in document) Object.defineProperty(document, name, { get: function () { return false; }, configurable: true });
  });

  document.addEventListener('fullscreenchange', function () {
    if (document.fullscreenElement || !wanted) return;
    wanted = false;
    leftByPlayer = true;
  });
})();
