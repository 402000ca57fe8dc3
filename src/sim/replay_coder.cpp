#include "sim/replay_coder.h"

#include <cstdint>
#include <memory>

namespace {

// The range coder of the LZMA family: a 32-bit range renormalised a byte at a time,
// and a carry that ripples back through the bytes already written. Each bit's
// probability is the mean of two estimates in 2^-15, one that moves a 16th of the way
// towards each bit seen and one that moves a 32nd: a hand's motion changes its
// character every few tenths of a second, and the coder follows quickly.
constexpr int probabilityBits = 15;
constexpr uint16_t evenOdds = 1u << (probabilityBits - 1);
constexpr int fastShift = 4;
constexpr int slowShift = 5;
constexpr uint32_t topOfRange = 1u << 24;
// The decoder may look this many bytes past the coded ones: the encoder's flush.
constexpr size_t flushBytes = 5;

// Of a zero. Neither estimate reaches 0 or 1, so neither bit's share of the range
// ever vanishes.
struct Probability {
    uint16_t fast = evenOdds;
    uint16_t slow = evenOdds;
    uint32_t Zero() const { return (static_cast<uint32_t>(fast) + slow) >> 1; }
    void Learn(int bit)
    {
        constexpr uint32_t one = 1u << probabilityBits;
        if (bit == 0) {
            fast = static_cast<uint16_t>(fast + ((one - fast) >> fastShift));
            slow = static_cast<uint16_t>(slow + ((one - slow) >> slowShift));
        } else {
            fast = static_cast<uint16_t>(fast - (fast >> fastShift));
            slow = static_cast<uint16_t>(slow - (slow >> slowShift));
        }
    }
};

class RangeEncoder {
public:
    void Bit(Probability& prob, int bit)
    {
        uint32_t bound = (range >> probabilityBits) * prob.Zero();
        if (bit == 0) {
            range = bound;
        } else {
            low += bound;
            range -= bound;
        }
        prob.Learn(bit);
        while (range < topOfRange) {
            range <<= 8;
            ShiftLow();
        }
    }
    std::string Finish()
    {
        for (size_t i = 0; i < flushBytes; i++) ShiftLow();
        return out;
    }

private:
    void ShiftLow()
    {
        if (static_cast<uint32_t>(low) < 0xFF000000u || (low >> 32) != 0) {
            uint8_t carry = static_cast<uint8_t>(low >> 32);
            uint8_t held = cache;
            do {
                out.push_back(static_cast<char>(static_cast<uint8_t>(held + carry)));
                held = 0xFF;
            } while (--cacheSize != 0);
            cache = static_cast<uint8_t>(low >> 24);
        }
        cacheSize++;
        low = (low & 0x00FFFFFFu) << 8;
    }

    uint64_t low = 0;
    uint32_t range = 0xFFFFFFFFu;
    uint8_t cache = 0;
    uint64_t cacheSize = 1;
    std::string out;
};

class RangeDecoder {
public:
    explicit RangeDecoder(const std::string& bytes) : bytes(bytes)
    {
        for (size_t i = 0; i < flushBytes; i++) code = (code << 8) | NextByte();
    }
    int Bit(Probability& prob)
    {
        uint32_t bound = (range >> probabilityBits) * prob.Zero();
        int bit = 0;
        if (code < bound) {
            range = bound;
        } else {
            code -= bound;
            range -= bound;
            bit = 1;
        }
        prob.Learn(bit);
        while (range < topOfRange) {
            range <<= 8;
            code = (code << 8) | NextByte();
        }
        return bit;
    }
    // Past the coded bytes and the flush, the stream is shorter than it claims.
    bool Overrun() const { return at > bytes.size() + flushBytes; }

private:
    uint32_t NextByte()
    {
        uint32_t b = at < bytes.size() ? static_cast<uint8_t>(bytes[at]) : 0u;
        at++;
        return b;
    }

    const std::string& bytes;
    size_t at = 0;
    uint32_t code = 0;
    uint32_t range = 0xFFFFFFFFu;
};

// Size classes 0 to 31: any change between two 32-bit values.
constexpr int gammaClasses = 32;

// The last change of a value: 0 when zero, else its size class (1 + the size's bit
// count less one) and its sign.
constexpr int lastChangeKinds = 2 * gammaClasses + 1;

// The probabilities of one signed change, each conditioned on the last change of the
// same value: a hand that moved by about so much moves by about so much again.
struct ChangeModel {
    Probability zero[lastChangeKinds];
    Probability sign[lastChangeKinds];
    Probability classBits[lastChangeKinds][gammaClasses];
    Probability lowBits[gammaClasses][gammaClasses];
    int lastKind = 0;

