#include "settings.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int lineBufferSize = 64;  // longer lines arrive in pieces, each read as a line
constexpr float minSensitivity = 0.25f;
constexpr float maxSensitivity = 2.5f;
constexpr float defaultSensitivity = 1.0f;
// A save's temporary file is hidden and carries the game's mark, so that no name a
// player would give a backup ("settings.cfg.bak001") can be taken for one:
// ".settings.cfg.dazo-save-" and six letters or digits filled in by mkstemp.
constexpr const char* temporaryMark = ".dazo-save-";
constexpr const char* randomPart = "XXXXXX";
constexpr int maxLinkHops = 40;

std::string TemporaryName(const std::string& fileName)
{
    return "." + fileName + temporaryMark + randomPart;
}

// The directory part of a path with its slash, or "" for a bare name.
std::string DirectoryOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Failed saves leave the old file as it was, with one line on the log.
void ReportSave(const char* path, SaveResult result)
{
    if (result != SaveResult::SAVED) std::fprintf(stderr, "dazo: %s not saved: %s\n", path, SaveResultText(result));
}

// The text after "key=" when line starts with it exactly, otherwise null.
const char* ValueAfterKey(const char* line, const char* key)
{
    size_t n = std::strlen(key);
    if (std::strncmp(line, key, n) != 0 || line[n] != '=') return nullptr;
    return line + n + 1;
}

// Reads an int the way "%d" would, but refuses one that does not fit
// instead of leaving the result undefined.
bool ParseInt(const char* text, int* out)
{
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
    *out = static_cast<int>(value);
    return true;
}

bool ParseFloat(const char* text, float* out)
{
    char* end = nullptr;
    float value = std::strtof(text, &end);
    if (end == text) return false;
    *out = value;
    return true;
}

}  // namespace

int ClampVolume(int percent)
{
    return percent < 0 ? 0 : (percent > maxVolume ? maxVolume : percent);
}

void Settings::Load(const char* path)
{
    FILE* file = std::fopen(path, "r");
    if (file == nullptr) return;

    char line[lineBufferSize];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        int number = 0;
        float value = 0.0f;
        const char* text = nullptr;
        if ((text = ValueAfterKey(line, "fullscreen")) && ParseInt(text, &number)) fullscreen = number != 0;
        if ((text = ValueAfterKey(line, "invertMouseY")) && ParseInt(text, &number)) invertMouseY = number != 0;
        if ((text = ValueAfterKey(line, "mouseSensitivity")) && ParseFloat(text, &value)) mouseSensitivity = value;
        if ((text = ValueAfterKey(line, "musicVolume")) && ParseInt(text, &number)) musicVolume = number;
        if ((text = ValueAfterKey(line, "effectsVolume")) && ParseInt(text, &number)) effectsVolume = number;
        if ((text = ValueAfterKey(line, "reducedFlashing")) && ParseInt(text, &number)) reducedFlashing = number != 0;
        if ((text = ValueAfterKey(line, "renderScale")) && ParseInt(text, &number)) {
            renderScale = number >= static_cast<int>(RenderScale::FULL) ? RenderScale::FULL : RenderScale::AUTO;
        }
        if ((text = ValueAfterKey(line, "ghost")) && ParseInt(text, &number)) ghost = number != 0;
    }
    std::fclose(file);

    // NaN would pass both limits; the game only knows what to do with a real number.
    if (std::isnan(mouseSensitivity)) mouseSensitivity = defaultSensitivity;
    if (mouseSensitivity < minSensitivity) mouseSensitivity = minSensitivity;
    if (mouseSensitivity > maxSensitivity) mouseSensitivity = maxSensitivity;
    musicVolume = ClampVolume(musicVolume);
    effectsVolume = ClampVolume(effectsVolume);
}

void Settings::Save(const char* path) const
{
    // The first three lines are the ones every version wrote; older builds skip the rest.
    char text[256];
    std::snprintf(text, sizeof text,
                  "fullscreen=%d\ninvertMouseY=%d\nmouseSensitivity=%.2f\n"
                  "musicVolume=%d\neffectsVolume=%d\nreducedFlashing=%d\nrenderScale=%d\nghost=%d\n",
                  fullscreen ? 1 : 0, invertMouseY ? 1 : 0, static_cast<double>(mouseSensitivity),
                  ClampVolume(musicVolume), ClampVolume(effectsVolume), reducedFlashing ? 1 : 0,
                  static_cast<int>(renderScale), ghost ? 1 : 0);
    ReportSave(path, WriteFileAtomically(path, text));
}

