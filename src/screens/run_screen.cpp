#include "screens/run_screen.h"

#include "render/ghost_arrow.h"
#include "screens/pause_screen.h"

namespace {
// The capture centres the pointer at once, and the next poll may report it somewhere
// else: neither is the player's motion.
constexpr int deltasDiscardedOnResume = 2;
}  // namespace

namespace {
// The ghost's label, "GHOST · MINE" or "GHOST · LEADER ACE"; "GHOST" when no one's.
const char* GhostLabelOf(const std::string* ghostOwner)
{
    if (ghostOwner == nullptr || ghostOwner->empty()) return "GHOST";
    return TextFormat("GHOST \xC2\xB7 %s", ghostOwner->c_str());
}
}  // namespace

void DrawGhostLabel(const std::string* watchedPlayer, const std::string* ghostOwner, float scale, int w, int h)
{
    const char* label = nullptr;
    if (watchedPlayer != nullptr && !watchedPlayer->empty()) {
        label = TextFormat("RUN OF %s", watchedPlayer->c_str());
    } else if (ghostOwner != nullptr && !ghostOwner->empty()) {
        label = GhostLabelOf(ghostOwner);
    } else {
        return;
    }
    HudLayout hud = ComputeHudLayout(scale, h);
    DrawText(label, w - MeasureText(label, hud.bestSize) - 10, hud.bestY, hud.bestSize, bestText);
}

// A run that has just started is not paused, and shows a new player how to steer; a
// replay is no one's first run.
void RunScreen::Enter(const ScreenEntry& entry, const ScreenFacts& facts)
{
    if (!entry.newRun) return;
    paused = false;
    firstRunHint.StartRun(facts.bestSectors > 0 || facts.playingBack);
    aimGuideTip.StartRun(!facts.playingBack, facts.bestSectors, facts.settings != nullptr && facts.settings->aimGuide);
}

// Escape leaves, paused or not; P pauses and resumes, and the resumed frame flies on
// at once, with its own frame time.
ScreenStep RunScreen::Step(const ScreenInput& input, const ScreenFacts& facts)
{
    ScreenStep step;
    // A finger's pause button, and the paused rows; the mouse may click them too.
    ShellInput keys = input.keys;
    PauseRows rows = ComputePauseRows(facts.scale, facts.width, facts.height);
    if (paused && ClickedIn(keys, rows.menu)) keys.back = true;
    if (paused && ClickedIn(keys, rows.resume)) keys.pause = true;
    if (!paused && facts.touch && ClickedIn(keys, PauseButtonBox(facts.scale, facts.width, facts.height)))
        keys.pause = true;
    if (keys.back) {
        paused = false;
        step.leaveRun = true;
        return step;
    }
    switch (StepPause(paused, keys)) {
    case PauseAction::PAUSE:
        paused = true;
        step.paused = true;
        return step;
    case PauseAction::RESUME:
        paused = false;
        step.resumed = true;
        mouseDeltasToDiscard = deltasDiscardedOnResume;
        break;
    case PauseAction::NONE:
        if (paused) return step;
        break;
    }
    Vector2 mouseDelta = input.mouseDelta;
    if (mouseDeltasToDiscard > 0) {
        mouseDelta = Vector2{0.0f, 0.0f};
        mouseDeltasToDiscard--;
    }
    step.detected = input.fly->Fly(input.flight, mouseDelta);
    // Another's run watched, or a replay, is not the player passing a gate.
    firstRunHint.Step(facts.frameTime, facts.run->sectors > 0 && !facts.playingBack);
    aimGuideTip.Step(facts.frameTime, facts.run->sectors > 0);
    if (step.detected) aimGuideTip.RunEnded(facts.run->sectors);
    return step;
}

void RunScreen::Draw(const ScreenFacts& facts) const
{
    facts.world->DrawRun(*facts.run, facts.ghost, facts.hues, facts.sceneTime, facts.clockTime,
                         facts.settings != nullptr && facts.settings->aimGuide);
}

// Drawn after the composite so the score stays crisp, and at the window's own
// resolution whatever the scene's.
void RunScreen::DrawOverlay(const ScreenFacts& facts) const
{
    if (paused) {
        DrawPause(facts.hud, facts.scale, facts.width, facts.height, facts.touch);
    } else {
        DrawHUD(facts.hud, facts.scale, facts.width, facts.height);
        DrawGhostLabel(facts.watchedPlayer, facts.ghostOwner, facts.scale, facts.width, facts.height);
        if (facts.touch) DrawPauseButton(facts.scale, facts.width, facts.height);
        // A ghost flying out of the picture is pointed to at the edge.
        DrawGhostArrow(facts.run->camera, facts.ghost, GhostLabelOf(facts.ghostOwner), facts.scale, facts.width,
                       facts.height);
    }
    DrawFirstRunHint(firstRunHint.Alpha(), facts.scale, facts.width, facts.height, facts.touch);
    DrawAimGuideTip(aimGuideTip.Alpha(), firstRunHint.Alpha() > 0.0f, facts.scale, facts.width, facts.height);
}

FrameLook RunScreen::Look(const ScreenFacts& facts) const
{
    return Screen::Look(facts).With(int64_t{paused}).With(int64_t{facts.bestSectors});
}
