#pragma once
// The boot menu ("DAZO.BIOS"): its layout, its input step, its drawing and its moving
// parts. The layout is the one owner of where the boot targets sit: the drawing, the
// mouse, the redraw by parts and the script tests (tests/tools/screen_layout) ask it.

#include "raylib.h"
#include "screens/screen.h"
#include "screens/screen_input.h"
#include "screens/ui.h"

#include <vector>

// The boot targets from the top: the first three where they always were, then the
// daily run and its board below them.
constexpr int encryptMenuEntry = 0;   // "[ ENCRYPT ]": a run
constexpr int settingsMenuEntry = 1;  // "[ SETTINGS ]": the setup screen
constexpr int exitMenuEntry = 2;      // "[ EXIT ]"
constexpr int dailyMenuEntry = 3;     // "[ DAILY RUN ]", with today's best beside it
constexpr int boardMenuEntry = 4;     // "[ DAILY BOARD ]"
constexpr int menuEntryCount = 5;

struct MenuLayout {
    int barHeight = 0;  // status bar
    float diskRadius = 0.0f;
    float diskX = 0.0f;  // disk centre, unrounded
    float diskY = 0.0f;
    int margin = 0;  // side margin of the disk and the input-map box
    int mapTop = 0;  // input-map box
    int mapWidth = 0;
    int mapHeight = 0;
    int titleSize = 0;
    int titleY = 0;
    int bootY = 0;                      // "> BOOT TARGET" heading
    int entrySize = 0;                  // font size of the boot targets
    int entryTop[menuEntryCount] = {};  // top of each entry's row
    int cornerTop = 0;                  // y of the upper corner brackets
    int cornerArm = 0;
    int footerY = 0;
};
MenuLayout ComputeMenuLayout(float scale, int w, int h);
// The boot target's label as shown, "[ ENCRYPT ]" and so on.
const char* MenuEntryLabel(int entry);
// Where boot target `entry` sits, for a label labelWidth wide: its highlight, which is
// also its mouse hit box, its label and the blinking ">>" before it.
struct MenuEntryPlace {
    PixelBox box;
    int labelX = 0;
    int textY = 0;
    int markerX = 0;
};
MenuEntryPlace PlaceMenuEntry(const MenuLayout& layout, float scale, int w, int entry, int labelWidth);
// Entry i's highlight, which is also its mouse hit box, for a label labelWidth wide.
PixelBox MenuEntryBox(float scale, int w, int h, int entry, int labelWidth);

// "MEM OK | CTRL /dev/host0 | UPTIME hh:mm:ss" for seconds since start; hours wrap at 100.
void FormatStatusText(char* buffer, int size, float seconds);
// Blink alphas of "[READY]" and the ">>" marker.
int ReadyAlpha(float t);
int EntryMarkerAlpha(float t);

// What a frame of the boot menu asks for.
struct MenuStep {
    int selectSounds = 0;
    int confirmSounds = 0;
    int activated = -1;  // entry to activate, -1 for none
};
MenuStep StepMenu(int& menuIndex, const ShellInput& input, float scale, int w, int h, TextWidthFn measure);

// What the boot menu shows: the highlighted entry, the best score, the time its
// clock and blinks run by, and today's best of the daily run.
struct MenuView {
    int menuIndex = 0;
    int bestSectors = 0;
    float time = 0.0f;
    int dailyBest = -1;  // beside "[ DAILY RUN ]"; -1 before today's first attempt
    bool touch = false;  // the hints name touch
};
void DrawMenu(const MenuView& view, float scale, int w, int h);

// The moving parts of the boot menu with entry `menuIndex` highlighted, in window
// pixels: the disk, the blinking [READY] and the highlighted entry's marker.
std::vector<PixelBox> MenuMovingParts(float scale, int w, int h, int menuIndex, TextWidthFn measure);

// The boot menu as a screen: the highlighted entry is its state.
class MenuScreen : public Screen {
public:
    void Enter(const ScreenEntry& entry, const ScreenFacts& facts) override;
    ScreenStep Step(const ScreenInput& input, const ScreenFacts& facts) override;
    void Draw(const ScreenFacts& facts) const override;
    Keeping Keeps() const override { return Keeping::BY_PARTS; }
    FrameLook Look(const ScreenFacts& facts) const override;
    std::vector<PixelBox> MovingParts(const ScreenFacts& facts) const override;
    PadScreen Pad() const override { return PadScreen::MENU; }
    // A run of the board's linked to (?watch=) plays from here.
    bool WatchStartsHere() const override { return true; }
    int Row() const override { return menuIndex; }

private:
    int menuIndex = encryptMenuEntry;
};
