/*
 * Turns the window size into pixel positions for the screens, and one frame's input into changes
 * of highlight, settings and pause state; it draws nothing and plays nothing itself. StepMenu and
 * StepSetup test the pointer against boxes from the layout functions, after the keys have been
 * applied. What the caller must carry out comes back in small step structs, as sound counts and
 * flags. Pad input goes through PadPressReader::Step and then AddPadPresses, which merges it into
 * the ShellInput, so both must run before the step that reads it. PadPressReader, FocusWatch and
 * PausableClock remember state between calls; the other functions work only on what they are
 * given.
 */
#include "screens/shell.h"

#include <cmath>
#include <cstdio>

namespace {
constexpr float sensitivityStep = 0.25f;
constexpr int roomyPageRows = 7;  // rows a setup page holds below the rule at the first pages' distance

// The sine is shifted from -1..1 to 0..1 before it is stretched, so the result runs from base to
// base + swing. The callers choose pairs that add up to 255, which keeps the alpha within a byte.
int BlinkAlpha(float t, float rate, float swing, float base)
{
    return static_cast<int>((sinf(rate * t) + 1.0f) * 0.5f * swing + base);
}

// Up and down move the highlight through count entries, wrapping at both ends; each
// move is one select sound, which is returned.
int StepHighlight(int& index, int count, const ShellInput& input)
{
    int sounds = 0;
    if (input.up) {
        // Adding count before subtracting keeps the left side of % from going negative: at index 0
        // of 5 this gives 4, where -1 % 5 would give -1. count must not be zero.
        index = (index + count - 1) % count;
        sounds++;
    }
    // Not an else: with both keys in one frame the highlight ends where it began, and two sounds
    // are counted.
    if (input.down) {
        index = (index + 1) % count;
        sounds++;
    }
    return sounds;
}
}  // namespace

// ---------------------------------------------------------------------------
// Layout

int ScaledPixels(float k, float scale)
{
    // Each length is truncated by itself, so a sum of scaled parts can be smaller than the scaled
    // sum. At scale 1.25, 3 * px(10) is 36 while px(30) is 37. Positions that must agree have to
    // be built from the same parts.
    return static_cast<int>(k * scale);
}

// Leaving out the right and bottom edges means that boxes which touch never both claim a point,
// and an empty box holds none.
bool BoxHolds(PixelBox box, Vector2 point)
{
    return point.x >= static_cast<float>(box.x) && point.x < static_cast<float>(box.x + box.width) &&
           point.y >= static_cast<float>(box.y) && point.y < static_cast<float>(box.y + box.height);
}

// At 800 by 450 and scale 1 the disk radius is 49.5, its centre is at x 702.5 and the entries
// start at y 257, 36 pixels apart.
MenuLayout ComputeMenuLayout(float scale, int w, int h)
{
    auto px = [scale](float k) { return ScaledPixels(k, scale); };
    MenuLayout m;
    m.barHeight = px(22);
    // The smaller limit wins, so a narrow window shrinks the disk by its width: at 450 high, 0.11
    // * h gives 49.5, and the width takes over below roughly 707 pixels.
    m.diskRadius = fminf(0.11f * static_cast<float>(h), 0.07f * static_cast<float>(w));
    m.margin = px(48);
    m.diskX = static_cast<float>(w) - m.diskRadius - static_cast<float>(m.margin);
    m.diskY = 0.3f * static_cast<float>(h);
    m.mapTop = static_cast<int>(m.diskY - m.diskRadius - 8.0f * scale);
    m.mapWidth = px(240);
    // Summed from separately scaled pieces, so at scale 1.25 this is 7 + 36 + 17 + 22 = 82, not
    // px(68) = 85.
    m.mapHeight = px(6) + 3 * px(10) + px(14) + px(18);
    m.titleSize = px(70);
    m.titleY = h / 4;
    m.bootY = h / 2 + px(5);
    m.entrySize = px(20);
    for (int i = 0; i < menuEntryCount; i++) {
        m.entryTop[i] = h / 2 + px(10) + px(22) + i * px(36);
    }
    m.cornerTop = px(8) + px(22);
    m.cornerArm = px(30);
    m.footerY = h - px(20);
    return m;
}

