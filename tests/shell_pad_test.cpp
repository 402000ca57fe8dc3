// The shell's gamepad mapping and pause logic without a window: the stick's dead
// zone, presses with repeat, what each button means on each screen, the focus
// watch, the pause steps, the pausable clock and the overlay's layout.

#include "screens/boot_menu.h"
#include "screens/pause_screen.h"
#include "screens/screen_input.h"
#include "screens/setup_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Dead zone

struct DeadZoneCase {
    // Stick position as the pad reports it; it may be longer than 1, since a square gate's corner
    // reads {1, 1}.
    Vector2 raw;
    // Position after the dead zone: the length above 0.25 is stretched over the remaining 0.75 and
    // capped at 1, with the direction unchanged.
    Vector2 expected;
};

// An empty fixture: it just carries one table row into the test body through GetParam.
class StickDeadZone : public ::testing::TestWithParam<DeadZoneCase> {};

// Both axes are compared because the dead zone works on the vector's length, so an error in scale
// or direction shows in x, y or both. The small tolerance is needed because some expected values
// are rounded decimals such as 0.2666667.
TEST_P(StickDeadZone, RescalesFromTheEdgeAndKeepsTheDirection)
{
    DeadZoneCase c = GetParam();
    Vector2 out = ApplyStickDeadZone(c.raw);
    EXPECT_NEAR(out.x, c.expected.x, 1e-6f);
    EXPECT_NEAR(out.y, c.expected.y, 1e-6f);
}

// One over the square root of two, so {r, r} has length 1 and points along the diagonal.
const float r = 0.70710678f;
// Each expected value is raw / length * (length - 0.25) / 0.75. For {-0.3, 0.4} the length is 0.5,
// which rescales to 0.25 / 0.75 = 1/3; times the direction {-0.6, 0.8} that gives {-0.2,
// 0.2666667}. A length of 0.25 or less gives zero, and a result above 1 is cut to 1.
INSTANTIATE_TEST_SUITE_P(
    Positions, StickDeadZone,
    ::testing::Values(DeadZoneCase{{0.0f, 0.0f}, {0.0f, 0.0f}},           // at rest
                      DeadZoneCase{{0.24f, 0.0f}, {0.0f, 0.0f}},          // inside
                      DeadZoneCase{{0.15f, 0.2f}, {0.0f, 0.0f}},          // radial: a diagonal of length 0.25
                      DeadZoneCase{{0.0f, -0.25f}, {0.0f, 0.0f}},         // on the edge
                      DeadZoneCase{{0.2f, 0.2f}, {0.0309644f, 0.0309644f}},  // past it though both axes are inside
                      DeadZoneCase{{0.625f, 0.0f}, {0.5f, 0.0f}},         // halfway
                      DeadZoneCase{{0.0f, -1.0f}, {0.0f, -1.0f}},         // full
                      DeadZoneCase{{-0.3f, 0.4f}, {-0.2f, 0.2666667f}},   // a third, direction kept
                      DeadZoneCase{{r, r}, {r, r}},                       // full on a diagonal
                      DeadZoneCase{{1.0f, 1.0f}, {r, r}},                 // a square gate's corner stays at 1
                      DeadZoneCase{{-2.0f, 0.0f}, {-1.0f, 0.0f}}));       // beyond full

