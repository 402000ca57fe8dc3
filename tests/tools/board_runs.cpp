// Runs for the game's board tests, flown without a window:
//   board_runs daily-seed                 today's daily seed (UTC)
//   board_runs fly SEED SECTORS FILE      the tests' pilot passes SECTORS gates, then
//                                         climbs into the next one; the replay in FILE
// Prints "SECTORS STEPS" of the run it wrote.

#include "run_pilot.h"
#include "sim/seed.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "daily-seed") {
        std::printf("%u\n", DailySeedOf(TodayUtc()));
        return 0;
    }
    if (argc != 5 || std::string(argv[1]) != "fly") {
        std::fprintf(stderr, "usage: board_runs daily-seed | fly SEED SECTORS FILE\n");
        return 2;
    }
    const uint32_t seed = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
    const int wanted = std::atoi(argv[3]);
    constexpr int maxSteps = 60 * 60 * 10;
    Replay replay;
    replay.seed = seed;
    RunSimulation run(seed, false, 1.0f);
    RunPilot pilot;
    for (int step = 0; step < maxSteps && !run.Detected(); step++) {
        StepInput input = pilot.Choose(run);
        if (run.Sectors() >= wanted) input = StepInput{static_cast<uint8_t>(STEP_UP | STEP_LEFT)};
        replay.steps.push_back(input);
        run.Step(input);
    }
    if (!run.Detected()) {
        std::fprintf(stderr, "board_runs: the run was never detected\n");
        return 1;
    }
    replay.sectors = run.Sectors();
    std::ofstream(argv[4], std::ios::binary) << EncodeReplay(replay);
    std::printf("%d %d\n", replay.sectors, static_cast<int>(replay.steps.size()));
    return 0;
}
