// libFuzzer target: any bytes as settings.cfg must load without a crash, a hang
// or undefined behaviour, and always leave a usable sensitivity.
#include "screens/settings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/dev/shm/dazo_fuzz_settings_" + std::to_string(getpid()) + ".cfg";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    Settings settings;
    settings.Load(path.c_str());
    if (!(settings.mouseSensitivity >= 0.25f && settings.mouseSensitivity <= 2.5f)) {
        std::fprintf(stderr, "sensitivity out of range: %f\n", static_cast<double>(settings.mouseSensitivity));
        std::abort();
    }
    return 0;
}
