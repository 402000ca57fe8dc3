#pragma once
// The game's clocks: each frame's time, the menus' animation clock in whole moves of
// their moving parts, and the scene's shimmer, which a pause stops. Under the tests'
// fixed frame time every frame lasts exactly that long, and the menus' clock adds it up.

#include "screens/pause_screen.h"

#include <cstdint>

class GameClocks {
public:
    // An Update begins at `now` (the program clock): the frame's time runs from the
    // Update before, as a waiting screen does not present every frame.
    void StartFrame(double now);
    float FrameTime() const { return fixedFrameTime > 0.0f ? fixedFrameTime : frameSeconds; }

    // Every frame then lasts frameTime (0: the real one).
    void Fix(float frameTime) { fixedFrameTime = frameTime; }
    // The menus' clock under a fixed frame time starts again from 0.
    void RestartScreenClock() { fixedClock = 0.0f; }

    // The menus' clock in whole moves of their moving parts, and in seconds.
    int64_t MovingPartsTick(double now) const;
    float ScreenTime(double now) const;

    // The shimmer of the tunnel, the dust and the ship; under a fixed frame time the
    // run's own clock, so that every frame looks as it would at 60 a second.
    float SceneTime(double now, float runClock) const;
    void PauseScene(double now) { sceneClock.Pause(now); }
    void ResumeScene(double now) { sceneClock.Resume(now); }
    // Stops the scene's clock at `time` while the run goes on; Thaw gives it back.
    void FreezeSceneAt(float time);
    void ThawScene() { sceneClock = PausableClock(); }

private:
    float fixedFrameTime = 0.0f;
    float fixedClock = 0.0f;
    double updatedAt = 0.0;     // when the last Update began, 0 before the first
    float frameSeconds = 0.0f;  // from the Update before to this one
    PausableClock sceneClock;   // over the program clock
};
