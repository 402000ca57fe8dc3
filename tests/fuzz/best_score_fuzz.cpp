// libFuzzer target: any bytes as campaign_save.cfg must read without a crash,
// a hang or undefined behaviour, and a value read back must survive a rewrite.
#include "screens/settings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/dev/shm/dazo_fuzz_best_" + std::to_string(getpid()) + ".cfg";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    int best = ReadBestScore(path.c_str(), 0);
    WriteBestScore(path.c_str(), best);
    if (ReadBestScore(path.c_str(), -1) != best) {
        std::fprintf(stderr, "best score %d did not survive a rewrite\n", best);
        std::abort();
    }
    return 0;
}
