#pragma once
// The run's overlay: the HUD (the score, the best and the way out) and the label of
// which gates the run flies, drawn on the window after the bloom, so it never glows.

#include "screens/ui.h"

#include <cstdint>

struct HudLayout {
    int scoreY = 0;
    int scoreSize = 0;
    int bestY = 0;
    int bestSize = 0;
    int hintY = 0;
    int hintSize = 0;
};
HudLayout ComputeHudLayout(float scale, int h);

// Which gates a run flies, as its label names them; the session's run kinds too.
struct RunTag {
    enum class Kind {
        FRESH,
        SEEDED,
        DAILY,
        PLAYBACK  // a replay's, labelled REPLAY
    };
    Kind kind = Kind::FRESH;
    uint32_t seed = 0;
    int date = 0;  // yyyymmdd of a daily run
};

// What Escape does in a run, as its HUD and pause say it: back to the menu, back to
// the board a watched run came from, or the end of the program (a --replay).
enum class RunExit {
    MENU,
    BOARD,
    END
};
struct RunExitTexts {
    const char* hud;    // "ESC - menu"
    const char* pause;  // "ESC FOR MENU"
};
RunExitTexts RunExitTextsFor(RunExit exit);

struct HudView {
    int sectors = 0;
    int bestSectors = 0;
    RunTag tag;
    bool showTag = true;  // off while the F3 readout, which names the seed, is shown
    RunExit exit = RunExit::MENU;
};
void DrawHUD(const HudView& view, float scale, int w, int h);
// The run's label in the top right corner; nothing for a fresh run.
void DrawRunLabel(const RunTag& tag, float scale, int w, int h);
