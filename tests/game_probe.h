#pragma once
// Reaches into a real Game for the whole-game tests: its own steps, a fixed clock
// for runs that must repeat exactly, and read-only views of its state.

#include "app/game.h"

#include <fstream>
#include <sstream>
#include <string>

struct GameProbe {
    Game& game;
    void Init() { game.Init(); }
    void Update() { game.Update(); }
    void Draw() { game.Draw(); }
    // The frame on the back buffer, not yet presented: read it, then EndDrawing.
    void DrawFrame() { game.DrawFrame(); }
    // Every Update then lasts frameTime, whatever the machine does.
    void FixClock(float frameTime) { game.fixedFrameTime = frameTime; }
    // Every run from here on lays out this seed's gates, as --seed does.
    void SeedRuns(uint32_t seed) { game.SetSessionSeed(seed); }
    int RunSteps() const { return game.session.Run().steps; }
    // Plays a recorded run back from its start, as --replay does.
    void PlayBack(const Replay& replay)
    {
        game.SetPlayback(replay);
        game.StartRunOfKind(Session::RunKind::PLAYBACK);
    }
    bool PlaybackFailed() const { return game.PlaybackFailed(); }
    bool QuitRequested() const { return game.quitRequested; }
    // The ghost ship of a seeded run, null when none flies.
    const RunSimulation* Ghost() const { return game.session.Ghost(); }
    Settings& MutableSettings() { return game.settings; }
    const std::vector<StepInput>& RecordedSteps() const { return game.session.RecordedSteps(); }
    // As if the boot menu's entry were chosen.
    void ChooseMenuEntry(int entry) { game.ActivateMenuEntry(entry); }
    GameState State() const { return game.state; }
    int Sectors() const { return game.session.Run().sectors; }
    int BestSectors() const { return game.bestSectors; }
    float Speed() const { return game.session.Run().speed; }
    const Camera3D& Camera() const { return game.session.Run().camera; }
    const Player& Ship() const { return game.session.Run().player; }
    const GateManager& Gates() const { return game.session.Run().gates; }
    int MenuIndex() const { return game.menuIndex; }
    int SetupIndex() const { return game.setupIndex; }
    const Settings& GameSettings() const { return game.settings; }
    const AudioManager& Audio() const { return game.audio; }
    bool Paused() const { return game.paused; }
    // The clock the gates spin and are judged by.
    float RunClock() const { return game.ClockTime(); }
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
