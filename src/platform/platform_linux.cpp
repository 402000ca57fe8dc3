// The platform layer on Linux (X11): saves in the working directory, glibc's
// memory tuning, ALSA's messages kept quiet, failures on stderr. The atomic save is
// platform_posix_files.cpp.
#include "platform/platform.h"

#include "platform/frame_pace.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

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
