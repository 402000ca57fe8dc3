// What checking a replay costs: recorded runs flown by the tests' pilot are checked
// as --verify-replay checks them, and the time is given per minute of play; with the
// size of their files. Needs no window.

#include "sim/replay.h"
#include "sim/run.h"
#include "run_pilot.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

int main()
{
    using Clock = std::chrono::steady_clock;
    std::vector<Replay> replays;
    int totalSteps = 0;
    for (uint32_t seed = 1; replays.size() < 12; seed++) {
        Replay replay = FlyAndRecord(seed);
        if (replay.sectors < 10) continue;  // runs long enough to reach the harder gates
        totalSteps += static_cast<int>(replay.steps.size());
        replays.push_back(std::move(replay));
    }
    double minutes = totalSteps / (60.0 * stepsPerSecond);

    std::vector<double> perMinute;
    for (int round = 0; round < 7; round++) {
        auto start = Clock::now();
        int reproduced = 0;
        for (const Replay& replay : replays) reproduced += VerifyReplay(replay).reproduced ? 1 : 0;
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (reproduced != static_cast<int>(replays.size())) {
            std::fprintf(stderr, "replay_bench: a recorded run did not reproduce\n");
            return 1;
        }
        perMinute.push_back(ms / minutes);
    }
    std::sort(perMinute.begin(), perMinute.end());

    size_t longest = 0;
    size_t longestSteps = 0;
    for (const Replay& replay : replays) {
        size_t bytes = EncodeReplay(replay).size();
        if (replay.steps.size() > longestSteps) {
            longestSteps = replay.steps.size();
            longest = bytes;
        }
    }
    std::printf("replay check: %.2f ms per minute of play (median of 7 rounds over %zu runs, %.1f minutes)\n",
                perMinute[perMinute.size() / 2], replays.size(), minutes);
    std::printf("replay file: %zu bytes for the longest run (%.1f minutes, keys only)\n", longest,
                longestSteps / (60.0 * stepsPerSecond));
    return 0;
}
