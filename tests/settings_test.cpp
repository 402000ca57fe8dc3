// Reading and writing settings.cfg and campaign_save.cfg.

#include "screens/settings.h"
#include "platform/platform.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {


// Opens the file truncated and in binary, so "\r\n", zero bytes and invalid text reach the loader
// exactly as a case spells them. The temporary stream closes at the end of the statement, so the
// content is complete before the next line reads it.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Returns an empty string when the file can't be opened, so a comparison with non-empty text also
// fails for a missing file. Binary mode keeps line endings visible to the comparison.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs a save as an ordinary user: root writes over any file mode, so a test run
// as root does its saves in a child that gives up root first. Returns the result.
SaveResult SaveAsPlayer(const TempDir& dir, const std::function<SaveResult()>& save)
{
    // Anyone but root is already bound by file modes, so the save runs in this process and nothing
    // changes owner.
    if (geteuid() != 0) return save();
    constexpr uid_t nobody = 65534;
    // mkdtemp makes the directory with mode 0700 for its creator. Unless it is handed over first,
    // the child could not enter it after giving up root, and every save would fail for the wrong
    // reason.
    std::string own = "chown -R 65534:65534 '" + dir.path + "'";
    if (std::system(own.c_str()) != 0) return SaveResult::FAILED;
    pid_t child = fork();
    if (child == 0) {
        // The group has to change first, because after setuid the process no longer has the right
        // to change it. Exit code 100 is kept for this failure, so no SaveResult may have that
        // value.
        if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(100);
        // _exit skips destructors and exit handlers. A normal return would let the child run the
        // rest of the test and remove the TempDir that the parent still has to inspect. The result
        // travels as an exit status, which holds 8 bits, so SaveResult values must stay within 0
        // to 255.
        _exit(static_cast<int>(save()));
    }
    int status = 0;
    // The parent waits here, so the files are in their final state before the caller checks them.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 100) << "could not become an ordinary user";
    return static_cast<SaveResult>(WEXITSTATUS(status));
}

