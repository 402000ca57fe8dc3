/*
 * Runs and draws a two-page setup screen whose rows change the shared Settings object in place.
 * Two tables fix the order of the rows, and small lookups turn a page and an index into a row, its
 * label and its value text. SetupScreen keeps the page, the highlight and the name draft between
 * frames; its Step passes input to StepSetup, or to StepNameEdit while a name is typed, and
 * returns sounds and requests for the caller to carry out. ComputeSetupLayout serves input and
 * drawing alike, so clicks are tested against the places where DrawSettings puts the rows. Nothing
 * is written to disk here: leaving only asks for the save.
 */
#include "screens/setup_screen.h"

#include <cmath>
#include <cstdio>

namespace {
constexpr float sensitivityStep = 0.25f;
constexpr int roomyPageRows = 7;      // rows a setup page holds below the rule at the first pages' distance
constexpr int fullPitchPageRows = 9;  // rows a setup page holds above the footer at the first page's pitch
constexpr int fullRowGap = 14;        // pixels at scale 1 between rows
constexpr int tightRowGap = 11;       // on a page of more rows
}  // namespace

// ---------------------------------------------------------------------------
// Rows and layout

namespace {
// The position in this table is the index that setupIndex holds and ScreenEntry passes in, so
// moving a row changes what a stored index means. Code that needs one certain row looks it up with
// SetupRowIndex instead.
constexpr SetupRow mainPageRows[] = {SetupRow::FULLSCREEN, SetupRow::INVERT_MOUSE_Y, SetupRow::MOUSE_SENSITIVITY,
                                     SetupRow::EXTENDED_SETUP, SetupRow::SAVE_AND_EXIT};
constexpr SetupRow extendedPageRows[] = {SetupRow::MUSIC_VOLUME, SetupRow::EFFECTS_VOLUME, SetupRow::REDUCED_FLASHING,
                                         SetupRow::RENDER_SCALE, SetupRow::GHOST_SHIP,     SetupRow::ONLINE_BOARD,
                                         SetupRow::PLAYER_NAME,  SetupRow::AIM_GUIDE,      SetupRow::MAIN_SETUP,
                                         SetupRow::SAVE_AND_EXIT};
// ComputeSetupLayout fills rowY and rowBox for each row with no bounds check of its own, so a
// longer page must raise maxSetupRows first.
static_assert(sizeof extendedPageRows / sizeof extendedPageRows[0] <= maxSetupRows, "rows fit the layout");
}  // namespace

// Any page other than 1 counts as the main page, here and in SetupRowAt, so the two agree even on
// a bad page number.
int SetupRowCount(int page)
{
    if (page == 1) return static_cast<int>(sizeof extendedPageRows / sizeof extendedPageRows[0]);
    return static_cast<int>(sizeof mainPageRows / sizeof mainPageRows[0]);
}

SetupRow SetupRowAt(int page, int index)
{
    // An index off the page gives the exit row instead of reading past the table: index 5 on the
    // main page, whose last index is 4, returns SAVE_AND_EXIT.
    if (index < 0 || index >= SetupRowCount(page)) return SetupRow::SAVE_AND_EXIT;
    return page == 1 ? extendedPageRows[index] : mainPageRows[index];
}

// Searches the page from the top and gives -1 when the row is not on it. Callers here use the
// result as an index without testing for -1, so EXTENDED_SETUP (now 3) and MOUSE_SENSITIVITY (now
// 2) must stay on page 0.
int SetupRowIndex(int page, SetupRow row)
{
    for (int i = 0; i < SetupRowCount(page); i++) {
        if (SetupRowAt(page, i) == row) return i;
    }
    return -1;
}

