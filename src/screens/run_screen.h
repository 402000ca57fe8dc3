#pragma once
// The run screen (PLAYING): the run in flight with its HUD, or paused under the pause
// overlay, and the first runs' hint. Its state is the pause, the hint and the mouse
// motion the capture makes on resuming; the run itself is the game's session's, which
// it flies a frame at a time (RunFlight).

#include "screens/hint_readout.h"
#include "screens/screen.h"

#include <string>

// Whose run the ghost is, or whose run is watched, under the run's label; nothing for neither.
void DrawGhostLabel(const std::string* watchedPlayer, const std::string* ghostOwner, float scale, int w, int h);

class RunScreen : public Screen {
public:
    void Enter(const ScreenEntry& entry, const ScreenFacts& facts) override;
    ScreenStep Step(const ScreenInput& input, const ScreenFacts& facts) override;
    void Draw(const ScreenFacts& facts) const override;
    void DrawOverlay(const ScreenFacts& facts) const override;
    // Nothing of a paused run moves: its frame, overlay and all, is drawn once and kept.
    Keeping Keeps() const override { return paused ? Keeping::STILL : Keeping::NONE; }
    FrameLook Look(const ScreenFacts& facts) const override;
    PadScreen Pad() const override { return PadScreen::RUN; }
    bool ShowsRun() const override { return true; }
    // A paused ship emits no exhaust: nothing would age it.
    bool RunMoves() const override { return !paused; }
    bool Paused() const { return paused; }

private:
    bool paused = false;
    FirstRunHint firstRunHint;
    AimGuideTip aimGuideTip;
    int mouseDeltasToDiscard = 0;  // the capture on resuming makes raylib report a jump
};
