#pragma once
// Reaches a real Game through its public interface, for the whole-game tests and the
// benchmarks: its own steps, a fixed clock for runs that must repeat exactly, the
// screens shown as their switches show them, the run posed through the session's own
// interface, and read-only views of where the game stands.

#include "app/game.h"
#include "screens/boot_menu.h"
#include "screens/detection.h"
#include "screens/goodbye.h"
#include "screens/setup_screen.h"

#include <fstream>
#include <sstream>
#include <string>

struct GameProbe {
    Game& game;
    void Init() { game.Init(); }
    void Update() { game.Update(); }
    void Draw() { game.Draw(); }
    // Update and Draw: one frame as the loop runs it.
    void Frame()
    {
        game.Update();
        game.Draw();
    }
    // One frame at 60 per second from this input, without a window: a run takes one step in it.
    void Frame(const ShellInput& input)
    {
        game.FixFrameTime(stepSeconds);
        game.UpdateState(input, 800, 450);
    }
    // The frame on the back buffer, not yet presented: read it, then EndDrawing.
    void DrawFrame() { game.DrawFrame(); }
    // Every Update then lasts frameTime, whatever the machine does, and the menus'
    // animations start their clock again; 0 gives them the program clock.
    void FixClock(float frameTime)
    {
        game.FixFrameTime(frameTime);
        game.RestartScreenClock();
    }
    // Every run from here on lays out this seed's gates, as --seed does.
    void SeedRuns(uint32_t seed) { game.SetSessionSeed(seed); }
    int RunSteps() const { return game.GameSession().Run().steps; }
    uint32_t RunSeed() const { return game.GameSession().Seed(); }
    // Plays a recorded run back from its start, as --replay does.
    void PlayBack(const Replay& replay)
    {
        game.SetPlayback(replay);
        game.StartRunOfKind(Session::RunKind::PLAYBACK);
    }
    bool PlaybackFailed() const { return game.PlaybackFailed(); }
    bool QuitRequested() const { return game.Query().quitRequested; }
    // The ghost ship of a seeded run, null when none flies.
    const RunSimulation* Ghost() const { return game.GameSession().Ghost(); }
    const Settings& GameSettings() const { return game.CurrentSettings(); }
    // The settings changed as the setup screen would change them.
    template <typename Change>
    void ChangeSettings(Change change)
    {
        Settings settings = game.CurrentSettings();
        change(settings);
        game.UseSettings(settings);
    }
    const std::vector<StepInput>& RecordedSteps() const { return game.GameSession().RecordedSteps(); }
    // The boot menu's entry chosen with Enter, as the player chooses it.
    void ChooseMenuEntry(int entry)
    {
        game.Show(GameState::MENU, entry);
        ShellInput enter;
        enter.activate = true;
        game.UpdateState(enter, GetScreenWidth(), GetScreenHeight());
    }
    // The screen shown, and a screen shown as a screen's switch shows it, opened at a row.
    GameState State() const { return game.Query().screen; }
    void Show(GameState screen, int row = -1) { game.Show(screen, row); }
    int MenuIndex() const { return game.Row(GameState::MENU); }
    int SetupIndex() const { return game.Row(GameState::SETTINGS); }
    // The live run, posed through the session's own interface.
    int& Sectors() const { return game.GameSession().Run().sectors; }
    int Best() const { return game.GameSession().Best(); }
    int BestSectors() const { return Best(); }
    void PoseBest(int sectors) { game.GameSession().SetBest(sectors); }
    float Speed() const { return game.GameSession().Run().speed; }
    Camera3D& Camera() const { return game.GameSession().Run().camera; }
    Player& Ship() const { return game.GameSession().Run().player; }
    const ExhaustTrail& Exhaust() const { return game.GameWorld().exhaust; }
    GateManager& Gates() const { return game.GameSession().Run().gates; }
    const AudioManager& Audio() const { return game.Audio(); }
    bool Paused() const { return game.Query().paused; }
    // The clock the gates spin and are judged by.
    float RunClock() const { return game.ClockTime(); }
    // A run in flight: camera on the axis at z, ship centred.
    void StartRunAt(float z)
    {
        game.Show(GameState::PLAYING);
        RunState& run = game.GameSession().Run();
        run.sectors = 0;
        run.camera.position = Vector3{0.0f, 0.0f, z};
        run.player.ResetPosition();
        run.detected = false;
    }
    // A run of the current kind from its start, then posed at `sectors`.
    void StartRun(int sectors)
    {
        game.ResetGame();
        game.GameSession().Run().sectors = sectors;
    }
};

// The HUD's cyan, as the score and the pause overlay draw it.
inline bool IsHudCyan(Color c)
{
    return c.r < 10 && c.g > 210 && c.g < 230 && c.b > 245;
}

// How many pixels of a region match.
inline int CountPixels(const Image& image, int x0, int y0, int w, int h, bool (*match)(Color))
{
    int count = 0;
    for (int y = y0; y < y0 + h; y++) {
        for (int x = x0; x < x0 + w; x++) {
            if (match(GetImageColor(image, x, y))) count++;
        }
    }
    return count;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