// Each row needs its own case; a value without one gets an empty label, not an error.
const char* SetupRowLabel(SetupRow row)
{
    switch (row) {
    case SetupRow::FULLSCREEN:
        return "FULLSCREEN";
    case SetupRow::INVERT_MOUSE_Y:
        return "INVERT MOUSE Y-AXIS";
    case SetupRow::MOUSE_SENSITIVITY:
        return "MOUSE SENSITIVITY";
    case SetupRow::EXTENDED_SETUP:
        return "EXTENDED SETUP";
    case SetupRow::SAVE_AND_EXIT:
        return "[ SAVE & EXIT ]";
    case SetupRow::MUSIC_VOLUME:
        return "MUSIC VOLUME";
    case SetupRow::EFFECTS_VOLUME:
        return "EFFECTS VOLUME";
    case SetupRow::REDUCED_FLASHING:
        return "REDUCED FLASHING";
    case SetupRow::RENDER_SCALE:
        return "RENDER SCALE";
    case SetupRow::GHOST_SHIP:
        return "GHOST SHIP";
    case SetupRow::MAIN_SETUP:
        return "MAIN SETUP";
    case SetupRow::ONLINE_BOARD:
        return "ONLINE BOARD";
    case SetupRow::PLAYER_NAME:
        return "PLAYER NAME";
    case SetupRow::AIM_GUIDE:
        return "AIM GUIDE";
    }
    return "";
}

// Decides how a row behaves in both StepSetup and DrawSettings: these rows answer to Left, Right
// and clicks on their arrows, the others to a single action. A row added here also needs a branch
// in stepValue, which treats whatever is not sensitivity or music as the effects volume.
bool SetupRowHasArrows(SetupRow row)
{
    return row == SetupRow::MOUSE_SENSITIVITY || row == SetupRow::MUSIC_VOLUME || row == SetupRow::EFFECTS_VOLUME;
}

// Picks the bright or dim colour of a value and also supplies the on or off text in
// SetupValueText. A new switch row needs a case here, or the default makes it read as on whatever
// its setting is.
bool SetupValueIsOn(SetupRow row, const Settings& settings)
{
    switch (row) {
    case SetupRow::FULLSCREEN:
        return settings.fullscreen;
    case SetupRow::INVERT_MOUSE_Y:
        return settings.invertMouseY;
    case SetupRow::REDUCED_FLASHING:
        return settings.reducedFlashing;
    case SetupRow::GHOST_SHIP:
        return settings.ghost != GhostMode::OFF;
    case SetupRow::ONLINE_BOARD:
        return settings.board;
    case SetupRow::AIM_GUIDE:
        return settings.aimGuide;
    case SetupRow::SAVE_AND_EXIT:
        return false;
    default:
        return true;  // values and choices are always shown bright
    }
}

// Writes into the caller's buffer and returns that same pointer, so the text lives only as long as
// the buffer. Text that does not fit is cut, still ending in a null, provided size is above zero.
const char* SetupValueText(SetupRow row, const Settings& settings, char* buffer, int size)
{
    size_t n = static_cast<size_t>(size);
    switch (row) {
    case SetupRow::MOUSE_SENSITIVITY:
        snprintf(buffer, n, "%.2fx", static_cast<double>(settings.mouseSensitivity));
        break;
    case SetupRow::MUSIC_VOLUME:
        snprintf(buffer, n, "%d%%", settings.musicVolume);
        break;
    case SetupRow::EFFECTS_VOLUME:
        snprintf(buffer, n, "%d%%", settings.effectsVolume);
        break;
    case SetupRow::RENDER_SCALE:
        snprintf(buffer, n, "%s", settings.renderScale == RenderScale::FULL ? "[ FULL ]" : "[ AUTO ]");
        break;
    case SetupRow::GHOST_SHIP:
        snprintf(buffer, n, "%s",
                 settings.ghost == GhostMode::MINE     ? "[ MINE ]"
                 : settings.ghost == GhostMode::LEADER ? "[ LEADER ]"
                                                       : "[ OFF ]");
        break;
    case SetupRow::PLAYER_NAME:
        snprintf(buffer, n, "%s", settings.playerName.c_str());
        break;
    case SetupRow::EXTENDED_SETUP:
        snprintf(buffer, n, ">>");
        break;
    case SetupRow::MAIN_SETUP:
        snprintf(buffer, n, "<<");
        break;
    case SetupRow::SAVE_AND_EXIT:
        snprintf(buffer, n, "%s", "");
        break;
    // The plain switches end up here. The second space in "[ ON  ]" makes both texts seven
    // characters long.
    default:
        snprintf(buffer, n, "%s", SetupValueIsOn(row, settings) ? "[ ON  ]" : "[ OFF ]");
        break;
    }
    return buffer;
}