// The position in this table is the entry's number everywhere: it picks the row in entryTop and is
// what StepMenu returns in activated. Reordering the labels therefore changes what each number
// means to the caller.
const char* MenuEntryLabel(int entry)
{
    static constexpr const char* labels[menuEntryCount] = {"[ ENCRYPT ]", "[ SETTINGS ]", "[ EXIT ]",
                                                           "[ DAILY RUN ]", "[ DAILY BOARD ]"};
    if (entry < 0 || entry >= menuEntryCount) return "";
    return labels[entry];
}

// The box reaches one entrySize to the left of the centred label and about as far to its right.
// For a label 120 wide in an 800 wide window at scale 1, it runs from x 320 to 480. entry indexes
// entryTop unchecked, so it must lie in 0 to menuEntryCount - 1.
PixelBox MenuEntryBox(float scale, int w, int h, int entry, int labelWidth)
{
    MenuLayout m = ComputeMenuLayout(scale, w, h);
    PixelBox box;
    box.x = w / 2 - labelWidth / 2 - m.entrySize;
    box.y = m.entryTop[entry];
    box.width = labelWidth + ScaledPixels(40, scale);
    box.height = m.entrySize + ScaledPixels(10, scale);
    return box;
}

namespace {
// These tables set the order on screen; the enum's own order plays no part. The MAIN_SETUP case in
// StepSetup relies on EXTENDED_SETUP standing at index 3 here.
constexpr SetupRow mainPageRows[] = {SetupRow::FULLSCREEN, SetupRow::INVERT_MOUSE_Y, SetupRow::MOUSE_SENSITIVITY,
                                     SetupRow::EXTENDED_SETUP, SetupRow::SAVE_AND_EXIT};
constexpr SetupRow extendedPageRows[] = {SetupRow::MUSIC_VOLUME,     SetupRow::EFFECTS_VOLUME,
                                         SetupRow::REDUCED_FLASHING, SetupRow::RENDER_SCALE,
                                         SetupRow::GHOST_SHIP,       SetupRow::ONLINE_BOARD,
                                         SetupRow::PLAYER_NAME,      SetupRow::MAIN_SETUP,
                                         SetupRow::SAVE_AND_EXIT};
// The layout's rowY and rowBox arrays have maxSetupRows slots and are filled by row count without
// a further check, so a longer page would write past them.
static_assert(sizeof extendedPageRows / sizeof extendedPageRows[0] <= maxSetupRows, "rows fit the layout");
}  // namespace

// Any page other than 1 counts as the main page, and SetupRowAt picks its table by the same test,
// so count and table always match.
int SetupRowCount(int page)
{
    if (page == 1) return static_cast<int>(sizeof extendedPageRows / sizeof extendedPageRows[0]);
    return static_cast<int>(sizeof mainPageRows / sizeof mainPageRows[0]);
}

// An index outside the page reads as SAVE_AND_EXIT instead of reaching past the table.
SetupRow SetupRowAt(int page, int index)
{
    if (index < 0 || index >= SetupRowCount(page)) return SetupRow::SAVE_AND_EXIT;
    return page == 1 ? extendedPageRows[index] : mainPageRows[index];
}