// Steering is the stick after its dead zone, with y negated so that up is positive, plus one unit
// for each D-pad direction held. The same pad is changed step by step, so buttons set earlier stay
// held in the later checks.
TEST(PadSteering, StickUpsideDownPlusDpad)
{
    PadState pad;
    pad.connected = true;
    pad.stick = {0.0f, -1.0f};  // pushed up: the pad's y grows downward
    Vector2 steer = PadSteering(pad);
    EXPECT_FLOAT_EQ(steer.x, 0.0f);
    EXPECT_FLOAT_EQ(steer.y, 1.0f);

    // A stick at 0.625 comes out of the dead zone as 0.5, and the D-pad's right adds 1, giving
    // 1.5. The sum is left above 1 here.
    pad.stick = {0.625f, 0.0f};
    pad.dpadRight = true;
    pad.dpadDown = true;
    steer = PadSteering(pad);
    EXPECT_FLOAT_EQ(steer.x, 1.5f);  // limited later, with the keys
    EXPECT_FLOAT_EQ(steer.y, -1.0f);

    // The D-pad's right is still held from the step before, so left and right cancel to 0.
    pad.dpadLeft = true;
    pad.stick = {0.0f, 0.0f};
    steer = PadSteering(pad);
    EXPECT_FLOAT_EQ(steer.x, 0.0f);

    // The D-pad's down is still set in the struct, yet y must be 0: the connected flag overrides
    // whatever the other fields hold.
    pad.connected = false;
    steer = PadSteering(pad);
    EXPECT_FLOAT_EQ(steer.x, 0.0f);
    EXPECT_FLOAT_EQ(steer.y, 0.0f);
}

// ---------------------------------------------------------------------------
// Presses

PadState Connected()
{
    // Relies on PadState's defaults leaving the stick centred and the buttons released, so a test
    // sets just what it presses.
    PadState pad;
    pad.connected = true;
    return pad;
}

// Frames (from 0) in which `down` fired while `pad` was held for `frames` frames.
std::vector<int> DownPresses(PadPressReader& reader, const PadState& pad, int frames, float dt)
{
    // Indices restart at 0 on each call, but the reader is passed by reference and keeps its held
    // state and repeat timing. Consecutive calls therefore continue one sequence of frames.
    std::vector<int> fired;
    for (int i = 0; i < frames; i++) {
        if (reader.Step(pad, dt).down) fired.push_back(i);
    }
    return fired;
}

// A direction fires in the first frame it is held, then repeats on a timer, and letting go resets
// that timer.
TEST(PadPresses, HeldDirectionFiresOnceThenRepeatsAfterTheDelay)
{
    // 1/64 s frames add up exactly: the press, then 0.4 s later a repeat every 0.12 s.
    PadPressReader reader;
    PadState pad = Connected();
    pad.dpadDown = true;
    // Repeats fall due at 0.4, 0.52, 0.64, 0.76 and 0.88 s, which is frame 25.6, 33.28, 40.96,
    // 48.64 and 56.32, each firing in the next whole frame. The due times run on from one another:
    // counting 0.12 s from the frame that fired would give 42 instead of 41. The next one, at 1.0
    // s, is frame 64, just past the end.
    EXPECT_EQ(DownPresses(reader, pad, 64, 1.0f / 64.0f), (std::vector<int>{0, 26, 34, 41, 49, 57}));

    // Let go and press again: at once.
    EXPECT_TRUE(DownPresses(reader, Connected(), 1, 1.0f / 64.0f).empty());
    // The single released frame above cleared the hold, so this press fires in its first frame and
    // not after a leftover delay.
    EXPECT_EQ(DownPresses(reader, pad, 3, 1.0f / 64.0f), (std::vector<int>{0}));
}

// A 1 s frame spans several 0.12 s repeats, but a press is one flag per Step, so a stall moves a
// selection by one place per frame and not by a burst.
TEST(PadPresses, ALongFrameRepeatsOnlyOnce)
{
    PadPressReader reader;
    PadState pad = Connected();
    pad.dpadDown = true;
    EXPECT_EQ(DownPresses(reader, pad, 3, 1.0f), (std::vector<int>{0, 1, 2}));
}

