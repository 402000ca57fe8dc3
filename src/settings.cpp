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
// A save's temporary file: the saved file's name plus this, the X's filled in by mkstemp.
constexpr const char* temporarySuffix = ".XXXXXX";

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
    }
    std::fclose(file);

    // NaN would pass both limits; the game only knows what to do with a real number.
    if (std::isnan(mouseSensitivity)) mouseSensitivity = defaultSensitivity;
    if (mouseSensitivity < minSensitivity) mouseSensitivity = minSensitivity;
    if (mouseSensitivity > maxSensitivity) mouseSensitivity = maxSensitivity;
}

void Settings::Save(const char* path) const
{
    char text[128];
    std::snprintf(text, sizeof text, "fullscreen=%d\ninvertMouseY=%d\nmouseSensitivity=%.2f\n",
                  fullscreen ? 1 : 0, invertMouseY ? 1 : 0, static_cast<double>(mouseSensitivity));
    WriteFileAtomically(path, text);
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
    WriteFileAtomically(path, text);
}

bool WriteFileAtomically(const char* path, const char* text)
{
    std::string tempPath = std::string(path) + temporarySuffix;
    int fd = mkstemp(tempPath.data());
    if (fd < 0) return false;

    // mkstemp makes the file private; a settings file should read like any other.
    fchmod(fd, 0644);
    FILE* file = fdopen(fd, "w");
    if (file == nullptr) {
        close(fd);
        unlink(tempPath.c_str());
        return false;
    }
    bool ok = std::fputs(text, file) >= 0;
    ok = std::fflush(file) == 0 && ok;
    ok = fsync(fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (!ok || std::rename(tempPath.c_str(), path) != 0) {
        unlink(tempPath.c_str());
        return false;
    }
    return true;
}

int RemoveStaleTemporaries(const char* path, double minAgeSeconds)
{
    std::string whole = path;
    size_t slash = whole.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : whole.substr(0, slash + 1);
    // "settings.cfg." and then as many letters or digits as the suffix has X's.
    std::string stem = whole.substr(dir.size()) + ".";
    size_t nameLength = whole.size() - dir.size() + std::strlen(temporarySuffix);
    DIR* listing = opendir(dir.empty() ? "." : dir.c_str());
    if (listing == nullptr) return 0;
    int removed = 0;
    time_t now = std::time(nullptr);
    while (dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        if (name.size() != nameLength || name.compare(0, stem.size(), stem) != 0) continue;
        bool madeByUs = true;
        for (size_t i = stem.size(); i < name.size(); i++) {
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
