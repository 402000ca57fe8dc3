// The platform layer on Linux (X11): saves in the working directory, glibc's
// memory tuning, failures on stderr. The atomic save is platform_posix_files.cpp.
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

#include <malloc.h>

void StartPlatform(bool)
{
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
