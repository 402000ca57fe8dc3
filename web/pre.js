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

// The canvas's size. It fills the page's safe area (clear of a phone's notch and
// rounded corners) where that is 16:9 or wider, up to the widest phones' 21:9, so a
// phone held sideways is all game; a narrower page (a phone upright, a 4:3 tablet) gets
// the largest 16:9 in it, centred between black bars that are only the page. Drawn at
// the screen's own pixels (CSS size times devicePixelRatio) so that nothing is
// blurred, up to a 4K screen's count: beyond that a pixel costs more than it shows.
// Returns [width, height] in drawing pixels; the CSS size is set here, through the
// stylesheet's variables, since emscripten clears the canvas's own style at a resize.
(function () {
  var widestAspect = 21 / 9;
  var narrowestAspect = 16 / 9;
  var mostPixels = 3840 * 2160;
  var shown = '';

  Module.fitCanvas = function () {
    var frame = document.getElementById('frame');
    if (!frame) return [0, 0];
    var box = frame.getBoundingClientRect();
    var ratio = window.devicePixelRatio || 1;
    var width = Math.floor(box.width * ratio);
    var height = Math.floor(box.height * ratio);
    if (width <= 0 || height <= 0) return [0, 0];
    if (width < height * narrowestAspect) height = Math.floor(width / narrowestAspect);
    else if (width > height * widestAspect) width = Math.floor(height * widestAspect);
    var css = width / ratio + 'px ' + height / ratio + 'px';
    if (css !== shown) {
      shown = css;
      var root = document.documentElement.style;
      root.setProperty('--canvas-width', width / ratio + 'px');
      root.setProperty('--canvas-height', height / ratio + 'px');
    }
    if (width * height > mostPixels) {
      var shrink = Math.sqrt(mostPixels / (width * height));
      width = Math.floor(width * shrink);
      height = Math.floor(height * shrink);
    }
    return [width, height];
  };
})();

// Fullscreen for the first run on a phone or a tablet (RequestFullscreenOnGesture): only
// when the last press was a finger's, never with a mouse or keys, once per page and
// without the setting. The game asks in the frame right after the tap that started the
// run, while it still counts as the player's; else the next tap asks. A phone held
// sideways then turns nothing but the game; one held upright keeps its bars.
(function () {
  var lastPressByTouch = false;
  var asked = false;

  document.addEventListener('pointerdown', function (event) {
    lastPressByTouch = event.pointerType === 'touch';
  }, true);
  document.addEventListener('keydown', function () { lastPressByTouch = false; }, true);

  function ask() {
    try {
      Promise.resolve(document.documentElement.requestFullscreen({ navigationUI: 'hide' })).catch(function () {});
    } catch (error) {
      // The browser has no fullscreen for a page (an iPhone): the page plays as it is.
    }
  }

  function askAtNextTouch() {
    document.addEventListener('touchend', function once() {
      document.removeEventListener('touchend', once, true);
      if (!document.fullscreenElement) ask();
    }, true);
  }

  Module.requestFullscreenOnGesture = function () {
    if (asked || !lastPressByTouch || !document.fullscreenEnabled || document.fullscreenElement) return;
    asked = true;
    var activation = navigator.userActivation;
    if (activation && !activation.isActive) askAtNextTouch();
    else ask();
  };
})();

// Fingers, for TakeTouchEvents: every change of every finger, queued as four numbers
// (kind, finger, x, y at the canvas's drawing pixels), so that a tap that begins and
// ends between two frames is not lost. Read on the whole page: a thumb on the bars of a
// phone held upright steers too.
(function () {
  var kinds = { touchstart: 0, touchmove: 1, touchend: 2, touchcancel: 3 };
  var mostQueued = 4 * 256;
  var queue = [];

  function record(event) {
    var canvas = Module.canvas;
    if (!canvas) return;
    var box = canvas.getBoundingClientRect();
    if (box.width <= 0 || box.height <= 0) return;
    var sx = canvas.width / box.width;
    var sy = canvas.height / box.height;
    for (var i = 0; i < event.changedTouches.length; i++) {
      var touch = event.changedTouches[i];
      if (queue.length >= mostQueued) queue.splice(0, 4);
      queue.push(kinds[event.type], touch.identifier, (touch.clientX - box.left) * sx, (touch.clientY - box.top) * sy);
    }
  }
  Object.keys(kinds).forEach(function (type) {
    document.addEventListener(type, record, { capture: true, passive: true });
  });

  Module.takeTouches = function (most) {
    var taken = queue.splice(0, 4 * most);
    return taken;
  };
})();

// The phone's keyboard for the PLAYER NAME field (ShowTextInput): a hidden text input
// takes the focus, and what is typed in it goes to the game as the keys it stands for.
(function () {
  var field = null;

  function make() {
    field = document.createElement('input');
    field.type = 'text';
    field.autocomplete = 'off';
    field.autocapitalize = 'characters';
    field.setAttribute('aria-hidden', 'true');
    field.style.cssText = 'position:fixed;left:0;bottom:0;width:1px;height:1px;opacity:0;border:0;padding:0;font-size:16px;';
    document.body.appendChild(field);
    // A real keyboard's keys reach the game by themselves; a phone's come as input
    // (its keydown says 229), and each character becomes a key press the game reads.
    var realKey = false;
    field.addEventListener('input', function (event) {
      var text = field.value;
      field.value = '';
      if (realKey) { realKey = false; return; }
      var canvas = Module.canvas;
      if (!canvas) return;
      if (event.inputType === 'deleteContentBackward') {
        send('Backspace', 8, '');
        return;
      }
      for (var i = 0; i < text.length; i++) send(text[i], text.charCodeAt(i), text[i]);
    });
    field.addEventListener('keydown', function (event) {
      // A phone's Enter may come as 229 too: the game is told it here.
      realKey = event.keyCode !== 229 && event.keyCode !== 0;
      if (event.key === 'Enter' && !realKey) send('Enter', 13, '');
      if (event.key === 'Enter') field.blur();
    });
  }

  // As a real key to GLFW's listeners on the window: down, its character, up. GLFW
  // reads the legacy keyCode and charCode, which an event made here must be given.
  function send(key, code, text) {
    ['keydown', 'keypress', 'keyup'].forEach(function (type) {
      if (type === 'keypress' && !text) return;
      var event = new KeyboardEvent(type, { key: key, bubbles: true, cancelable: true });
      var keyCode = type === 'keypress' ? 0 : text ? text.toUpperCase().charCodeAt(0) : code;
      Object.defineProperty(event, 'keyCode', { get: function () { return keyCode; } });
      Object.defineProperty(event, 'which', { get: function () { return keyCode; } });
      Object.defineProperty(event, 'charCode', { get: function () { return type === 'keypress' ? code : 0; } });
      window.dispatchEvent(event);
    });
  }

  Module.showTextInput = function (on) {
    if (on) {
      if (!field) make();
      field.value = '';
      field.focus({ preventScroll: true });
    } else if (field && document.activeElement === field) {
      field.blur();
    }
  };
})();
