// Reading and writing settings.cfg and campaign_save.cfg.

#include "settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class TempDir {
public:
    TempDir()
    {
        char pattern[] = "/tmp/dazo_settings_XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir()
    {
        std::string cmd = "rm -rf '" + path + "'";
        std::system(cmd.c_str());
    }
    std::string File(const char* name) const { return path + "/" + name; }
    int EntryCount() const
    {
        int count = 0;
        DIR* dir = opendir(path.c_str());
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.') count++;
        }
        closedir(dir);
        return count;
    }
    std::string path;
};

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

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
    Settings settings;
    settings.Load(dir.File("settings.cfg").c_str());
    EXPECT_EQ(settings.fullscreen, c.fullscreen);
    EXPECT_EQ(settings.invertMouseY, c.invertMouseY);
    EXPECT_FLOAT_EQ(settings.mouseSensitivity, c.sensitivity);
}

const std::string longComment(200, '#');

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

TEST(SettingsLoadTest, MissingFileKeepsValuesWithoutClamping)
{
    Settings settings;
    settings.fullscreen = true;
    settings.mouseSensitivity = 9.0f;  // outside the limits, yet untouched
    settings.Load("/nonexistent/dir/settings.cfg");
    EXPECT_TRUE(settings.fullscreen);
    EXPECT_FLOAT_EQ(settings.mouseSensitivity, 9.0f);
}

TEST(SettingsSaveTest, WritesExactlyThreeLines)
{
    TempDir dir;
    Settings settings;
    settings.fullscreen = true;
    settings.mouseSensitivity = 0.75f;
    settings.Save(dir.File("settings.cfg").c_str());
    EXPECT_EQ(ReadText(dir.File("settings.cfg")), "fullscreen=1\ninvertMouseY=0\nmouseSensitivity=0.75\n");
    EXPECT_EQ(dir.EntryCount(), 1) << "no temporary file is left behind";
}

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
    settings.Save("/proc/settings.cfg");
    EXPECT_FALSE(WriteFileAtomically("/proc/settings.cfg", "x"));
    EXPECT_FALSE(WriteFileAtomically("/nonexistent/dir/settings.cfg", "x"));
    struct stat info;
    EXPECT_NE(stat("/proc/settings.cfg", &info), 0);
}

TEST(SettingsSaveTest, ReadOnlyDirectoryKeepsTheOldFile)
{
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
    TempDir dir;
    WriteText(dir.File("settings.cfg"), "fullscreen=1\n");
    chmod(dir.path.c_str(), 0555);
    Settings settings;
    settings.Save(dir.File("settings.cfg").c_str());
    chmod(dir.path.c_str(), 0755);
    EXPECT_EQ(ReadText(dir.File("settings.cfg")), "fullscreen=1\n");
}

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
    EXPECT_EQ(ReadBestScore(dir.File("campaign_save.cfg").c_str(), 7), GetParam().expected);
}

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
    WriteBestScore(dir.File("campaign_save.cfg").c_str(), 0);
    EXPECT_EQ(ReadText(dir.File("campaign_save.cfg")), "best_sectors=0\n");
}

// A writer killed at any moment must leave the old or the new content, never a
// truncated file: the child keeps rewriting while the parent kills it.
TEST(AtomicWriteTest, KilledWriterLeavesOldOrNewContent)
{
    TempDir dir;
    std::string path = dir.File("campaign_save.cfg");
    WriteBestScore(path.c_str(), 1);
    for (int attempt = 0; attempt < 20; attempt++) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; i++) WriteBestScore(path.c_str(), i % 2 == 0 ? 123456 : 1);
        }
        usleep(1000 + attempt * 700);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        std::string text = ReadText(path);
        EXPECT_TRUE(text == "best_sectors=1\n" || text == "best_sectors=123456\n") << "got '" << text << "'";
    }
}

// Saves killed midway leave their temporary files; the next start-up clears the
// ones that are surely stale and nothing else.
TEST(AtomicWriteTest, StaleTemporariesAreRemovedAndNothingElse)
{
    TempDir dir;
    auto age = [&](const char* name, int seconds) {
        struct timespec times[2] = {{std::time(nullptr) - seconds, 0}, {std::time(nullptr) - seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, dir.File(name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << name;
    };
    struct Entry {
        const char* name;
        bool stale;      // written two minutes ago
        bool removed;
    };
    const Entry entries[] = {
        {"settings.cfg", true, false},
        {"settings.cfg.Ab12Z9", true, true},
        {"settings.cfg.xY98q7", false, false},  // may be a save under way
        {"settings.cfg.tmp", true, false},
        {"settings.cfg.ABCDEFG", true, false},
        {"settings.cfg.AB-DEF", true, false},
        {"settings.cfgA12345", true, false},
        {"campaign_save.cfg.Qw3rTy", true, false},  // another file's
    };
    for (const Entry& e : entries) {
        WriteText(dir.File(e.name), "x\n");
        if (e.stale) age(e.name, 120);
    }
    ASSERT_EQ(symlink(dir.File("settings.cfg").c_str(), dir.File("settings.cfg.Lnk123").c_str()), 0);
    age("settings.cfg.Lnk123", 120);
    ASSERT_EQ(mkdir(dir.File("settings.cfg.Dir123").c_str(), 0755), 0);
    age("settings.cfg.Dir123", 120);

    EXPECT_EQ(RemoveStaleTemporaries(dir.File("settings.cfg").c_str(), 60.0), 1);
    for (const Entry& e : entries) {
        EXPECT_EQ(access(dir.File(e.name).c_str(), F_OK) != 0, e.removed) << e.name;
    }
    EXPECT_EQ(access(dir.File("settings.cfg.Dir123").c_str(), F_OK), 0);
    EXPECT_EQ(access(dir.File("settings.cfg").c_str(), F_OK), 0) << "the symlink's target went";
    struct stat link;
    EXPECT_EQ(lstat(dir.File("settings.cfg.Lnk123").c_str(), &link), 0);
    EXPECT_EQ(RemoveStaleTemporaries(dir.File("missing_dir/settings.cfg").c_str(), 60.0), 0);
}

}  // namespace