// The threshold applies to each axis after the dead zone: 0.65 becomes 0.4 / 0.75 = 0.53 and
// counts, while 0.6 stays under 0.5. The diagonal {0.7, 0.7} rescales to about 0.70 on each axis,
// so both directions fire.
TEST(PadPresses, StickCountsPastHalfwayOfItsRange)
{
    struct Case {
        Vector2 stick;
        bool up, down, left, right;
    };
    const Case cases[] = {
        {{0.0f, -0.6f}, false, false, false, false},  // 0.47 after the dead zone
        {{0.0f, -0.65f}, true, false, false, false},
        {{0.0f, 0.65f}, false, true, false, false},
        {{-0.65f, 0.0f}, false, false, true, false},
        {{0.65f, 0.0f}, false, false, false, true},
        {{0.7f, 0.7f}, false, true, false, true},  // a diagonal presses both
    };
    for (const Case& c : cases) {
        // A new reader for each case, because a direction still held from the previous case would
        // not fire again at once.
        PadPressReader reader;
        PadState pad = Connected();
        pad.stick = c.stick;
        PadPresses p = reader.Step(pad, 1.0f / 60.0f);
        EXPECT_EQ(p.up, c.up) << c.stick.x << ", " << c.stick.y;
        EXPECT_EQ(p.down, c.down) << c.stick.x << ", " << c.stick.y;
        EXPECT_EQ(p.left, c.left) << c.stick.x << ", " << c.stick.y;
        EXPECT_EQ(p.right, c.right) << c.stick.x << ", " << c.stick.y;
    }
}

// Buttons, unlike directions, have no repeat.
TEST(PadPresses, ButtonsFireOnTheirDownEdgeOnly)
{
    PadPressReader reader;
    PadState pad = Connected();
    pad.south = true;
    pad.start = true;
    PadPresses first = reader.Step(pad, 1.0f / 60.0f);
    EXPECT_TRUE(first.south);
    EXPECT_TRUE(first.start);
    EXPECT_FALSE(first.east);
    // Sixty frames make one second, well past the 0.4 s after which a held direction would have
    // started repeating.
    for (int i = 0; i < 60; i++) {
        PadPresses held = reader.Step(pad, 1.0f / 60.0f);
        EXPECT_FALSE(held.south || held.start) << "frame " << i;
    }
    // One button goes up in the same frame as another goes down, which shows that edges are
    // tracked per button.
    pad.south = false;
    pad.east = true;
    PadPresses next = reader.Step(pad, 1.0f / 60.0f);
    EXPECT_FALSE(next.south);
    EXPECT_TRUE(next.east);
}

// A disconnected pad is read as fully released, so the frame in which it returns is a new down
// edge for whatever is held.
TEST(PadPresses, AnUnpluggedPadPressesNothingAndAHeldButtonPressesOnReturn)
{
    PadPressReader reader;
    PadState pad = Connected();
    pad.south = true;
    pad.dpadUp = true;
    EXPECT_TRUE(reader.Step(pad, 1.0f / 60.0f).south);
    // The button fields stay set on purpose: the reader must go by the connected flag and not by
    // stale values.
    pad.connected = false;
    PadPresses gone = reader.Step(pad, 1.0f / 60.0f);
    EXPECT_FALSE(gone.south || gone.up);
    pad.connected = true;
    PadPresses back = reader.Step(pad, 1.0f / 60.0f);
    EXPECT_TRUE(back.south);
    EXPECT_TRUE(back.up);
}

// ---------------------------------------------------------------------------
// What a press means on each screen

struct Meaning {
    // Label printed when the row fails, since the comparison itself yields just true or false.
    const char* what;
    PadScreen screen;
    // Presses of a single frame, already reduced to edges and repeats.
    PadPresses pad;
    ShellInput expected;
};

// Builds an input with a single flag set, named by member pointer, so each table row fits on one
// line.
ShellInput With(bool ShellInput::*field)
{
    ShellInput input;
    input.*field = true;
    return input;
}

// The same for the pad's side: one press, everything else at its default.
PadPresses Pressing(bool PadPresses::*field)
{
    PadPresses pad;
    pad.*field = true;
    return pad;
}

