// The atomic save on POSIX systems (Linux, and the browser's file system):
// a hidden temporary file beside the target, fsync, then rename over it.
#include "platform/platform.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

}  // namespace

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