const char* SetupRowLabel(SetupRow row)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a new row without a label.
    switch (row) {
    case SetupRow::FULLSCREEN: return "FULLSCREEN";
    case SetupRow::INVERT_MOUSE_Y: return "INVERT MOUSE Y-AXIS";
    case SetupRow::MOUSE_SENSITIVITY: return "MOUSE SENSITIVITY";
    case SetupRow::EXTENDED_SETUP: return "EXTENDED SETUP";
    case SetupRow::SAVE_AND_EXIT: return "[ SAVE & EXIT ]";
    case SetupRow::MUSIC_VOLUME: return "MUSIC VOLUME";
    case SetupRow::EFFECTS_VOLUME: return "EFFECTS VOLUME";
    case SetupRow::REDUCED_FLASHING: return "REDUCED FLASHING";
    case SetupRow::RENDER_SCALE: return "RENDER SCALE";
    case SetupRow::GHOST_SHIP: return "GHOST SHIP";
    case SetupRow::MAIN_SETUP: return "MAIN SETUP";
    case SetupRow::ONLINE_BOARD: return "ONLINE BOARD";
    case SetupRow::PLAYER_NAME: return "PLAYER NAME";
    }
    return "";
}

// StepSetup divides its work by this test: rows named here go to stepValue, the rest to activate.
// A row added here also needs its own branch in stepValue, which treats anything but the
// sensitivity and the music volume as the effects volume.
bool SetupRowHasArrows(SetupRow row)
{
    return row == SetupRow::MOUSE_SENSITIVITY || row == SetupRow::MUSIC_VOLUME || row == SetupRow::EFFECTS_VOLUME;
}

bool SetupValueIsOn(SetupRow row, const Settings& settings)
{
    switch (row) {
    case SetupRow::FULLSCREEN: return settings.fullscreen;
    case SetupRow::INVERT_MOUSE_Y: return settings.invertMouseY;
    case SetupRow::REDUCED_FLASHING: return settings.reducedFlashing;
    // Both ghost modes, MINE and LEADER, count as on.
    case SetupRow::GHOST_SHIP: return settings.ghost != GhostMode::OFF;
    case SetupRow::ONLINE_BOARD: return settings.board;
    case SetupRow::SAVE_AND_EXIT: return false;
    default: return true;  // values and choices are always shown bright
    }
}

// Returns the buffer it was given, so the call can be used directly as an argument. snprintf cuts
// longer text to fit and still ends it with a zero; size must be positive, as it is converted to
// an unsigned type.
const char* SetupValueText(SetupRow row, const Settings& settings, char* buffer, int size)
{
    size_t n = static_cast<size_t>(size);
    switch (row) {
    case SetupRow::MOUSE_SENSITIVITY:
        snprintf(buffer, n, "%.2fx", static_cast<double>(settings.mouseSensitivity));
        break;
    case SetupRow::MUSIC_VOLUME: snprintf(buffer, n, "%d%%", settings.musicVolume); break;
    case SetupRow::EFFECTS_VOLUME: snprintf(buffer, n, "%d%%", settings.effectsVolume); break;
    case SetupRow::RENDER_SCALE:
        snprintf(buffer, n, "%s", settings.renderScale == RenderScale::FULL ? "[ FULL ]" : "[ AUTO ]");
        break;
    case SetupRow::GHOST_SHIP:
        snprintf(buffer, n, "%s",
                 settings.ghost == GhostMode::MINE     ? "[ MINE ]"
                 : settings.ghost == GhostMode::LEADER ? "[ LEADER ]"
                                                       : "[ OFF ]");
        break;
    case SetupRow::PLAYER_NAME: snprintf(buffer, n, "%s", settings.playerName.c_str()); break;
    case SetupRow::EXTENDED_SETUP: snprintf(buffer, n, ">>"); break;
    case SetupRow::MAIN_SETUP: snprintf(buffer, n, "<<"); break;
    case SetupRow::SAVE_AND_EXIT: snprintf(buffer, n, "%s", ""); break;
    // The plain on/off rows end up here and take their state from SetupValueIsOn, so text and
    // colour cannot disagree. A new row that isn't on/off needs its own case, or it would read "[
    // ON  ]".
    default: snprintf(buffer, n, "%s", SetupValueIsOn(row, settings) ? "[ ON  ]" : "[ OFF ]"); break;
    }
    return buffer;
}

