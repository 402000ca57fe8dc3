// Reads lines "sin|cos|exp <input bits>" (hexadecimal float bits) and writes each
// with the function's result bits after it. Built natively, with mingw-w64 and with
// emscripten, it shows whether the three builds agree to the bit on the score's maths
// (tests/score_math_builds_test.sh); tests/score_math_pins.txt holds the agreed bits.
#include "sim/score_math.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

int main()
{
    char name[16];
    uint32_t bits = 0;
    while (std::scanf("%15s %" SCNx32, name, &bits) == 2) {
        float x = 0.0f;
        std::memcpy(&x, &bits, sizeof x);
        float y = 0.0f;
        if (std::strcmp(name, "sin") == 0) {
            y = ScoreSin(x);
        } else if (std::strcmp(name, "cos") == 0) {
            y = ScoreCos(x);
        } else if (std::strcmp(name, "exp") == 0) {
            y = ScoreExp(x);
        } else {
            std::fprintf(stderr, "unknown function %s\n", name);
            return 1;
        }
        uint32_t out = 0;
        std::memcpy(&out, &y, sizeof out);
        std::printf("%s %08" PRIx32 " %08" PRIx32 "\n", name, bits, out);
    }
    return 0;
}
