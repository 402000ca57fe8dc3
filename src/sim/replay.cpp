/*
 * Packs a run's steps into bytes, writes those as base64 under a header of "key value" lines, and
 * closes the text with a checksum. Reading goes the other way and gets stricter as it goes: magic
 * word and version, checksum, each header line in its fixed order, then the input. As a last step
 * the decoded run is encoded again and compared with the text, so the small parsers may let odd
 * spellings through. The encoder and the decoder must therefore change together. Reading from a
 * file only adds loading the bytes and putting the path in front of the error.
 */
#include "sim/replay.h"

#include "sim/replay_coder.h"
#include "sim/rulebook.h"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>

#ifndef DAZO_VERSION
#error "DAZO_VERSION comes from the CMake project version"
#endif

namespace {

constexpr const char* magicWord = "DAZO-REPLAY";
constexpr const char* base64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr long maxFileBytes = 16L * 1024 * 1024;
constexpr uint8_t padFlag = 1;
constexpr uint8_t mouseFlag = 2;

// Seven bits to a byte, lowest group first, the top bit saying that more follow: 300 becomes 0xAC
// 0x02. Zero still takes one byte.
void PutVarint(std::string& out, uint64_t v)
{
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

// Folds the sign into the lowest bit so that small moves either way stay short as varints: 0, -1,
// 1, -2 become 0, 1, 2, 3. The left shift is done unsigned, since v may be negative.
uint32_t ZigZag(int32_t v)
{
    return (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31);
}

int32_t UnZigZag(uint32_t v)
{
    // The right half is 0 for an even v and all ones for an odd one, which flips every bit: 3
    // gives 1 ^ 0xFFFFFFFF, that is -2.
    return static_cast<int32_t>((v >> 1) ^ (~(v & 1) + 1));
}

// Reads bytes off the front of the decoded input; every read checks what is left.
struct ByteReader {
    // A reference, so the string must outlive the reader.
    const std::string& bytes;
    size_t at = 0;
    bool Byte(uint8_t& v)
    {
        if (at >= bytes.size()) return false;
        v = static_cast<uint8_t>(bytes[at++]);
        return true;
    }
    // Fails when the bytes run out or when the last one allowed still says that more follow.
    // Padded forms such as 0x80 0x00 for zero are accepted here; they fail when DecodeReplay
    // compares the rewritten text.
    bool Varint(uint64_t& v, int maxBytes)
    {
        v = 0;
        for (int i = 0; i < maxBytes; i++) {
            uint8_t b = 0;
            if (!Byte(b)) return false;
            v |= static_cast<uint64_t>(b & 0x7F) << (7 * i);
            if ((b & 0x80) == 0) return true;
        }
        return false;
    }
};

std::string Base64(const std::string& bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Through uint8_t first: a plain char above 0x7F may be negative and would fill the upper
        // bits with ones.
        uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 2]);
        out.push_back(base64Alphabet[(n >> 18) & 63]);
        out.push_back(base64Alphabet[(n >> 12) & 63]);
        // Bytes missing from the last group count as zero bits and show as '=': one byte left over
        // gives two letters and "==".
        out.push_back(i + 1 < bytes.size() ? base64Alphabet[(n >> 6) & 63] : '=');
        out.push_back(i + 2 < bytes.size() ? base64Alphabet[n & 63] : '=');
    }
    return out;
}

bool UnBase64(const std::string& text, std::string& bytes)
{
    if (text.size() % 4 != 0) return false;
    bytes.clear();
    for (size_t i = 0; i < text.size(); i += 4) {
        uint32_t n = 0;
        int padding = 0;
        for (int j = 0; j < 4; j++) {
            char c = text[i + j];
            uint32_t v = 0;
            // Padding counts only in the last two places of the last group. Anywhere else '='
            // falls through to the alphabet search, which does not find it.
            if (c == '=' && j >= 2 && i + 4 == text.size()) {
                padding++;
            } else {
                // strchr also finds the terminating zero of the alphabet, so a zero byte in the
                // text must be kept away from it or it would pass as value 64.
                const char* p = c != '\0' ? std::strchr(base64Alphabet, c) : nullptr;
                if (p == nullptr || padding > 0) return false;
                v = static_cast<uint32_t>(p - base64Alphabet);
            }
            n = (n << 6) | v;
        }
        // Bits below the last whole byte are dropped: "QQ==" and "QR==" both give the byte 0x41,
        // and only the first survives the rewrite.
        bytes.push_back(static_cast<char>((n >> 16) & 0xFF));
        if (padding < 2) bytes.push_back(static_cast<char>((n >> 8) & 0xFF));
        if (padding < 1) bytes.push_back(static_cast<char>(n & 0xFF));
    }
    return true;
}

