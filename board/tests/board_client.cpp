// A small client of the board for the script tests:
//   board_client URL start daily|SEED          the token, seed and date as JSON
//   board_client URL submit TOKEN NAME KEY FILE
//   board_client URL get PATH
//   board_client fly SEED FILE                 a run flown by the tests' pilot
//   board_client idle SEED FILE                a run flown without a touch
// Prints the HTTP status on one line, then the body; exits 0 for a 2xx answer.

#include "run_pilot.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

int Print(const httplib::Result& result)
{
    if (!result) {
        printf("0\n%s\n", httplib::to_string(result.error()).c_str());
        return 1;
    }
    printf("%d\n%s\n", result->status, result->body.c_str());
    return result->status / 100 == 2 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "fly") {
        Replay replay = FlyAndRecord(static_cast<uint32_t>(std::stoul(argv[2])));
        std::ofstream(argv[3], std::ios::binary) << EncodeReplay(replay);
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "idle") {
        Replay replay;
        replay.seed = static_cast<uint32_t>(std::stoul(argv[2]));
        RunSimulation run(replay.seed, false, 1.0f);
        while (!run.Detected() && replay.steps.size() < static_cast<size_t>(replayMaxSteps)) {
            replay.steps.push_back(StepInput());
            run.Step(replay.steps.back());
        }
        replay.sectors = run.Sectors();
        std::ofstream(argv[3], std::ios::binary) << EncodeReplay(replay);
        return 0;
    }
    if (argc < 4) {
        fprintf(stderr, "usage: board_client URL start|submit|get ...\n");
        return 2;
    }
    httplib::Client client(argv[1]);
    client.set_read_timeout(30);
    const std::string command = argv[2];
    if (command == "start") {
        nlohmann::json body = std::string(argv[3]) == "daily"
                                  ? nlohmann::json{{"board", "daily"}}
                                  : nlohmann::json{{"board", "seed"}, {"seed", std::stoull(argv[3])}};
        return Print(client.Post("/api/v1/runs/start", body.dump(), "application/json"));
    }
    if (command == "submit" && argc == 7) {
        std::ifstream file(argv[6], std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        nlohmann::json body{{"token", argv[3]}, {"player", argv[4]}, {"key", argv[5]}, {"replay", text.str()}};
        return Print(client.Post("/api/v1/runs", body.dump(), "application/json"));
    }
    if (command == "get") return Print(client.Get(argv[3]));
    fprintf(stderr, "usage: board_client URL start|submit|get ...\n");
    return 2;
}
