#pragma once
// The platform layer: everything that differs between Linux, Windows and the
// browser. One source per platform implements it, chosen by the build:
// platform_linux.cpp, platform_windows.cpp, platform_web.cpp. The atomic save of
// POSIX systems (Linux, the browser) is in platform_posix_files.cpp; Windows has
// its own in platform_windows.cpp; saves.cpp and gl_calls.cpp are the same on every
// platform. Game code calls only what is declared here and has no platform #ifdefs.

#include <cstdio>
#include <string>

// Called first in main, before anything is logged: --console (console) asks for
// the log and the start-up failure on the console. Windows: the log goes to
// dazo.log in the saves folder, or to the console with --console, and the saves
// folder becomes the working directory, where F12's screenshots land (raylib's
// TakeScreenshot writes in the working directory it finds at start).
// Linux and the browser: nothing.
void StartPlatform(bool console);

// Keeps the sound system's own messages off the terminal, called before the sound
// device opens (unless --verbose). Linux: alsa-lib prints "ALSA lib ..." lines on
// stderr by itself, a few dozen of them where there is no sound card; it is loaded at
// run time, if it is there at all, and given an error handler that drops them.
// Elsewhere nothing: the sound system says nothing of its own.
void QuietSoundSystem();

// Memory tuning made before the window opens. Linux: glibc keeps the memory the
// process frees for its own reuse instead of handing it back to the kernel. A
// software renderer allocates and frees megabytes of vertex and binning memory
// every frame; given back, each page costs a fault when it is touched again, and
// on a virtual machine those faults took as long as the drawing. Returns false if
// the C library refused a setting. Elsewhere a no-op returning true.
bool KeepFreedMemory();

// Full path of the save file called name ("settings.cfg", "campaign_save.cfg",
// replay files): the working directory on Linux (name unchanged),
// %APPDATA%\Dazo\name on Windows (the folder created on first use; UTF-8 in,
// wide-character APIs inside), the persisted folder in the browser.
std::string SaveFilePath(const char* name);

// Opens a save file (a path from SaveFilePath, UTF-8) for reading as text; null
// when it cannot be read. Windows: through its wide-character name.
std::FILE* OpenSaveFileForReading(const char* path);
// The same for its bytes as they lie on disk (the replays): Windows' text mode would
// turn CR LF into LF and stop at a Ctrl-Z. Null when it cannot be read, errno saying why.
std::FILE* OpenSaveFileForReadingBytes(const char* path);

// The display the window opens on, for the start-up failure sentence: the
// DISPLAY variable on X11 (null when unset); elsewhere a name that is always there.
const char* DisplayName();

// Reports the one-line start-up failure sentence. Linux: on stderr. Windows: a
// message box, or the console with --console (a modal box would wait forever
// under automation).
void ReportStartupFailure(const std::string& sentence);

// Waits until the GPU has done the drawing asked of it so far, where glFinish does
// not: WebGL's finish returns at once, so the browser reads one pixel back, which has
// to wait for the picture. Dynamic resolution times a frame up to this point. Returns
// false on the desktop, where glFinish waits and the game calls it instead.
bool WaitForDrawing();

// Waits, by sleeping, for the next of the frame slots `period` seconds apart (see
// frame_pace.h): the game's own pacing, in place of raylib's, whose wait ends in a busy
// loop. Desktop: sleeps on the system's monotonic clock (Windows: in whole
// milliseconds at the timer's 1 ms resolution). The browser: returns at once, its
// animation frames pace the game.
void WaitForNextFrame(double period);

// Runs frame(context) until it returns false (desktop: a plain loop; the
// browser: the page's animation frames).
void RunFrameLoop(bool (*frame)(void* context), void* context);

// Whether the program can close itself: EXIT quits on the desktop, while a page
// cannot close its own tab, so there EXIT shows a goodbye screen instead.
bool ProgramCanExit();

// Called after a save landed (browser: flush to persistent storage; desktop: nothing).
void SavesChanged();

// Fullscreen where the page holds it: the browser, which grants it only in answer to
// the player's key or click. There it asks (at once while the key or click that
// changed the setting still counts, else at the next one) or leaves, the canvas
// fills the screen at 16:9 and comes back to the page's size after, and it returns
// true. The desktop returns false and the game switches its window itself.
bool SetPageFullscreen(bool on);

// True, once, after the player left fullscreen the browser's own way (its Esc) while
// the setting asked for it, so that the setting can follow. Desktop: always false.
bool FullscreenLeftByPlayer();

// Where a phone or a tablet plays in a browser, the whole screen for the first run:
// called when the player starts a run. The browser asks for fullscreen when the input
// that started it was a touch, once per page (a player who leaves it is not asked again)
// and without changing the FULLSCREEN setting; it asks at once while that touch still
// counts as the player's (the frame right after it), else at the next touch. Played
// with a mouse or keys, and on the desktop: nothing.
void RequestFullscreenOnGesture();

// ---------------------------------------------------------------------------
// Presses between two frames

