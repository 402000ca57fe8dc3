/*
 * Tests the ship against six kinds of obstacle and keeps a row of them standing ahead of a camera
 * that travels towards smaller z. SpawnGates appends at nextSpawnZ and steps it down,
 * CheckCollisions judges a gate once the ship's plane reaches it and marks it passed, and
 * RemoveOldGates later drops it from the front. The CheckCollision overrides each supply a test
 * for one point, which AnySampleHits runs over the ship's samples. Spawning draws from the
 * generator that SeedRun seeds, so the order of draws decides which gates a seed gives.
 */
#include "sim/gate.h"

#include "sim/score_math.h"
#include "sim/tunnel_path.h"

#include "raymath.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>

namespace {

constexpr float quarterTurn = 1.5707964f;  // radians; the cross's second bar
constexpr float barHalfLength = 5.8f;       // collision bar; the drawn bar is 11.6 long
constexpr float spawnAheadDistance = 70.0f;
constexpr float removeBehindDistance = 10.0f;

// The five points that stand for the ship: centre, both wing tips, below and above.
template <typename HitTest>
bool AnySampleHits(float px, float py, float radius, HitTest hitsAt)
{
    // The ship is wider than it is tall: with radius 1 the samples reach 1 to either side but only
    // 0.4 up and down.
    const float points[5][2] = {
        {px, py},
        {px - radius, py},
        {px + radius, py},
        {px, py - 0.4f * radius},
        {px, py + 0.4f * radius},
    };
    for (const auto& p : points) {
        if (hitsAt(p[0], p[1])) return true;
    }
    return false;
}

// A plate-frame point seen in a gate turned by theta: the inverse of the gate's turn.
Vector2 IntoTurnedFrame(float a, float b, float theta)
{
    // Turning the point by -theta lets the tests use an unturned plate. At a quarter turn the
    // point (0, 1) becomes (1, 0): the plate's +x side then points along +y.
    float c = ScoreCos(theta);
    float s = ScoreSin(theta);
    return Vector2{a * c + b * s, -a * s + b * c};
}

// The bar lies along the turned frame's x and is centred on the gate, so it reaches 5.8 both ways.
// Both comparisons are strict, so a point on the bar's edge is free.
bool InsideBar(float a, float b, float theta, float halfThickness)
{
    Vector2 p = IntoTurnedFrame(a, b, theta);
    return fabsf(p.x) < barHalfLength && fabsf(p.y) < halfThickness;
}

// The 0.25 keeps even a thin bar solid; a thickness of 0.7 gives 0.46 either side of the bar's
// middle line.
float BarHalfThickness(float thickness)
{
    return 0.3f * thickness + 0.25f;
}

bool StrictlyInsideRect(float u, float v, float cx, float cy, float halfW, float halfH)
{
    return cx - halfW < u && u < cx + halfW && cy - halfH < v && v < cy + halfH;
}

}  // namespace

// ---------------------------------------------------------------------------
// Gate model and colour

Gate::Gate(float x, float y, float z, float rotationSpeed, GateType type)
    : x(x), y(y), z(z), rotationSpeed(rotationSpeed), passed(false), type(type)
{
}

// Bands are about 5.88 deep (1 / 0.17): z = -35 gives n = 5.95, k = 5, an odd band, so 120. The
// bit mask keeps the index at 0 or 1 for a negative k too, where k % 2 could give -1.
float Gate::GetHue(float z)
{
    static const float hues[2] = {180.0f, 120.0f};
    float n = z * -0.17f;
    int k = static_cast<int>(n);
    return hues[k & 1];
}

// The sine alone would swing the radius between 0 and 3; the floor of 0.5 keeps the shutter from
// closing fully. One breath takes about 5.2 seconds (2π / 1.2).
float ShutterOpeningRadius(float time, float phase)
{
    return fmaxf(1.5f * ScoreSin(1.2f * time + phase) + 1.5f, 0.5f);
}

StandardGate::StandardGate(float x, float y, float z, float rotationSpeed,
                           float holeX, float holeY, float holeWidth, float holeHeight)
    : Gate(x, y, z, rotationSpeed, GateType::STANDARD),
      holeX(holeX), holeY(holeY), holeWidth(holeWidth), holeHeight(holeHeight)
{
}

