#pragma once
// The setup screen ("CMOS SETUP"), on two pages: its rows, layout, input step, drawing
// and moving parts.

#include "raylib.h"
#include "screens/screen.h"
#include "screens/screen_input.h"
#include "screens/ui.h"
#include "screens/settings.h"

#include <string>
#include <vector>

// The setup screen's rows, on two pages. The main page keeps the first three rows
// where they always were and ends with "[ SAVE & EXIT ]"; the extended page holds
// the rest and ends with it too.
enum class SetupRow {
    FULLSCREEN,
    INVERT_MOUSE_Y,
    MOUSE_SENSITIVITY,
    EXTENDED_SETUP,  // opens the extended page
    SAVE_AND_EXIT,
    MUSIC_VOLUME,
    EFFECTS_VOLUME,
    REDUCED_FLASHING,
    RENDER_SCALE,
    GHOST_SHIP,
    MAIN_SETUP,  // back to the main page
    ONLINE_BOARD,
    PLAYER_NAME,  // edited in place
    AIM_GUIDE,
};
constexpr int setupPageCount = 2;
constexpr int maxSetupRows = 10;
int SetupRowCount(int page);
SetupRow SetupRowAt(int page, int index);
// Where a row sits on its page, -1 when it is not on that page.
int SetupRowIndex(int page, SetupRow row);
// The row's label as drawn; "[ SAVE & EXIT ]" is drawn centred, the others left.
const char* SetupRowLabel(SetupRow row);
// Rows whose value steps with Left/Right and the "<" and ">" arrows.
bool SetupRowHasArrows(SetupRow row);
// The value column's text of a row, written into buffer ("[ ON  ]", "1.00x", "50%").
// Empty for "[ SAVE & EXIT ]".
const char* SetupValueText(SetupRow row, const Settings& settings, char* buffer, int size);
// Whether the value is drawn in the colour of a setting that is on.
bool SetupValueIsOn(SetupRow row, const Settings& settings);

struct SetupLayout : PanelPage {
    int rowCount = 0;
    int rowY[maxSetupRows] = {};
    int rowPitch = 0;
    int rowSize = 0;                // font size of the rows
    PixelBox rowBox[maxSetupRows];  // highlight and mouse hit box of each row
    int footerY = 0;
};
// The layout of a page; the panel grows with its rows, which keep one pitch on a page,
// a little tighter on a page of more rows than fit at the first page's.
SetupLayout ComputeSetupLayout(float scale, int w, int h, int page = 0);

// The value of a stepped row (the sensitivity, a volume) and the click spans of its
// arrows, along the row.
struct SensitivityArrows {
    int valueX = 0;
    int lowerX = 0;  // "<" is drawn here, and its click span starts here
    int raiseX = 0;  // ">"
    int spanWidth = 0;
};
SensitivityArrows ComputeSensitivityArrows(const SetupLayout& layout, float scale, int valueWidth, int arrowWidth);

// Blink alpha of the arrows beside a stepped value.
int ArrowAlpha(float t);

// What a frame of the setup screen asks for. Settings are changed in place;
// the window follows the fullscreen flag when fullscreenChanged, the sound its
// volumes when volumeChanged (before the frame's sounds play, so that a step is
// heard at its new level).
struct SetupStep {
    int selectSounds = 0;
    int confirmSounds = 0;
    bool fullscreenChanged = false;
    bool volumeChanged = false;
    bool leave = false;     // save settings.cfg and go back to the menu
    bool editName = false;  // PLAYER NAME chosen: its field takes the keys now
};
SetupStep StepSetup(int& setupPage, int& setupIndex, Settings& settings, const ShellInput& input, float scale, int w,
                    int h, TextWidthFn measure);

// PLAYER NAME edited in place like a firmware field: letters (raised), digits, space,
// '-' and '_', up to the name's length; Enter keeps a valid name, Escape the old one.
struct NameEditStep {
    int typeSounds = 0;
    bool done = false;       // Enter with a valid name: text is the new name
    bool cancelled = false;  // Escape: the old name stays
};
NameEditStep StepNameEdit(std::string& text, const ShellInput& input);

// What the setup screen shows: its page, the highlighted row, the settings and the
// time the arrows blink by.
struct SetupView {
    int setupPage = 0;
    int setupIndex = 0;
    const Settings* settings = nullptr;
    float time = 0.0f;
    const std::string* nameDraft = nullptr;  // the name being typed, or null when not editing
    bool touch = false;                      // the hints name touch
};
void DrawSettings(const SetupView& view, float scale, int w, int h);

// The setup screen's moving parts: the blinking arrows around the sensitivity, while
// its row is highlighted; nothing otherwise.
std::vector<PixelBox> SetupMovingParts(float scale, int w, int h, int setupIndex, float sensitivity,
                                       TextWidthFn measure);

// The setup screen as a screen: its page, the highlighted row and the name being
// typed are its state; the settings it edits are the game's.
class SetupScreen : public Screen {
public:
    void Enter(const ScreenEntry& entry, const ScreenFacts& facts) override;
    ScreenStep Step(const ScreenInput& input, const ScreenFacts& facts) override;
    void Draw(const ScreenFacts& facts) const override;
    // The main page is kept and drawn again by its moving parts; the extended one whole.
    Keeping Keeps() const override { return setupPage == 0 ? Keeping::BY_PARTS : Keeping::NONE; }
    FrameLook Look(const ScreenFacts& facts) const override;
    std::vector<PixelBox> MovingParts(const ScreenFacts& facts) const override;
    PadScreen Pad() const override { return PadScreen::SETUP; }
    int Face() const override { return setupPage; }
    bool EditsSettings() const override { return true; }
    int Row() const override { return setupIndex; }

private:
    ScreenStep StepNameField(const ScreenInput& input, Settings& settings);

    int setupPage = 0;  // 0 the main page, 1 the extended one
    int setupIndex = 0;
    bool editingName = false;
    std::string nameDraft;
};