void PutStep(std::string& out, const StepInput& s)
{
    // A pair is written when either of its values is nonzero, so a step with neither pad nor mouse
    // takes two bytes.
    uint8_t flags = 0;
    if (s.padX != 0 || s.padY != 0) flags |= padFlag;
    if (s.mouseX != 0 || s.mouseY != 0) flags |= mouseFlag;
    out.push_back(static_cast<char>(s.keys));
    out.push_back(static_cast<char>(flags));
    if (flags & padFlag) {
        PutVarint(out, ZigZag(s.padX));
        PutVarint(out, ZigZag(s.padY));
    }
    if (flags & mouseFlag) {
        PutVarint(out, ZigZag(s.mouseX));
        PutVarint(out, ZigZag(s.mouseY));
    }
}

bool TakeStep(ByteReader& in, StepInput& s)
{
    uint8_t flags = 0;
    if (!in.Byte(s.keys) || !in.Byte(flags)) return false;
    // An unknown flag would mean data this reader cannot step over, so the whole step is refused.
    if ((flags & ~(padFlag | mouseFlag)) != 0) return false;
    s.padX = s.padY = 0;
    s.mouseX = s.mouseY = 0;
    if (flags & padFlag) {
        uint64_t x = 0;
        uint64_t y = 0;
        if (!in.Varint(x, 3) || !in.Varint(y, 3) || x > UINT32_MAX || y > UINT32_MAX) return false;
        int32_t px = UnZigZag(static_cast<uint32_t>(x));
        int32_t py = UnZigZag(static_cast<uint32_t>(y));
        // Checked while still 32 bits wide; after the narrowing to int16_t an outlying value could
        // wrap into the range.
        if (px < -padUnits || px > padUnits || py < -padUnits || py > padUnits) return false;
        s.padX = static_cast<int16_t>(px);
        s.padY = static_cast<int16_t>(py);
    }
    if (flags & mouseFlag) {
        uint64_t x = 0;
        uint64_t y = 0;
        // Five bytes carry up to 35 bits, so the value can exceed 32 bits and has to be refused
        // before the cast cuts it.
        if (!in.Varint(x, 5) || !in.Varint(y, 5) || x > UINT32_MAX || y > UINT32_MAX) return false;
        s.mouseX = UnZigZag(static_cast<uint32_t>(x));
        s.mouseY = UnZigZag(static_cast<uint32_t>(y));
    }
    return true;
}

// The next line of text from `at`, without its newline; false at the end.
bool NextLine(const std::string& text, size_t& at, std::string& line)
{
    if (at >= text.size()) return false;
    size_t end = text.find('\n', at);
    if (end == std::string::npos) return false;  // every line of a whole file ends
    line = text.substr(at, end - at);
    at = end + 1;
    return true;
}

// "key value" with exactly that key; value is what follows the space.
bool Field(const std::string& line, const char* key, std::string& value)
{
    size_t n = std::strlen(key);
    // The length test means a value is never empty, and the space after the key keeps "seeds 1"
    // from passing as "seed".
    if (line.size() <= n + 1 || line.compare(0, n, key) != 0 || line[n] != ' ') return false;
    value = line.substr(n + 1);
    return true;
}

// "0.1.0", "1.2.0~rc1": short, and only what a version is written with.
bool IsVersionText(const std::string& text)
{
    if (text.empty() || text.size() > 32) return false;
    for (char c : text) {
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
                  c == '-' || c == '+' || c == '~';
        if (!ok) return false;
    }
    return true;
}

// Decimal digits only; the canonical check refuses leading zeros and signs.
bool ParseUnsigned(const std::string& text, uint64_t max, uint64_t& value)
{
    if (text.empty() || text.size() > 20) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Tested after every digit, so value is at most max before the next multiplication. With
        // the limits used here, none above UINT32_MAX, it cannot overflow 64 bits.
        if (value > max) return false;
    }
    return true;
}

