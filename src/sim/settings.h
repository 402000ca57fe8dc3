#pragma once
// The player's settings and best score, kept as key=value lines in the files the
// platform names (SaveFilePath in platform/platform.h), saved through SaveFile there.

#include <string>

// How large the 3D scene of a run is drawn: smaller when frames fall behind, or
// always at the window's size.
enum class RenderScale : int { AUTO = 0, FULL = 1 };

// The steering multiplier's range: the setup screen's steps and the settings file
// both keep within it.
constexpr float minSensitivity = 0.25f;
constexpr float maxSensitivity = 2.5f;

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