// Follows links, so for a linked save it gives the mode of the real file. The mask drops the file
// type bits and keeps permissions with setuid, setgid and sticky. A missing file gives 0, which
// matches none of the modes the save cases expect.
mode_t ModeOf(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Uses lstat because stat would look through the link and describe its target. A missing path
// counts as no link.
bool IsLink(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// One settings.cfg text and the three values expected after loading it. The name becomes part of
// the test's name, so it must be unique in its table and hold only letters, digits and
// underscores.
struct LoadCase {
    const char* name;
    std::string file;
    bool fullscreen;
    bool invertMouseY;
    float sensitivity;
};

class SettingsLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(SettingsLoad, ReadsValuesAndClampsSensitivity)
{
    const LoadCase& c = GetParam();
    TempDir dir;
    WriteText(dir.File("settings.cfg"), c.file);
    // A fresh object for each case, so a key that is absent or ignored shows up as the default:
    // both switches off and sensitivity 1.0.
    Settings settings;
    settings.Load(dir.File("settings.cfg").c_str());
    EXPECT_EQ(settings.fullscreen, c.fullscreen);
    EXPECT_EQ(settings.invertMouseY, c.invertMouseY);
    EXPECT_FLOAT_EQ(settings.mouseSensitivity, c.sensitivity);
}

// LongLineThenKey puts this in front of "fullscreen=1" on the same line and expects fullscreen to
// stay false: a key in the middle of a line must not count. It has to stay longer than the
// loader's read buffer to test the split.
const std::string longComment(200, '#');

// Sensitivity is held to 0.25 to 2.5: 7 becomes 2.5, and 0 and -3 become 0.25. Infinity is clamped
// too, but nan is dropped and leaves 1.0. Keys match by exact case with "=" right behind them,
// while spaces after it are skipped. A number counts up to the first character that doesn't fit,
// so "1.5x" gives 1.5. BinaryGarbage passes an explicit length because its text starts with a zero
// byte, where a plain C string would end.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsLoad,
    ::testing::Values(
        LoadCase{"Empty", "", false, false, 1.0f},
        LoadCase{"AsWritten", "fullscreen=1\ninvertMouseY=1\nmouseSensitivity=1.25\n", true, true, 1.25f},
        LoadCase{"TooSensitive", "mouseSensitivity=7\n", false, false, 2.5f},
        LoadCase{"ZeroSensitivity", "mouseSensitivity=0\n", false, false, 0.25f},
        LoadCase{"NegativeSensitivity", "mouseSensitivity=-3\n", false, false, 0.25f},
        LoadCase{"NanSensitivity", "mouseSensitivity=nan\n", false, false, 1.0f},
        LoadCase{"InfiniteSensitivity", "mouseSensitivity=inf\n", false, false, 2.5f},
        LoadCase{"NonZeroIsTrue", "fullscreen=2\ninvertMouseY=-1\n", true, true, 1.0f},
        LoadCase{"ZeroIsFalse", "fullscreen=0\ninvertMouseY=0\n", false, false, 1.0f},
        LoadCase{"WrongCaseKey", "Fullscreen=1\nINVERTMOUSEY=1\n", false, false, 1.0f},
        LoadCase{"SpaceBeforeEquals", "fullscreen =1\nmouseSensitivity =2\n", false, false, 1.0f},
        LoadCase{"SpaceAfterEquals", "fullscreen= 1\nmouseSensitivity=  0.5\n", true, false, 0.5f},
        LoadCase{"OtherOrderWithComments",
                 "# my settings\nmouseSensitivity=0.75\n\ninvertMouseY=1\n; note\nfullscreen=1\n", true, true, 0.75f},
        LoadCase{"TrailingLetters", "fullscreen=1abc\nmouseSensitivity=1.5x\n", true, false, 1.5f},
        LoadCase{"NoNumber", "fullscreen=yes\nmouseSensitivity=\n", false, false, 1.0f},
        LoadCase{"LastOccurrenceWins", "fullscreen=1\nfullscreen=0\nmouseSensitivity=2\nmouseSensitivity=0.5\n",
                 false, false, 0.5f},
        LoadCase{"IntOverflowIgnored", "fullscreen=99999999999999999999\ninvertMouseY=1\n", false, true, 1.0f},
        LoadCase{"NoTrailingNewline", "invertMouseY=1", false, true, 1.0f},
        // A line longer than the read buffer arrives in pieces; a piece that
        // does not start with a key is ignored, the next line still counts.
        LoadCase{"LongLineThenKey", longComment + "fullscreen=1\ninvertMouseY=1\n", false, true, 1.0f},
        LoadCase{"BinaryGarbage", std::string("\x00\xff\x01=\n\x7f fullscreen", 14) + "\nmouseSensitivity=2\n",
                 false, false, 2.0f}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// The lines after the first three: volumes, flashing, render scale and the ghost.
struct ComfortCase {
    const char* name;
    std::string file;
    int musicVolume;
    int effectsVolume;
    bool reducedFlashing;
    RenderScale renderScale;
    GhostMode ghost;
};

class ComfortLoad : public ::testing::TestWithParam<ComfortCase> {};

TEST_P(ComfortLoad, ReadsValuesAndClampsThem)
{
    const ComfortCase& c = GetParam();
    TempDir dir;
    WriteText(dir.File("settings.cfg"), c.file);
    // Starts from the defaults, so a line that is missing or has no usable number must leave
    // volumes at 100, flashing unreduced, scale AUTO and ghost MINE.
    Settings settings;
    settings.Load(dir.File("settings.cfg").c_str());
    EXPECT_EQ(settings.musicVolume, c.musicVolume);
    EXPECT_EQ(settings.effectsVolume, c.effectsVolume);
    EXPECT_EQ(settings.reducedFlashing, c.reducedFlashing);
    EXPECT_EQ(settings.renderScale, c.renderScale);
    EXPECT_EQ(settings.ghost, c.ghost);
}

// Volumes are held to 0 to 100, so 250 becomes 100 and -40 becomes 0. The render scale goes to its
// nearest end, 7 to FULL and -2 to AUTO. The ghost is not clamped: 0 is OFF, 2 is LEADER and other
// numbers such as -1 give MINE. A number too large for an int is ignored rather than clamped, so
// that volume stays at 100 while the next line still loads.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComfortLoad,
    ::testing::Values(
        // A file of the previous version plays as it did: full volume, flashing as
        // designed, automatic scale, the ghost on.
        ComfortCase{"PreviousVersion", "fullscreen=0\ninvertMouseY=1\nmouseSensitivity=1.25\n", 100, 100, false,
                    RenderScale::AUTO, GhostMode::MINE},
        ComfortCase{"AsWritten",
                    "fullscreen=0\ninvertMouseY=0\nmouseSensitivity=1.00\nmusicVolume=50\neffectsVolume=0\n"
                    "reducedFlashing=1\nrenderScale=1\nghost=0\n",
                    50, 0, true, RenderScale::FULL, GhostMode::OFF},
        ComfortCase{"VolumesClamped", "musicVolume=250\neffectsVolume=-40\n", 100, 0, false, RenderScale::AUTO,
                    GhostMode::MINE},
        ComfortCase{"ScaleClamped", "renderScale=7\n", 100, 100, false, RenderScale::FULL, GhostMode::MINE},
        ComfortCase{"NegativeScaleIsAuto", "renderScale=-2\n", 100, 100, false, RenderScale::AUTO, GhostMode::MINE},
        // An older game's on (1), and any other number but the leader's, is the player's own.
        ComfortCase{"NonZeroIsTrue", "reducedFlashing=5\nghost=-1\n", 100, 100, true, RenderScale::AUTO,
                    GhostMode::MINE},
        ComfortCase{"OldGhostOn", "ghost=1\n", 100, 100, false, RenderScale::AUTO, GhostMode::MINE},
        ComfortCase{"GhostLeader", "ghost=2\n", 100, 100, false, RenderScale::AUTO, GhostMode::LEADER},
        ComfortCase{"NoNumber", "musicVolume=loud\nghost=off\n", 100, 100, false, RenderScale::AUTO,
                    GhostMode::MINE},
        ComfortCase{"IntOverflowIgnored", "musicVolume=99999999999999999999\neffectsVolume=30\n", 100, 30, false,
                    RenderScale::AUTO, GhostMode::MINE}),
    [](const ::testing::TestParamInfo<ComfortCase>& info) { return std::string(info.param.name); });

// Both values differ from the defaults, so the test would notice a Load that reset the settings
// before finding that the file can't be opened.
TEST(SettingsLoadTest, MissingFileKeepsValuesWithoutClamping)
{
    Settings settings;
    settings.fullscreen = true;
    settings.mouseSensitivity = 9.0f;  // outside the limits, yet untouched
    settings.Load("/nonexistent/dir/settings.cfg");
    EXPECT_TRUE(settings.fullscreen);
    EXPECT_FLOAT_EQ(settings.mouseSensitivity, 9.0f);
}

// The aim guide is off unless the file turns it on; a file without its line (any
// older game's) keeps it off, and its line reads like the other switches.
TEST(SettingsLoadTest, AimGuideIsOffUnlessItsLineTurnsItOn)
{
    TempDir dir;
    // The cases cover a file without the line, numbers other than 1, a space on either side of
    // "=", wrong case, a word instead of a number, a repeated key where the last one wins, and the
    // line placed among others.
    struct Case {
        const char* file;
        bool on;
    } cases[] = {
        {"fullscreen=0\ninvertMouseY=1\nmouseSensitivity=1.50\n", false},
        {"aimGuide=1\n", true},
        {"aimGuide=0\n", false},
        {"aimGuide=2\n", true},
        {"aimGuide= 1\n", true},
        {"AimGuide=1\n", false},
        {"aimGuide =1\n", false},
        {"aimGuide=on\n", false},
        {"aimGuide=1\naimGuide=0\n", false},
        {"# a comment\nghost=2\naimGuide=1\nboard=1\n", true},
    };
    // Each pass overwrites the same file and loads into a new object, so a guide switched on by
    // one case can't leak into the next.
    for (const Case& c : cases) {
        WriteText(dir.File("settings.cfg"), c.file);
        Settings loaded;
        loaded.Load(dir.File("settings.cfg").c_str());
        EXPECT_EQ(loaded.aimGuide, c.on) << c.file;
    }
    Settings unchanged;
    // Set against the default on purpose: with the guide off, a Load that reset everything would
    // go unnoticed.
    unchanged.aimGuide = true;
    unchanged.Load("/nonexistent/dir/settings.cfg");
    EXPECT_TRUE(unchanged.aimGuide) << "a missing file changes nothing";
}

// Compares the whole file byte for byte, so the order of lines and the two decimals of the
// sensitivity are part of the contract. A setting added to Save has to be added to both texts here
// and to defaultSettingsText.
TEST(SettingsSaveTest, WritesTheThreeOldLinesFirstThenTheNewOnes)
{
    TempDir dir;
    Settings settings;
    settings.fullscreen = true;
    settings.mouseSensitivity = 0.75f;
    settings.Save(dir.File("settings.cfg").c_str());
    EXPECT_EQ(ReadText(dir.File("settings.cfg")),
              "fullscreen=1\ninvertMouseY=0\nmouseSensitivity=0.75\n"
              "musicVolume=100\neffectsVolume=100\nreducedFlashing=0\nrenderScale=0\nghost=1\naimGuide=0\n"
              "board=0\nboardUrl=\nplayerName=PILOT\n");
    // EntryCount sees hidden names too, so a count of 1 means settings.cfg is alone in the
    // directory.
    EXPECT_EQ(dir.EntryCount(), 1) << "no temporary file is left behind";

    // The second save goes over an existing file. These values all differ from the defaults, so
    // the checks after Load can only pass if each line was really written and read back.
    settings.musicVolume = 30;
    settings.effectsVolume = 0;
    settings.reducedFlashing = true;
    settings.renderScale = RenderScale::FULL;
    settings.ghost = GhostMode::OFF;
    settings.aimGuide = true;
    settings.Save(dir.File("settings.cfg").c_str());
    EXPECT_EQ(ReadText(dir.File("settings.cfg")),
              "fullscreen=1\ninvertMouseY=0\nmouseSensitivity=0.75\n"
              "musicVolume=30\neffectsVolume=0\nreducedFlashing=1\nrenderScale=1\nghost=0\naimGuide=1\n"
              "board=0\nboardUrl=\nplayerName=PILOT\n");
    Settings back;
    back.Load(dir.File("settings.cfg").c_str());
    EXPECT_EQ(back.musicVolume, 30);
    EXPECT_EQ(back.effectsVolume, 0);
    EXPECT_TRUE(back.reducedFlashing);
    EXPECT_EQ(back.renderScale, RenderScale::FULL);
    EXPECT_EQ(back.ghost, GhostMode::OFF);
    EXPECT_TRUE(back.aimGuide);
}

// The daily board's lines come last: the switch, the address (longer than a line of
// the others may be) and the name, each kept only when it is one the game can use.
TEST(SettingsBoardTest, SwitchAddressAndNameRoundTrip)
{
    TempDir dir;
    Settings settings;
    settings.board = true;
    settings.ghost = GhostMode::LEADER;
    settings.boardUrl = "https://127.0.0.1:8443/a/rather/long/path/prefix/that/runs/past/one/line/buffer";
    // Mixes capitals, a digit, a hyphen and an underscore, all of which a name may hold and must
    // keep through the round trip.
    settings.playerName = "ACE-9_X";
    settings.Save(dir.File("settings.cfg").c_str());
    Settings back;
    back.Load(dir.File("settings.cfg").c_str());
    EXPECT_TRUE(back.board);
    EXPECT_EQ(back.ghost, GhostMode::LEADER);
    EXPECT_EQ(back.boardUrl, settings.boardUrl);
    EXPECT_EQ(back.playerName, "ACE-9_X");

    // An unusable value is dropped whole, not repaired: an address with a space in it becomes
    // empty, and a name in lower case, of 17 letters, of blanks only or with bytes outside ASCII
    // becomes PILOT. The carriage return of a Windows line ending is not part of the value, so ACE
    // survives it.
    struct Case {
        const char* file;
        const char* url;
        const char* name;
    } cases[] = {
        {"boardUrl=http://127.0.0.1 x\nplayerName=ace\n", "", "PILOT"},
        {"boardUrl=\nplayerName=\n", "", "PILOT"},
        {"boardUrl=http://127.0.0.1:8080\r\nplayerName=ACE\r\n", "http://127.0.0.1:8080", "ACE"},
        {"playerName=ABCDEFGHIJKLMNOPQ\n", "", "PILOT"},
        {"playerName=   \n", "", "PILOT"},
        {"playerName=\xD0\xB8\n", "", "PILOT"},
    };
    for (const Case& c : cases) {
        WriteText(dir.File("settings.cfg"), c.file);
        Settings loaded;
        loaded.Load(dir.File("settings.cfg").c_str());
        EXPECT_EQ(loaded.boardUrl, c.url) << c.file;
        EXPECT_EQ(loaded.playerName, c.name) << c.file;
        // None of these files has a board line, so an address or a name alone must not switch the
        // board on.
        EXPECT_FALSE(loaded.board);
    }
}

// Walks the whole permitted range, from 0.25 at step 1 to 2.5 at step 10. Quarters are exact in
// binary and need no more than two decimals in the file, which is why plain equality holds here.
// The inverted mouse alternates, so both of its values make the trip.
TEST(SettingsSaveTest, EverySensitivityStepSurvivesARoundTrip)
{
    TempDir dir;
    for (int step = 1; step <= 10; step++) {
        Settings out;
        out.mouseSensitivity = 0.25f * step;
        out.invertMouseY = step % 2 == 0;
        out.Save(dir.File("settings.cfg").c_str());
        Settings in;
        in.Load(dir.File("settings.cfg").c_str());
        EXPECT_EQ(in.mouseSensitivity, out.mouseSensitivity);
        EXPECT_EQ(in.invertMouseY, out.invertMouseY);
    }
}

TEST(SettingsSaveTest, UnwritableDirectoryIsSkipped)
{
    // Nothing can be created in /proc, not even by root.
    Settings settings;
    // Save hands nothing back here, so this line only shows that a save that can't succeed returns
    // normally. The direct writes below show the result, for a directory that refuses new files
    // and for one that doesn't exist.
    settings.Save("/proc/settings.cfg");
    EXPECT_EQ(WriteFileAtomically("/proc/settings.cfg", "x"), SaveResult::FAILED);
    EXPECT_EQ(WriteFileAtomically("/nonexistent/dir/settings.cfg", "x"), SaveResult::FAILED);
    struct stat info;
    EXPECT_NE(stat("/proc/settings.cfg", &info), 0);
}

TEST(SettingsSaveTest, ReadOnlyDirectoryKeepsTheOldFile)
{
    TempDir dir;
    WriteText(dir.File("settings.cfg"), "fullscreen=1\n");
    SaveResult result = SaveAsPlayer(dir, [&] {
        // Done inside the callback because it must run after the directory has changed hands: only
        // its owner or root may change the mode. Without write permission on the directory, no
        // temporary can be created and nothing can be renamed over the old file, whatever that
        // file's own mode.
        chmod(dir.path.c_str(), 0555);
        Settings().Save(dir.File("settings.cfg").c_str());
        // The save above gives no result to check, so the same path is written once more directly
        // to get one.
        SaveResult again = WriteFileAtomically(dir.File("settings.cfg").c_str(), "x");
        chmod(dir.path.c_str(), 0755);
        return again;
    });
    EXPECT_EQ(result, SaveResult::FAILED);
    EXPECT_EQ(ReadText(dir.File("settings.cfg")), "fullscreen=1\n");
    EXPECT_EQ(dir.EntryCount(), 1);
}

// One save text and the score expected from it. An expected 7 stands for "no valid line", as 7 is
// the current score the test passes in.
struct BestCase {
    const char* name;
    std::string file;
    int expected;
};

class BestScoreRead : public ::testing::TestWithParam<BestCase> {};

TEST_P(BestScoreRead, TakesTheLastValidLine)
{
    TempDir dir;
    WriteText(dir.File("campaign_save.cfg"), GetParam().file);
    // The second argument is the score to keep when the file offers none. No case has a 7 in its
    // file, so an expected 7 can only come from this fallback.
    EXPECT_EQ(ReadBestScore(dir.File("campaign_save.cfg").c_str(), 7), GetParam().expected);
}

// Later lines replace earlier ones, so 3 followed by 9 gives 9. Scores outside the int range are
// refused instead of wrapped: 4294967296 is 2 to the power 32 and would turn into 0 if cut to 32
// bits, yet 7 is kept. 2147483647, the largest 32-bit int, is still accepted, and so are zero and
// negative scores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BestScoreRead,
    ::testing::Values(BestCase{"Single", "best_sectors=42\n", 42}, BestCase{"TwoLinesTakesSecond", "best_sectors=3\nbest_sectors=9\n", 9},
                      BestCase{"Negative", "best_sectors=-5\n", -5}, BestCase{"Zero", "best_sectors=0\n", 0},
                      BestCase{"Empty", "", 7}, BestCase{"Malformed", "best_sectors=\nbest sectors=4\nBEST_SECTORS=5\n", 7},
                      BestCase{"TooLargeForInt", "best_sectors=4294967296\n", 7},
                      BestCase{"TooSmallForInt", "best_sectors=-2147483649\n", 7},
                      BestCase{"IntLimits", "best_sectors=2147483647\n", 2147483647},
                      BestCase{"Garbage", std::string("\xff\xfe\x00\x01", 4), 7}),
    [](const ::testing::TestParamInfo<BestCase>& info) { return std::string(info.param.name); });

TEST(BestScoreTest, MissingFileKeepsCurrent)
{
    EXPECT_EQ(ReadBestScore("/nonexistent/campaign_save.cfg", 12), 12);
}

TEST(BestScoreTest, WriteReplacesEveryLineWithOne)
{
    TempDir dir;
    WriteText(dir.File("campaign_save.cfg"), "best_sectors=3\nbest_sectors=9\n");
    // Zero is a score like any other and must be written, not taken for "nothing to save".
    WriteBestScore(dir.File("campaign_save.cfg").c_str(), 0);
    EXPECT_EQ(ReadText(dir.File("campaign_save.cfg")), "best_sectors=0\n");
}

// A writer killed at any moment must leave the old or the new content, never a
// truncated file: the child keeps rewriting while the parent kills it.
TEST(AtomicWriteTest, KilledWriterLeavesOldOrNewContent)
{
    TempDir dir;
    std::string path = dir.File("campaign_save.cfg");
    // Puts a complete file in place first, so the check also holds when the child is killed before
    // it finishes a single write.
    WriteBestScore(path.c_str(), 1);
    for (int attempt = 0; attempt < 20; attempt++) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The loop has no end, so the child never gets back into the test code and only the
            // signal stops it. The two scores differ in length, so a cut or mixed file would match
            // neither accepted text.
            for (int i = 0;; i++) WriteBestScore(path.c_str(), i % 2 == 0 ? 123456 : 1);
        }
        // The wait grows from 1 ms on the first attempt to 14.3 ms on the last, which spreads the
        // kills over different moments of a write.
        usleep(1000 + attempt * 700);
        kill(child, SIGKILL);
        // Reading must wait until the child is really gone, or it could still replace the file
        // meanwhile. This also reaps it.
        waitpid(child, nullptr, 0);
        std::string text = ReadText(path);
        EXPECT_TRUE(text == "best_sectors=1\n" || text == "best_sectors=123456\n") << "got '" << text << "'";
    }
}

