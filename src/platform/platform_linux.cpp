// The platform layer on Linux (X11): saves in the working directory, glibc's
// memory tuning, ALSA's messages kept quiet, failures on stderr. The atomic save is
// platform_posix_files.cpp.
#include "platform/platform.h"

#include "platform/frame_pace.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include <dlfcn.h>
#include <malloc.h>

namespace {
// alsa-lib's snd_lib_error_handler_t and snd_lib_error_set_handler, declared here so
// that the game needs neither its headers nor a link to it.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* format, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);

void DropAlsaMessage(const char*, int, const char*, int, const char*, ...)
{
}
}  // namespace

void StartPlatform(bool)
{
}

void QuietSoundSystem()
{
    // The library stays loaded for good: closed, it could be unloaded and would forget
    // the handler before the sound device loads it again.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW);
    if (alsa == nullptr) return;
    auto setHandler = reinterpret_cast<AlsaSetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (setHandler != nullptr) setHandler(DropAlsaMessage);
}

bool KeepFreedMemory()
{
    // Blocks below the largest mmap threshold the C library allows come from the heap,
    // and the heap's free top is kept up to this size instead of being trimmed.
    constexpr int largestHeapBlock = 32 * 1024 * 1024;
    constexpr int keptFreeTop = 512 * 1024 * 1024;
    bool blocks = mallopt(M_MMAP_THRESHOLD, largestHeapBlock) == 1;
    bool top = mallopt(M_TRIM_THRESHOLD, keptFreeTop) == 1;
    return blocks && top;
}

std::string SaveFilePath(const char* name)
{
    return name;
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
    return std::getenv("DISPLAY");
}

void ReportStartupFailure(const std::string& sentence)
{
    std::fprintf(stderr, "%s\n", sentence.c_str());
}

bool WaitForDrawing()
{
    return false;
}

void WaitForNextFrame(double period)
{
    static double slot = 0.0;
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    slot = NextFrameSlot(slot, static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec), period);
    timespec until = {};
    until.tv_sec = static_cast<time_t>(slot);
    until.tv_nsec = static_cast<long>((slot - static_cast<double>(until.tv_sec)) * 1e9);
    // Woken by a signal, it sleeps on to the same moment.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

void RunFrameLoop(bool (*frame)(void* context), void* context)
{
    while (frame(context)) {
    }
}

bool ProgramCanExit()
{
    return true;
}

void SavesChanged()
{
}

bool SetPageFullscreen(bool)
{
    return false;
}

bool FullscreenLeftByPlayer()
{
    return false;
}

void RequestFullscreenOnGesture()
{
}

int TakeTouchEvents(TouchEvent*, int)
{
    return 0;
}

float PointerPixelRatio()
{
    return 1.0f;
}

void ShowTextInput(bool)
{
}

// ---------------------------------------------------------------------------
// Presenting boxes of the window through GLX_MESA_copy_sub_buffer.

namespace {
// GLX's calls, declared here so that the game needs neither its headers nor a link
// to it: Display* and GLXContext as opaque pointers, drawables as XIDs.
using GlxGetProcAddress = void* (*)(const unsigned char* name);
using GlxGetCurrentDisplay = void* (*)();
using GlxGetCurrentContext = void* (*)();
using GlxGetCurrentDrawable = unsigned long (*)();
using GlxQueryContext = int (*)(void* display, void* context, int attribute, int* value);
using GlxQueryExtensionsString = const char* (*)(void* display, int screen);
using GlxCopySubBuffer = void (*)(void* display, unsigned long drawable, int x, int y, int width, int height);
constexpr int glxScreen = 0x800C;  // GLX_SCREEN

struct BoxPresenter {
    GlxGetCurrentDisplay currentDisplay = nullptr;
    GlxGetCurrentDrawable currentDrawable = nullptr;
    GlxCopySubBuffer copySubBuffer = nullptr;
    bool settled = true;  // false before any context is current: ask again later
};

// The GL library GLFW has loaded, if it loaded one (none under EGL): never loaded here.
void* LoadedGlLibrary()
{
    for (const char* name : {"libGL.so.1", "libGL.so", "libGLX.so.0"}) {
        void* library = dlopen(name, RTLD_LAZY | RTLD_NOLOAD);
        if (library != nullptr) return library;
    }
    return nullptr;
}

// The calls, when the current context is GLX's and its screen offers the extension.
BoxPresenter FindBoxPresenter()
{
    BoxPresenter none;
    void* library = LoadedGlLibrary();
    if (library == nullptr) {
        none.settled = false;
        return none;
    }
    auto getProcAddress = reinterpret_cast<GlxGetProcAddress>(dlsym(library, "glXGetProcAddressARB"));
    if (getProcAddress == nullptr) return none;
    auto find = [&](const char* name) { return getProcAddress(reinterpret_cast<const unsigned char*>(name)); };
    auto currentDisplay = reinterpret_cast<GlxGetCurrentDisplay>(find("glXGetCurrentDisplay"));
    auto currentContext = reinterpret_cast<GlxGetCurrentContext>(find("glXGetCurrentContext"));
    auto currentDrawable = reinterpret_cast<GlxGetCurrentDrawable>(find("glXGetCurrentDrawable"));
    auto queryContext = reinterpret_cast<GlxQueryContext>(find("glXQueryContext"));
    auto extensions = reinterpret_cast<GlxQueryExtensionsString>(find("glXQueryExtensionsString"));
    auto copySubBuffer = reinterpret_cast<GlxCopySubBuffer>(find("glXCopySubBufferMESA"));
    if (currentDisplay == nullptr || currentContext == nullptr || currentDrawable == nullptr ||
        queryContext == nullptr || extensions == nullptr || copySubBuffer == nullptr) {
        return none;
    }
    void* display = currentDisplay();
    void* context = currentContext();
    if (display == nullptr || context == nullptr || currentDrawable() == 0) {
        none.settled = false;
        return none;
    }
    int screen = 0;
    if (queryContext(display, context, glxScreen, &screen) != 0) return none;
    const char* offered = extensions(display, screen);
    if (offered == nullptr) return none;
    // A whole name in the space-separated list, not the start of a longer one.
    std::string list = std::string(" ") + offered + " ";
    if (list.find(" GLX_MESA_copy_sub_buffer ") == std::string::npos) return none;
    return BoxPresenter{currentDisplay, currentDrawable, copySubBuffer, true};
}

// Looked up once the window's context is current, and kept.
const BoxPresenter* Presenter()
{
    static BoxPresenter presenter = {nullptr, nullptr, nullptr, false};
    if (!presenter.settled) presenter = FindBoxPresenter();
    return presenter.copySubBuffer != nullptr ? &presenter : nullptr;
}
}  // namespace

bool CanPresentBoxes()
{
    return Presenter() != nullptr;
}

void PresentBox(int x, int y, int width, int height, int windowHeight)
{
    const BoxPresenter* presenter = Presenter();
    if (presenter == nullptr || width <= 0 || height <= 0) return;
    // GLX counts the window's rows from the bottom.
    presenter->copySubBuffer(presenter->currentDisplay(), presenter->currentDrawable(), x, windowHeight - (y + height),
                             width, height);
}
