#pragma once
// The game object: the window, the screens and the switch between them, and what the
// screens ask for carried out (runs started and ended, sounds, the pointer, the
// settings saved). The runs are the Session's, the board the BoardSession's, the
// frame's drawing the screens' and the render layer's, its presenting the Presenter's.

#include "app/audio.h"
#include "app/board_session.h"
#include "app/clocks.h"
#include "app/input.h"
#include "app/session.h"
#include "platform/platform.h"
#include "raylib.h"
#include "render/frame_pipeline.h"
#include "render/presenter.h"
#include "render/world.h"
#include "screens/hint_readout.h"
#include "screens/run_overlay.h"
#include "screens/screen.h"
#include "sim/replay.h"
#include "sim/run.h"
#include "screens/settings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Closes the window when destroyed. The Game declares it first so that it goes
// last: every subsystem releases its GPU and audio resources while the OpenGL
// context still exists (GLFW unloads the GL library when the window closes).
struct WindowCloser {
    WindowCloser() = default;
    ~WindowCloser();
    WindowCloser(const WindowCloser&) = delete;
    WindowCloser& operator=(const WindowCloser&) = delete;
};

using StartupLap = std::function<void(const char* step)>;

// Where the game stands, for the tests and the benchmarks: read only.
struct GameQuery {
    GameState screen = GameState::MENU;
    bool paused = false;
    bool quitRequested = false;
};

class Game : private RunFlight {
public:
    Game();
    ~Game() override;
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Returns false when the game could not start: no window or no OpenGL 3.3. Once
    // started it prints one line, "dazo 1.2.3: ready, 800 x 450, sound on", and runs.
    bool Run();
    // Draws the 3D scene at the window's own size whatever the frame time (the
    // command line's --full-resolution); call before Run.
    void SetFullResolution(bool on) { fullResolution = on; }
    // Every run of the session lays out this seed's gates (--seed); call before Run.
    void SetSessionSeed(uint32_t seed) { session.SetSessionSeed(seed); }
    // Starts in the daily run instead of the menu (--daily); call before Run.
    void StartWithDailyRun() { startDaily = true; }
    // Plays the recorded run back instead of the menu, then ends (--replay).
    void SetPlayback(Replay replay) { session.SetPlayback(std::move(replay)); }
    // After Run: a replay that did not play out as recorded.
    bool PlaybackFailed() const { return session.PlaybackFailed(); }
    // The daily board's address for this session (--board); call before Run.
    void SetBoardUrl(const char* url) { board.SetUrlOverride(url); }

    // The loop's parts one at a time, for the whole-game tests and the benchmarks,
    // which drive the game as Run would. Init names each of its steps to `lap` as it
    // finishes it (the start-up benchmark times them).
    bool Init(const StartupLap& lap = {});
    void Update();
    void Draw();
    // The whole frame on the back buffer, not yet presented: read it, then EndDrawing.
    void DrawFrame();
    // One frame of the screens and the run from this input, for a window of w x h.
    void UpdateState(const ShellInput& input, int w, int h);
    // Shows a screen, opened at `row` (-1: where it stood), as a screen's switch would.
    void Show(GameState screen, int row = -1);
    // As the boot menu's ENCRYPT, DAILY RUN and a replay start them, and R again.
    void StartRunOfKind(Session::RunKind kind);
    void ResetGame();
    // Settings as the setup screen would leave them, for the tests and the benchmarks.
    void UseSettings(const Settings& changed) { settings = changed; }

    GameQuery Query() const;
    // The highlighted row of a screen, shown or not; -1 for a screen without rows.
    int Row(GameState screen) const { return screens[static_cast<size_t>(screen)]->Row(); }
    const Settings& CurrentSettings() const { return settings; }
    const AudioManager& Audio() const { return audio; }
    // The session, the world and the pipeline, through their own interfaces.
    Session& GameSession() { return session; }
    const Session& GameSession() const { return session; }
    World& GameWorld() { return world; }
    // The pipeline, set for the frame the game stands at.
    FramePipeline& Frames();
    HudView Hud() const;

    // Every Update then lasts frameTime, whatever the machine does (0: the real one),
    // and frames are not paced.
    void FixFrameTime(float frameTime);
    // The menus' animation clock under a fixed frame time starts again from 0.
    void RestartScreenClock() { clocks.RestartScreenClock(); }
    // Frames paced to 60 a second (on by default); the benchmark's unpaced frames turn it off.
    void SetFramePacing(bool on) { presenter.SetPacing(on); }
    // The waiting screens drawn by parts present only their moving parts' boxes where
    // the window can; off, every frame is swapped whole. On by default.
    void SetBoxPresents(bool on) { presenter.SetBoxPresents(on); }
    // The boxes the last frame was presented by, empty when it was swapped or not presented.
    const std::vector<PixelBox>& PresentedBoxes() const { return presenter.PresentedBoxes(); }
    // Whether the next frame keeps the last one and draws only its moving parts again.
    bool KeepsFrame(int w, int h);
    // The clock the gates spin and are judged by, and the scene's shimmer's.
    float ClockTime() const { return session.ClockTime(); }
    float SceneTime() const;
    // Stops the scene's clock at `time` while the run goes on; Thaw gives it back.
    void FreezeSceneAt(float time) { clocks.FreezeSceneAt(time); }
    void ThawScene() { clocks.ThawScene(); }
    // F3's readout on or off, as the key toggles it.
    void SetReadout(bool on) { showReadout = on; }

private:
    Screen& Current() const { return *screens[static_cast<size_t>(state)]; }
    ScreenFacts Facts(int w, int h);
    FramePlan PlanFrame(ScreenFacts& facts, FrameAsk& ask);
    FrameAsk AskFrame(const Screen& screen, const ScreenFacts& facts) const;
    void DrawPlanned(FramePlan plan, const FrameAsk& ask, ScreenFacts& facts);
    FrameKind CurrentFrameKind() const;
    ReadoutValues Readout() const;

    void Follow(const ScreenStep& step);
    void Switch(GameState to, const ScreenEntry& entry);
    bool Fly(const FlightKeys& keys, Vector2 mouseDelta) override;
    void BeginRun();
    void FinishRun();
    void LeaveRun(bool clearGates, int menuRow);
    void PauseRun();
    void ResumeRun();
    void StartWatching(VerifiedRun run);
    void EndWatching();
    void ApplyFullscreen();
    void FollowFullscreenLeft();

    WindowCloser windowCloser;
    Settings settings;
    World world;
    AudioManager audio;
    Session session;
    BoardSession board;
    FramePipeline pipeline;
    Presenter presenter;
    GameClocks clocks;
    FrameInput frameInput;  // read once at the top of the frame
    ScreenInputs inputs;
    std::vector<std::unique_ptr<Screen>> screens;  // in the order of GameState
    GameState state = GameState::MENU;
    bool fullResolution = false;  // never scale (--full-resolution)
    bool startDaily = false;      // --daily
    bool quitRequested = false;
    bool showReadout = false;  // F3's readout (not saved)
};
