#pragma once
// The player's settings and best score, kept as key=value lines in the files the
// platform names (SaveFilePath in platform.h).

#include <string>

// How large the 3D scene of a run is drawn: smaller when frames fall behind, or
// always at the window's size.
enum class RenderScale : int { AUTO = 0, FULL = 1 };

constexpr int volumeStep = 10;  // percent
constexpr int maxVolume = 100;

class Settings {
public:
    bool fullscreen = false;
    bool invertMouseY = false;
    float mouseSensitivity = 1.0f;  // steering multiplier, kept within 0.25 and 2.5
    int musicVolume = 100;          // percent, 0 to 100 in steps of 10
    int effectsVolume = 100;        // percent
    bool reducedFlashing = false;   // no large, sharp changes of brightness
    RenderScale renderScale = RenderScale::AUTO;
    bool ghost = true;              // the best earlier attempt at a seed flies beside a seeded run

    // A missing or unreadable file leaves every value as it was.
    void Load(const char* path);
    // A file that cannot be written is skipped silently; the old one stays whole.
    void Save(const char* path) const;
};

// A volume held within 0 and 100 percent.
int ClampVolume(int percent);

// The last "best_sectors=" line of the file, or current when there is none.
int ReadBestScore(const char* path, int current);
// Replaces the file with one "best_sectors=" line; skipped when it cannot be written.
void WriteBestScore(const char* path, int bestSectors);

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
// file is untouched. Every save of the game goes through here. Each platform
// implements it (platform_posix_files.cpp, platform_windows.cpp, where the
// replace is ReplaceFileW and there are no links to follow).
SaveResult WriteFileAtomically(const char* path, const char* text);

// Removes the temporary files that saves killed midway left beside the file path
// leads to: the names WriteFileAtomically gives them (".settings.cfg.dazo-save-"
// and six letters or digits), when they are plain files last written at least
// minAgeSeconds ago (a younger one may belong to a save still under way in another
// copy of the game). Nothing else is ever removed. Returns how many were removed.
int RemoveStaleTemporaries(const char* path, double minAgeSeconds);
