#include "command_line.h"
#include "game.h"
#include "platform.h"

#include <cstdio>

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
    if (commandLine.help) {
        fputs(UsageText(), stdout);
        return 0;
    }
    if (commandLine.version) {
        puts(VersionText());
        return 0;
    }

    Game game;
    game.SetFullResolution(commandLine.fullResolution);
    // A game that could not start has said why (ReportStartupFailure).
    return game.Run() ? 0 : 1;
}