SetupLayout ComputeSetupLayout(float scale, int w, int h, int page)
{
    auto px = [scale](float k) { return ScaledPixels(k, scale); };
    SetupLayout s;
    s.rowCount = SetupRowCount(page);
    // A page of more rows than the first pages had starts its panel closer to the rule,
    // so that it still ends above the footer; one of more rows still keeps a tighter
    // pitch, with room in each row's box for its text.
    static_cast<PanelPage&>(s) = ComputePanelPage(scale, w, h, 0.55f, s.rowCount > roomyPageRows ? px(8) : px(30));
    // With ten rows the extended page takes the tighter gap. At scale 1 its rows are 16 + 11 = 27
    // pixels apart and its panel is 20 + 10 * 16 + 11 * 11 = 301 high; the five main rows are 30
    // apart in a panel of 184.
    const int gap = px(s.rowCount > fullPitchPageRows ? tightRowGap : fullRowGap);
    s.panelHeight = px(20) + s.rowCount * px(16) + (s.rowCount + 1) * gap;
    s.rowPitch = px(16) + gap;
    s.rowSize = px(16);
    // headerY comes from the panel page computed above, so the rows can only be placed after that
    // step.
    int firstRow = s.headerY + px(10) + gap;
    for (int i = 0; i < s.rowCount; i++) {
        s.rowY[i] = firstRow + i * s.rowPitch;
        s.rowBox[i] = PanelRowBox(s, s.rowY[i], s.rowPitch, scale);
    }
    s.footerY = h - px(20);
    return s;
}

// The value's right end stays 40 scaled pixels inside the panel, so a wider value grows to the
// left and takes the lower arrow with it. At scale 1, with the panel ending at 500, a value 60
// wide and an arrow 10 wide: the value starts at 400, the arrows at 380 and 468, and each takes
// clicks over 18 pixels.
SensitivityArrows ComputeSensitivityArrows(const SetupLayout& layout, float scale, int valueWidth, int arrowWidth)
{
    SensitivityArrows a;
    a.valueX = layout.panelX + layout.panelWidth - valueWidth - ScaledPixels(40, scale);
    a.lowerX = a.valueX - ScaledPixels(20, scale);
    a.raiseX = a.valueX + valueWidth + ScaledPixels(8, scale);
    a.spanWidth = arrowWidth + ScaledPixels(8, scale);
    return a;
}

int ArrowAlpha(float t)
{
    return BlinkAlpha(t, 4.0f, 115.0f, 140.0f);
}

// ---------------------------------------------------------------------------
// Input