CircleHoleGate::CircleHoleGate(float x, float y, float z, float rotationSpeed,
                               float holeX, float holeY, float holeDiameter)
    : Gate(x, y, z, rotationSpeed, GateType::CIRCLE_HOLE),
      holeX(holeX), holeY(holeY), holeDiameter(holeDiameter)
{
}

DualHoleGate::DualHoleGate(float x, float y, float z, float rotationSpeed,
                           float hole1X, float hole1Y, float hole2X, float hole2Y,
                           float holeWidth, float holeHeight)
    : Gate(x, y, z, rotationSpeed, GateType::DUAL_HOLE),
      hole1X(hole1X), hole1Y(hole1Y), hole2X(hole2X), hole2Y(hole2Y),
      holeWidth(holeWidth), holeHeight(holeHeight)
{
}

SweeperGate::SweeperGate(float x, float y, float z, float rotationSpeed,
                         float angleOffset, float thickness)
    : Gate(x, y, z, rotationSpeed, GateType::SWEEPER), angleOffset(angleOffset), thickness(thickness)
{
}

CrossGate::CrossGate(float x, float y, float z, float rotationSpeed,
                     float angleOffset, float thickness)
    : Gate(x, y, z, rotationSpeed, GateType::CROSS), angleOffset(angleOffset), thickness(thickness)
{
}

ShutterGate::ShutterGate(float x, float y, float z, float rotationSpeed, float phase)
    : Gate(x, y, z, rotationSpeed, GateType::SHUTTER), phase(phase)
{
}

// ---------------------------------------------------------------------------
// Collision: the same geometry, at the same clock, as the drawing.

bool StandardGate::CheckCollision(float px, float py, float radius, float time) const
{
    // The point is relative to the gate's centre, so x and y play no part here. The plate has no
    // outer edge: whatever lies outside the hole is solid.
    float theta = rotationSpeed * time;
    float halfW = holeWidth / 2.0f;
    float halfH = holeHeight / 2.0f;
    return AnySampleHits(px, py, radius, [&](float a, float b) {
        Vector2 p = IntoTurnedFrame(a, b, theta);
        // On the hole's edge counts as free.
        return p.x < holeX - halfW || p.y < holeY - halfH || p.y > holeY + halfH || p.x > holeX + halfW;
    });
}

bool CircleHoleGate::CheckCollision(float px, float py, float radius, float time) const
{
    float theta = rotationSpeed * time;
    float holeRadius = holeDiameter / 2.0f;
    // Comparing squares spares a root, and a point exactly on the rim is free.
    return AnySampleHits(px, py, radius, [&](float a, float b) {
        Vector2 p = IntoTurnedFrame(a, b, theta);
        float du = p.x - holeX;
        float dv = p.y - holeY;
        return du * du + dv * dv > holeRadius * holeRadius;
    });
}

bool DualHoleGate::CheckCollision(float px, float py, float radius, float time) const
{
    float theta = rotationSpeed * time;
    float w = holeWidth / 2.0f;
    float h = holeHeight / 2.0f;
    // Each sample may lie in either hole; a hit needs just one sample that lies in neither.
    return AnySampleHits(px, py, radius, [&](float a, float b) {
        Vector2 p = IntoTurnedFrame(a, b, theta);
        // Here the edge is solid: a point must lie strictly inside one of the holes.
        return !(StrictlyInsideRect(p.x, p.y, hole1X, hole1Y, w, h) ||
                 StrictlyInsideRect(p.x, p.y, hole2X, hole2Y, w, h));
    });
}

bool SweeperGate::CheckCollision(float px, float py, float radius, float time) const
{
    float theta = angleOffset + rotationSpeed * time;
    float halfThickness = BarHalfThickness(thickness);
    return AnySampleHits(px, py, radius, [&](float a, float b) {
        return InsideBar(a, b, theta, halfThickness);
    });
}

bool CrossGate::CheckCollision(float px, float py, float radius, float time) const
{
    float theta1 = angleOffset + rotationSpeed * time;
    // A bar runs through the centre to both sides, so one quarter turn is enough to make four
    // arms.
    float theta2 = theta1 + quarterTurn;
    float halfThickness = BarHalfThickness(thickness);
    return AnySampleHits(px, py, radius, [&](float a, float b) {
        return InsideBar(a, b, theta1, halfThickness) || InsideBar(a, b, theta2, halfThickness);
    });
}