    static int ClassOf(uint64_t size)
    {
        int k = 0;
        while ((size >> (k + 1)) != 0) k++;
        return k;
    }
};

template <typename BitFn>
void ChangeBits(ChangeModel& m, int64_t& change, BitFn bit)
{
    bool isZero = bit(m.zero[m.lastKind], change == 0 ? 1 : 0) == 1;
    if (isZero) {
        change = 0;
        m.lastKind = 0;
        return;
    }
    int down = bit(m.sign[m.lastKind], change < 0 ? 1 : 0);
    uint64_t size = static_cast<uint64_t>(change < 0 ? -change : change);
    int k = ChangeModel::ClassOf(size);
    // The class in unary: k ones, then a zero (none after the last class).
    int seen = 0;
    while (seen < gammaClasses - 1) {
        int more = bit(m.classBits[m.lastKind][seen], seen < k ? 1 : 0);
        if (more == 0) break;
        seen++;
    }
    k = seen;
    uint64_t value = 1;
    for (int j = k - 1; j >= 0; j--) value = (value << 1) | static_cast<uint64_t>(bit(m.lowBits[k][j], (size >> j) & 1));
    change = down ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
    m.lastKind = 1 + 2 * k + down;
}

// Everything the coder adapts, shared by the encoder and the decoder.
struct StepModel {
    Probability same[2];
    Probability keysSame;
    Probability keyTree[256];
    Probability padSame;
    ChangeModel padX, padY, mouseX, mouseY;
    int lastSame = 0;
};

// One step told against the last, through `bit(probability, value)`, which writes
// the value (encoder) or returns what it read (decoder). False when a decoded value
// leaves its range.
template <typename BitFn>
bool CodeStep(StepModel& m, const StepInput& last, StepInput& step, BitFn bit)
{
    int same = bit(m.same[m.lastSame], step == last ? 1 : 0);
    m.lastSame = same;
    if (same) {
        step = last;
        return true;
    }
    if (bit(m.keysSame, step.keys == last.keys ? 1 : 0)) {
        step.keys = last.keys;
    } else {
        unsigned node = 1;
        for (int j = 7; j >= 0; j--) node = (node << 1) | static_cast<unsigned>(bit(m.keyTree[node], (step.keys >> j) & 1));
        step.keys = static_cast<uint8_t>(node & 0xFF);
    }
    if (bit(m.padSame, step.padX == last.padX && step.padY == last.padY ? 1 : 0)) {
        step.padX = last.padX;
        step.padY = last.padY;
    } else {
        int64_t dx = static_cast<int64_t>(step.padX) - last.padX;
        int64_t dy = static_cast<int64_t>(step.padY) - last.padY;
        ChangeBits(m.padX, dx, bit);
        ChangeBits(m.padY, dy, bit);
        int64_t x = last.padX + dx;
        int64_t y = last.padY + dy;
        if (x < -padUnits || x > padUnits || y < -padUnits || y > padUnits) return false;
        step.padX = static_cast<int16_t>(x);
        step.padY = static_cast<int16_t>(y);
    }
    int64_t mx = static_cast<int64_t>(step.mouseX) - last.mouseX;
    int64_t my = static_cast<int64_t>(step.mouseY) - last.mouseY;
    ChangeBits(m.mouseX, mx, bit);
    ChangeBits(m.mouseY, my, bit);
    int64_t x = last.mouseX + mx;
    int64_t y = last.mouseY + my;
    if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return false;
    step.mouseX = static_cast<int32_t>(x);
    step.mouseY = static_cast<int32_t>(y);
    return true;
}

}  // namespace

std::string EncodeStepStream(const std::vector<StepInput>& steps)
{
    RangeEncoder encoder;
    // Some 50 KB of probabilities: on the heap, since the browser's stack is small.
    auto model = std::make_unique<StepModel>();
    StepInput last;
    auto bit = [&encoder](Probability& p, int value) {
        encoder.Bit(p, value);
        return value;
    };
    for (const StepInput& input : steps) {
        StepInput step = input;
        CodeStep(*model, last, step, bit);
        last = input;
    }
    return encoder.Finish();
}

bool DecodeStepStream(const std::string& bytes, size_t count, std::vector<StepInput>& steps)
{
    RangeDecoder decoder(bytes);
    auto model = std::make_unique<StepModel>();
    StepInput last;
    auto bit = [&decoder](Probability& p, int) { return decoder.Bit(p); };
    steps.clear();
    steps.reserve(count);
    for (size_t i = 0; i < count; i++) {
        StepInput step;
        if (!CodeStep(*model, last, step, bit) || decoder.Overrun()) return false;
        steps.push_back(step);
        last = step;
    }
    return true;
}
