#include "app/board_client.h"
#include "app/command_line.h"
#include "app/game.h"
#include "platform/platform.h"
#include "sim/replay.h"
#include "sim/verdict.h"

#include "raylib.h"

#include <cstdio>

int main(int argc, char** argv)
{
    CommandLine commandLine = ParseCommandLine(argc, argv);
    // What only prints (help, version, a wrong argument) goes to the console too.
    bool printsOnly = commandLine.help || commandLine.version || commandLine.unknownArgument != nullptr;
    // A replay named on the command line is read first: on Windows the platform's start
    // moves the working directory to the saves, where a relative name means nothing.
    // Its name comes in the code page the C library's fopen takes, not as a save's UTF-8.
    const char* replayPath = commandLine.verifyReplay != nullptr ? commandLine.verifyReplay : commandLine.replay;
    std::string replayBytes;
    std::string readError;
    bool replayRead =
        replayPath == nullptr || ReadReplayBytes(std::fopen(replayPath, "rb"), replayPath, replayBytes, readError);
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
    if (!replayRead) {
        fprintf(stderr, "dazo: %s\n", readError.c_str());
        return 1;
    }
    // Checks a recorded run without a window, OpenGL or sound.
    if (commandLine.verifyReplay != nullptr) return PrintVerdict(commandLine.verifyReplay, replayBytes);

    // The terminal holds the game's own lines and raylib's warnings and errors; raylib's
    // INFO lines and the sound system's own messages come with --verbose.
    if (!commandLine.verbose) {
        SetTraceLogLevel(LOG_WARNING);
        QuietSoundSystem();
    }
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
        if (!DecodeReplay(replayBytes, replay, error)) {
            fprintf(stderr, "dazo: %s: %s\n", commandLine.replay, error.c_str());
            return 1;
        }
        // Played all the same; it may end elsewhere than it did for its version.
        if (replay.gameVersion != ReplayGameVersion()) {
            fprintf(stderr, "dazo: %s: recorded by %s; this is %s\n", commandLine.replay, replay.gameVersion.c_str(),
                    ReplayGameVersion());
        }
        game.SetPlayback(std::move(replay));
    }
    // A game that could not start has said why (ReportStartupFailure).
    if (!game.Run()) return 1;
    return game.PlaybackFailed() ? 1 : 0;
}