// A float as C's %a writes it after promotion to double ("0x1.cp+0", "0x1p-2"),
// made here so that every build's C library writes the same text.
std::string HexFloat(float value)
{
    double v = static_cast<double>(value);
    // Put as a negation so that a NaN, for which every comparison is false, ends here too.
    // ParseHexFloat refuses the text "nan".
    if (!(v > 0.0) || v > 3.0e38) return "nan";  // a sensitivity is positive and finite
    // Halving and doubling lose nothing here, so v reaches the range from 1 up to 2 exactly: 5.0
    // becomes 1.25 with exponent 2 and is written "0x1.4p+2".
    int exponent = 0;
    while (v >= 2.0) {
        v /= 2.0;
        exponent++;
    }
    while (v < 1.0) {
        v *= 2.0;
        exponent--;
    }
    // v is now 1.f: the fraction's 52 bits as 13 hexadecimal digits, trailing zeros off.
    uint64_t fraction = static_cast<uint64_t>((v - 1.0) * 4503599627370496.0);  // 2^52, exact
    std::string digits;
    for (int i = 12; i >= 0; i--) digits.push_back("0123456789abcdef"[(fraction >> (4 * i)) & 0xF]);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    std::string text = digits.empty() ? "0x1" : "0x1." + digits;
    return text + "p" + (exponent < 0 ? "-" : "+") + std::to_string(exponent < 0 ? -exponent : exponent);
}

// Reads what HexFloat writes, and nothing else.
bool ParseHexFloat(const std::string& text, float& value)
{
    size_t at = 0;
    if (text.compare(0, 3, "0x1") != 0) return false;
    at = 3;
    double mantissa = 1.0;
    double place = 1.0 / 16.0;
    if (at < text.size() && text[at] == '.') {
        at++;
        size_t digits = 0;
        while (at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at]))) {
            // Capitals are read as well, but HexFloat writes small letters, so they do not survive
            // the rewrite.
            char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[at])));
            int d = c <= '9' ? c - '0' : c - 'a' + 10;
            mantissa += d * place;  // exact while the digits fit a double's 52 bits
            place /= 16.0;
            at++;
            // Thirteen hexadecimal digits are the 52 bits of a double's fraction; one more could
            // be rounded away unseen.
            if (++digits > 13) return false;
        }
        if (digits == 0) return false;
    }
    if (at + 2 > text.size() || text[at] != 'p' || (text[at + 1] != '+' && text[at + 1] != '-')) return false;
    bool negative = text[at + 1] == '-';
    uint64_t exponent = 0;
    if (!ParseUnsigned(text.substr(at + 2), 200, exponent)) return false;
    double v = std::ldexp(mantissa, negative ? -static_cast<int>(exponent) : static_cast<int>(exponent));
    value = static_cast<float>(v);
    // "0x1.00000002p+0" is a fine double but rounds to 1.0f, so it fails here.
    return static_cast<double>(value) == v;  // a float's value, not a rounded double
}

std::string EncodeInput(const std::vector<StepInput>& steps, int format)
{
    // Format 1 is still written because DecodeReplay has to reproduce an older file byte for byte.
    if (format != 1) return EncodeStepStream(steps);
    std::string stream;
    size_t i = 0;
    while (i < steps.size()) {
        // Each run is taken as long as it goes: 100 equal steps become the varint 100 and one
        // step. A file that splits them into 60 and 40 decodes, but is not what this writes.
        size_t run = 1;
        while (i + run < steps.size() && steps[i + run] == steps[i]) run++;
        PutVarint(stream, run);
        PutStep(stream, steps[i]);
        i += run;
    }
    return stream;
}

bool DecodeFormat1Input(const std::string& bytes, uint64_t steps, std::vector<StepInput>& out)
{
    ByteReader in{bytes};
    out.clear();
    out.reserve(steps);
    while (in.at < bytes.size()) {
        uint64_t run = 0;
        StepInput step;
        // out never holds more than steps, so the subtraction cannot wrap, and the run is checked
        // before the insert can grow the list. A run of zero would use up bytes without adding a
        // step. Ending early still returns true; DecodeReplay compares the count.
        if (!in.Varint(run, 4) || run == 0 || run > steps - out.size() || !TakeStep(in, step)) return false;
        out.insert(out.end(), run, step);
    }
    return true;
}

}  // namespace