// What a save of the default settings writes.
const char* const defaultSettingsText =
    "fullscreen=0\ninvertMouseY=0\nmouseSensitivity=1.00\n"
    "musicVolume=100\neffectsVolume=100\nreducedFlashing=0\nrenderScale=0\nghost=1\naimGuide=0\n"
    "board=0\nboardUrl=\nplayerName=PILOT\n";

// The two files go through the same save; each case runs for both.
struct SavedFile {
    // A save as the game performs it, paired with the exact text it produces. The two must agree,
    // because SaveTarget writes the text a second time itself and then compares the file with it.
    const char* name;
    std::function<void(const char*)> save;
    std::string text;  // what the save writes
};
const SavedFile savedFiles[] = {
    {"settings.cfg", [](const char* path) { Settings().Save(path); },
     defaultSettingsText},
    {"campaign_save.cfg", [](const char* path) { WriteBestScore(path, 17); }, "best_sectors=17\n"},
};

// One starting situation and its outcome, run for both saved files. A case with saved set to false
// expects READ_ONLY, the old text and an unchanged mode.
struct SaveCase {
    const char* name;
    const char* link;     // when set, the file in the working directory is a link to this
    int mode;             // the existing target's mode; 0 when there is no file yet
    bool asPlayer;        // saved as an ordinary user
    bool saved;           // whether the new text lands
    int modeAfter;
};

