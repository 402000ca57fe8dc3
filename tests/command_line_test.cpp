// Reading the command line: which arguments ask for what, and the texts printed.

#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks ParseCommandLine against a table of argument lists, then the version and usage texts on
// their own. Each table entry runs as its own test, which puts the program's name in front of the
// arguments, parses them once and compares every field of the case with the result.
struct Case {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    std::vector<const char*> arguments;  // after the program's name
    bool help;
    bool version;
    const char* unknown;  // nullptr when every argument is known
    // The defaults let entries that expect neither flag leave both out.
    bool fullResolution = false;
    bool verbose = false;
};

class ParseCommandLineTest : public testing::TestWithParam<Case> {};

TEST_P(ParseCommandLineTest, ReadsTheArguments)
{
    const Case& c = GetParam();
    std::vector<const char*> argv = {"dazo"};
    // The arguments start at index 1, and with none the count is 1. No null pointer follows the
    // last one, so the count alone bounds the reading.
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    CommandLine commandLine = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(commandLine.help, c.help);
    EXPECT_EQ(commandLine.version, c.version);
    EXPECT_EQ(commandLine.fullResolution, c.fullResolution);
    EXPECT_EQ(commandLine.verbose, c.verbose);
    if (c.unknown == nullptr) {
        EXPECT_EQ(commandLine.unknownArgument, nullptr);
    } else {
        ASSERT_NE(commandLine.unknownArgument, nullptr);
        // Compares the characters; EXPECT_EQ would compare the two addresses.
        EXPECT_STREQ(commandLine.unknownArgument, c.unknown);
    }
}

// An unknown argument does not stop the reading: "x" before "--version" is reported and the
// version flag is still set. With "a" and "b" both unknown, the first is kept. "--seed" with its
// "7" counts as known, though a case has no field for the seed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCommandLineTest,
    testing::Values(
        Case{"None", {}, false, false, nullptr},
        Case{"Help", {"--help"}, true, false, nullptr},
        Case{"Version", {"--version"}, false, true, nullptr},
        Case{"Both", {"--version", "--help"}, true, true, nullptr},
        Case{"Repeated", {"--help", "--help"}, true, false, nullptr},
        Case{"Unknown", {"--fullscreen"}, false, false, "--fullscreen"},
        Case{"ShortFormsAreUnknown", {"-h"}, false, false, "-h"},
        Case{"CaseMatters", {"--Help"}, false, false, "--Help"},
        Case{"NoPrefixMatching", {"--vers"}, false, false, "--vers"},
        Case{"NoValueAttached", {"--help=1"}, false, false, "--help=1"},
        Case{"Empty", {""}, false, false, ""},
        Case{"DoubleDashAlone", {"--"}, false, false, "--"},
        Case{"FirstUnknownIsNamed", {"--help", "a", "b"}, true, false, "a"},
        Case{"UnknownBeforeKnown", {"x", "--version"}, false, true, "x"},
        Case{"FullResolutionStartsTheGame", {"--full-resolution"}, false, false, nullptr, true},
        Case{"FullResolutionTakesNoValue", {"--full-resolution=1"}, false, false, "--full-resolution=1"},
        Case{"VerboseStartsTheGame", {"--verbose"}, false, false, nullptr, false, true},
        Case{"VerboseWithOthers", {"--seed", "7", "--verbose", "--full-resolution"}, false, false, nullptr, true, true},
        Case{"ShortVerboseIsUnknown", {"-v"}, false, false, "-v"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(CommandLineTextTest, VersionIsTheNameAndTheProjectVersion)
{
    EXPECT_EQ(std::string(VersionText()), std::string("dazo ") + DAZO_VERSION);
}

TEST(CommandLineTextTest, UsageNamesEveryOptionKeyAndFile)
{
    std::string usage = UsageText();
    // With position 0, rfind can match only at the very start, so this is a test for a prefix.
    EXPECT_EQ(usage.rfind("Usage: dazo", 0), 0u);
    // The last entry is literal text: the usage shows the shell expression itself, not an expanded
    // path.
    for (const char* needle : {"--help", "--version", "--full-resolution", "--verbose", "F12", "F3", "P pauses", "Esc", "WASD", "settings.cfg",
                               "campaign_save.cfg", "screenshot000.png",
                               "${XDG_DATA_HOME:-$HOME/.local/share}/dazo"}) {
        EXPECT_NE(usage.find(needle), std::string::npos) << needle;
    }
    EXPECT_EQ(usage.back(), '\n');
}

TEST(CommandLineTextTest, UsageFitsAnEightyColumnTerminal)
{
    std::string usage = UsageText();
    size_t start = 0;
    while (start < usage.size()) {
        size_t end = usage.find('\n', start);
        // A last line without a newline ends at the text's end. For "ab\ncd" the lines are 0 to 2
        // and 3 to 5, then start becomes 6 and the loop stops.
        if (end == std::string::npos) end = usage.size();
        // The newline is not counted, so 79 is the longest line that passes.
        EXPECT_LT(end - start, 80u) << usage.substr(start, end - start);
        start = end + 1;
    }
}

}  // namespace
