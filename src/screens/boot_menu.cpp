/*
 * Lays out, steps and draws the boot menu. ComputeMenuLayout and PlaceMenuEntry give the places of
 * the entries and the disk to the hit test, the picture and the list of moving parts alike, so a
 * change there shifts all three together. In a frame, MenuScreen::Step lets StepMenu move
 * menuIndex and turns a chosen entry into a ScreenStep, and Draw shows that index. The animation
 * is worked out from the time handed in, so the index is all the screen keeps here between frames.
 */
#include "screens/boot_menu.h"

#include "render/icon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// The footer's credit, in the voice of a firmware vendor.
constexpr const char* creditLine = "FIRMWARE (C) DAZO SYSTEMS  \xC2\xB7  ALL SECTORS RESERVED";
}  // namespace

// ---------------------------------------------------------------------------
// Layout

MenuLayout ComputeMenuLayout(float scale, int w, int h)
{
    auto px = [scale](float k) { return ScaledPixels(k, scale); };
    MenuLayout m;
    m.barHeight = px(22);
    // The smaller share wins, so the disk suits both directions: 1280 by 720 gives min(79.2, 89.6)
    // = 79.2, while at 800 by 720 the width limits it to 56.
    m.diskRadius = fminf(0.11f * static_cast<float>(h), 0.07f * static_cast<float>(w));
    m.margin = px(48);
    m.diskX = static_cast<float>(w) - m.diskRadius - static_cast<float>(m.margin);
    m.diskY = 0.3f * static_cast<float>(h);
    m.mapTop = static_cast<int>(m.diskY - m.diskRadius - 8.0f * scale);
    m.mapWidth = px(240);
    m.mapHeight = px(6) + 3 * px(10) + px(14) + px(18);
    m.titleSize = px(70);
    m.titleY = h / 4;
    m.bootY = h / 2 + px(5);
    m.entrySize = px(20);
    for (int i = 0; i < menuEntryCount; i++) {
        // If the scaled values equal their arguments, a window 720 high gives tops at 392, 428,
        // 464, 500 and 536. The boxes from PlaceMenuEntry are then 30 high and leave 6 pixels
        // between neighbours, so the pointer is in one box at most.
        m.entryTop[i] = h / 2 + px(10) + px(22) + i * px(36);
    }
    m.cornerTop = px(8) + px(22);
    m.cornerArm = px(30);
    m.footerY = h - px(20);
    return m;
}

const char* MenuEntryLabel(int entry)
{
    // A label's place here is its row on the screen and the number StepMenu reports, so the order
    // has to agree with the entry constants that MenuScreen::Step switches on. Raising
    // menuEntryCount without adding a label would leave a null pointer at the end.
    static constexpr const char* labels[menuEntryCount] = {"[ ENCRYPT ]", "[ SETTINGS ]", "[ EXIT ]", "[ DAILY RUN ]",
                                                           "[ DAILY BOARD ]"};
    if (entry < 0 || entry >= menuEntryCount) return "";
    return labels[entry];
}

// The box starts entrySize left of the label and is 40 scaled pixels wider than it, so an
// entrySize of 20 leaves 20 on either side. The marker starts 42 left of the label, outside the
// box. entry isn't checked here and must lie between 0 and menuEntryCount - 1.
MenuEntryPlace PlaceMenuEntry(const MenuLayout& layout, float scale, int w, int entry, int labelWidth)
{
    MenuEntryPlace place;
    place.labelX = w / 2 - labelWidth / 2;
    place.textY = layout.entryTop[entry] + ScaledPixels(5, scale);
    place.markerX = place.labelX - ScaledPixels(42, scale);
    place.box.x = w / 2 - labelWidth / 2 - layout.entrySize;
    place.box.y = layout.entryTop[entry];
    place.box.width = labelWidth + ScaledPixels(40, scale);
    place.box.height = layout.entrySize + ScaledPixels(10, scale);
    return place;
}

PixelBox MenuEntryBox(float scale, int w, int h, int entry, int labelWidth)
{
    return PlaceMenuEntry(ComputeMenuLayout(scale, w, h), scale, w, entry, labelWidth).box;
}

void FormatStatusText(char* buffer, int size, float seconds)
{
    // Seconds are cut, not rounded: 3661.9 shows as 01:01:01. The hours keep two digits and start
    // again at 00 after 100 hours.
    int n = static_cast<int>(seconds);
    snprintf(buffer, static_cast<size_t>(size), "MEM OK   |   CTRL /dev/host0   |   UPTIME %02d:%02d:%02d",
             (n / 3600) % 100, (n / 60) % 60, n % 60);
}

int ReadyAlpha(float t)
{
    // The last two numbers add up to 255, the most that fits the unsigned char DrawMenu casts the
    // result to.
    return BlinkAlpha(t, 3.0f, 135.0f, 120.0f);
}