bool ShutterGate::CheckCollision(float px, float py, float radius, float time) const
{
    // The opening is round and centred, so the gate's turn is not needed; one radius serves all
    // five samples.
    float opening = ShutterOpeningRadius(time, phase);
    return AnySampleHits(px, py, radius, [&](float a, float b) {
        return sqrtf(a * a + b * b) > opening;
    });
}

// ---------------------------------------------------------------------------
// The gate field

GateManager::GateManager() = default;

// Restarts only the random sequence; gates already standing and nextSpawnZ stay. For a repeatable
// field, call it before the run's first SpawnGates.
void GateManager::SeedRun(uint32_t seed)
{
    random.Seed(seed);
}

// Affects only gates spawned afterwards. Reset puts the density back to 1, so set it after Reset.
void GateManager::SetSpawnDensity(float density)
{
    spawnDensity = density;
}

// Fills the tunnel to 70 ahead of the camera. With the camera at 0 and no sectors, a gate is
// placed at -35; the next position, -70, fails the test and waits until the camera moves. Adding,
// dropping or reordering a draw changes the gates that existing seeds give.
void GateManager::SpawnGates(float cameraZ, int sectors)
{
    float s = static_cast<float>(sectors);
    // Gates close up as the score grows: 35 apart at 0 sectors, 32 at 10, and 22 from 44 on.
    float spacing = fmaxf(baseSpacing - 0.3f * s, 22.0f);
    // Density 2 halves the step. The guard avoids dividing by zero, and a negative step would move
    // nextSpawnZ the wrong way, so the loop would never reach its end.
    float step = spawnDensity > 0.01f ? spacing / spawnDensity : spacing;

    while (nextSpawnZ + spawnAheadDistance > cameraZ) {
        float z = nextSpawnZ;
        Vector2 c = TunnelPath::GetCenter(z);
        // Drawn for every gate, so the random sequence does not depend on the kind.
        float spin = 0.0f;
        // Only the two single-hole kinds use this spin; sweepers and crosses draw their own speed
        // below.
        if (random.Range(0, 100) > 30) spin = static_cast<float>(random.Range(-40, 40)) / 100.0f;
        // Hole size shrinks with the score: 2.0 at the start, 1.85 at 10 sectors, 1.5 from 34 on.
        float hs = fmaxf(2.0f - fminf(0.015f * s, 0.5f), 1.3f);
        // The limits below are cumulative, and a kind still locked leaves its share to the next
        // one unlocked. With r = 5, 30 sectors give a shutter, but 10 sectors fall through to a
        // dual hole.
        int r = random.Range(0, 100);

        // Takes two draws, size first and then sign.
        auto signedDraw = [this](int lo, int hi) {
            float v = static_cast<float>(random.Range(lo, hi)) / 100.0f;
            return random.Range(0, 1) == 1 ? -v : v;
        };

        std::unique_ptr<Gate> gate;
        if (sectors > 25 && r <= 9) {
            float phase = static_cast<float>(random.Range(0, 628)) / 100.0f;
            gate = std::make_unique<ShutterGate>(c.x, c.y, z, 0.0f, phase);
        } else if (sectors > 20 && r <= 19) {
            // Draws go into locals first because C++ does not fix the order in which arguments are
            // evaluated; inside the make_unique call they could come in another order with another
            // compiler.
            float angleOffset = static_cast<float>(random.Range(0, 314)) / 100.0f;
            float thickness = fminf(0.01f * s, 0.4f) + 0.4f;
            float speed = signedDraw(10, 30);
            gate = std::make_unique<CrossGate>(c.x, c.y, z, speed, angleOffset, thickness);
        } else if (sectors > 15 && r <= 34) {
            float angleOffset = static_cast<float>(random.Range(0, 628)) / 100.0f;
            float thickness = fminf(0.015f * s, 0.7f) + 0.5f;
            float speed = signedDraw(15, 40);
            gate = std::make_unique<SweeperGate>(c.x, c.y, z, speed, angleOffset, thickness);
        } else if (sectors > 8 && r <= 54) {
            // The holes sit opposite each other, each d from the centre. As d is at least 1.5,
            // their centres are 3 or more apart, while size stays below 1.4, so they cannot
            // overlap.
            float a = static_cast<float>(random.Range(0, 628)) / 100.0f;
            float d = static_cast<float>(random.Range(0, 15)) / 10.0f + 1.5f;
            float size = fmaxf(0.7f * hs, 1.0f);
            gate = std::make_unique<DualHoleGate>(c.x, c.y, z, 0.0f, d * ScoreCos(a), d * ScoreSin(a),
                                    -d * ScoreCos(a), -d * ScoreSin(a), size, size);
        } else if (sectors > 3 && r <= 64) {
            float holeX = static_cast<float>(random.Range(-25, 25)) / 10.0f;
            float holeY = static_cast<float>(random.Range(-25, 25)) / 10.0f;
            gate = std::make_unique<CircleHoleGate>(c.x, c.y, z, spin, holeX, holeY, fmaxf(0.9f * hs, 1.2f));
        } else {
            float holeX = static_cast<float>(random.Range(-30, 30)) / 10.0f;
            float holeY = static_cast<float>(random.Range(-30, 30)) / 10.0f;
            gate = std::make_unique<StandardGate>(c.x, c.y, z, spin, holeX, holeY, hs, hs);
        }
        // Each new gate lies deeper than the last, which keeps the list nearest first, as
        // RemoveOldGates needs.
        gates.push_back(std::move(gate));
        nextSpawnZ -= step;
    }
}