// Compares the flags and leaves the mouse position out. A flag added to ShellInput has to be added
// here too, or the table below will not notice a wrong value in it.
bool SameInput(const ShellInput& a, const ShellInput& b)
{
    return a.up == b.up && a.down == b.down && a.left == b.left && a.right == b.right &&
           a.activate == b.activate && a.back == b.back && a.retry == b.retry && a.click == b.click &&
           a.pause == b.pause && a.interrupted == b.interrupted;
}

// The whole input is compared, so a row fails on a stray extra flag as well as on a missing one.
// Start shows why the screen matters: it activates in the menu, goes back in setup, pauses a run
// and retries on the detection screen.
TEST(PadMeanings, EachScreenGivesTheButtonsTheirKeys)
{
    const ShellInput none;
    const Meaning table[] = {
        {"menu up", PadScreen::MENU, Pressing(&PadPresses::up), With(&ShellInput::up)},
        {"menu down", PadScreen::MENU, Pressing(&PadPresses::down), With(&ShellInput::down)},
        {"menu left", PadScreen::MENU, Pressing(&PadPresses::left), none},
        {"menu A", PadScreen::MENU, Pressing(&PadPresses::south), With(&ShellInput::activate)},
        {"menu B", PadScreen::MENU, Pressing(&PadPresses::east), none},
        {"menu Start", PadScreen::MENU, Pressing(&PadPresses::start), With(&ShellInput::activate)},
        {"setup up", PadScreen::SETUP, Pressing(&PadPresses::up), With(&ShellInput::up)},
        {"setup down", PadScreen::SETUP, Pressing(&PadPresses::down), With(&ShellInput::down)},
        {"setup left", PadScreen::SETUP, Pressing(&PadPresses::left), With(&ShellInput::left)},
        {"setup right", PadScreen::SETUP, Pressing(&PadPresses::right), With(&ShellInput::right)},
        {"setup A", PadScreen::SETUP, Pressing(&PadPresses::south), With(&ShellInput::activate)},
        {"setup B", PadScreen::SETUP, Pressing(&PadPresses::east), With(&ShellInput::back)},
        {"setup Start", PadScreen::SETUP, Pressing(&PadPresses::start), With(&ShellInput::back)},
        {"run up steers only", PadScreen::RUN, Pressing(&PadPresses::up), none},
        {"run A", PadScreen::RUN, Pressing(&PadPresses::south), none},
        {"run B", PadScreen::RUN, Pressing(&PadPresses::east), With(&ShellInput::back)},
        {"run Start", PadScreen::RUN, Pressing(&PadPresses::start), With(&ShellInput::pause)},
        {"detection down", PadScreen::DETECTION, Pressing(&PadPresses::down), none},
        {"detection A", PadScreen::DETECTION, Pressing(&PadPresses::south), With(&ShellInput::retry)},
        {"detection B", PadScreen::DETECTION, Pressing(&PadPresses::east), With(&ShellInput::back)},
        {"detection Start", PadScreen::DETECTION, Pressing(&PadPresses::start), With(&ShellInput::retry)},
    };
    for (const Meaning& m : table) {
        // Starts empty for each row because AddPadPresses adds to what is there; a shared input
        // would collect the flags of earlier rows.
        ShellInput input;
        AddPadPresses(input, m.pad, m.screen);
        EXPECT_TRUE(SameInput(input, m.expected)) << m.what;
    }
}

// AddPadPresses may set flags but must not clear them, so an empty set of presses leaves the
// keyboard's back flag and the mouse position as they were.
TEST(PadMeanings, KeysPressedInTheSameFrameStay)
{
    ShellInput input;
    input.back = true;
    input.mouse = {12.0f, 34.0f};
    AddPadPresses(input, PadPresses{}, PadScreen::SETUP);
    EXPECT_TRUE(input.back);
    EXPECT_FLOAT_EQ(input.mouse.x, 12.0f);
}