int EntryMarkerAlpha(float t)
{
    return BlinkAlpha(t, 5.0f, 115.0f, 140.0f);
}

// ---------------------------------------------------------------------------
// Input

MenuStep StepMenu(int& menuIndex, const ShellInput& input, float scale, int w, int h, TextWidthFn measure)
{
    MenuStep step;
    step.selectSounds += StepHighlight(menuIndex, menuEntryCount, input);

    // The pointer resting on an entry holds the highlight there, even against the keys.
    int before = menuIndex;
    // measure has to give the widths that DrawMenu gets from MeasureText, or the hit boxes drift
    // away from the drawn labels.
    MenuLayout layout = ComputeMenuLayout(scale, w, h);
    for (int i = 0; i < menuEntryCount; i++) {
        PixelBox box = PlaceMenuEntry(layout, scale, w, i, measure(MenuEntryLabel(i), layout.entrySize)).box;
        if (!BoxHolds(box, input.mouse)) continue;
        menuIndex = i;
        if (input.click) {
            step.confirmSounds++;
            step.activated = i;
        }
        break;
    }
    // before was taken after the keys had their turn, so this counts just the pointer's move;
    // StepHighlight reported its own sounds.
    if (menuIndex != before) step.selectSounds++;

    // Comes after the pointer, so with the pointer on an entry the key chooses that one and not
    // the one the arrows just reached.
    if (input.activate) {
        step.confirmSounds++;
        step.activated = menuIndex;
    }
    return step;
}

// ---------------------------------------------------------------------------
// Drawing

