#include "app/board_client.h"
#include "app/command_line.h"
#include "app/game.h"
#include "platform/platform.h"
#include "sim/replay.h"

#include <cstdio>

namespace {

// Checks a recorded run without a window, OpenGL or sound: one line on stdout and
// status 0 when it plays out as it claims, one line on stderr and status 1 otherwise.
int VerifyReplayFile(const char* path)
{
    Replay replay;
    std::string error;
    if (!ReadReplayFile(path, replay, error)) {
        fprintf(stderr, "dazo: %s\n", error.c_str());
        return 1;
    }
    ReplayCheck check = VerifyReplay(replay);
    if (!check.reproduced) {
        fprintf(stderr, "dazo: %s: does not play out as recorded (%d sectors claimed, %d found, %s)\n", path,
                replay.sectors, check.sectors,
                check.detectedStep > 0 ? ("detected at step " + std::to_string(check.detectedStep)).c_str()
                                       : "never detected");
        return 1;
    }
    printf("%s\n", RunResultLine("replay", check.sectors, check.detectedStep, replay.seed).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    CommandLine commandLine = ParseCommandLine(argc, argv);
    // What only prints (help, version, a wrong argument) goes to the console too.
    bool printsOnly = commandLine.help || commandLine.version || commandLine.unknownArgument != nullptr;
    StartPlatform(commandLine.console || printsOnly);
    if (commandLine.unknownArgument != nullptr) {
        fprintf(stderr, "dazo: unknown argument '%s'\n\n%s", commandLine.unknownArgument, UsageText());
        return 2;
    }
    if (commandLine.missingValue != nullptr) {
        fprintf(stderr, "dazo: %s needs a value\n\n%s", commandLine.missingValue, UsageText());
        return 2;
    }
    if (commandLine.help) {
        fputs(UsageText(), stdout);
        return 0;
    }
    if (commandLine.version) {
        puts(VersionText());
        return 0;
    }
    if (commandLine.verifyReplay != nullptr) return VerifyReplayFile(commandLine.verifyReplay);

    Game game;
    game.SetFullResolution(commandLine.fullResolution);
    if (commandLine.seed != nullptr) {
        uint32_t seed = 0;
        if (!ParseSeed(commandLine.seed, seed)) {
            fprintf(stderr, "dazo: --seed takes a number from 0 to 4294967295, not '%s'\n", commandLine.seed);
            return 2;
        }
        game.SetSessionSeed(seed);
    }
    if (commandLine.daily) game.StartWithDailyRun();
    if (commandLine.board != nullptr) {
        if (!LooksLikeBoardUrl(commandLine.board)) {
            fprintf(stderr, "dazo: --board takes an address like http://127.0.0.1:8080, not '%s'\n",
                    commandLine.board);
            return 2;
        }
        game.SetBoardUrl(commandLine.board);
    }
    if (commandLine.replay != nullptr) {
        Replay replay;
        std::string error;
        if (!ReadReplayFile(commandLine.replay, replay, error)) {
            fprintf(stderr, "dazo: %s\n", error.c_str());
            return 1;
        }
        game.SetPlayback(std::move(replay));
    }
    // A game that could not start has said why (ReportStartupFailure).
    if (!game.Run()) return 1;
    return game.PlaybackFailed() ? 1 : 0;
}
