#pragma once
// The command line: a few long options read before any window opens. Parsing is
// pure, so the tests run it on tables of argument lists.

#include <cstdint>

// Every option: the CommandLine field it sets, its name and its line in the usage.
// A new option is one line here.
#define DAZO_OPTIONS(OPTION)                                        \
    OPTION(help, "--help", "print this help and exit")              \
    OPTION(version, "--version", "print the name and version and exit")    \
    OPTION(fullResolution, "--full-resolution",                     \
           "never draw the scene smaller when frames fall behind")      \
    OPTION(daily, "--daily", "start today's daily run (the same gates for everyone)") \
    OPTION(console, "--console", "Windows: log and report failures on the console") \
    OPTION(verbose, "--verbose", "also print raylib's INFO lines and ALSA's messages")

// Options that take a value, the argument after them: the CommandLine field that
// keeps it, the name, the value's name in the usage and the usage line.
#define DAZO_VALUE_OPTIONS(OPTION)                                                  \
    OPTION(seed, "--seed", "N", "every run of this session lays out seed N's gates") \
    OPTION(replay, "--replay", "FILE", "play a recorded run back, then exit")        \
    OPTION(verifyReplay, "--verify-replay", "FILE",                                 \
           "check a recorded run (no window) and print its result")                 \
    OPTION(board, "--board", "URL",                                                  \
           "the daily board's address, for this session only")

// What the arguments ask for: one bool per option. unknownArgument names the first
// argument that is not an option, and wins over every option.
struct CommandLine {
#define DAZO_OPTION_FIELD(field, name, help) bool field = false;
    DAZO_OPTIONS(DAZO_OPTION_FIELD)
#undef DAZO_OPTION_FIELD
#define DAZO_VALUE_FIELD(field, name, metavar, help) const char* field = nullptr;
    DAZO_VALUE_OPTIONS(DAZO_VALUE_FIELD)
#undef DAZO_VALUE_FIELD
    const char* unknownArgument = nullptr;  // points into argv
    const char* missingValue = nullptr;     // a value option given last, without its value
};

// argv[0] is the program's name and is skipped. A value option given twice keeps
// the later value.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// A run seed written in decimal, 0 to 4294967295, and nothing else.
bool ParseSeed(const char* text, uint32_t& seed);

// "dazo 1.2.3", without a newline.
const char* VersionText();
// Usage, options, keys and files, ending with a newline.
const char* UsageText();