SetupStep StepSetup(int& setupPage, int& setupIndex, Settings& settings, const ShellInput& input, float scale, int w,
                    int h, TextWidthFn measure)
{
    // Keys are handled first and the pointer second, and both may act in one frame. Page,
    // highlight and settings change at once through the references; the returned step only tells
    // the caller what else to do.
    SetupStep step;
    // A step of a row with arrows, down (-1) or up (+1); each is one select sound, also
    // at the limits.
    auto stepValue = [&settings, &step](SetupRow row, int direction) {
        if (row == SetupRow::MOUSE_SENSITIVITY) {
            float next = settings.mouseSensitivity + static_cast<float>(direction) * sensitivityStep;
            // The step is added to whatever value is there and then limited, not rounded to
            // quarters: a 1.10 read from the file goes to 1.35.
            settings.mouseSensitivity = fminf(fmaxf(next, minSensitivity), maxSensitivity);
        } else {
            int& volume = row == SetupRow::MUSIC_VOLUME ? settings.musicVolume : settings.effectsVolume;
            // Clamping can shift a volume onto the tens: 95 goes up to 100, and the next step down
            // gives 90.
            volume = ClampVolume(volume + direction * volumeStep);
            // Set even when the volume was already at its limit and did not move.
            step.volumeChanged = true;
        }
        // A count and not a flag, because the highlight, a key and a click can each add a sound in
        // the same frame.
        step.selectSounds++;
    };
    // Every other row does its one thing, with the confirm sound.
    auto activate = [&](SetupRow row) {
        step.confirmSounds++;
        switch (row) {
        case SetupRow::FULLSCREEN:
            settings.fullscreen = !settings.fullscreen;
            // Flipped rather than set to true: if a key and a click both toggle fullscreen in one
            // frame, the setting is back where it began and no change is reported.
            step.fullscreenChanged = !step.fullscreenChanged;
            break;
        case SetupRow::INVERT_MOUSE_Y:
            settings.invertMouseY = !settings.invertMouseY;
            break;
        case SetupRow::REDUCED_FLASHING:
            settings.reducedFlashing = !settings.reducedFlashing;
            break;
        case SetupRow::RENDER_SCALE:
            settings.renderScale = settings.renderScale == RenderScale::FULL ? RenderScale::AUTO : RenderScale::FULL;
            break;
        // Adding 2 modulo 3 is one step back without going negative: from MINE (1), Left gives 3 %
        // 3 = 0, OFF, and any other input gives 2, LEADER. This needs the GhostMode values to stay
        // 0, 1 and 2.
        case SetupRow::GHOST_SHIP:
            // MINE, LEADER, OFF and round again; Left goes the other way.
            settings.ghost = static_cast<GhostMode>((static_cast<int>(settings.ghost) + (input.left ? 2 : 1)) % 3);
            break;
        case SetupRow::ONLINE_BOARD:
            settings.board = !settings.board;
            break;
        case SetupRow::AIM_GUIDE:
            settings.aimGuide = !settings.aimGuide;
            break;
        case SetupRow::PLAYER_NAME:
            // Only a request; SetupScreen::Step opens the field, since the draft lives there.
            step.editName = true;
            break;
        case SetupRow::EXTENDED_SETUP:
            setupPage = 1;
            // The old index belongs to the main page's table, so the highlight starts again at the
            // top row.
            setupIndex = 0;
            break;
        case SetupRow::MAIN_SETUP:
            // Back onto the row that led here.
            setupPage = 0;
            setupIndex = SetupRowIndex(0, SetupRow::EXTENDED_SETUP);
            break;
        case SetupRow::SAVE_AND_EXIT:
            step.leave = true;
            break;
        default:
            break;
        }
    };

    // A bad page is put right before the row count, the row and the layout are taken from it.
    if (setupPage < 0 || setupPage >= setupPageCount) setupPage = 0;
    step.selectSounds += StepHighlight(setupIndex, SetupRowCount(setupPage), input);

    // Read after the highlight has moved, so a press in the same frame acts on the row now
    // highlighted.
    SetupRow row = SetupRowAt(setupPage, setupIndex);
    // activate may turn the page; the pointer code below compares against this to notice it.
    int pageBefore = setupPage;
    if (SetupRowHasArrows(row)) {
        // Enter and Space do nothing on these rows.
        if (input.left) {
            stepValue(row, -1);
        } else if (input.right) {
            stepValue(row, +1);
        }
    } else if (input.activate || input.left || input.right) {
        activate(row);
    }

    // The pointer is read on the page the frame ends on; a key that just turned the
    // page leaves the pointer for the next frame.
    SetupLayout layout = ComputeSetupLayout(scale, w, h, setupPage);
    for (int i = 0; i < layout.rowCount && setupPage == pageBefore; i++) {
        // The first box that holds the pointer is the only one handled; the loop ends after it.
        if (!BoxHolds(layout.rowBox[i], input.mouse)) continue;
        int before = setupIndex;
        // Hovering alone moves the highlight, with no click needed, and it overrides where the
        // keys put it this frame.
        setupIndex = i;
        SetupRow hovered = SetupRowAt(setupPage, i);
        if (input.click) {
            if (SetupRowHasArrows(hovered)) {
                char value[32];
                // The arrows sit around the value, so their places depend on the width of its
                // text. It is built and measured here just as DrawSettings does it.
                SetupValueText(hovered, settings, value, sizeof value);
                SensitivityArrows arrows = ComputeSensitivityArrows(layout, scale, measure(value, layout.rowSize),
                                                                    measure(">", layout.rowSize));
                float x = input.mouse.x;
                // Only x is tested, because the row's box already holds the pointer. A click on
                // the value itself or elsewhere in the row moves the highlight but changes
                // nothing.
                if (x >= arrows.lowerX && x < arrows.lowerX + arrows.spanWidth) {
                    stepValue(hovered, -1);
                } else if (x >= arrows.raiseX && x < arrows.raiseX + arrows.spanWidth) {
                    stepValue(hovered, +1);
                }
            } else {
                activate(hovered);
            }
        }
        // A click that turned the page has put the highlight on the new page's row.
        if (setupPage == pageBefore && setupIndex != before) step.selectSounds++;
        break;
    }

    // Escape keeps what is shown, exactly like "[ SAVE & EXIT ]", on either page.
    if (input.back) step.leave = true;
    return step;
}

