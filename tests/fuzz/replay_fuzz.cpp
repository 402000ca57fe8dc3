// libFuzzer target: any bytes as a replay file, of either format, must be refused or
// read without a crash, a hang or undefined behaviour; a replay read is in the one
// form the game writes, so writing it again gives back the very same bytes.
#include "sim/replay.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A mutated file almost never keeps a right checksum; this one is made right again,
// so the mutations reach the lines and the input behind it.
std::string WithRightChecksum(const std::string& text)
{
    size_t at = text.rfind("\ncrc32 ");
    if (at == std::string::npos) return text;
    char crc[32];
    std::snprintf(crc, sizeof crc, "crc32 %08x\n", Crc32(text.data(), at + 1));
    return text.substr(0, at + 1) + crc;
}

void Check(const std::string& text);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    Check(text);
    Check(WithRightChecksum(text));
    return 0;
}

namespace {

void Check(const std::string& text)
{
    Replay replay;
    std::string error;
    if (!DecodeReplay(text, replay, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) {
            std::fprintf(stderr, "a refusal must say why in one line: '%s'\n", error.c_str());
            std::abort();
        }
        return;
    }
    if (EncodeReplay(replay) != text) {
        std::fprintf(stderr, "a replay was read from another form than the one written\n");
        std::abort();
    }
    Replay again;
    if (!DecodeReplay(EncodeReplay(replay), again, error) || again.steps.size() != replay.steps.size() ||
        again.seed != replay.seed || again.sectors != replay.sectors || again.sensitivity != replay.sensitivity) {
        std::fprintf(stderr, "a replay did not survive a rewrite: %s\n", error.c_str());
        std::abort();
    }
    for (size_t i = 0; i < replay.steps.size(); i++) {
        if (again.steps[i] != replay.steps[i]) std::abort();
    }
}

}  // namespace
