#pragma once
// A directory of a test's own under /tmp, removed with all it holds when the test is
// done, so the saves, settings and replays a test writes are never a player's and
// never another test's.

#include <gtest/gtest.h>

#include <dirent.h>
#include <filesystem>
#include <stdlib.h>
#include <string>
#include <unistd.h>

class TempDir {
public:
    explicit TempDir(const char* prefix = "dazo_test")
    {
        std::string pattern = std::string("/tmp/") + prefix + "_XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~TempDir()
    {
        if (path.empty()) return;
        // A test may have taken its rights away to see a save fail.
        std::error_code ignored;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool Made() const { return !path.empty(); }
    std::string File(const char* name) const { return path + "/" + name; }
    // Everything in it, hidden temporaries too.
    int EntryCount() const
    {
        int count = 0;
        DIR* dir = opendir(path.c_str());
        if (dir == nullptr) return -1;
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") count++;
        }
        closedir(dir);
        return count;
    }

    std::string path;
};

// The whole test program with a TempDir as its working directory, for the tests whose
// Game reads and writes its saves there (AddGlobalTestEnvironment takes it).
class WorkingInTempDir : public ::testing::Environment {
public:
    explicit WorkingInTempDir(const char* prefix) : dir(prefix) {}
    void SetUp() override
    {
        ASSERT_TRUE(dir.Made());
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
    }
    // Out of it before it goes.
    void TearDown() override { ASSERT_EQ(chdir("/"), 0); }

    TempDir dir;
};

// A test run with a TempDir as its working directory, since the game writes its
// files there; the old working directory comes back afterwards.
class InTempDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.Made());
        char old[4096];
        ASSERT_NE(getcwd(old, sizeof old), nullptr);
        oldDir = old;
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(oldDir.c_str()), 0); }

    TempDir dir;
    std::string oldDir;
};
