#include "screens/settings.h"

#include "platform/platform.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int lineBufferSize = 64;  // longer lines arrive in pieces, each read as a line
constexpr float defaultSensitivity = 1.0f;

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

// The line without its line ending.
std::string TrimmedLine(const std::string& text)
{
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

bool PrintableText(const std::string& text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 127) return false;
    return true;
}

}  // namespace

int ClampVolume(int percent)
{
    return percent < 0 ? 0 : (percent > maxVolume ? maxVolume : percent);
}

void Settings::Load(const char* path)
{
    FILE* file = OpenSaveFileForReading(path);
    if (file == nullptr) return;

    char line[lineBufferSize];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        int number = 0;
        float value = 0.0f;
        const char* text = nullptr;
        if ((text = ValueAfterKey(line, "fullscreen")) && ParseInt(text, &number)) fullscreen = number != 0;
        if ((text = ValueAfterKey(line, "invertMouseY")) && ParseInt(text, &number)) invertMouseY = number != 0;
        if ((text = ValueAfterKey(line, "mouseSensitivity")) && ParseFloat(text, &value)) mouseSensitivity = value;
        if ((text = ValueAfterKey(line, "musicVolume")) && ParseInt(text, &number)) musicVolume = number;
        if ((text = ValueAfterKey(line, "effectsVolume")) && ParseInt(text, &number)) effectsVolume = number;
        if ((text = ValueAfterKey(line, "reducedFlashing")) && ParseInt(text, &number)) reducedFlashing = number != 0;
        if ((text = ValueAfterKey(line, "renderScale")) && ParseInt(text, &number)) {
            renderScale = number >= static_cast<int>(RenderScale::FULL) ? RenderScale::FULL : RenderScale::AUTO;
        }
        if ((text = ValueAfterKey(line, "ghost")) && ParseInt(text, &number)) {
            ghost = number == 0 ? GhostMode::OFF : (number == 2 ? GhostMode::LEADER : GhostMode::MINE);
        }
        if ((text = ValueAfterKey(line, "board")) && ParseInt(text, &number)) board = number != 0;
        if ((text = ValueAfterKey(line, "aimGuide")) && ParseInt(text, &number)) aimGuide = number != 0;
        if ((text = ValueAfterKey(line, "boardUrl"))) {
            // An address may be longer than the line buffer: its pieces are joined.
            std::string url = text;
            while (!url.empty() && url.back() != '\n' && static_cast<int>(url.size()) <= boardUrlMaxLength &&
                   std::fgets(line, sizeof line, file) != nullptr)
                url += line;
            std::string trimmed = TrimmedLine(url);
            if (static_cast<int>(trimmed.size()) <= boardUrlMaxLength && PrintableText(trimmed)) boardUrl = trimmed;
            continue;
        }
        if ((text = ValueAfterKey(line, "playerName"))) {
            std::string name = TrimmedLine(text);
            if (ValidPlayerName(name)) playerName = name;
        }
    }
    std::fclose(file);

    // NaN would pass both limits; the game only knows what to do with a real number.
    if (std::isnan(mouseSensitivity)) mouseSensitivity = defaultSensitivity;
    if (mouseSensitivity < minSensitivity) mouseSensitivity = minSensitivity;
    if (mouseSensitivity > maxSensitivity) mouseSensitivity = maxSensitivity;
    musicVolume = ClampVolume(musicVolume);
    effectsVolume = ClampVolume(effectsVolume);
}

void Settings::Save(const char* path) const
{
    // The first three lines are the ones every version wrote; older builds skip the rest.
    char text[256];
    std::snprintf(text, sizeof text,
                  "fullscreen=%d\ninvertMouseY=%d\nmouseSensitivity=%.2f\n"
                  "musicVolume=%d\neffectsVolume=%d\nreducedFlashing=%d\nrenderScale=%d\nghost=%d\n"
                  "aimGuide=%d\nboard=%d\n",
                  fullscreen ? 1 : 0, invertMouseY ? 1 : 0, static_cast<double>(mouseSensitivity),
                  ClampVolume(musicVolume), ClampVolume(effectsVolume), reducedFlashing ? 1 : 0,
                  static_cast<int>(renderScale), static_cast<int>(ghost), aimGuide ? 1 : 0, board ? 1 : 0);
    // The address and the name were checked when read or typed; a bad one is not written.
    std::string all = text;
    all += "boardUrl=" + (PrintableText(boardUrl) ? boardUrl.substr(0, boardUrlMaxLength) : std::string()) + "\n";
    all += "playerName=" + (ValidPlayerName(playerName) ? playerName : std::string("PILOT")) + "\n";
    SaveFile(path, all.c_str());
}

int ReadBestScore(const char* path, int current)
{
    FILE* file = OpenSaveFileForReading(path);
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
    SaveFile(path, text);
}