void DrawMenu(const MenuView& view, float scale, int w, int h)
{
    auto px = [scale](float k) { return ScaledPixels(k, scale); };
    float t = view.time;
    MenuLayout m = ComputeMenuLayout(scale, w, h);
    int small = px(10);

    // Status bar
    DrawRectangle(0, 0, w, m.barHeight, barFill);
    DrawLine(0, m.barHeight, w, m.barHeight, WithAlpha(cyan, 120));
    DrawText("DAZO.BIOS v0.1", px(16), px(6), small, WithAlpha(cyan, 220));
    char status[96];
    FormatStatusText(status, sizeof status, t);
    DrawTextCentred(status, w / 2, px(6), small, Color{0, 180, 200, 180});
    DrawText("[READY]", w - MeasureText("[READY]", small) - px(16), px(6), small,
             Color{120, 255, 180, static_cast<unsigned char>(ReadyAlpha(t))});

    // Disk icon: the circles sit on whole pixels, the moving parts do not.
    float r = m.diskRadius;
    Vector2 centre = {m.diskX, m.diskY};
    int cx = static_cast<int>(m.diskX);
    int cy = static_cast<int>(m.diskY);
    // The halo goes first; the disk then covers all but its outer two pixels.
    DrawCircle(cx, cy, r + 2.0f, emblem::halo);
    DrawCircle(cx, cy, r, emblem::disk);
    DrawCircleLines(cx, cy, r, emblem::rim);
    for (int i = 0; i < 8; i++) {
        // The spokes stand 45 degrees apart and turn together; the factor is pi / 180, as cosf and
        // sinf take radians. At t = 0 spoke 2 is at 90 degrees, which points down, since y grows
        // downward on the screen.
        float theta = (static_cast<float>(i) * 45.0f + emblem::spokeDegreesPerSecond * t) * 0.017453292f;
        Vector2 dir = {cosf(theta), sinf(theta)};
        DrawLineV(Vector2{centre.x + 0.25f * r * dir.x, centre.y + 0.25f * r * dir.y},
                  Vector2{centre.x + 0.95f * r * dir.x, centre.y + 0.95f * r * dir.y}, emblem::spoke);
    }
    // DrawRing takes degrees. The start is kept within one turn, so 370 degrees becomes 10.
    float sweepStart = fmodf(emblem::sweepDegreesPerSecond * t, 360.0f);
    DrawRing(centre, 0.25f * r, 0.95f * r, sweepStart, sweepStart + emblem::sweepDegrees, 10, emblem::sweep);
    DrawCircle(cx, cy, 0.2f * r, emblem::hub);
    DrawCircle(cx, cy, 0.08f * r, emblem::spindle);
    DrawTextCentred(TextFormat("BEST : %04d SECTORS", view.bestSectors), cx,
                    static_cast<int>(r + m.diskY + 14.0f * scale), small, bestText);

    // Input map. raylib draws no text below 10 pixels, so in a picture under the
    // layout's height the box widens to hold its line as drawn.
    int mx = m.margin;
    int top = m.mapTop;
    const char* flyWays = view.touch ? "DRAG ANYWHERE" : "MOUSE / WASD / ARROWS";
    // The 80 is where the text is drawn below and the 14 its right margin. With scaled values
    // equal to their arguments, a text 180 wide needs 80 + 180 + 14 = 274 and so outgrows the
    // layout's 240.
    int mapWidth = std::max(m.mapWidth, px(80) + MeasureText(flyWays, small) + px(14));
    DrawRectangle(mx, top, mapWidth, m.mapHeight, panelFill);
    DrawRectangleLines(mx, top, mapWidth, m.mapHeight, WithAlpha(cyan, 80));
    DrawText("> INPUT MAP", mx + px(10), top + px(6), small, WithAlpha(cyan, 220));
    DrawLine(mx + px(10), top + 2 * px(10), mx + mapWidth - px(10), top + 2 * px(10), Color{0, 180, 200, 100});
    int flyY = top + px(10) + px(16);
    DrawText("FLY", mx + px(14), flyY, small, Color{120, 255, 180, 220});
    DrawText(flyWays, mx + px(80), flyY, small, Color{150, 180, 200, 220});
    DrawTextWithDash("ANY OF THESE \xE2\x80\x94 PICK ONE", mx + px(14), flyY + 2 * px(10), small,
                     Color{0, 140, 170, 150});

    // Title
    int T = m.titleSize;
    int ty = m.titleY;
    Color rule = WithAlpha(cyan, 60);
    DrawLine(w / 4, ty - px(15), (3 * w) / 4, ty - px(15), rule);
    DrawLine(w / 4, ty + T + px(10), (3 * w) / 4, ty + T + px(10), rule);
    int titleX = w / 2 - MeasureText("DAZO", T) / 2;
    // Two faint copies, shifted down right and up left, lie under the title, so the bright one has
    // to be drawn last.
    DrawText("DAZO", titleX + 2, ty + 2, T, Color{0, 100, 180, 40});
    DrawText("DAZO", titleX - 1, ty - 1, T, Color{0, 180, 255, 60});
    DrawText("DAZO", titleX, ty, T, cyan);
    DrawTextCentred("DISK ENCRYPTION PROTOCOL", w / 2, ty + T + px(10) + px(5), px(12), Color{255, 50, 150, 140});

    // Boot targets
    const char* heading = "> BOOT TARGET";
    int headingWidth = MeasureText(heading, small);
    DrawText(heading, w / 2 - headingWidth / 2, m.bootY, small, Color{0, 180, 200, 180});
    DrawLine(w / 2 - headingWidth, m.bootY + small + 2, w / 2 + headingWidth, m.bootY + small + 2,
             Color{0, 180, 200, 100});
    int F = m.entrySize;
    for (int i = 0; i < menuEntryCount; i++) {
        const char* label = MenuEntryLabel(i);
        MenuEntryPlace place = PlaceMenuEntry(m, scale, w, i, MeasureText(label, F));
        if (i != view.menuIndex) {
            DrawText(label, place.labelX, place.textY, F, Color{100, 120, 140, 200});
            continue;
        }
        PixelBox box = place.box;
        DrawRectangle(box.x, box.y, box.width, box.height, highlightFill);
        DrawRectangleLines(box.x, box.y, box.width, box.height, highlightLine);
        DrawText(">>", place.markerX, place.textY, F, WithAlpha(cyan, EntryMarkerAlpha(t)));
        DrawText(label, place.labelX, place.textY, F, cyan);
    }
    // A negative best hides this text, whereas 0 is shown as TODAY 0000.
    if (view.dailyBest >= 0) {
        MenuEntryPlace daily =
            PlaceMenuEntry(m, scale, w, dailyMenuEntry, MeasureText(MenuEntryLabel(dailyMenuEntry), F));
        DrawText(TextFormat("TODAY %04d", view.dailyBest), daily.box.x + daily.box.width + px(10),
                 daily.box.y + (daily.box.height - small) / 2, small, bestText);
    }

    // Corner brackets
    Color bracket = {255, 50, 150, 40};
    int S = m.cornerArm;
    int top0 = m.cornerTop;
    int bottom = h - 10;
    int left = 10;
    int right = w - 10;
    DrawLine(left, top0, left + S, top0, bracket);
    DrawLine(left, top0, left, top0 + S, bracket);
    DrawLine(right, top0, right - S, top0, bracket);
    DrawLine(right, top0, right, top0 + S, bracket);
    DrawLine(left, bottom, left + S, bottom, bracket);
    DrawLine(left, bottom, left, bottom - S, bracket);
    DrawLine(right, bottom, right - S, bottom, bracket);
    DrawLine(right, bottom, right, bottom - S, bracket);

    // Footer
    int fy = m.footerY;
    DrawLine(0, fy, w, fy, WithAlpha(cyan, 80));
    DrawText(creditLine, px(16), fy + px(6), small, footerText);
    const char* legend = view.touch ? "TAP : SELECT" : "MOUSE  \xC2\xB7  UP/DOWN : NAVIGATE  \xC2\xB7  ENTER : SELECT";
    DrawText(legend, w - MeasureText(legend, small) - px(16), fy + px(6), small, footerText);
}