// ---------------------------------------------------------------------------
// Drawing

void DrawSettings(const SetupView& view, float scale, int w, int h)
{
    auto px = [scale](float k) { return ScaledPixels(k, scale); };
    float t = view.time;
    int setupPage = view.setupPage;
    int setupIndex = view.setupIndex;
    // view.settings is dereferenced at once and must not be null.
    const Settings& settings = *view.settings;
    SetupLayout s = ComputeSetupLayout(scale, w, h, setupPage);
    int small = px(10);

    // Status bar, title and panel
    DrawPanelPage(s, "CMOS SETUP :: SYSTEM CONFIGURATION", "F10 EXIT  |  ENTER TOGGLE", "> SETUP UTILITY", scale, w);
    int right = s.panelX + s.panelWidth;
    DrawText("OPTION", s.panelX + px(20), s.headerY, small, bestText);
    DrawText("VALUE", right - px(110), s.headerY, small, bestText);
    // Which page this is, under the panel's right edge.
    const char* page = setupPage == 0 ? "PAGE 1/2" : "PAGE 2/2";
    DrawText(page, right - MeasureText(page, small), s.panelY + s.panelHeight + px(6), small, Color{0, 140, 170, 150});
    DrawLine(s.panelX + px(10), s.headerY + small + 2, right - px(10), s.headerY + small + 2, Color{0, 180, 200, 120});

    // Rows
    int size = s.rowSize;
    for (int i = 0; i < s.rowCount; i++) {
        SetupRow row = SetupRowAt(setupPage, i);
        int y = s.rowY[i];
        bool highlighted = (i == setupIndex);
        Color labelColor = highlighted ? cyan : Color{150, 180, 200, 220};
        // The highlight is drawn before the row's text, which would otherwise be painted over by
        // the fill.
        if (highlighted) {
            PixelBox box = s.rowBox[i];
            DrawRectangle(box.x, box.y, box.width, box.height, highlightFill);
            DrawRectangleLines(box.x, box.y, box.width, box.height, highlightLine);
            DrawText(">", s.panelX + px(10), y, size, cyan);
        }
        // This row has no value, so it is centred in the window and skips the value column.
        if (row == SetupRow::SAVE_AND_EXIT) {
            DrawTextCentred(SetupRowLabel(row), w / 2, y, size, highlighted ? cyan : offValue);
            continue;
        }
        DrawText(SetupRowLabel(row), s.panelX + px(30), y, size, labelColor);
        char value[32];
        SetupValueText(row, settings, value, sizeof value);
        // A draft is passed only while the name is being edited, and it replaces the saved name
        // just written to value. The cursor shows in the first half of each second: at 3.2 it is
        // an underscore, at 3.7 a space.
        if (row == SetupRow::PLAYER_NAME && view.nameDraft != nullptr) {
            // The field being typed into, with its cursor.
            std::snprintf(value, sizeof value, "%s%s", view.nameDraft->c_str(), std::fmod(t, 1.0f) < 0.5f ? "_" : " ");
        }
        Color valueColor = SetupValueIsOn(row, settings) ? onValue : offValue;
        if (!SetupRowHasArrows(row)) {
            DrawText(value, right - MeasureText(value, size) - px(20), y, size, valueColor);
            continue;
        }
        int vw = MeasureText(value, size);
        SensitivityArrows arrows = ComputeSensitivityArrows(s, scale, vw, MeasureText(">", size));
        DrawText(value, arrows.valueX, y, size, valueColor);
        // Only the arrows depend on the highlight. The value uses valueX either way, so it does
        // not shift as the highlight comes and goes.
        if (highlighted) {
            Color arrow = WithAlpha(cyan, ArrowAlpha(t));
            DrawText("<", arrows.lowerX, y, size, arrow);
            DrawText(">", arrows.raiseX, y, size, arrow);
        }
    }

    // Footer
    DrawLine(0, s.footerY, w, s.footerY, WithAlpha(cyan, 80));
    DrawTextCentred(view.touch
                        ? "TAP : SELECT/TOGGLE  \xC2\xB7  TAP < > : ADJUST"
                        : "MOUSE  \xC2\xB7  ARROWS : SELECT/ADJUST  \xC2\xB7  ENTER : TOGGLE  \xC2\xB7  ESC : DISCARD",
                    w / 2, s.footerY + px(6), small, Color{80, 140, 160, 200});
}

