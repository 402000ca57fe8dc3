#include "app/session.h"

#include "platform/platform.h"
#include "sim/seed.h"
#include "sim/state_digest.h"
#include "sim/verdict.h"

#include <cstdio>
#include <string>
#include <utility>

namespace {

constexpr const char* lastReplayName = "last_run.replay";
constexpr const char* bestReplayName = "best_run.replay";
constexpr const char* bestScoreName = "campaign_save.cfg";
// Room for five minutes of a run's input before its record has to grow.
constexpr size_t recordedStepsReserve = 5 * 60 * stepsPerSecond;
// A temporary file of a save this young may belong to a save under way in another
// copy of the game.
constexpr double staleSaveSeconds = 60.0;

}  // namespace

Session::Session()
    : lastReplayPath(SaveFilePath(lastReplayName)),
      bestReplayPath(SaveFilePath(bestReplayName)),
      bestScorePath(SaveFilePath(bestScoreName))
{
    recordedSteps.reserve(recordedStepsReserve);
}

void Session::SetSessionSeed(uint32_t s)
{
    sessionSeeded = true;
    sessionSeed = s;
}

void Session::SetPlayback(Replay replay)
{
    playingBack = true;
    playback = std::move(replay);
}

void Session::StopPlayback()
{
    playingBack = false;
    playbackFailed = false;
    ghost.reset();
}

void Session::RemoveStaleSaves()
{
    for (const std::string* path : {&lastReplayPath, &bestReplayPath, &bestScorePath}) {
        RemoveStaleTemporaries(path->c_str(), staleSaveSeconds);
    }
}

void Session::Start(RunKind k, bool ghostOn)
{
    kind = k;
    switch (kind) {
    case RunKind::FRESH: seed = FreshSeed(); break;
    case RunKind::SEEDED: seed = sessionSeed; break;
    case RunKind::DAILY:
        date = TodayUtc();
        seed = DailySeedOf(date);
        break;
    case RunKind::PLAYBACK: seed = playback.seed; break;
    }
    StartRun(run, seed);
    stepClock.Reset();
    stepInputs.Clear();
    recordedSteps.clear();

    // A seeded run meets the best earlier attempt on its seed, if there is one.
    ghost.reset();
    ghostOwner.clear();
    if ((kind == RunKind::SEEDED || kind == RunKind::DAILY) && ghostOn) {
        std::string path = SaveFilePath(SeedReplayName(seed).c_str());
        RemoveStaleTemporaries(path.c_str(), staleSaveSeconds);
        std::string error;
        // Another version's record could fly another course through the same gates.
        if (ReadReplayFile(OpenSaveFileForReadingBytes(path.c_str()), path.c_str(), ghostReplay, error) &&
            ghostReplay.seed == seed && ghostReplay.gameVersion == ReplayGameVersion()) {
            ghost = std::make_unique<RunSimulation>(seed, ghostReplay.invertY, ghostReplay.sensitivity);
            ghostOwner = "MINE";
        }
    }
}

Session::FrameEnd Session::UpdateGameplay(const FlightKeys& keys, Vector2 mouseDelta, double frameSeconds,
                                          const Settings& settings)
{
    stepInputs.AddFrame(keys, mouseDelta);
    int steps = stepClock.Advance(frameSeconds);
    bool invertY = playingBack ? playback.invertY : settings.invertMouseY;
    float sensitivity = playingBack ? playback.sensitivity : settings.mouseSensitivity;
    for (int i = 0; i < steps && !run.detected; i++) {
        if (playingBack && run.steps >= static_cast<int>(playback.steps.size())) return FrameEnd::RECORD_ENDED;
        StepInput stepInput = NextStepInput(i, steps);
        StepRun(run, stepInput, invertY, sensitivity);
        if (!playingBack) recordedSteps.push_back(stepInput);
        StepGhost();
    }
    stepInputs.Consume(steps);
    return run.detected ? FrameEnd::DETECTED : FrameEnd::RUNNING;
}

