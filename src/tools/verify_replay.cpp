// dazo-verify: the replay check alone, for a machine without the game's window, such
// as node running the browser build's simulation. `dazo-verify FILE` prints the same
// line, or the same complaint, as `dazo --verify-replay FILE`.
#include "sim/verdict.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: dazo-verify FILE\n");
        return 2;
    }
    return VerifyReplayCommand(argv[1]);
}
