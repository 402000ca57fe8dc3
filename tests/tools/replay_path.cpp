// The ship's sideways path through a recorded run, for the browser's touch test:
//   replay_path FILE
// Flies the replay and prints "START LEFTMOST RIGHTMOST" of the ship's x offset, the
// rightmost counted only after the leftmost: a run steered left and then right shows
// LEFTMOST < START < RIGHTMOST.

#include "sim/replay.h"
#include "sim/run.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: replay_path FILE\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    Replay replay;
    std::string error;
    if (!DecodeReplay(text.str(), replay, error)) {
        std::fprintf(stderr, "replay_path: %s\n", error.c_str());
        return 1;
    }
    RunSimulation run(replay.seed, replay.invertY, replay.sensitivity);
    float start = run.Ship().position.x;
    float leftmost = start;
    float rightmost = start;
    for (const StepInput& input : replay.steps) {
        run.Step(input);
        float x = run.Ship().position.x;
        if (x < leftmost) {
            leftmost = x;
            rightmost = x;
        }
        rightmost = std::max(rightmost, x);
    }
    std::printf("%.3f %.3f %.3f\n", static_cast<double>(start), static_cast<double>(leftmost),
                static_cast<double>(rightmost));
    return 0;
}