class SaveTarget : public ::testing::TestWithParam<SaveCase> {};

// A save follows the player's links to the real file, keeps its mode, and never
// writes over a file the player made read-only.
TEST_P(SaveTarget, ReplacesTheRealFileKeepingLinksAndModes)
{
    const SaveCase& c = GetParam();
    for (const SavedFile& f : savedFiles) {
        SCOPED_TRACE(f.name);
        TempDir dir;
        ASSERT_EQ(mkdir(dir.File("dotfiles").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(dir.File("game").c_str(), 0755), 0);
        // The save is given this path, while content and mode are checked at the real one. Without
        // a link the two are the same file; with one, the real file lies in dotfiles under the
        // same name.
        std::string shown = dir.File("game/") + f.name;  // the path the game saves to
        std::string real = shown;
        if (c.link != nullptr) {
            real = dir.File("dotfiles/") + f.name;
            std::string to = c.link;
            // NAME stands for the file's name, so "../dotfiles/NAME" becomes
            // "../dotfiles/settings.cfg", which is resolved from the game directory. Every link in
            // the table must contain NAME, because replace throws when find comes back
            // empty-handed. A link that doesn't start with a dot gets the temporary directory put
            // in front.
            to.replace(to.find("NAME"), 4, f.name);
            if (to[0] != '.') to = dir.File(to.c_str());  // an absolute link
            ASSERT_EQ(symlink(to.c_str(), shown.c_str()), 0);
        }
        if (c.mode != 0) {
            WriteText(real, "old\n");
            // The mode is set after writing because a read-only file couldn't be opened for
            // writing by an ordinary user, and because chmod, unlike file creation, is not reduced
            // by the umask.
            ASSERT_EQ(chmod(real.c_str(), static_cast<mode_t>(c.mode)), 0);
        }
        // The game's own save, then the same write once more for its result.
        auto save = [&] {
            f.save(shown.c_str());
            return WriteFileAtomically(shown.c_str(), f.text.c_str());
        };
        // Fixes the mask so that a new file comes out as 0644, that is 0666 without 022, whatever
        // the tester's shell uses. A forked child inherits it. The old mask is put back right
        // after the save, since it belongs to the whole process.
        mode_t mask = umask(022);
        SaveResult result = c.asPlayer ? SaveAsPlayer(dir, save) : save();
        umask(mask);

        EXPECT_EQ(result, c.saved ? SaveResult::SAVED : SaveResult::READ_ONLY);
        EXPECT_EQ(ReadText(real), c.saved ? f.text : "old\n");
        EXPECT_EQ(ModeOf(real), static_cast<mode_t>(c.modeAfter));
        if (c.link != nullptr) {
            EXPECT_TRUE(IsLink(shown)) << "the link was replaced by a file";
        }
        // Both directories are searched because the temporary of a save through a link is made
        // beside the real file, not beside the link.
        for (const char* sub : {"game", "dotfiles"}) {
            DIR* listing = opendir(dir.File(sub).c_str());
            while (dirent* e = readdir(listing)) {
                EXPECT_EQ(std::strstr(e->d_name, "dazo-save"), nullptr) << "a temporary was left: " << e->d_name;
            }
            closedir(listing);
        }
    }
}

// The read-only cases run as an ordinary user, as root could write over 0444 anyway.
// OwnWritableFileIsSavedByThePlayer is their counterpart: it shows that a refusal comes from the
// file's mode and not from the change of user. A mode of 0 with a link makes a dangling link,
// whose target the save has to create.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveTarget,
    ::testing::Values(
        SaveCase{"NewFileTakesTheUmask", nullptr, 0, false, true, 0644},
        SaveCase{"PrivateFileStaysPrivate", nullptr, 0600, false, true, 0600},
        SaveCase{"GroupReadableStays", nullptr, 0640, false, true, 0640},
        SaveCase{"ReadOnlyFileIsLeftAlone", nullptr, 0444, true, false, 0444},
        SaveCase{"OwnWritableFileIsSavedByThePlayer", nullptr, 0644, true, true, 0644},
        SaveCase{"AbsoluteLinkIsFollowed", "dotfiles/NAME", 0600, false, true, 0600},
        SaveCase{"RelativeLinkIsFollowed", "../dotfiles/NAME", 0644, false, true, 0644},
        SaveCase{"DanglingLinkGetsItsTarget", "../dotfiles/NAME", 0, false, true, 0644},
        SaveCase{"ReadOnlyTargetBehindALink", "../dotfiles/NAME", 0444, true, false, 0444}),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

TEST(SaveTargetTest, ChainsOfLinksEndAtTheRealFileAndLoopsGoNowhere)
{
    TempDir dir;
    WriteText(dir.File("real.cfg"), "old\n");
    // The chain mixes both kinds: settings.cfg points to b by an absolute path, and b points to
    // real.cfg by a relative one, which must be resolved from the directory that holds b. After
    // the save both links must still be links.
    ASSERT_EQ(symlink("real.cfg", dir.File("b").c_str()), 0);
    ASSERT_EQ(symlink(dir.File("b").c_str(), dir.File("settings.cfg").c_str()), 0);
    EXPECT_EQ(ResolveSaveTarget(dir.File("settings.cfg").c_str()), dir.File("real.cfg"));
    Settings().Save(dir.File("settings.cfg").c_str());
    EXPECT_EQ(ReadText(dir.File("real.cfg")), defaultSettingsText);
    EXPECT_TRUE(IsLink(dir.File("b")) && IsLink(dir.File("settings.cfg")));

    // The two links point at each other, so there is no real file to reach. The write has to give
    // up with NOT_A_FILE and must not replace either link with a file. A directory under the
    // save's name gets the same answer.
    ASSERT_EQ(symlink("loop2", dir.File("loop1").c_str()), 0);
    ASSERT_EQ(symlink("loop1", dir.File("loop2").c_str()), 0);
    EXPECT_EQ(WriteFileAtomically(dir.File("loop1").c_str(), "x"), SaveResult::NOT_A_FILE);
    EXPECT_TRUE(IsLink(dir.File("loop1")) && IsLink(dir.File("loop2")));
    ASSERT_EQ(mkdir(dir.File("folder.cfg").c_str(), 0755), 0);
    EXPECT_EQ(WriteFileAtomically(dir.File("folder.cfg").c_str(), "x"), SaveResult::NOT_A_FILE);
}

// Saves killed midway leave their temporary files; the next start-up clears the
// ones that are surely stale and nothing else: no name a player would give a
// backup, nothing young, nothing but plain files.
TEST(AtomicWriteTest, StaleTemporariesAreRemovedAndNothingElse)
{
    TempDir dir;
    // Sets access and modification time back by the given seconds. It must run after the file is
    // written, as writing renews the time. Not following links matters for the Lnk123 entry:
    // otherwise the age would go to settings.cfg and the link itself would stay young.
    auto age = [&](const char* name, int seconds) {
        struct timespec times[2] = {{std::time(nullptr) - seconds, 0}, {std::time(nullptr) - seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, dir.File(name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << name;
    };
    struct Entry {
        const char* name;
        bool stale;      // written two minutes ago
        bool removed;
    };
    // A temporary's name is a dot, the save's name, ".dazo-save-" and exactly six letters or
    // digits. The near misses each break one part of that: five characters, a hyphen among the
    // six, an extra ending, or no leading dot and marker.
    const Entry entries[] = {
        {"settings.cfg", true, false},
        {".settings.cfg.dazo-save-Ab12Z9", true, true},
        {".settings.cfg.dazo-save-xY98q7", false, false},  // may be a save under way
        {".settings.cfg.dazo-save-Ab12Z", true, false},
        {".settings.cfg.dazo-save-Ab-2Z9", true, false},
        {".settings.cfg.dazo-save-Ab12Z9.bak", true, false},
        {"settings.cfg.Ab12Z9", true, false},  // the player's, even if it looks random
        {"settings.cfg.backup", true, false},
        {"settings.cfg.bak001", true, false},
        {"settings.cfg.tmp", true, false},
        {"campaign_save.cfg.old001", true, false},
        {".campaign_save.cfg.dazo-save-Qw3rTy", true, false},  // another file's
    };
    for (const Entry& e : entries) {
        WriteText(dir.File(e.name), "x\n");
        if (e.stale) age(e.name, 120);
    }
    // The link and the directory below have perfect temporary names and are old enough, so only
    // their type can save them from the sweep.
    ASSERT_EQ(symlink(dir.File("settings.cfg").c_str(), dir.File(".settings.cfg.dazo-save-Lnk123").c_str()), 0);
    age(".settings.cfg.dazo-save-Lnk123", 120);
    ASSERT_EQ(mkdir(dir.File(".settings.cfg.dazo-save-Dir123").c_str(), 0755), 0);
    age(".settings.cfg.dazo-save-Dir123", 120);

    // Of all the entries just one is a plain file with a matching name and older than the 60
    // seconds given here; the aged ones are 120 seconds old. The return value counts removed
    // files.
    EXPECT_EQ(RemoveStaleTemporaries(dir.File("settings.cfg").c_str(), 60.0), 1);
    for (const Entry& e : entries) {
        EXPECT_EQ(access(dir.File(e.name).c_str(), F_OK) != 0, e.removed) << e.name;
    }
    EXPECT_EQ(access(dir.File(".settings.cfg.dazo-save-Dir123").c_str(), F_OK), 0);
    EXPECT_EQ(access(dir.File("settings.cfg").c_str(), F_OK), 0) << "the symlink's target went";
    EXPECT_TRUE(IsLink(dir.File(".settings.cfg.dazo-save-Lnk123")));
    // The sweep for settings.cfg left this file's temporary alone; a sweep under its own name now
    // takes it, and still spares the player's old001 copy.
    EXPECT_EQ(RemoveStaleTemporaries(dir.File("campaign_save.cfg").c_str(), 60.0), 1);
    EXPECT_NE(access(dir.File(".campaign_save.cfg.dazo-save-Qw3rTy").c_str(), F_OK), 0);
    EXPECT_EQ(access(dir.File("campaign_save.cfg.old001").c_str(), F_OK), 0);
    // A directory that can't be listed counts as nothing to remove, not as an error.
    EXPECT_EQ(RemoveStaleTemporaries(dir.File("missing_dir/settings.cfg").c_str(), 60.0), 0);
}

// A save through a link leaves its temporary beside the real file, so that is
// where the sweep looks.
TEST(AtomicWriteTest, StaleTemporariesBehindALinkAreFoundBesideTheRealFile)
{
    TempDir dir;
    ASSERT_EQ(mkdir(dir.File("dotfiles").c_str(), 0755), 0);
    WriteText(dir.File("dotfiles/settings.cfg"), "x\n");
    // The target is relative, so the sweep has to resolve it from the link's directory before it
    // knows where to look.
    ASSERT_EQ(symlink("dotfiles/settings.cfg", dir.File("settings.cfg").c_str()), 0);
    std::string stale = dir.File("dotfiles/.settings.cfg.dazo-save-a1B2c3");
    WriteText(stale, "x\n");
    struct timespec old[2] = {{std::time(nullptr) - 120, 0}, {std::time(nullptr) - 120, 0}};
    // Made twice as old as the 60 second limit, so that only looking in the wrong directory could
    // make the sweep miss it.
    ASSERT_EQ(utimensat(AT_FDCWD, stale.c_str(), old, 0), 0);
    EXPECT_EQ(RemoveStaleTemporaries(dir.File("settings.cfg").c_str(), 60.0), 1);
    EXPECT_NE(access(stale.c_str(), F_OK), 0);
    EXPECT_TRUE(IsLink(dir.File("settings.cfg")));
}

}  // namespace
