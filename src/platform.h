#pragma once
// The platform layer: everything that differs between Linux, Windows and the
// browser. One source per platform implements it, chosen by the build:
// platform_linux.cpp, platform_windows.cpp, platform_web.cpp. The atomic save of
// POSIX systems (Linux, the browser) is in platform_posix_files.cpp; Windows has
// its own in platform_windows.cpp. Game code calls only what is declared here
// (and WriteFileAtomically in settings.h) and has no platform #ifdefs.

#include <cstdio>
#include <string>

// Called first in main, before anything is logged: --console (console) asks for
// the log and the start-up failure on the console. Windows: the log goes to
// dazo.log in the saves folder, or to the console with --console, and the saves
// folder becomes the working directory, where raylib's F12 screenshots land.
// Linux and the browser: nothing.
void StartPlatform(bool console);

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
