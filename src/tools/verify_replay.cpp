// dazo-verify: the replay check alone, for a machine without the game's window, such
// as node running the browser build's simulation. `dazo-verify FILE` prints the same
// line, or the same complaint, as `dazo --verify-replay FILE`.
#include "sim/replay.h"
#include "sim/verdict.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: dazo-verify FILE\n");
        return 2;
    }
    // Read as the game reads its command line's replay (src/app/main.cpp).
    std::string bytes;
    std::string error;
    if (!ReadReplayBytes(std::fopen(argv[1], "rb"), argv[1], bytes, error)) {
        std::fprintf(stderr, "dazo: %s\n", error.c_str());
        return 1;
    }
    return PrintVerdict(argv[1], bytes);
}
