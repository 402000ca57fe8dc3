#pragma once
// The browser build's files under --web DIR: GET and HEAD, "/" as index.html, at
// most one byte range, and nothing outside DIR, through a symbolic link neither.
// A file is sent from disk piece by piece, so its size costs no memory.

#include "http_server.h"

#include <string>

class StaticFiles {
public:
    // `root` must be a directory; false with the reason otherwise.
    bool Open(const std::string& root, std::string& error);
    // The answer to a GET or HEAD of `request.path` (percent-decoded): the file,
    // 206 or 416 for a Range, or 404.
    HttpAnswer Answer(const HttpRequest& request) const;

private:
    std::string root;  // canonical, without a trailing '/'
};

// The Content-Type of a file's name, by its extension.
const char* ContentTypeOf(const std::string& name);

// One "bytes=" range of a file of `size` bytes. Whole: none, several, or one that
// cannot be read (the file is sent whole, as if none were asked). Unsatisfiable: a
// single well-formed range that starts past the end (416).
struct ByteRange {
    enum Kind {
        WHOLE,
        PART,
        UNSATISFIABLE
    } kind = WHOLE;
    uint64_t first = 0;
    uint64_t length = 0;
};
ByteRange ParseRange(const std::string& header, uint64_t size);
