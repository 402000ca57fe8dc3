/*
 * Feeds the ship's motion, the gates and the camera's depth through one running 64-bit hash.
 * RunStateDigest owns the hash and AddGate adds to it by reference, so each value is mixed into
 * all those before it. The order of the calls is therefore part of the result: swapping two fields
 * or two differing gates changes the number.
 */
#include "sim/state_digest.h"

#include "sim/gate.h"
#include "sim/player.h"

#include <cstring>

namespace {

// FNV-1a over the values' bits in a fixed byte order, so the digest does not hang
// on a machine's endianness or a struct's padding.
class Digest {
public:
    void Word(uint32_t v)
    {
        // Shifts take the low byte first whatever the memory layout: 0x01020304 goes in as 04, 03,
        // 02, 01.
        for (int i = 0; i < 4; i++) {
            hash ^= (v >> (8 * i)) & 0xFFu;
            hash *= 0x100000001B3ull;
        }
    }
    void Float(float v)
    {
        uint32_t bits = 0;
        // The bits are copied, not converted, so 0.0 and -0.0 hash differently though they compare
        // equal.
        std::memcpy(&bits, &v, sizeof bits);
        Word(bits);
    }
    uint64_t Value() const { return hash; }

private:
    uint64_t hash = 0xCBF29CE484222325ull;
};

void AddGate(Digest& digest, const Gate& gate)
{
    digest.Word(static_cast<uint32_t>(gate.type));
    digest.Float(gate.x);
    digest.Float(gate.y);
    digest.Float(gate.z);
    digest.Float(gate.rotationSpeed);
    digest.Word(gate.passed ? 1u : 0u);
    // The casts are unchecked, so type must name the gate's real class; a new type needs its own
    // case to have its shape hashed.
    switch (gate.type) {
    case GateType::STANDARD: {
        const auto& g = static_cast<const StandardGate&>(gate);
        for (float v : {g.holeX, g.holeY, g.holeWidth, g.holeHeight}) digest.Float(v);
        break;
    }
    case GateType::CIRCLE_HOLE: {
        const auto& g = static_cast<const CircleHoleGate&>(gate);
        for (float v : {g.holeX, g.holeY, g.holeDiameter}) digest.Float(v);
        break;
    }
    case GateType::DUAL_HOLE: {
        const auto& g = static_cast<const DualHoleGate&>(gate);
        for (float v : {g.hole1X, g.hole1Y, g.hole2X, g.hole2Y, g.holeWidth, g.holeHeight}) digest.Float(v);
        break;
    }
    case GateType::SWEEPER: {
        const auto& g = static_cast<const SweeperGate&>(gate);
        for (float v : {g.angleOffset, g.thickness}) digest.Float(v);
        break;
    }
    case GateType::CROSS: {
        const auto& g = static_cast<const CrossGate&>(gate);
        for (float v : {g.angleOffset, g.thickness}) digest.Float(v);
        break;
    }
    case GateType::SHUTTER: digest.Float(static_cast<const ShutterGate&>(gate).phase); break;
    }
}

}  // namespace

uint64_t RunStateDigest(const Player& ship, const GateManager& gates, float cameraZ)
{
    Digest digest;
    digest.Float(ship.position.x);
    digest.Float(ship.position.y);
    digest.Float(ship.velocity.x);
    digest.Float(ship.velocity.y);
    // The count goes in ahead of the gates, so even an empty field adds a word, zero.
    digest.Word(static_cast<uint32_t>(gates.gates.size()));
    for (const auto& gate : gates.gates) AddGate(digest, *gate);
    digest.Float(cameraZ);
    return digest.Value();
}
