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
// today's daily run. Anything else in the address is left alone.
(function () {
  if (typeof location === 'undefined') return;
  var params = new URLSearchParams(location.search);
  var args = Module.arguments || [];
  if (params.has('daily')) args.push('--daily');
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

// Fullscreen. A browser grants it only in answer to the player's click or key, and
// the game asks from its frame, after the key that chose it, or at start for a saved
// setting. A request refused that way waits for the next click or key instead of
// failing (and instead of leaving an unhandled rejection on the page).
(function () {
  var request = Element.prototype.requestFullscreen;
  if (!request) return;
  Element.prototype.requestFullscreen = function (options) {
    var element = this;
    var asked = request.call(element, options);
    if (asked && asked.catch) {
      asked.catch(function () {
        var onGesture = function (event) {
          if (event.type === 'keydown' && event.key === 'Escape') return;  // never grants it
          document.removeEventListener('click', onGesture, true);
          document.removeEventListener('keydown', onGesture, true);
          request.call(element, options).catch(function (error) { console.warn('dazo: fullscreen refused: ' + error); });
        };
        document.addEventListener('click', onGesture, true);
        document.addEventListener('keydown', onGesture, true);
      });
    }
    return asked;
  };
})();