const char* ReplayGameVersion()
{
    return DAZO_VERSION;
}

uint32_t Crc32(const char* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; i++) {
        crc ^= static_cast<uint8_t>(data[i]);
        // The bracket is all ones when the lowest bit is set and zero otherwise, so the polynomial
        // is applied without a branch. The digits "123456789" give cbf43926, and no bytes give 0.
        for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320u & (~(crc & 1) + 1));
    }
    return ~crc;
}

std::string EncodeReplay(const Replay& replay)
{
    std::string stream = EncodeInput(replay.steps, replay.format);
    char head[512];
    // DecodeReplay expects these lines in exactly this order. The input line grows with the run,
    // so it is appended outside the fixed buffer.
    std::snprintf(head, sizeof head, "%s %d\ngame %s\nseed %" PRIu32 "\ninvert %d\nsensitivity %s\nsteps %zu\nsectors %d\n",
                  magicWord, replay.format, replay.gameVersion.c_str(), replay.seed, replay.invertY ? 1 : 0,
                  HexFloat(replay.sensitivity).c_str(), replay.steps.size(), replay.sectors);
    std::string text = head;
    text += "input " + Base64(stream) + "\n";
    char crc[32];
    // Covers everything so far, the input line's newline included. The leading zeros matter, as
    // the reader wants exactly eight digits.
    std::snprintf(crc, sizeof crc, "crc32 %08" PRIx32 "\n", Crc32(text.data(), text.size()));
    return text + crc;
}

// replay is assigned only at the very end, so a failure leaves the caller's value as it was.
bool DecodeReplay(const std::string& text, Replay& replay, std::string& error)
{
    size_t at = 0;
    std::string line;
    std::string value;
    if (!NextLine(text, at, line) || line.compare(0, std::strlen(magicWord), magicWord) != 0) {
        error = text.compare(0, std::strlen(magicWord), magicWord) == 0 ? "truncated replay" : "not a Dazo replay";
        return false;
    }
    uint64_t version = 0;
    if (!Field(line, magicWord, value) || !ParseUnsigned(value, 1000000, version) || version == 0) {
        error = "not a Dazo replay";
        return false;
    }
    // Asked before the checksum and the fields, so that a newer file gets this message even if its
    // other lines are laid out differently.
    if (version > static_cast<uint64_t>(replayFormatVersion)) {
        error = "made by a newer Dazo (replay format " + std::to_string(version) + ", this one reads format " +
                std::to_string(replayFormatVersion) + ")";
        return false;
    }

    // The checksum line closes the file; everything before it must add up to it.
    size_t crcAt = text.rfind("crc32 ");
    if (crcAt == std::string::npos || (crcAt > 0 && text[crcAt - 1] != '\n') || text.back() != '\n') {
        error = "truncated replay";
        return false;
    }
    uint64_t stored = 0;
    // Six characters of "crc32 " and the final newline make the 7: a closing line of 15 bytes
    // leaves 8 digits.
    std::string crcText = text.substr(crcAt + 6, text.size() - crcAt - 7);
    char* end = nullptr;
    errno = 0;
    stored = std::strtoull(crcText.c_str(), &end, 16);
    if (crcText.size() != 8 || end != crcText.c_str() + 8 || errno != 0) {
        error = "damaged replay (bad checksum line)";
        return false;
    }
    // Compared before any field is read, so accidental damage is reported as such and not as a bad
    // line.
    if (stored != Crc32(text.data(), crcAt)) {
        error = "damaged replay (checksum mismatch)";
        return false;
    }
    std::string body = text.substr(0, crcAt);

    Replay r;
    uint64_t seed = 0;
    uint64_t invert = 0;
    uint64_t steps = 0;
    uint64_t sectors = 0;
    // Always returns false, so one return statement both sets the reason and fails.
    auto bad = [&error](const char* what) {
        error = std::string("damaged replay (bad ") + what + " line)";
        return false;
    };
    if (!NextLine(body, at, line) || !Field(line, "game", r.gameVersion) || !IsVersionText(r.gameVersion)) {
        return bad("game");
    }
    if (!NextLine(body, at, line) || !Field(line, "seed", value) || !ParseUnsigned(value, UINT32_MAX, seed)) {
        return bad("seed");
    }
    if (!NextLine(body, at, line) || !Field(line, "invert", value) || !ParseUnsigned(value, 1, invert)) {
        return bad("invert");
    }
    if (!NextLine(body, at, line) || !Field(line, "sensitivity", value)) return bad("sensitivity");
    float sensitivity = 0.0f;
    if (!ParseHexFloat(value, sensitivity) || !(sensitivity >= minSensitivity && sensitivity <= maxSensitivity)) {
        return bad("sensitivity");
    }
    // The cap is applied before the count reaches the decoders, which reserve memory for that many
    // steps.
    if (!NextLine(body, at, line) || !Field(line, "steps", value) || !ParseUnsigned(value, replayMaxSteps, steps) ||
        steps == 0) {
        return bad("steps");
    }
    // The limit is the step count just read, so a run cannot claim more sectors than it has steps.
    if (!NextLine(body, at, line) || !Field(line, "sectors", value) || !ParseUnsigned(value, steps, sectors)) {
        return bad("sectors");
    }
    std::string bytes;
    if (!NextLine(body, at, line) || !Field(line, "input", value) || !UnBase64(value, bytes)) return bad("input");
    if (at != body.size()) return bad("trailing");

    if (version == 1) {
        if (!DecodeFormat1Input(bytes, steps, r.steps)) {
            error = "damaged replay (bad input)";
            return false;
        }
    } else if (!DecodeStepStream(bytes, steps, r.steps)) {
        error = "damaged replay (input shorter than its steps)";
        return false;
    }
    // Needed for format 1, whose decoder stops quietly when the bytes end between two runs.
    if (r.steps.size() != steps) {
        error = "damaged replay (input shorter than its steps)";
        return false;
    }
    // Must be set before the rewrite below: with the default format, a format 1 file would be
    // encoded as format 2 and never match.
    r.format = static_cast<int>(version);
    r.seed = static_cast<uint32_t>(seed);
    r.invertY = invert == 1;
    r.sensitivity = sensitivity;
    r.sectors = static_cast<int>(sectors);
    // One run, one file: leading zeros, another spelling of a number, spare bits in
    // the base64 or the varints, or bytes the input does not need are refused.
    if (EncodeReplay(r) != text) {
        error = "not in the form Dazo writes (reading it and writing it again changes it)";
        return false;
    }
    replay = std::move(r);
    return true;
}