// Counts the left button's presses as the window reports them (call once, after the
// window opened): a click whose press and release both fall between two frames (a
// synthetic click, a touchpad's tap) is gone from raylib's polled state by the next.
void WatchButtonPresses();
// The left button's presses since the last call.
int TakeButtonPresses();

// One finger's change as the browser reported it, at drawing pixels of the canvas
// (which may lie outside it: a finger on the page's bars).
struct TouchEvent {
    enum class Kind {
        DOWN,
        MOVE,
        UP,
        CANCEL  // the browser took the touch back: no tap
    };
    Kind kind = Kind::DOWN;
    int id = 0;
    float x = 0.0f;
    float y = 0.0f;
};
// The touch events since the last call, oldest first, at most `capacity` of them; the
// count. Every event is kept, as a tap that began and ended between two frames is not
// in raylib's polled touch state. Desktop: none (a touch screen there is a mouse).
int TakeTouchEvents(TouchEvent* events, int capacity);
// Drawing pixels per point of the page (the browser's devicePixelRatio), so that a
// finger's motion steers as far as the mouse's. Desktop: 1.
float PointerPixelRatio();
// The phone's own keyboard, for a text field being edited: the browser focuses a hidden
// text input, whose characters come in as typed keys. Desktop: nothing.
void ShowTextInput(bool on);

// ---------------------------------------------------------------------------
// Saves

// Where a save of path goes: path itself, or the file its symbolic links lead to.
std::string ResolveSaveTarget(const char* path);

enum class SaveResult {
    SAVED,
    READ_ONLY,   // the file exists and the player made it read-only
    NOT_A_FILE,  // a directory or a device stands at the path
    FAILED,      // the directory cannot be written, or the disk is full
};
const char* SaveResultText(SaveResult result);

// Writes text to a hidden temporary file beside the file path leads to (through
// any symbolic links), flushes it to disk and renames it over that file, so a
// crash or a full disk leaves either the old or the new file; the links, the old
// file's mode and owner stay. A read-only file is left alone. On any failure the
// file is untouched. Every save of the game reaches it through SaveFile. Each platform
// implements it (platform_posix_files.cpp, platform_windows.cpp, where the
// replace is ReplaceFileW and there are no links to follow).
SaveResult WriteFileAtomically(const char* path, const char* text);

// Removes the temporary files that saves killed midway left beside the file path
// leads to: the names WriteFileAtomically gives them (".settings.cfg.dazo-save-"
// and six letters or digits), when they are plain files last written at least
// minAgeSeconds ago (a younger one may belong to a save still under way in another
// copy of the game). Nothing else is ever removed. Returns how many were removed.
int RemoveStaleTemporaries(const char* path, double minAgeSeconds);

// The one way the game saves a file: atomically, with a failure told on the log
// ("dazo: <path> not saved: <reason>") and the old file left whole, and a save that
// landed handed on to SavesChanged (the browser persists it). Returns the result.
SaveResult SaveFile(const char* path, const char* text);

// ---------------------------------------------------------------------------
// OpenGL calls past what every system's library exports

// glBlendColor, asked of the context (Windows' OpenGL library has 1.1 only).
void SetGlBlendColor(float r, float g, float b, float a);

// Waits until the GPU has done the drawing asked of it so far: WaitForDrawing where
// the platform has its own way, glFinish where it waits.
void FinishDrawing();

// Presenting only boxes of the window: the rest shows what the last present showed,
// and the back buffer keeps its picture, where a swap leaves it undefined. Linux under
// Mesa's GLX (GLX_MESA_copy_sub_buffer, looked up at run time in the GL library the
// window already loaded, so nothing new is linked): true once the window's context is
// current. Elsewhere (other drivers, EGL, Windows, the browser): false, and the game
// presents by raylib's swap.
bool CanPresentBoxes();
// Copies the box of the back buffer (window pixels counted from the top, of a window
// windowHeight high) onto the window without a swap. Only where CanPresentBoxes.
void PresentBox(int x, int y, int width, int height, int windowHeight);

// ---------------------------------------------------------------------------
// The window (window.cpp, the same on every platform)

// What a display offered when the game's window could not open: whether the X
// server could be reached at all, and the OpenGL version and renderer of a plain
// context on it (empty when none could be made).
struct DisplayProbe {
    bool reached = false;
    std::string glVersion;  // as glGetString reports it, "3.0 Mesa 22.3.6"
    std::string renderer;   // "llvmpipe (LLVM 15.0.6, 256 bits)"
};
// The one line the player is told why the game cannot start; display is the
// platform's DisplayName(): the DISPLAY variable under X11, null when unset.
std::string WindowFailureMessage(const char* display, const DisplayProbe& probe);
// Asks the display, with a plain hidden window of GLFW's own, what it offers.
DisplayProbe ProbeDisplay();

// Fullscreen at the monitor's size, or the window at the given size: the page's
// fullscreen in the browser (SetPageFullscreen), raylib's on the desktop.
void SwitchFullscreen(bool on, int windowedWidth, int windowedHeight);