// Gives each character half the font size in width, so layouts can be computed without a window or
// a loaded font: four characters at size 20 measure 40.
int FakeMeasure(const char* text, int fontSize)
{
    return static_cast<int>(strlen(text)) * fontSize / 2;
}

// Pad presses go through the same step functions as keys, so matching flags must give the same
// selection and the same sounds.
TEST(PadMeanings, MenuSoundsAreTheKeys)
{
    // Down then A on the pad, and Down then Enter on the keys, one frame each.
    ShellInput fromPad;
    // Both inputs get the same pointer position, which leaves the source of the Down press as the
    // only difference between them.
    fromPad.mouse = {5.0f, 5.0f};
    AddPadPresses(fromPad, Pressing(&PadPresses::down), PadScreen::MENU);
    ShellInput fromKeys;
    fromKeys.mouse = {5.0f, 5.0f};
    fromKeys.down = true;
    int padIndex = 0;
    int keyIndex = 0;
    MenuStep padStep = StepMenu(padIndex, fromPad, 1.0f, 800, 450, FakeMeasure);
    MenuStep keyStep = StepMenu(keyIndex, fromKeys, 1.0f, 800, 450, FakeMeasure);
    EXPECT_EQ(padIndex, 1);
    EXPECT_EQ(padIndex, keyIndex);
    EXPECT_EQ(padStep.selectSounds, 1);
    EXPECT_EQ(padStep.selectSounds, keyStep.selectSounds);

    // A fresh input drops the earlier Down. The index is kept at 1 from the step before, which is
    // why A activates entry 1.
    fromPad = ShellInput{};
    fromPad.mouse = {5.0f, 5.0f};
    AddPadPresses(fromPad, Pressing(&PadPresses::south), PadScreen::MENU);
    padStep = StepMenu(padIndex, fromPad, 1.0f, 800, 450, FakeMeasure);
    EXPECT_EQ(padStep.confirmSounds, 1);
    EXPECT_EQ(padStep.activated, 1);

    // Right on the sensitivity row steps it with the select sound, as the key does.
    Settings settings;
    // Page and row are chosen directly instead of being reached by presses; StepSetup takes the
    // settings and changes them in place.
    int page = 0;
    int row = 2;
    ShellInput right;
    right.mouse = {5.0f, 5.0f};
    AddPadPresses(right, Pressing(&PadPresses::right), PadScreen::SETUP);
    SetupStep step = StepSetup(page, row, settings, right, 1.0f, 800, 450, FakeMeasure);
    EXPECT_EQ(step.selectSounds, 1);
    EXPECT_FLOAT_EQ(settings.mouseSensitivity, 1.25f);
}

// ---------------------------------------------------------------------------
// Pause

struct WindowFrame {
    // Window state passed to the watch for one frame, in the order that Step takes it.
    bool focused;
    bool minimised;
    // True just in the frame where the change happens; the frames after it, still without focus,
    // expect false.
    bool lost;  // expected
};

// Step compares each frame with the one before and reports focus going away or the window becoming
// minimised. The second counts even for a window that has not had the focus, as the fourth
// sequence shows.
TEST(FocusWatch, OnlyALossAfterHavingTheFocusCounts)
{
    const std::vector<std::vector<WindowFrame>> sequences = {
        // Never focused: not a loss.
        {{false, false, false}, {false, false, false}},
        // Focused, then lost: once.
        {{true, false, false}, {false, false, true}, {false, false, false}},
        // Back and lost again.
        {{true, false, false}, {false, false, true}, {true, false, false}, {false, false, true}},
        // Minimised without focus, restored, minimised again.
        {{false, false, false}, {false, true, true}, {false, true, false}, {false, false, false}, {false, true, true}},
        // Minimising a focused window loses both at once: one loss.
        {{true, false, false}, {false, true, true}, {false, true, false}},
    };
    for (size_t s = 0; s < sequences.size(); s++) {
        // The watch remembers the previous frame, so each sequence needs its own; it starts out as
        // not focused, and a first frame without focus is no loss.
        FocusWatch watch;
        for (size_t f = 0; f < sequences[s].size(); f++) {
            const WindowFrame& frame = sequences[s][f];
            EXPECT_EQ(watch.Step(frame.focused, frame.minimised), frame.lost) << "sequence " << s << ", frame " << f;
        }
    }
}