// Edits text in place: typed letters first, then one erase, then Escape or Enter. Letters that
// arrive in the same frame as Enter are therefore part of the name that is checked.
NameEditStep StepNameEdit(std::string& text, const ShellInput& input)
{
    NameEditStep step;
    // The second limit keeps the loop within the typed array even if typedCount is larger.
    for (int i = 0; i < input.typedCount && i < ShellInput::maxTyped; i++) {
        char c = NameCharacter(input.typed[i]);
        // Characters that NameCharacter turns to 0, and those beyond the maximum length, are
        // dropped without a sound.
        if (c == 0 || static_cast<int>(text.size()) >= playerNameMaxLength) continue;
        text.push_back(c);
        step.typeSounds++;
    }
    if (input.erase && !text.empty()) {
        text.pop_back();
        step.typeSounds++;
    }
    // Escape wins over Enter in the same frame. Enter on an invalid name sets neither flag, so the
    // field stays open with the draft as it is.
    if (input.back) {
        step.cancelled = true;
    } else if (input.confirm && ValidPlayerName(text)) {
        step.done = true;
    }
    return step;
}

// ---------------------------------------------------------------------------
// Moving parts

std::vector<PixelBox> SetupMovingParts(float scale, int w, int h, int setupIndex, float sensitivity,
                                       TextWidthFn measure)
{
    const int sensitivityRow = SetupRowIndex(0, SetupRow::MOUSE_SENSITIVITY);
    if (setupIndex != sensitivityRow) return {};
    SetupLayout s = ComputeSetupLayout(scale, w, h);
    int size = s.rowSize;
    char value[16];
    // Must match the format SetupValueText uses for this row: another text would have another
    // width, and the boxes would miss the drawn arrows.
    std::snprintf(value, sizeof value, "%.2fx", static_cast<double>(sensitivity));
    SensitivityArrows arrows = ComputeSensitivityArrows(s, scale, measure(value, size), measure(">", size));
    int y = s.rowY[sensitivityRow];
    return {GrowWithin(TextBox("<", arrows.lowerX, y, size, measure), 1, w, h),
            GrowWithin(TextBox(">", arrows.raiseX, y, size, measure), 1, w, h)};
}

// ---------------------------------------------------------------------------
// The setup screen as a screen

void SetupScreen::Enter(const ScreenEntry& entry, const ScreenFacts&)
{
    // A negative row returns to the page and highlight of the last visit; zero or more opens the
    // main page at that row.
    if (entry.row < 0) return;
    setupPage = 0;
    setupIndex = entry.row;
}

