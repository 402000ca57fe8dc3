// The platform layer in the browser (WebAssembly, WebGL 2): saves in a folder kept in
// IndexedDB (web/pre.js), the page's animation frames as the frame loop, the canvas
// fitted to the page at the screen's own pixels (web/pre.js), failures shown on the page. The atomic save is
// platform_posix_files.cpp over emscripten's file system.
#include "platform/platform.h"

#include "raylib.h"

#include <GLES3/gl3.h>
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdio>

namespace {

constexpr const char* savesFolder = "/saves/";  // mounted and synced by web/pre.js

struct FrameLoop {
    bool (*frame)(void* context) = nullptr;
    void* context = nullptr;
};
FrameLoop frameLoop;

// The canvas's drawing size in the screen's own pixels, as the page fits it (web/pre.js:
// the whole page where it is 16:9 or wider, else the largest 16:9 in it), so the game
// draws at the size it is shown, sharp at any pixel ratio.
void FitCanvasToPage()
{
    int size[2] = {};
    EM_ASM(
        {
            var fitted = Module.fitCanvas();
            HEAP32[$0 >> 2] = fitted[0];
            HEAP32[($0 >> 2) + 1] = fitted[1];
        },
        size);
    int width = size[0];
    int height = size[1];
    if (width <= 0 || height <= 0) return;
    if (width != GetScreenWidth() || height != GetScreenHeight()) SetWindowSize(width, height);
}

void RunFrame(void* loop)
{
    FrameLoop* frames = static_cast<FrameLoop*>(loop);
    FitCanvasToPage();
    if (!frames->frame(frames->context)) emscripten_cancel_main_loop();
}

}  // namespace

// raylib's web WindowShouldClose sleeps through Asyncify, which this build does not
// use; a page is never closed by the game, so the answer is always no (the link
// wraps raylib's function with this one).
extern "C" bool __wrap_WindowShouldClose(void)
{
    return false;
}

void StartPlatform(bool)
{
    // Emscripten starts with a umask of 0777, which would make every new save
    // mode 000, unreadable after a reload.
    umask(022);
}

void QuietSoundSystem()
{
}

bool KeepFreedMemory()
{
    return true;
}

std::string SaveFilePath(const char* name)
{
    return std::string(savesFolder) + name;
}

std::FILE* OpenSaveFileForReading(const char* path)
{
    return std::fopen(path, "r");
}

std::FILE* OpenSaveFileForReadingBytes(const char* path)
{
    return std::fopen(path, "rb");
}

const char* DisplayName()
{
    return "the browser";
}

void ReportStartupFailure(const std::string& sentence)
{
    std::fprintf(stderr, "%s\n", sentence.c_str());
    EM_ASM({ if (typeof showBootMessage === 'function') showBootMessage(UTF8ToString($0)); }, sentence.c_str());
}

bool WaitForDrawing()
{
    // A read-back is answered only once everything drawn before it is done.
    unsigned char pixel[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return true;
}

void WaitForNextFrame(double)
{
}

void RunFrameLoop(bool (*frame)(void* context), void* context)
{
    // The browser shows a frame at each of the display's refreshes; raylib's own
    // wait for 60 per second would only spend part of the next one.
    SetTargetFPS(0);
    frameLoop.frame = frame;
    frameLoop.context = context;
    // Never returns: the page calls the frame from now on, and the game (on main's
    // stack) lives as long as the page.
    emscripten_set_main_loop_arg(RunFrame, &frameLoop, 0, 1);
}

bool ProgramCanExit()
{
    return false;
}

void SavesChanged()
{
    EM_ASM({ if (Module.flushSaves) Module.flushSaves(); });
}

bool SetPageFullscreen(bool on)
{
    // The whole page goes fullscreen, not the canvas: FitCanvasToPage then fits the
    // canvas to the screen, and to the page again when it ends.
    EM_ASM({ Module.setFullscreen($0 !== 0); }, on ? 1 : 0);
    return true;
}

bool FullscreenLeftByPlayer()
{
    return EM_ASM_INT({ return Module.takeFullscreenLeft() ? 1 : 0; }) != 0;
}

void RequestFullscreenOnGesture()
{
    EM_ASM({ Module.requestFullscreenOnGesture(); });
}

// pre.js queues four numbers an event: its kind, the finger, x and y in drawing pixels.
int TakeTouchEvents(TouchEvent* events, int capacity)
{
    constexpr int maxEvents = 64;
    float numbers[4 * maxEvents] = {};
    int count = EM_ASM_INT(
        {
            if (!Module.takeTouches) return 0;
            var queue = Module.takeTouches($1);
            for (var i = 0; i < queue.length; i++) HEAPF32[($0 >> 2) + i] = queue[i];
            return queue.length / 4;
        },
        numbers, capacity < maxEvents ? capacity : maxEvents);
    for (int i = 0; i < count; i++) {
        events[i].kind = static_cast<TouchEvent::Kind>(static_cast<int>(numbers[4 * i]));
        events[i].id = static_cast<int>(numbers[4 * i + 1]);
        events[i].x = numbers[4 * i + 2];
        events[i].y = numbers[4 * i + 3];
    }
    return count;
}

float PointerPixelRatio()
{
    return static_cast<float>(EM_ASM_DOUBLE({ return window.devicePixelRatio || 1; }));
}

void ShowTextInput(bool on)
{
    EM_ASM({ if (Module.showTextInput) Module.showTextInput($0 !== 0); }, on ? 1 : 0);
}

bool CanPresentBoxes()
{
    return false;
}

void PresentBox(int, int, int, int, int)
{
}