// At 800 by 450 and scale 1 the rule is at y 100. The main page's 5 rows give a panel from 130 to
// 314, and the extended page's 9 rows one from 108 to 412, above the footer at 430. With the wider
// distance those 9 rows would end at 434.
SetupLayout ComputeSetupLayout(float scale, int w, int h, int page)
{
    auto px = [scale](float k) { return ScaledPixels(k, scale); };
    SetupLayout s;
    s.titleY = static_cast<int>(static_cast<float>(h) / 7.0f);
    s.titleSize = px(28);
    s.ruleY = s.titleY + px(28) + px(8);
    s.panelWidth = static_cast<int>(static_cast<float>(w) * 0.55f);
    s.panelX = w / 2 - s.panelWidth / 2;
    s.rowCount = SetupRowCount(page);
    // A page of more rows than the first pages had starts its panel closer to the rule,
    // so that at the same pitch it still ends above the footer.
    s.panelY = s.ruleY + (s.rowCount > roomyPageRows ? px(8) : px(30));
    const int gap = px(14);
    // One gap above each row and one below the last, hence rowCount + 1 gaps; px(20) is the room
    // for the header.
    s.panelHeight = px(20) + s.rowCount * px(16) + (s.rowCount + 1) * gap;
    s.headerY = s.panelY + px(8);
    s.rowPitch = px(16) + gap;
    s.rowSize = px(16);
    int firstRow = s.headerY + px(10) + gap;
    for (int i = 0; i < s.rowCount; i++) {
        s.rowY[i] = firstRow + i * s.rowPitch;
        s.rowBox[i].x = s.panelX + px(6);
        s.rowBox[i].y = s.rowY[i] - px(4);
        s.rowBox[i].width = s.panelWidth - px(12);
        // Slightly less than the pitch, so neighbouring boxes never overlap and the pointer is on
        // one row at most. StepSetup can therefore stop at the first hit.
        s.rowBox[i].height = s.rowPitch - px(2);
    }
    s.footerY = h - px(20);
    return s;
}

// The value is right-aligned, so a wider text moves both it and "<" to the left while ">" stays
// put. With a panel from 180 to 620, a value 50 wide and an arrow 8 wide at scale 1, the value is
// at 530, "<" covers 510 to 526 and ">" covers 588 to 604. valueWidth must be measured from the
// text currently shown.
SensitivityArrows ComputeSensitivityArrows(const SetupLayout& layout, float scale, int valueWidth,
                                           int arrowWidth)
{
    SensitivityArrows a;
    a.valueX = layout.panelX + layout.panelWidth - valueWidth - ScaledPixels(40, scale);
    a.lowerX = a.valueX - ScaledPixels(20, scale);
    a.raiseX = a.valueX + valueWidth + ScaledPixels(8, scale);
    a.spanWidth = arrowWidth + ScaledPixels(8, scale);
    return a;
}

HudLayout ComputeHudLayout(float scale, int h)
{
    HudLayout hud;
    // The top margin is a fixed 10 pixels and does not scale; bestY starts from the same 10. At
    // scale 2 the best line is at 10 + 40 + 8 = 58.
    hud.scoreY = 10;
    hud.scoreSize = ScaledPixels(20, scale);
    hud.bestY = 10 + ScaledPixels(20, scale) + ScaledPixels(4, scale);
    hud.bestSize = ScaledPixels(12, scale);
    hud.hintY = h - ScaledPixels(20, scale);
    hud.hintSize = ScaledPixels(10, scale);
    return hud;
}

GameOverLayout ComputeGameOverLayout(float scale, int h)
{
    int cy = h / 2;
    GameOverLayout g;
    g.titleY = cy - ScaledPixels(60, scale);
    g.titleSize = ScaledPixels(40, scale);
    g.resultY = g.titleY + g.titleSize + ScaledPixels(20, scale);
    // Two title sizes below the title's top, which at scale 1 is 20 pixels under resultY: for h
    // 450 the lines are at 225 and 245, enough for the 14 pixel font.
    g.bestY = g.titleY + 2 * g.titleSize;
    g.resultSize = ScaledPixels(14, scale);
    g.retryY = cy + ScaledPixels(60, scale);
    g.retrySize = ScaledPixels(20, scale);
    g.menuY = cy + ScaledPixels(95, scale);
    g.menuSize = ScaledPixels(10, scale);
    return g;
}

