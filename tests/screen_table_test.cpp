// The screens as the game holds them: one controller per screen, listed once, each
// answering the same operations; and the run screen's step from a frame's input to
// what it asks of the game, flown through a stand-in for the session.
#include "screens/boot_menu.h"
#include "screens/run_screen.h"
#include "screens/screen.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the screens by their answers alone, with no window. Facts about the game and a frame's
// input go into a screen, and a ScreenStep comes out saying what it asks for. The table tests walk
// the list from MakeScreens, while the run screen is flown through CountingFlight, which records
// each call to Fly. Pausing is state that the run screen carries from one Step to the next, so the
// order of the frames in its test matters.
ScreenFacts NoFacts(const RunState& run)
{
    ScreenFacts facts;
    facts.width = 800;
    facts.height = 450;
    // Only the address is kept, so the caller's run must outlive the facts.
    facts.run = &run;
    return facts;
}

// Counts the frames flown and the mouse motion each was given.
struct CountingFlight : RunFlight {
    std::vector<Vector2> deltas;
    // Set by a test to make the next flown frame report the end of the run.
    bool endsRun = false;
    bool Fly(const FlightKeys&, Vector2 mouseDelta) override
    {
        deltas.push_back(mouseDelta);
        return endsRun;
    }
};

ScreenInput Frame(CountingFlight& flight, bool pause = false, bool back = false)
{
    ScreenInput input;
    input.keys.pause = pause;
    input.keys.back = back;
    // The same motion on every frame, so a zero seen by the flight was put there by the screen and
    // not by the input.
    input.mouseDelta = Vector2{3.0f, 4.0f};
    input.fly = &flight;
    return input;
}

}  // namespace

TEST(ScreenTable, EveryScreenIsListedOnceInTheOrderOfItsState)
{
    struct Case {
        GameState state;
        PadScreen pad;
        // The value before any step; the run screen's changes once it is paused.
        Keeping keeps;  // as it opens
        bool showsRun;
    } cases[] = {
        {GameState::MENU, PadScreen::MENU, Keeping::BY_PARTS, false},
        {GameState::SETTINGS, PadScreen::SETUP, Keeping::BY_PARTS, false},
        {GameState::PLAYING, PadScreen::RUN, Keeping::NONE, true},
        {GameState::GAME_OVER, PadScreen::DETECTION, Keeping::NONE, true},
        {GameState::BOARD, PadScreen::BOARD, Keeping::NONE, false},
        {GameState::GOODBYE, PadScreen::MENU, Keeping::NONE, false},
    };
    std::vector<std::unique_ptr<Screen>> screens = MakeScreens();
    // Asserted first, since the loop indexes the list by state and a shorter list would be read
    // past its end.
    ASSERT_EQ(screens.size(), sizeof cases / sizeof cases[0]);
    for (const Case& c : cases) {
        // The state's number is the index in the list, so adding or moving a state means doing the
        // same in MakeScreens.
        const Screen& screen = *screens[static_cast<size_t>(c.state)];
        SCOPED_TRACE(static_cast<int>(c.state));
        EXPECT_EQ(screen.Id(), c.state);
        EXPECT_EQ(screen.Pad(), c.pad);
        EXPECT_EQ(screen.Keeps(), c.keeps);
        EXPECT_EQ(screen.ShowsRun(), c.showsRun);
    }
}

