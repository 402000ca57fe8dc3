#pragma once
// The command line: a few long options read before any window opens. Parsing is
// pure, so the tests run it on tables of argument lists.

// What the arguments ask for. Each option is one bool; unknownArgument names the
// first argument that is not an option, and wins over every option.
struct CommandLine {
    bool help = false;
    bool version = false;
    const char* unknownArgument = nullptr;  // points into argv
};

// argv[0] is the program's name and is skipped.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// "dazo 1.2.3", without a newline.
const char* VersionText();
// Usage, options, keys and files, ending with a newline.
const char* UsageText();
