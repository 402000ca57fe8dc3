/*
 * Turns a request path into a file under one root directory and describes the answer: status,
 * headers, and the open file with the offset and length to send. Open must succeed first, since it
 * sets the canonical root that Answer compares paths with. Answer checks the path's text, resolves
 * links, checks the real location, opens the file, and only then reads the Range header against
 * the size of the open file. A missing file, a refused path and a directory all end in the same
 * 404, so the answer does not tell them apart.
 */
#include "static_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace {

// The types the browser build is made of: one table, by extension.
struct MimeType {
    const char* extension;
    const char* type;
};
constexpr MimeType mimeTypes[] = {
    {"html", "text/html"},
    {"htm", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"wasm", "application/wasm"},
    {"css", "text/css"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"webmanifest", "application/manifest+json"},
    {"png", "image/png"},
    {"svg", "image/svg+xml"},
    {"ico", "image/x-icon"},
    {"txt", "text/plain; charset=utf-8"},
    {"data", "application/octet-stream"},
};
constexpr const char* defaultType = "application/octet-stream";

HttpAnswer NotFound()
{
    // The route is one fixed label for all web files, so paths made up by clients do not become
    // routes of their own.
    HttpAnswer answer = ErrorAnswer(404, "There is nothing here.");
    answer.route = "(web files)";
    return answer;
}

// A decimal of at most 19 digits.
bool ParseOffset(const std::string& text, uint64_t& value)
{
    // The largest 19-digit number is below 2^64, so the sum cannot overflow and needs no check in
    // the loop.
    if (text.empty() || text.size() > 19) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
}

// A path of the site's: no empty, "." or ".." segment, no backslash.
bool PlainPath(const std::string& path)
{
    if (path.empty() || path[0] != '/' || path.find('\\') != std::string::npos) return false;
    size_t at = 1;
    while (at <= path.size()) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        const std::string segment = path.substr(at, slash - at);
        if (segment == "." || segment == "..") return false;
        // An empty segment may only be the last one: "/a/" passes, "/a//b" does not.
        if (segment.empty() && slash != path.size()) return false;
        at = slash + 1;
    }
    return true;
}

}  // namespace

const char* ContentTypeOf(const std::string& name)
{
    const size_t dot = name.rfind('.');
    const size_t slash = name.rfind('/');
    // A dot in a directory's name is not an extension: "v1.2/readme" gets the default type.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return defaultType;
    const std::string extension = name.substr(dot + 1);
    for (const MimeType& m : mimeTypes)
        if (extension == m.extension) return m.type;
    return defaultType;
}

// The steps tell three cases apart: a header that cannot be read gives WHOLE, a readable one that
// misses the file UNSATISFIABLE, the rest PART. For 1000 bytes, "bytes=900-" gives first 900 and
// length 100, "bytes=-200" gives 800 and 200, "bytes=5-2" gives WHOLE.
ByteRange ParseRange(const std::string& header, uint64_t size)
{
    ByteRange range;
    const std::string unit = "bytes=";
    if (header.compare(0, unit.size(), unit) != 0) return range;
    std::string spec = header.substr(unit.size());
    // One part only: several would be a multipart answer, which costs the server what
    // the client asks, for nothing a browser needs.
    if (spec.find(',') != std::string::npos) return range;
    while (!spec.empty() && (spec.back() == ' ' || spec.back() == '\t')) spec.pop_back();
    while (!spec.empty() && (spec.front() == ' ' || spec.front() == '\t')) spec.erase(0, 1);
    const size_t dash = spec.find('-');
    if (dash == std::string::npos) return range;
    const std::string from = spec.substr(0, dash), to = spec.substr(dash + 1);
    uint64_t first = 0, last = 0;
    if (from.empty()) {
        // The last N bytes.
        if (!ParseOffset(to, last)) return range;
        if (last == 0 || size == 0) return ByteRange{ByteRange::UNSATISFIABLE, 0, 0};
        // Asking for more last bytes than the file has gives all of it, still as a PART; without
        // the limit, size - length would wrap around.
        const uint64_t length = last < size ? last : size;
        return ByteRange{ByteRange::PART, size - length, length};
    }
    if (!ParseOffset(from, first)) return range;
    if (to.empty()) {
        last = size == 0 ? 0 : size - 1;
    } else if (!ParseOffset(to, last) || last < first) {
        return range;
    }
    // An empty file ends here for any first byte, so size - 1 below is not reached with size 0.
    if (first >= size) return ByteRange{ByteRange::UNSATISFIABLE, 0, 0};
    if (last >= size) last = size - 1;
    return ByteRange{ByteRange::PART, first, last - first + 1};
}

bool StaticFiles::Open(const std::string& dir, std::string& error)
{
    char resolved[PATH_MAX];
    struct stat info = {};
    if (realpath(dir.c_str(), resolved) == nullptr || stat(resolved, &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = "--web " + dir + " is not a directory";
        return false;
    }
    root = resolved;
    // Answer appends "/" to the root for its prefix check. With the root kept as "/", that prefix
    // would be "//" and match no real path.
    if (root == "/") root.clear();
    return true;
}

HttpAnswer StaticFiles::Answer(const HttpRequest& request) const
{
    std::string path = request.path;
    if (!path.empty() && path.back() == '/') path += "index.html";
    if (!PlainPath(path)) return NotFound();
    // The file's real place, links followed: it must lie inside the root, so that a
    // link out of the directory shows nothing of what it points to.
    char resolved[PATH_MAX];
    if (realpath((root + path).c_str(), resolved) == nullptr) return NotFound();
    const std::string real = resolved;
    // The slash belongs to the comparison: with the root /srv/web, a file under /srv/web-old must
    // not pass as being inside.
    if (real.compare(0, root.size() + 1, root + "/") != 0) return NotFound();
    // O_NOFOLLOW refuses a last path component that became a link after realpath resolved it.
    const int fd = open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return NotFound();
    // The descriptor is handed to a shared OpenFile, which goes along with the answer; this method
    // does not close it itself.
    auto file = std::make_shared<OpenFile>(fd);
    struct stat info = {};
    // Type and size come from the open descriptor, so they belong to the very file that is sent
    // even if the name is replaced meanwhile. A directory can be opened for reading and is turned
    // away here.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return NotFound();
    const uint64_t size = static_cast<uint64_t>(info.st_size);

    HttpAnswer answer;
    answer.route = "(web files)";
    answer.contentType = ContentTypeOf(real);
    answer.headers.emplace_back("Accept-Ranges", "bytes");
    const std::string rangeHeader = request.Header("Range");
    const ByteRange range = rangeHeader.empty() ? ByteRange() : ParseRange(rangeHeader, size);
    if (range.kind == ByteRange::UNSATISFIABLE) {
        HttpAnswer refused = ErrorAnswer(416, "The range asked for is not in the file.");
        refused.route = answer.route;
        refused.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return refused;
    }
    answer.file = file;
    answer.fileOffset = 0;
    answer.fileLength = size;
    if (range.kind == ByteRange::PART) {
        answer.status = 206;
        answer.fileOffset = range.first;
        answer.fileLength = range.length;
        // The last position is inclusive: first 900 and length 100 of 1000 bytes read "bytes
        // 900-999/1000".
        answer.headers.emplace_back("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                         std::to_string(range.first + range.length - 1) + "/" +
                                                         std::to_string(size));
    }
    return answer;
}
