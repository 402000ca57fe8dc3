#pragma once
// The player's settings and best score, kept as key=value lines in the files the
// platform names (SaveFilePath in platform/platform.h), saved through SaveFile there.
// Not rules, so not in sim/; here rather than in app/ because the setup screen shows
// and changes them, and a screen may not reach up into app/.

#include "sim/rulebook.h"

#include <string>

// How large the 3D scene of a run is drawn: smaller when frames fall behind, or
// always at the window's size.
enum class RenderScale : int { AUTO = 0, FULL = 1 };

constexpr int volumeStep = 10;  // percent
constexpr int maxVolume = 100;

// Whose run flies beside a daily or seeded run: the player's own best on its seed,
// the board's number one of the day (verified here first), or none. The file keeps
// the numbers an older game wrote for off (0) and on (1).
enum class GhostMode : int { OFF = 0, MINE = 1, LEADER = 2 };

// The longest board address settings.cfg keeps.
constexpr int boardUrlMaxLength = 200;

class Settings {
public:
    bool fullscreen = false;
    bool invertMouseY = false;
    float mouseSensitivity = 1.0f;  // steering multiplier, kept within min- and maxSensitivity
    int musicVolume = 100;          // percent, 0 to 100 in steps of 10
    int effectsVolume = 100;        // percent
    bool reducedFlashing = false;   // no large, sharp changes of brightness
    RenderScale renderScale = RenderScale::AUTO;
    GhostMode ghost = GhostMode::MINE;
    // A ring on the next gate where the ship would cross it with the hands off; off
    // by default, so the designed picture is what a player first sees.
    bool aimGuide = false;
    // The daily board: off until the player turns it on; nothing is sent while off.
    bool board = false;
    std::string boardUrl;              // empty: the platform's default
    std::string playerName = "PILOT";  // kept only when valid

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
