#pragma once
// The command line: a few long options read before any window opens. Parsing is
// pure, so the tests run it on tables of argument lists.

// Every option: the CommandLine field it sets, its name and its line in the usage.
// A new option is one line here.
#define DAZO_OPTIONS(OPTION)                                        \
    OPTION(help, "--help", "print this help and exit")              \
    OPTION(version, "--version", "print the name and version and exit")    \
    OPTION(fullResolution, "--full-resolution",                     \
           "never draw the scene smaller when frames fall behind")  \
    OPTION(console, "--console",                                    \
           "Windows: log and report failures on the console")

// What the arguments ask for: one bool per option. unknownArgument names the first
// argument that is not an option, and wins over every option.
struct CommandLine {
#define DAZO_OPTION_FIELD(field, name, help) bool field = false;
    DAZO_OPTIONS(DAZO_OPTION_FIELD)
#undef DAZO_OPTION_FIELD
    const char* unknownArgument = nullptr;  // points into argv
};

// argv[0] is the program's name and is skipped.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// "dazo 1.2.3", without a newline.
const char* VersionText();
// Usage, options, keys and files, ending with a newline.
const char* UsageText();
