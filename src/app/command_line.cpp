/*
 * Turns the argument list into a CommandLine and builds the text for the usage and the version.
 * Two tables, expanded from the header's option lists, drive both the parser and the usage, so an
 * option added there is parsed and listed without a change here. Values are kept as raw text while
 * parsing; ParseSeed is a separate step that checks and converts one.
 */
#include "app/command_line.h"

#include <cstdio>
#include <cstring>
#include <string>

#ifndef DAZO_VERSION
#error "DAZO_VERSION comes from the CMake project version"
#endif

namespace {
struct Option {
    const char* name;
    // A pointer to member: it says which bool to set, and the parser applies it to its own
    // CommandLine with .* when the name matches.
    bool CommandLine::*flag;
    const char* help;
};

// OPTION(daily, "--daily", ...) becomes {"--daily", &CommandLine::daily, ...}. The order of the
// list is the order of the usage.
constexpr Option options[] = {
#define DAZO_OPTION_ENTRY(field, name, help) {name, &CommandLine::field, help},
    DAZO_OPTIONS(DAZO_OPTION_ENTRY)
#undef DAZO_OPTION_ENTRY
};

struct ValueOption {
    const char* name;
    const char* metavar;
    const char* CommandLine::*value;
    const char* help;
};

constexpr ValueOption valueOptions[] = {
#define DAZO_VALUE_ENTRY(field, name, metavar, help) {name, metavar, &CommandLine::field, help},
    DAZO_VALUE_OPTIONS(DAZO_VALUE_ENTRY)
#undef DAZO_VALUE_ENTRY
};

constexpr const char* usageIntro =
    "Usage: dazo [OPTION]...\n"
    "\n"
    "Dazo: fly an encryption program down an endless neon tunnel and slip\n"
    "through the holes of the gates. Every gate passed is a sector encrypted.\n"
    "With no option the game starts.\n"
    "\n"
    "Options:\n";

// BuildUsage appends this as plain text and not as a snprintf format, where the % of %APPDATA%
// would start a conversion. Keys and file names are written out by hand, so a change to either has
// to be made here too.
constexpr const char* usageRest =
    "\n"
    "Keys:\n"
    "  boot menu      Up/W, Down/S move; Enter/Space choose; or point and click\n"
    "  setup screen   Enter/Space, Left/A, Right/D change a row; Esc saves;\n"
    "                 EXTENDED SETUP holds the volumes, reduced flashing, render\n"
    "                 scale, the ghost ship (MINE, LEADER or OFF), ONLINE BOARD\n"
    "                 and PLAYER NAME (Enter edits, Enter keeps, Esc cancels)\n"
    "  DAILY BOARD    the day's top ten; Up/Down choose, Enter watches a run;\n"
    "                 Esc to the menu\n"
    "  in a run       steer with the mouse, WASD or the arrow keys; P pauses and\n"
    "                 resumes; Esc to the menu\n"
    "  DETECTED       R runs again; C copies a daily run's line; Esc to the menu\n"
    "  a replay       P pauses; Esc ends it\n"
    "  anywhere       F3 shows frames per second, frame time and the 3D scale;\n"
    "                 F12 saves the window as screenshot000.png, 001, ...\n"
    "\n"
    "Files, in the working directory:\n"
    "  settings.cfg       the setup screen's settings\n"
    "  campaign_save.cfg  the best run\n"
    "  last_run.replay    the last run, as it ended in detection\n"
    "  best_run.replay    the run that set the best\n"
    "  seed_N_best.replay the best run on seed N (daily or --seed), the ghost's\n"
    "  daily.cfg          today's best daily run and attempts\n"
    "  board_key          the daily board's key for this player (keep it secret)\n"
    "  board_queue        daily runs waiting for the board to answer again\n"
    "  screenshot*.png    F12's captures; each start counts from 000 again\n"
    "The installed dazo command starts the game in\n"
    "${XDG_DATA_HOME:-$HOME/.local/share}/dazo, so these files live there.\n"
    "On Windows they live in %APPDATA%\\Dazo, with the log, dazo.log.\n";

std::string BuildUsage()
{
    std::string text = usageIntro;
    for (const Option& option : options) {
        char line[128];
        // Names are padded to 22 columns to line up the help. With a name that fits, 128 bytes
        // hold 101 characters of help; a longer one is cut and loses its newline.
        snprintf(line, sizeof line, "  %-22s %s\n", option.name, option.help);
        text += line;
    }
    for (const ValueOption& option : valueOptions) {
        std::string named = std::string(option.name) + " " + option.metavar;
        char line[160];
        snprintf(line, sizeof line, "  %-22s %s\n", named.c_str(), option.help);
        text += line;
    }
    return text + usageRest;
}
}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv)
{
    CommandLine commandLine;
    for (int i = 1; i < argc; i++) {
        const ValueOption* valueMatch = nullptr;
        for (const ValueOption& option : valueOptions) {
            if (strcmp(argv[i], option.name) == 0) valueMatch = &option;
        }
        if (valueMatch != nullptr) {
            if (i + 1 < argc) {
                // The next argument is taken whatever it looks like, and ++i keeps it from being
                // parsed again: "--seed --daily" sets seed to "--daily" and leaves daily false.
                // The pointer is argv's own, so argv must outlive the result.
                commandLine.*(valueMatch->value) = argv[++i];
            } else if (commandLine.missingValue == nullptr) {
                commandLine.missingValue = argv[i];
            }
            continue;
        }
        const Option* match = nullptr;
        for (const Option& option : options) {
            if (strcmp(argv[i], option.name) == 0) match = &option;
        }
        if (match == nullptr) {
            if (commandLine.unknownArgument == nullptr) commandLine.unknownArgument = argv[i];
            continue;
        }
        commandLine.*(match->flag) = true;
    }
    return commandLine;
}

bool ParseSeed(const char* text, uint32_t& seed)
{
    // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum below. Leading zeros
    // count towards the ten.
    if (text == nullptr || text[0] == '\0' || strlen(text) > 10) return false;
    uint64_t value = 0;
    for (const char* c = text; *c != '\0'; c++) {
        if (*c < '0' || *c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(*c - '0');
    }
    // Ten digits can still be too large: 4294967296 is refused here. On every failure seed keeps
    // its old value.
    if (value > UINT32_MAX) return false;
    seed = static_cast<uint32_t>(value);
    return true;
}

const char* VersionText()
{
    // The two literals are joined at compile time, so DAZO_VERSION must be defined as a quoted
    // string.
    return "dazo " DAZO_VERSION;
}

const char* UsageText()
{
    // Built on the first call and kept until the program ends, so the returned pointer stays
    // valid.
    static const std::string usage = BuildUsage();
    return usage.c_str();
}