TEST(ScreenTable, ALookHoldsTheScreenTheSizeAndWhatItsPictureDependsOn)
{
    std::vector<std::unique_ptr<Screen>> screens = MakeScreens();
    RunState run;
    ScreenFacts facts = NoFacts(run);
    const Screen& menu = *screens[static_cast<size_t>(GameState::MENU)];
    const Screen& board = *screens[static_cast<size_t>(GameState::BOARD)];
    // A look is compared as a value: equal looks mean that the picture need not differ.
    FrameLook look = menu.Look(facts);
    EXPECT_EQ(look, menu.Look(facts));
    EXPECT_NE(look, board.Look(facts)) << "another screen";
    ScreenFacts wider = facts;
    wider.width = 801;
    EXPECT_NE(look, menu.Look(wider)) << "another size";
    ScreenFacts better = facts;
    better.bestSectors = 1;
    EXPECT_NE(look, menu.Look(better)) << "the best under the disk";
    ScreenFacts later = facts;
    // Half a second is still whole second 0, so the look stays equal; at 1.0 the count goes to 1
    // and the look changes.
    later.time = 0.5f;
    EXPECT_EQ(look, menu.Look(later)) << "the disk and the blinks are moving parts, not the look";
    later.time = 1.0f;
    EXPECT_NE(look, menu.Look(later)) << "the status bar's clock counts whole seconds";
}

TEST(ScreenTable, TheMenuOpensAtTheRowItIsGivenAndKeepsItsOwnOtherwise)
{
    MenuScreen menu;
    RunState run;
    ScreenFacts facts = NoFacts(run);
    menu.Enter(ScreenEntry{boardMenuEntry, false}, facts);
    EXPECT_EQ(menu.Row(), boardMenuEntry);
    // An entry that names no row must leave the row chosen before.
    menu.Enter(ScreenEntry{}, facts);
    EXPECT_EQ(menu.Row(), boardMenuEntry);
    ScreenInput enter;
    enter.keys.activate = true;
    // The step only reports the switch that is wanted; the test reads the target and the sound
    // count from it.
    ScreenStep step = menu.Step(enter, facts);
    EXPECT_TRUE(step.switches);
    EXPECT_EQ(step.to, GameState::BOARD);
    EXPECT_TRUE(step.openBoard);
    EXPECT_EQ(step.confirmSounds, 1);
}

TEST(RunScreen, PausesResumesAndLeavesAsItsInputSays)
{
    RunScreen screen;
    RunState run;
    ScreenFacts facts = NoFacts(run);
    CountingFlight flight;
    screen.Enter(ScreenEntry{-1, true}, facts);

    ScreenStep step = screen.Step(Frame(flight), facts);
    EXPECT_FALSE(step.paused);
    ASSERT_EQ(flight.deltas.size(), 1u) << "a frame in flight flies";
    EXPECT_EQ(flight.deltas[0].x, 3.0f);

    step = screen.Step(Frame(flight, true), facts);
    EXPECT_TRUE(step.paused);
    EXPECT_EQ(screen.Keeps(), Keeping::STILL) << "a paused run is kept whole";
    EXPECT_FALSE(screen.RunMoves());
    // The count is still 1 after both the pausing frame and this one, so the frame that pauses
    // does not fly either.
    screen.Step(Frame(flight), facts);
    EXPECT_EQ(flight.deltas.size(), 1u) << "nothing flies while paused";

    // Pressing pause again resumes, and this frame flies too: 1 before the pause, 1 here and 2
    // below make 4.
    step = screen.Step(Frame(flight, true), facts);
    EXPECT_TRUE(step.resumed);
    screen.Step(Frame(flight), facts);
    screen.Step(Frame(flight), facts);
    ASSERT_EQ(flight.deltas.size(), 4u) << "the resumed frame flies at once";
    // The resuming frame and the one after it fly with zero motion; the third gets the real 3
    // pixels again.
    EXPECT_EQ(flight.deltas[1].x, 0.0f) << "the capture's jump is not the player's motion";
    EXPECT_EQ(flight.deltas[2].x, 0.0f);
    EXPECT_EQ(flight.deltas[3].x, 3.0f);

    flight.endsRun = true;
    EXPECT_TRUE(screen.Step(Frame(flight), facts).detected);

    // Paused once more, so that the next frame tries the back key from a pause.
    screen.Step(Frame(flight, true), facts);
    step = screen.Step(Frame(flight, false, true), facts);
    EXPECT_TRUE(step.leaveRun) << "Escape leaves a paused run too";
    // Leaving also ends the pause: the answer goes from STILL back to NONE.
    EXPECT_EQ(screen.Keeps(), Keeping::NONE);
}
