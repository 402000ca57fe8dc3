#pragma once
// A session of runs: which gates each run gets (fresh, seeded, daily or a replay's),
// the live run driven a drawn frame at a time, its record, the ghost of the best
// earlier attempt on a seed, the playback of a replay and its check, and the end of
// a run with its result line and its replays saved. No window, screen or sound:
// the Game asks and acts on the answers.

#include "screens/run_overlay.h"
#include "sim/replay.h"
#include "sim/run.h"
#include "screens/settings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Session {
public:
    // Which gates a run gets: a fresh seed, the session's seed, today's, or the replay's;
    // one list with the run's label, which names them.
    using RunKind = RunTag::Kind;
    // What one drawn frame did to the live run.
    enum class FrameEnd {
        RUNNING,
        DETECTED,
        RECORD_ENDED,  // a replay's input ran out before the detection it claims
    };

    Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Every run of the session lays out this seed's gates (--seed).
    void SetSessionSeed(uint32_t seed);
    bool Seeded() const { return sessionSeeded; }
    // Plays the recorded run back instead of the devices' input (--replay).
    void SetPlayback(Replay replay);
    bool PlayingBack() const { return playingBack; }
    // After a playback ended: it did not play out as recorded.
    bool PlaybackFailed() const { return playbackFailed; }
    // Back to the player's own runs after a playback that the session asked for
    // itself (a run of the board's, watched).
    void StopPlayback();

    // Removes what saves of the replays killed midway left behind (RemoveStaleTemporaries).
    void RemoveStaleSaves();

    // Starts a run of this kind; a seeded or daily run meets its ghost if ghostOn.
    void Start(RunKind kind, bool ghostOn);
    // Starts a run of the current kind again: R on the detection screen.
    void Restart(bool ghostOn) { Start(kind, ghostOn); }

    // Advances the live run by one drawn frame of frameSeconds: the steering read
    // once this frame is shared out over the steps the frame runs, each recorded (or
    // taken from the replay), with the ghost flying its own record beside.
    FrameEnd UpdateGameplay(const FlightKeys& keys, Vector2 mouseDelta, double frameSeconds,
                            const Settings& settings);
    // The end of the run: its line on stdout ("run ..." or "replay ..."), or the
    // complaint of a replay that did not play out; a run's replays saved, and its
    // score as the best when it beats it (campaign_save.cfg).
    void Finish(const Settings& settings);
    // The best score of every run so far, as campaign_save.cfg holds it: read at start
    // (LoadBest), raised by Finish; the tests set it to pose a run.
    int Best() const { return bestSectors; }
    void SetBest(int sectors) { bestSectors = sectors; }
    void LoadBest();

    // The live run, which the screens draw and the tests pose.
    const RunState& Run() const { return run; }
    RunState& Run() { return run; }
    // The run's own clock: the gates turn by it and are judged by it.
    float ClockTime() const { return RunClockAt(run.steps); }
    // The best earlier attempt at this seed, flown beside the run; null when none.
    const RunSimulation* Ghost() const { return ghost.get(); }
    // Whose run the ghost is: "MINE", or the board's leader ("LEADER ACE").
    const std::string& GhostOwner() const { return ghostOwner; }
    // Another run of this seed takes the ghost's place (the board's number one, checked
    // already): it starts where the live run stands, its first steps flown at once.
    void FlyBeside(Replay replay, const std::string& owner);
    // The record of the last run that ended, as its replay file holds it.
    const std::string& LastRecord() const { return lastRecord; }
    RunKind Kind() const { return kind; }
    uint32_t Seed() const { return seed; }
    int Date() const { return date; }  // yyyymmdd of a daily run
    const std::vector<StepInput>& RecordedSteps() const { return recordedSteps; }

private:
    StepInput NextStepInput(int i, int n) const;
    void StepGhost();
    void SaveRunReplays(int bestSectors, const Settings& settings);

    RunState run;
    StepClock stepClock;
    StepInputSplitter stepInputs;
    RunKind kind = RunKind::FRESH;
    uint32_t seed = 0;
    int date = 0;
    bool sessionSeeded = false;
    uint32_t sessionSeed = 0;
    std::vector<StepInput> recordedSteps;  // the current run's input, for its replay
    bool playingBack = false;
    Replay playback;
    bool playbackFailed = false;
    std::unique_ptr<RunSimulation> ghost;
    Replay ghostReplay;
    std::string ghostOwner;
    std::string lastRecord;
    std::string lastReplayPath;
    std::string bestReplayPath;
    std::string bestScorePath;
    int bestSectors = 0;
};