// The file is closed in every outcome where it was open, so the caller must not use it again.
// DecodeReplay knows no path, so its reasons get one here.
bool ReadReplayFile(std::FILE* file, const char* path, Replay& replay, std::string& error)
{
    std::string text;
    if (!ReadReplayBytes(file, path, text, error)) return false;
    if (!DecodeReplay(text, replay, error)) {
        error = std::string(path) + ": " + error;
        return false;
    }
    return true;
}

bool ReadReplayBytes(std::FILE* file, const char* path, std::string& text, std::string& error)
{
    if (file == nullptr) {
        // errno must still be that of the failed open, so nothing that could change it may run
        // between the two.
        error = std::string(path) + ": " + std::strerror(errno);
        return false;
    }
    text.clear();
    char buffer[65536];
    size_t n = 0;
    bool tooLarge = false;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, n);
        // Checked after each block, so an oversized file is given up at most one buffer past the
        // limit.
        if (static_cast<long>(text.size()) > maxFileBytes) {
            tooLarge = true;
            break;
        }
    }
    // fread returns 0 both at the end and on an error; only ferror tells them apart, and it has to
    // be asked before the file is closed.
    bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (tooLarge || readError) {
        error = std::string(path) + (tooLarge ? ": too large for a replay" : ": cannot be read");
        return false;
    }
    return true;
}

std::string RunResultLine(const char* label, int sectors, int detectedStep, uint32_t seed, uint64_t digest)
{
    char line[160];
    // The digest is padded to 16 digits, so equal states print as equal text. A line beyond 159
    // characters would be cut.
    std::snprintf(line, sizeof line, "%s: %d sectors, detected at step %d, seed %" PRIu32 ", state %016" PRIx64,
                  label, sectors, detectedStep, seed, digest);
    return line;
}

std::string SeedReplayName(uint32_t seed)
{
    return "seed_" + std::to_string(seed) + "_best.replay";
}