void GateManager::RemoveOldGates(float cameraZ)
{
    // Gates are kept nearest first, so only the front can have fallen behind.
    size_t removed = 0;
    while (removed < gates.size() && gates[removed]->z > cameraZ + removeBehindDistance) removed++;
    // This destroys the gates, so a plain Gate pointer, such as the one in an AimPoint, must not
    // be used after its gate is dropped.
    gates.erase(gates.begin(), gates.begin() + static_cast<std::ptrdiff_t>(removed));
}

// The generator and baseSpacing are left alone. nextSpawnZ has to go back with the list, or the
// next run's first gates would start at the old run's depth.
void GateManager::Reset()
{
    gates.clear();
    nextSpawnZ = -35.0f;
    spawnDensity = 1.0f;
}

// With planeZ at -36, a gate at -35 is judged and one at -70 waits. If several are reached in one
// call, all are judged with the same ship position and clock.
GatePassage GateManager::CheckCollisions(float planeZ, float shipX, float shipY, float radius, float t)
{
    GatePassage passage;
    for (const std::unique_ptr<Gate>& gate : gates) {
        if (gate->passed) continue;
        if (gate->z < planeZ) continue;
        bool hit = gate->CheckCollision(shipX, shipY, radius, t);
        // Set on a hit as well, so no gate is counted or hit twice.
        gate->passed = true;
        if (hit) {
            passage.detected = true;
        } else {
            passage.passed++;
        }
    }
    return passage;
}

// Finds the closest gate on each side of the camera, passed ones included; a gate exactly at
// cameraZ counts as ahead. With no gates, both hues are 0 and the depths are the defaults set
// first.
void GateManager::GetBracketingHues(float cameraZ, float& behindHue, float& aheadHue,
                                    float& behindZ, float& aheadZ) const
{
    behindZ = cameraZ + 10.0f;
    aheadZ = cameraZ - 50.0f;
    behindHue = 0.0f;
    aheadHue = 0.0f;
    if (gates.empty()) return;

    float nearestAhead = -99999.0f;
    float nearestBehind = 99999.0f;
    for (const std::unique_ptr<Gate>& gate : gates) {
        float g = gate->z;
        if (g <= cameraZ) {
            if (g > nearestAhead) {
                aheadHue = Gate::GetHue(g);
                aheadZ = g;
                nearestAhead = g;
            }
        } else if (g < nearestBehind) {
            behindHue = Gate::GetHue(g);
            behindZ = g;
            nearestBehind = g;
        }
    }
    // A start value still in place means that side has no gate: it borrows the other's hue but
    // keeps its default depth. With the camera at 0 and one gate at -35, both hues are 120 and
    // behindZ stays 10.
    if (nearestAhead < -99998.0f) aheadHue = behindHue;
    if (nearestBehind > 99998.0f) behindHue = aheadHue;
}
