/*
 * Lays out and draws a run's text: the score and best at the top left, the way out at the bottom
 * left, the label at the top right. DrawHUD and DrawRunLabel each compute the layout from scale
 * and height, which keeps the label on the score's row.
 */
#include "screens/run_overlay.h"

HudLayout ComputeHudLayout(float scale, int h)
{
    HudLayout hud;
    hud.scoreY = 10;
    hud.scoreSize = ScaledPixels(20, scale);
    hud.bestY = 10 + ScaledPixels(20, scale) + ScaledPixels(4, scale);
    hud.bestSize = ScaledPixels(12, scale);
    hud.hintY = h - ScaledPixels(20, scale);
    hud.hintSize = ScaledPixels(10, scale);
    return hud;
}

RunExitTexts RunExitTextsFor(RunExit exit)
{
    switch (exit) {
    case RunExit::BOARD:
        return RunExitTexts{"ESC - board", "ESC FOR BOARD"};
    case RunExit::END:
        return RunExitTexts{"ESC - end", "ESC TO END"};
    case RunExit::MENU:
        break;
    }
    // Outside the switch, so a value that matches no case also gets the menu's texts.
    return RunExitTexts{"ESC - menu", "ESC FOR MENU"};
}

void DrawHUD(const HudView& view, float scale, int w, int h)
{
    HudLayout hud = ComputeHudLayout(scale, h);
    DrawText(TextFormat("SECTORS ENCRYPTED: %04d", view.sectors), 10, hud.scoreY, hud.scoreSize, cyan);
    DrawText(TextFormat("BEST: %04d", view.bestSectors), 10, hud.bestY, hud.bestSize, bestText);
    DrawText(RunExitTextsFor(view.exit).hud, 10, hud.hintY, hud.hintSize, Color{80, 80, 100, 150});
    if (view.showTag) DrawRunLabel(view.tag, scale, w, h);
}

// Which gates this run flies, in the top right corner: the day's, a chosen seed's or a
// replay's; a fresh run says nothing.
void DrawRunLabel(const RunTag& tag, float scale, int w, int h)
{
    HudLayout hud = ComputeHudLayout(scale, h);
    // A new kind needs its own case, or the null label reaches MeasureText.
    const char* label = nullptr;
    uint32_t runSeed = tag.seed;
    int runDate = tag.date;
    switch (tag.kind) {
    case RunTag::Kind::FRESH:
        return;
    case RunTag::Kind::SEEDED:
        label = TextFormat("SEED %u", runSeed);
        break;
    case RunTag::Kind::DAILY:
        // 20240307 splits into 2024, 3 and 7 and prints as 2024-03-07.
        label = TextFormat("DAILY RUN %04d-%02d-%02d", runDate / 10000, runDate / 100 % 100, runDate % 100);
        break;
    case RunTag::Kind::PLAYBACK:
        label = TextFormat("REPLAY \xC2\xB7 SEED %u", runSeed);
        break;
    }
    // Measured at the size it is drawn in, so its right edge stays 10 pixels from the window's.
    int x = w - MeasureText(label, hud.bestSize) - 10;
    DrawText(label, x, hud.scoreY, hud.bestSize, bestText);
}