int ReadBestScore(const char* path, int current)
{
    FILE* file = std::fopen(path, "r");
    if (file == nullptr) return current;

    char line[lineBufferSize];
    int number = 0;
    while (std::fgets(line, sizeof line, file) != nullptr) {
        const char* text = ValueAfterKey(line, "best_sectors");
        if (text && ParseInt(text, &number)) current = number;
    }
    std::fclose(file);
    return current;
}

void WriteBestScore(const char* path, int bestSectors)
{
    char text[64];
    std::snprintf(text, sizeof text, "best_sectors=%d\n", bestSectors);
    ReportSave(path, WriteFileAtomically(path, text));
}

std::string ResolveSaveTarget(const char* path)
{
    std::string target = path;
    // A chain longer than this is a loop, which the open below reports as such.
    for (int hop = 0; hop < maxLinkHops; hop++) {
        struct stat info;
        if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
        std::string link(static_cast<size_t>(info.st_size > 0 ? info.st_size : PATH_MAX), '\0');
        ssize_t n = readlink(target.c_str(), link.data(), link.size());
        if (n <= 0) break;
        link.resize(static_cast<size_t>(n));
        target = link[0] == '/' ? link : DirectoryOf(target) + link;
    }
    return target;
}

SaveResult WriteFileAtomically(const char* path, const char* text)
{
    std::string target = ResolveSaveTarget(path);
    std::string dir = DirectoryOf(target);

    struct stat old;
    bool exists = lstat(target.c_str(), &old) == 0;
    // Still a link here means a loop of links: nothing to save into.
    if (exists && !S_ISREG(old.st_mode)) return SaveResult::NOT_A_FILE;
    // Renaming over a file only needs the directory's write right; the player's
    // read-only mark on the file itself is what counts.
    if (exists && access(target.c_str(), W_OK) != 0) return SaveResult::READ_ONLY;

    std::string tempPath = dir + TemporaryName(target.substr(dir.size()));
    int fd = mkstemp(tempPath.data());
    if (fd < 0) return SaveResult::FAILED;

    // mkstemp makes the file private: give it the old file's mode and owner, or
    // the mode a new file would get from the player's umask.
    if (exists) {
        fchmod(fd, old.st_mode & 07777);
        // Only root may give a file away; for the player's own file this changes nothing.
        if (fchown(fd, old.st_uid, old.st_gid) != 0) errno = 0;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    FILE* file = fdopen(fd, "w");
    if (file == nullptr) {
        close(fd);
        unlink(tempPath.c_str());
        return SaveResult::FAILED;
    }
    bool ok = std::fputs(text, file) >= 0;
    ok = std::fflush(file) == 0 && ok;
    ok = fsync(fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (!ok || std::rename(tempPath.c_str(), target.c_str()) != 0) {
        unlink(tempPath.c_str());
        return SaveResult::FAILED;
    }
    return SaveResult::SAVED;
}

int RemoveStaleTemporaries(const char* path, double minAgeSeconds)
{
    std::string target = ResolveSaveTarget(path);
    std::string dir = DirectoryOf(target);
    std::string pattern = TemporaryName(target.substr(dir.size()));
    size_t stemLength = pattern.size() - std::strlen(randomPart);
    DIR* listing = opendir(dir.empty() ? "." : dir.c_str());
    if (listing == nullptr) return 0;
    int removed = 0;
    time_t now = std::time(nullptr);
    while (dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        if (name.size() != pattern.size() || name.compare(0, stemLength, pattern, 0, stemLength) != 0) continue;
        bool madeByUs = true;
        for (size_t i = stemLength; i < name.size(); i++) {
            unsigned char c = static_cast<unsigned char>(name[i]);
            if (!(std::isalnum(c) && c < 128)) madeByUs = false;
        }
        std::string candidate = dir + name;
        struct stat info;
        if (!madeByUs || lstat(candidate.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (std::difftime(now, info.st_mtime) < minAgeSeconds) continue;
        if (unlink(candidate.c_str()) == 0) removed++;
    }
    closedir(listing);
    return removed;
}

const char* SaveResultText(SaveResult result)
{
    switch (result) {
    case SaveResult::SAVED: return "saved";
    case SaveResult::READ_ONLY: return "the file is read-only";
    case SaveResult::NOT_A_FILE: return "it is not a regular file";
    case SaveResult::FAILED: break;
    }
    return "its directory cannot be written";
}