// Fractions of a second are dropped, so 3661.9 gives 01:01:01. Wrapping the hours keeps the field
// at two digits and the text at a steady length.
void FormatStatusText(char* buffer, int size, float seconds)
{
    int n = static_cast<int>(seconds);
    snprintf(buffer, static_cast<size_t>(size), "MEM OK   |   CTRL /dev/host0   |   UPTIME %02d:%02d:%02d",
             (n / 3600) % 100, (n / 60) % 60, n % 60);
}

// Swings between 120 and 255, so the text dims but never disappears.
int ReadyAlpha(float t)
{
    return BlinkAlpha(t, 3.0f, 135.0f, 120.0f);
}

int EntryMarkerAlpha(float t)
{
    return BlinkAlpha(t, 5.0f, 115.0f, 140.0f);
}

int ArrowAlpha(float t)
{
    return BlinkAlpha(t, 4.0f, 115.0f, 140.0f);
}

// ---------------------------------------------------------------------------
// Screen input

MenuStep StepMenu(int& menuIndex, const ShellInput& input, float scale, int w, int h,
                  TextWidthFn measure)
{
    MenuStep step;
    // Keys move the highlight first, and the pointer check below may then overrule them.
    step.selectSounds += StepHighlight(menuIndex, menuEntryCount, input);

    // The pointer resting on an entry holds the highlight there, even against the keys.
    int before = menuIndex;
    // Must be the same size as entrySize in ComputeMenuLayout, or the measured label would not
    // match the box built around it.
    int entrySize = ScaledPixels(20, scale);
    for (int i = 0; i < menuEntryCount; i++) {
        PixelBox box = MenuEntryBox(scale, w, h, i, measure(MenuEntryLabel(i), entrySize));
        if (!BoxHolds(box, input.mouse)) continue;
        menuIndex = i;
        if (input.click) {
            step.confirmSounds++;
            step.activated = i;
        }
        break;
    }
    // Compared with the highlight after the keys, so a pointer that takes it elsewhere adds a
    // sound of its own.
    if (menuIndex != before) step.selectSounds++;

    // Runs after the pointer check, so Enter chooses the entry under the pointer when there is
    // one, even if a key moved the highlight in the same frame.
    if (input.activate) {
        step.confirmSounds++;
        step.activated = menuIndex;
    }
    return step;
}