StepInput Session::NextStepInput(int i, int n) const
{
    if (playingBack) return playback.steps[static_cast<size_t>(run.steps)];
    return stepInputs.Step(i, n);
}

void Session::FlyBeside(Replay replay, const std::string& owner)
{
    if (replay.seed != seed || playingBack) return;
    ghostReplay = std::move(replay);
    ghostOwner = owner;
    ghost = std::make_unique<RunSimulation>(seed, ghostReplay.invertY, ghostReplay.sensitivity);
    while (ghost->Steps() < run.steps && !ghost->Detected() &&
           ghost->Steps() < static_cast<int>(ghostReplay.steps.size()))
        ghost->Step(ghostReplay.steps[static_cast<size_t>(ghost->Steps())]);
}

// The ghost flies its own record step for step beside the run, through its own copy
// of the same gates; it never touches the player's run.
void Session::StepGhost()
{
    if (!ghost || ghost->Detected()) return;
    if (ghost->Steps() >= static_cast<int>(ghostReplay.steps.size())) return;
    ghost->Step(ghostReplay.steps[static_cast<size_t>(ghost->Steps())]);
}

void Session::LoadBest()
{
    bestSectors = ReadBestScore(bestScorePath.c_str(), bestSectors);
}

void Session::Finish(const Settings& settings)
{
    int detectedStep = run.detected ? run.steps : 0;
    if (playingBack) {
        // The same line, or the same complaint, as checking the file without a window.
        playbackFailed = !JudgeReplay(playback, run.detected, run.steps, run.sectors).reproduced;
        if (playbackFailed) {
            std::string how = run.detected ? "detected at step " + std::to_string(detectedStep) : "never detected";
            std::fprintf(stderr, "dazo: the replay does not play out as recorded (%d sectors, %s)\n", run.sectors,
                         how.c_str());
        } else {
            std::printf("%s\n", RunResultLine("replay", run.sectors, detectedStep, seed, RunStateDigest(run.player, run.gates, run.camera.position.z)).c_str());
            std::fflush(stdout);
        }
        return;
    }
    std::printf("%s\n", RunResultLine("run", run.sectors, detectedStep, seed, RunStateDigest(run.player, run.gates, run.camera.position.z)).c_str());
    std::fflush(stdout);
    SaveRunReplays(bestSectors, settings);
    if (BeatsBestScore(run.sectors, bestSectors)) {
        bestSectors = run.sectors;
        WriteBestScore(bestScorePath.c_str(), bestSectors);
    }
}

// The run's record as last_run.replay, as best_run.replay when it beats the best,
// and for a seeded run as its seed's best when it beats the attempt kept there; each
// through SaveFile, so a failed save is told and the browser keeps what landed.
void Session::SaveRunReplays(int bestSectors, const Settings& settings)
{
    Replay replay;
    replay.seed = seed;
    replay.invertY = settings.invertMouseY;
    replay.sensitivity = settings.mouseSensitivity;
    replay.sectors = run.sectors;
    replay.steps = recordedSteps;
    std::string text = EncodeReplay(replay);
    lastRecord = text;
    SaveFile(lastReplayPath.c_str(), text.c_str());
    if (BeatsBestScore(run.sectors, bestSectors)) SaveFile(bestReplayPath.c_str(), text.c_str());
    if (kind == RunKind::SEEDED || kind == RunKind::DAILY) {
        std::string path = SaveFilePath(SeedReplayName(seed).c_str());
        // The kept record is played to learn what it scored: its own claim could be anything.
        std::string keptBytes;
        std::string error;
        ReplayVerdict kept;
        if (ReadReplayBytes(OpenSaveFileForReadingBytes(path.c_str()), path.c_str(), keptBytes, error))
            kept = JudgeReplayBytes(keptBytes);
        if (kept.seed != seed) kept.ok = false;
        if (BeatsSeedBest(run.sectors, run.steps, kept)) SaveFile(path.c_str(), text.c_str());
    }
}