ScreenStep SetupScreen::Step(const ScreenInput& input, const ScreenFacts& facts)
{
    Settings& settings = *facts.settings;
    // Returning here keeps the keys from the rows while a name is edited, so Escape ends the edit
    // and does not leave the screen.
    if (editingName) return StepNameField(input, settings);
    SetupStep setup =
        StepSetup(setupPage, setupIndex, settings, input.keys, facts.scale, facts.width, facts.height, MeasureText);
    // The field starts taking input on the next Step, so the Enter that opened it cannot also
    // close it.
    if (setup.editName) {
        // The edit starts from the name as it is, the cursor after its last letter:
        // a letter changed is one key, not the whole name typed again.
        editingName = true;
        nameDraft = settings.playerName;
    }
    ScreenStep step;
    // SwitchTo replaces the whole step, so this has to come before the sounds and change flags are
    // filled in. The save and the board change are reported on leaving whether or not anything was
    // altered.
    if (setup.leave) {
        step = SwitchTo(GameState::MENU);
        step.saveSettings = true;
        step.boardChanged = true;
    }
    step.volumesChanged = setup.volumeChanged;
    step.selectSounds = setup.selectSounds;
    step.confirmSounds = setup.confirmSounds;
    step.fullscreenChanged = setup.fullscreenChanged;
    // A name edited by a finger is typed on the phone's own keyboard.
    if (setup.editName && input.keys.touch) step.textInput = 1;
    return step;
}

// PLAYER NAME takes the keys while it is edited: Enter keeps a valid name, Escape the
// old one.
ScreenStep SetupScreen::StepNameField(const ScreenInput& input, Settings& settings)
{
    NameEditStep edit = StepNameEdit(nameDraft, input.keys);
    ScreenStep step;
    step.selectSounds = edit.typeSounds;
    if (edit.done) {
        // Needs no check of its own, since done is set only for a valid name. The name counts from
        // now on, but the save is requested only on leaving the screen. After a cancel the draft
        // is simply ignored, and the next edit overwrites it.
        settings.playerName = nameDraft;
        step.boardChanged = true;
        step.confirmSounds = 1;
    }
    if (edit.done || edit.cancelled) {
        editingName = false;
        // Sent each time the field closes, also when it was opened by key and no text input had
        // been asked for.
        step.textInput = -1;
    }
    return step;
}

// The draft is passed by pointer only while it is edited; null makes DrawSettings show the saved
// name.
void SetupScreen::Draw(const ScreenFacts& facts) const
{
    DrawSettings(
        SetupView{setupPage, setupIndex, facts.settings, facts.time, editingName ? &nameDraft : nullptr, facts.touch},
        facts.scale, facts.width, facts.height);
}

// The main page's rows and their values; the name row by its text's length.
FrameLook SetupScreen::Look(const ScreenFacts& facts) const
{
    const Settings& settings = *facts.settings;
    // Adding 100 sets the open field apart from the closed one: a five-letter name gives 5, and
    // its untouched draft gives 105, so opening the field changes the look.
    int nameLength =
        editingName ? static_cast<int>(nameDraft.size()) + 100 : static_cast<int>(settings.playerName.size());
    return Screen::Look(facts)
        .With(int64_t{setupPage})
        .With(int64_t{setupIndex})
        .With(int64_t{settings.fullscreen})
        .With(int64_t{settings.invertMouseY})
        .With(settings.mouseSensitivity)
        .With(static_cast<int64_t>(settings.ghost))
        .With(int64_t{settings.board})
        .With(int64_t{settings.aimGuide})
        .With(int64_t{nameLength})
        .With(int64_t{facts.bestSectors});
}

// Passes the same MeasureText that Step gives to StepSetup and DrawSettings uses, so the boxes are
// measured as the arrows are drawn.
std::vector<PixelBox> SetupScreen::MovingParts(const ScreenFacts& facts) const
{
    return SetupMovingParts(facts.scale, facts.width, facts.height, setupIndex, facts.settings->mouseSensitivity,
                            MeasureText);
}