SetupStep StepSetup(int& setupPage, int& setupIndex, Settings& settings, const ShellInput& input,
                    float scale, int w, int h, TextWidthFn measure)
{
    SetupStep step;
    // A step of a row with arrows, down (-1) or up (+1); each is one select sound, also
    // at the limits.
    auto stepValue = [&settings, &step](SetupRow row, int direction) {
        if (row == SetupRow::MOUSE_SENSITIVITY) {
            float next = settings.mouseSensitivity + static_cast<float>(direction) * sensitivityStep;
            // Clamping after the step lets a value closer than one step to a limit land exactly on
            // it.
            settings.mouseSensitivity = fminf(fmaxf(next, minSensitivity), maxSensitivity);
        } else {
            int& volume = row == SetupRow::MUSIC_VOLUME ? settings.musicVolume : settings.effectsVolume;
            volume = ClampVolume(volume + direction * volumeStep);
            step.volumeChanged = true;
        }
        step.selectSounds++;
    };
    // Every other row does its one thing, with the confirm sound.
    auto activate = [&](SetupRow row) {
        step.confirmSounds++;
        switch (row) {
        case SetupRow::FULLSCREEN:
            settings.fullscreen = !settings.fullscreen;
            // Flipped, not set: a key and a click can both toggle the row in one frame, which
            // leaves the setting as it was, and the flag then goes back to false too.
            step.fullscreenChanged = !step.fullscreenChanged;
            break;
        case SetupRow::INVERT_MOUSE_Y: settings.invertMouseY = !settings.invertMouseY; break;
        case SetupRow::REDUCED_FLASHING: settings.reducedFlashing = !settings.reducedFlashing; break;
        case SetupRow::RENDER_SCALE:
            settings.renderScale =
                settings.renderScale == RenderScale::FULL ? RenderScale::AUTO : RenderScale::FULL;
            break;
        case SetupRow::GHOST_SHIP:
            // MINE, LEADER, OFF and round again; Left goes the other way.
            settings.ghost = static_cast<GhostMode>((static_cast<int>(settings.ghost) + (input.left ? 2 : 1)) % 3);
            break;
        case SetupRow::ONLINE_BOARD: settings.board = !settings.board; break;
        case SetupRow::PLAYER_NAME: step.editName = true; break;
        case SetupRow::EXTENDED_SETUP:
            setupPage = 1;
            setupIndex = 0;
            break;
        case SetupRow::MAIN_SETUP:
            // Back onto the row that led here.
            setupPage = 0;
            // The index of EXTENDED_SETUP in mainPageRows; it has to follow if that table is
            // reordered.
            setupIndex = 3;
            break;
        case SetupRow::SAVE_AND_EXIT: step.leave = true; break;
        default: break;
        }
    };

    // Done before the page is used for a row count, so count, row and layout below all speak of
    // the same page.
    if (setupPage < 0 || setupPage >= setupPageCount) setupPage = 0;
    step.selectSounds += StepHighlight(setupIndex, SetupRowCount(setupPage), input);

    // Read after the highlight has moved, so Down and Enter in one frame act on the new row.
    SetupRow row = SetupRowAt(setupPage, setupIndex);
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
    // If a key turned the page, the resting pointer would otherwise pull the highlight off the row
    // just chosen, and a click would act on a page the player has not seen yet.
    for (int i = 0; i < layout.rowCount && setupPage == pageBefore; i++) {
        if (!BoxHolds(layout.rowBox[i], input.mouse)) continue;
        int before = setupIndex;
        setupIndex = i;
        SetupRow hovered = SetupRowAt(setupPage, i);
        if (input.click) {
            // On a row with arrows, a click outside both arrow spans only moves the highlight.
            if (SetupRowHasArrows(hovered)) {
                char value[32];
                // Formatted after the key step, so the spans fit the value as it stands now.
                SetupValueText(hovered, settings, value, sizeof value);
                SensitivityArrows arrows = ComputeSensitivityArrows(
                    layout, scale, measure(value, layout.rowSize), measure(">", layout.rowSize));
                float x = input.mouse.x;
                // Only x is tested, because BoxHolds has already placed the pointer within the
                // row's height.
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

// Edits text in place and does not restore it on Escape, so the caller must keep the old name
// elsewhere until done is set.
NameEditStep StepNameEdit(std::string& text, const ShellInput& input)
{
    NameEditStep step;
    for (int i = 0; i < input.typedCount && i < ShellInput::maxTyped; i++) {
        char c = NameCharacter(input.typed[i]);
        // Refused characters, and those beyond the maximum length, are dropped without a sound.
        if (c == 0 || static_cast<int>(text.size()) >= playerNameMaxLength) continue;
        text.push_back(c);
        step.typeSounds++;
    }
    // Erasing comes after typing, so a Backspace in the same frame removes the character just
    // added.
    if (input.erase && !text.empty()) {
        text.pop_back();
        step.typeSounds++;
    }
    // Escape wins over Enter. Enter with an invalid name sets neither flag, so editing goes on.
    if (input.back) {
        step.cancelled = true;
    } else if (input.confirm && ValidPlayerName(text)) {
        step.done = true;
    }
    return step;
}

// ---------------------------------------------------------------------------
// Gamepad

Vector2 ApplyStickDeadZone(Vector2 raw)
{
    float length = sqrtf(raw.x * raw.x + raw.y * raw.y);
    // This also catches a centred stick, whose zero length would otherwise be a divisor below.
    if (length <= stickDeadZone) return Vector2{0.0f, 0.0f};
    // Rescaling makes the output start from 0 at the zone's edge instead of jumping: a raw length
    // of 0.5 becomes 0.25 / 0.75, about 0.33. A corner at (1, 1) is cut to length 1, giving about
    // 0.71 on each axis.
    float rescaled = fminf((length - stickDeadZone) / (1.0f - stickDeadZone), 1.0f);
    return Vector2{raw.x / length * rescaled, raw.y / length * rescaled};
}

Vector2 PadSteering(const PadState& pad)
{
    if (!pad.connected) return Vector2{0.0f, 0.0f};
    Vector2 stick = ApplyStickDeadZone(pad.stick);
    float x = stick.x;
    float y = -stick.y;  // the pad's y grows downward, the ship's upward
    // The d-pad adds to the stick, so both pushed right give x = 2, and opposite directions
    // cancel.
    if (pad.dpadLeft) x -= 1.0f;
    if (pad.dpadRight) x += 1.0f;
    if (pad.dpadUp) y += 1.0f;
    if (pad.dpadDown) y -= 1.0f;
    return Vector2{x, y};
}

// Call it once per frame with that frame's time; presses are found by comparing with the previous
// call. A disconnected pad counts as everything released, so a button still held when it returns
// fires as a new press.
PadPresses PadPressReader::Step(const PadState& pad, float frameTime)
{
    PadPresses presses;
    Vector2 stick = pad.connected ? ApplyStickDeadZone(pad.stick) : Vector2{0.0f, 0.0f};
    // The threshold applies to the rescaled stick, so a straight push has to pass 0.625 of its raw
    // travel. A diagonal push can press two directions at once.
    bool now[DIRECTION_COUNT] = {
        pad.connected && (pad.dpadUp || stick.y < -stickPressThreshold),
        pad.connected && (pad.dpadDown || stick.y > stickPressThreshold),
        pad.connected && (pad.dpadLeft || stick.x < -stickPressThreshold),
        pad.connected && (pad.dpadRight || stick.x > stickPressThreshold),
    };
    bool fired[DIRECTION_COUNT] = {};
    for (int d = 0; d < DIRECTION_COUNT; d++) {
        if (!now[d]) {
            held[d] = false;
            continue;
        }
        // The first frame of a hold fires at once and restarts the timing, so the longer delay
        // applies to each new press.
        if (!held[d]) {
            held[d] = true;
            heldFor[d] = 0.0f;
            nextRepeat[d] = padRepeatDelay;
            fired[d] = true;
            continue;
        }
        heldFor[d] += frameTime;
        // One repeat per frame at most: a long frame does not burst.
        if (heldFor[d] >= nextRepeat[d]) {
            fired[d] = true;
            // Stepping from the due time, not the current one, keeps the rhythm even: 0.4, 0.52,
            // 0.64. After a long frame the due time is raised to heldFor, which drops the repeats
            // missed: if the 0.4 repeat fires at 1.0, the next is due at 1.0, not 0.52.
            nextRepeat[d] = fmaxf(nextRepeat[d] + padRepeatInterval, heldFor[d]);
        }
    }
    presses.up = fired[UP];
    presses.down = fired[DOWN];
    presses.left = fired[LEFT];
    presses.right = fired[RIGHT];

    bool southNow = pad.connected && pad.south;
    bool eastNow = pad.connected && pad.east;
    bool startNow = pad.connected && pad.start;
    // Buttons fire on the press alone and do not repeat. The comparison must come before the
    // stored states are overwritten below.
    presses.south = southNow && !south;
    presses.east = eastNow && !east;
    presses.start = startNow && !start;
    south = southNow;
    east = eastNow;
    start = startNow;
    return presses;
}

// Presses are only added with or, so a key already set by the keyboard is never cleared.
void AddPadPresses(ShellInput& input, const PadPresses& pad, PadScreen screen)
{
    switch (screen) {
    case PadScreen::MENU:
        input.up = input.up || pad.up;
        input.down = input.down || pad.down;
        input.activate = input.activate || pad.south || pad.start;
        break;
    case PadScreen::SETUP:
        input.up = input.up || pad.up;
        input.down = input.down || pad.down;
        input.left = input.left || pad.left;
        input.right = input.right || pad.right;
        input.activate = input.activate || pad.south;
        // Start leaves this screen, whereas on the menu it chooses.
        input.back = input.back || pad.east || pad.start;
        break;
    case PadScreen::RUN:
        // The d-pad and the stick steer; they are read by the flight step.
        input.back = input.back || pad.east;
        input.pause = input.pause || pad.start;
        break;
    case PadScreen::DETECTION:
        input.retry = input.retry || pad.south || pad.start;
        input.back = input.back || pad.east;
        break;
    }
}

// ---------------------------------------------------------------------------
// Pause

bool FocusWatch::Step(bool focused, bool minimised)
{
    // Either change from the last call counts as a loss, so a window that stays unfocused or
    // minimised reports it once. A minimise counts even without focus beforehand.
    bool lost = (wasFocused && !focused) || (minimised && !wasMinimised);
    wasFocused = focused;
    wasMinimised = minimised;
    return lost;
}

PauseAction StepPause(bool paused, const ShellInput& input)
{
    // An interruption can only pause a run, never resume it.
    if (!paused) return (input.pause || input.interrupted) ? PauseAction::PAUSE : PauseAction::NONE;
    // Coming back to a window that has just been left again stays paused.
    if (input.pause && !input.interrupted) return PauseAction::RESUME;
    return PauseAction::NONE;
}

void PausableClock::Pause(double now)
{
    // A second Pause would move pausedAt forward, and the stopped clock would jump.
    if (paused) return;
    paused = true;
    pausedAt = now;
}

void PausableClock::Resume(double now)
{
    if (!paused) return;
    paused = false;
    // With Pause at 10 and Resume at 25 this adds 15, so the clock reads 10 at both moments and 15
    // at time 30. Without the check above, a second Resume would subtract the same pause again.
    pausedTotal += now - pausedAt;
}

// While paused, now is ignored and the reading stays at the moment of the pause. All calls must
// take now from the same source clock.
double PausableClock::Read(double now) const
{
    return (paused ? pausedAt : now) - pausedTotal;
}

// For h 450 at scale 1 the title is at 185 and the hint at 243, 18 pixels under the title's 40.
PauseLayout ComputePauseLayout(float scale, int h)
{
    int cy = h / 2;
    PauseLayout p;
    p.titleSize = ScaledPixels(40, scale);
    p.titleY = cy - ScaledPixels(40, scale);
    p.hintSize = ScaledPixels(14, scale);
    p.hintY = p.titleY + p.titleSize + ScaledPixels(18, scale);
    return p;
}

// Each line is placed from the bottom of the one above, so changing a size moves what follows. For
// h 450 at scale 1 they start at 165, 225 and 281.
GoodbyeLayout ComputeGoodbyeLayout(float scale, int h)
{
    GoodbyeLayout g;
    g.titleSize = ScaledPixels(40, scale);
    g.titleY = h / 2 - ScaledPixels(60, scale);
    g.lineSize = ScaledPixels(16, scale);
    g.lineY = g.titleY + g.titleSize + ScaledPixels(20, scale);
    g.hintSize = ScaledPixels(12, scale);
    g.hintY = g.lineY + g.lineSize + ScaledPixels(40, scale);
    return g;
}
