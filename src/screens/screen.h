#pragma once
// The screens behind one small set of operations, and the table that lists them. Each
// screen holds its own state; a frame's step turns that frame's input into what the
// screen asks of the game (a ScreenStep), which the game carries out, switching
// screens among them. A screen draws itself from its state and the game's facts, and
// says what its kept picture depends on.

#include "render/presenter.h"
#include "render/world.h"
#include "screens/run_overlay.h"
#include "screens/screen_input.h"
#include "sim/run.h"
#include "screens/settings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Every screen of the game, once: its name and its controller, whose file pair is
// screens/<file>.h and .cpp. A new screen is its file pair and one line here (and its
// header in screen.cpp, where the table is made).
#define DAZO_SCREENS(X)                                                                                                \
    X(MENU, MenuScreen)                                                                                                \
    X(SETTINGS, SetupScreen)                                                                                           \
    X(PLAYING, RunScreen)                                                                                              \
    X(GAME_OVER, DetectionScreen)                                                                                      \
    X(BOARD, BoardScreen)                                                                                              \
    X(GOODBYE, GoodbyeScreen)

// Which screen the game shows: SETTINGS is the setup screen, GAME_OVER the detection
// screen. Only the game switches it.
enum class GameState : int32_t {
#define DAZO_SCREEN_NAME(name, type) name,
    DAZO_SCREENS(DAZO_SCREEN_NAME)
#undef DAZO_SCREEN_NAME
};

class BoardFeed;

// What a screen reads of the game in a frame: none of it is the screen's to change but
// the settings, which the setup screen edits in place.
struct ScreenFacts {
    float scale = 1.0f;  // the window height / 450
    int width = 0;
    int height = 0;
    float time = 0.0f;       // the menus' animation clock, in whole moves of their moving parts
    double now = 0.0;        // the program clock, seconds
    float frameTime = 0.0f;  // this frame's, seconds
    int bestSectors = 0;
    int dailyBest = -1;   // today's best of the daily run, -1 before its first attempt
    bool canExit = true;  // EXIT can close the program (not in a browser tab)
    bool touch = false;   // the last input was a finger's: hints name touch
    Settings* settings = nullptr;
    // The run, as the run and detection screens show it.
    const RunState* run = nullptr;
    const RunSimulation* ghost = nullptr;  // the ghost flying beside the run, if any
    bool playingBack = false;              // the run is a replay (the command line's, or a run of the board's)
    bool dailyRun = false;
    HudView hud;
    // Whose run is watched ("RUN OF ..."), or whose the ghost is ("GHOST · ..."); empty for neither.
    const std::string* watchedPlayer = nullptr;
    const std::string* ghostOwner = nullptr;
    // The daily board, as the board and detection screens show it.
    const BoardFeed* board = nullptr;
    // Drawing a run's world: the world's renderer, the hues around the camera, the
    // shimmer's clock and the run's own.
    World* world = nullptr;
    Bracketing hues;
    float sceneTime = 0.0f;
    float clockTime = 0.0f;
};

// How a run starts, as a screen asks for it.
enum class RunStart {
    NONE,
    FRESH,  // ENCRYPT: a fresh seed, or the session's (--seed)
    DAILY,  // today's gates
    AGAIN,  // R on the detection screen: the same kind again
};

// What a frame of a screen asks of the game, carried out in this order.
struct ScreenStep {
    bool volumesChanged = false;  // before the sounds, so that a step is heard at its new level
    int selectSounds = 0;
    int confirmSounds = 0;
    bool fullscreenChanged = false;  // the window follows the setting
    bool boardChanged = false;       // the board's settings (the player's name): the link follows them
    bool saveSettings = false;       // settings.cfg written
    bool paused = false;             // the run stopped: its clock, its music, the pointer given back
    bool resumed = false;            // and goes on
    bool detected = false;           // the run ended in detection (or its record ran out)
    bool copyShare = false;          // the daily run's line to the clipboard
    // The phone's keyboard for a text field: 1 opens it, -1 puts it away.
    int textInput = 0;
    RunStart start = RunStart::NONE;
    bool openBoard = false;    // today's board is asked for
    int watchRow = -1;         // the board's row whose run to watch
    bool forgetWatch = false;  // a download for watching under way is dropped
    // Leaving a run: a watched run returns to where it was watched from, a replay
    // ends the program, a run goes back to the menu (with its gates cleared).
    bool leaveRun = false;
    bool clearGates = false;
    // Switching screens: to `to`, opened at `row` (-1: where it stood).
    bool switches = false;
    GameState to = GameState::MENU;
    int row = -1;
    bool quit = false;  // the program ends before the next frame
};
ScreenStep SwitchTo(GameState to, int row = -1);

// How the game opens a screen.
struct ScreenEntry {
    int row = -1;         // the row it opens at, -1 where it stood
    bool newRun = false;  // the run screen: a run has just started
};

// Flies the run a frame: the game's session, as the run screen drives it.
class RunFlight {
public:
    virtual ~RunFlight() = default;
    // The steering of this frame; true when the run ended (detection, or a replay's
    // record that ran out).
    virtual bool Fly(const FlightKeys& keys, Vector2 mouseDelta) = 0;
};

// What a frame of input holds for a screen: the presses (the pad's among them), and
// for a run its steering and the session that flies it.
struct ScreenInput {
    ShellInput keys;
    FlightKeys flight;  // the keys held and the pad's steering
    Vector2 mouseDelta = {0.0f, 0.0f};
    RunFlight* fly = nullptr;
};

class Screen {
public:
    virtual ~Screen() = default;
    // The game switched to this screen.
    virtual void Enter(const ScreenEntry& entry, const ScreenFacts& facts)
    {
        (void)entry;
        (void)facts;
    }
    // One frame's input, in; what the game is to do, out.
    virtual ScreenStep Step(const ScreenInput& input, const ScreenFacts& facts) = 0;
    // Into the scene target, which the bloom then goes over.
    virtual void Draw(const ScreenFacts& facts) const = 0;
    // On the window after the bloom, so it stays crisp.
    virtual void DrawOverlay(const ScreenFacts& facts) const { (void)facts; }
    // How its picture is kept, and what it depends on but for the moving parts.
    virtual Keeping Keeps() const { return Keeping::NONE; }
    virtual FrameLook Look(const ScreenFacts& facts) const;
    // The boxes of its picture that move, in window pixels, for a screen kept by parts.
    virtual std::vector<PixelBox> MovingParts(const ScreenFacts& facts) const
    {
        (void)facts;
        return {};
    }
    // The pad's buttons as the keys they stand for here.
    virtual PadScreen Pad() const = 0;
    // Which of its faces shows (a page, a field being edited), for the click guard: a
    // click lands only on the face it was meant for.
    virtual int Face() const { return 0; }
    // Whether it shows a run's world, which the pipeline may draw scaled.
    virtual bool ShowsRun() const { return false; }
    // Whether the run shown moves on (its exhaust flows).
    virtual bool RunMoves() const { return false; }
    // Whether the settings are being edited here, and saved when it is left.
    virtual bool EditsSettings() const { return false; }
    // Whether a run of the board's downloaded for watching may start from here.
    virtual bool WatchStartsHere() const { return false; }
    // The highlighted row, for the tests and the benchmarks.
    virtual int Row() const { return -1; }

    GameState Id() const { return id; }
    void SetId(GameState state) { id = state; }

private:
    GameState id = GameState::MENU;
};

// Every screen of the table, made once, in the order of GameState.
std::vector<std::unique_ptr<Screen>> MakeScreens();