// The pause key toggles, but an interruption can only lead into a pause. When both arrive while
// paused, the interruption wins and the game stays paused, so losing the focus cannot resume a
// run.
TEST(PauseSteps, WhatEachInputDoes)
{
    ShellInput none;
    ShellInput p;
    p.pause = true;
    ShellInput lost;
    lost.interrupted = true;
    ShellInput both = p;
    both.interrupted = true;
    EXPECT_EQ(StepPause(false, none), PauseAction::NONE);
    EXPECT_EQ(StepPause(false, p), PauseAction::PAUSE);
    EXPECT_EQ(StepPause(false, lost), PauseAction::PAUSE);
    EXPECT_EQ(StepPause(false, both), PauseAction::PAUSE);
    EXPECT_EQ(StepPause(true, none), PauseAction::NONE);
    EXPECT_EQ(StepPause(true, p), PauseAction::RESUME);
    EXPECT_EQ(StepPause(true, lost), PauseAction::NONE);
    EXPECT_EQ(StepPause(true, both), PauseAction::NONE);
}

// Read returns the given time minus the total time spent paused. The first pause runs from 5 to
// 12, so 7 s are taken off from then on: 13.5 reads as 6.5.
TEST(PausableClock, StandsStillWhilePausedAndGoesOnFromThere)
{
    PausableClock clock;
    EXPECT_DOUBLE_EQ(clock.Read(5.0), 5.0);
    clock.Pause(5.0);
    EXPECT_TRUE(clock.IsPaused());
    EXPECT_DOUBLE_EQ(clock.Read(9.0), 5.0);
    // If this call moved the start of the pause, the next read would jump from 5 to 7.
    clock.Pause(7.0);  // already paused: the first moment holds
    EXPECT_DOUBLE_EQ(clock.Read(9.0), 5.0);
    clock.Resume(12.0);
    EXPECT_FALSE(clock.IsPaused());
    EXPECT_DOUBLE_EQ(clock.Read(12.0), 5.0);
    EXPECT_DOUBLE_EQ(clock.Read(13.5), 6.5);
    clock.Resume(20.0);  // not paused: nothing to close
    EXPECT_DOUBLE_EQ(clock.Read(20.0), 13.0);
    // Pauses add up: this one lasts 1 s, making 8 s in total, so 22 reads as 14.
    clock.Pause(20.0);
    clock.Resume(21.0);
    EXPECT_DOUBLE_EQ(clock.Read(22.0), 14.0);
}

// The title's lower edge sits at the middle of the window: 225 - 40 = 185 at height 450, and 360 -
// 64 = 296 at height 720.
TEST(PauseLayout, CentredAndScaled)
{
    PauseLayout small = ComputePauseLayout(1.0f, 450);
    EXPECT_EQ(small.titleSize, 40);
    EXPECT_EQ(small.titleY, 185);
    EXPECT_EQ(small.hintSize, 14);
    // The hint starts 18 below the title's lower edge: 185 + 40 + 18 = 243.
    EXPECT_EQ(small.hintY, 243);
    // The scale is 1.6. Sizes drop their fraction: 14 * 1.6 = 22.4 becomes 22, and the gap of 18 *
    // 1.6 = 28.8 becomes 28, not 29.
    PauseLayout hd = ComputePauseLayout(720.0f / 450.0f, 720);
    EXPECT_EQ(hd.titleSize, 64);
    EXPECT_EQ(hd.titleY, 296);
    EXPECT_EQ(hd.hintSize, 22);
    EXPECT_EQ(hd.hintY, 296 + 64 + 28);
}

}  // namespace