// ---------------------------------------------------------------------------
// Moving parts

std::vector<PixelBox> MenuMovingParts(float scale, int w, int h, int menuIndex, TextWidthFn measure)
{
    // Boxes of what changes within a second: the disk, [READY] and the highlighted entry's marker.
    // The x of [READY] repeats the sum in DrawMenu and has to change with it. A new animation
    // there needs its box here too, as Look adds the time in whole seconds.
    MenuLayout m = ComputeMenuLayout(scale, w, h);
    int small = ScaledPixels(10, scale);
    std::vector<PixelBox> parts;
    // The disk with its halo, two pixels out from its radius; the spokes and the sweep turn inside.
    int cx = static_cast<int>(m.diskX);
    int cy = static_cast<int>(m.diskY);
    // The halo ends two pixels outside the radius and the centre is cut to a whole pixel, so one
    // more is added: 79.2 gives 80 + 3 = 83. The box is then 2 * 83 + 1 = 167 wide, the centre
    // pixel included.
    int reach = static_cast<int>(std::ceil(m.diskRadius)) + 3;
    parts.push_back(PixelBox{cx - reach, cy - reach, 2 * reach + 1, 2 * reach + 1});
    int readyX = w - measure("[READY]", small) - ScaledPixels(16, scale);
    parts.push_back(TextBox("[READY]", readyX, ScaledPixels(6, scale), small, measure));
    // PlaceMenuEntry reads entryTop without a check, so an index outside the entries gets no
    // marker box.
    if (menuIndex >= 0 && menuIndex < menuEntryCount) {
        MenuEntryPlace place = PlaceMenuEntry(m, scale, w, menuIndex, measure(MenuEntryLabel(menuIndex), m.entrySize));
        parts.push_back(TextBox(">>", place.markerX, place.textY, m.entrySize, measure));
    }
    for (PixelBox& part : parts) part = GrowWithin(part, 1, w, h);
    return parts;
}

// ---------------------------------------------------------------------------
// The boot menu as a screen

void MenuScreen::Enter(const ScreenEntry& entry, const ScreenFacts&)
{
    // A negative row leaves the highlight where it was.
    if (entry.row >= 0) menuIndex = entry.row;
}

// A chosen entry: a run, the setup at its first row, the board, or the end (the
// goodbye where the program cannot close itself).
ScreenStep MenuScreen::Step(const ScreenInput& input, const ScreenFacts& facts)
{
    MenuStep menu = StepMenu(menuIndex, input.keys, facts.scale, facts.width, facts.height, MeasureText);
    ScreenStep step;
    switch (menu.activated) {
    case encryptMenuEntry:
        step.start = RunStart::FRESH;
        break;
    case dailyMenuEntry:
        step.start = RunStart::DAILY;
        break;
    case boardMenuEntry:
        // SwitchTo's result replaces the whole step, so openBoard is set after it and the sounds
        // after the switch. Row 0 makes BoardScreen::Enter start at the top.
        step = SwitchTo(GameState::BOARD, 0);
        step.openBoard = true;
        break;
    case settingsMenuEntry:
        step = SwitchTo(GameState::SETTINGS, 0);
        break;
    case exitMenuEntry:
        if (facts.canExit) {
            step.quit = true;
        } else {
            step = SwitchTo(GameState::GOODBYE);
        }
        break;
    default:
        break;
    }
    step.selectSounds = menu.selectSounds;
    step.confirmSounds = menu.confirmSounds;
    return step;
}

void MenuScreen::Draw(const ScreenFacts& facts) const
{
    DrawMenu(MenuView{menuIndex, facts.bestSectors, facts.time, facts.dailyBest, facts.touch}, facts.scale, facts.width,
             facts.height);
}

// The status bar counts whole seconds; the disk and the blinks are moving parts.
FrameLook MenuScreen::Look(const ScreenFacts& facts) const
{
    // The time is cut to whole seconds just as FormatStatusText cuts it, so this value changes
    // when the uptime on show does, not with each frame.
    return Screen::Look(facts)
        .With(int64_t{menuIndex})
        .With(int64_t{facts.bestSectors})
        .With(static_cast<int64_t>(facts.time))
        .With(int64_t{facts.dailyBest});
}

std::vector<PixelBox> MenuScreen::MovingParts(const ScreenFacts& facts) const
{
    return MenuMovingParts(facts.scale, facts.width, facts.height, menuIndex, MeasureText);
}
