#include "sim/score_math.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// Nothing here may be fused or reordered: the whole build is compiled with
// -ffp-contract=off and without -ffast-math (CMakeLists.txt).

namespace {

// pi/2 in two parts; the first has 25 significant bits, so k times it is exact in a
// double for every k the direct reduction takes (|k| < 2^27).
constexpr double halfPiHigh = 0x1.921fb5p+0;
constexpr double halfPiLow = 0x1.110b4611a6263p-26;
constexpr double twoOverPi = 0x1.45f306dc9c883p-1;
constexpr double twoPi = 0x1.921fb54442d18p+2;
// Past this the direct reduction loses its exact product; no run comes near it (a
// six-hour run turns its gates through some 10^4 radians).
constexpr double directReductionLimit = 0x1p+27;

// ln 2 in two parts; the first has 32 significant bits, so k times it is exact.
constexpr double ln2High = 0x1.62e42feep-1;
constexpr double ln2Low = 0x1.a39ef35793c76p-33;
constexpr double log2e = 0x1.71547652b82fep+0;
// e^x overflows a float above about 88.72 and rounds to zero below about -103.97.
constexpr float expOverflow = 89.0f;
constexpr float expUnderflow = -150.0f;

// Rounds to the nearest integer (ties to even) by the 1.5 * 2^52 trick: the addition
// rounds away the fraction. Exact for |t| < 2^51.
double RoundToInteger(double t)
{
    constexpr double shifter = 0x1.8p+52;
    return (t + shifter) - shifter;
}

// Taylor series, summed from the smallest term up (Horner). On |r| <= pi/4 the first
// left-out term is below 2e-14, far under a float's rounding.
double SinKernel(double r)
{
    double z = r * r;
    double p = 1.0 / 6227020800.0;       // 1/13!
    p = p * z - 1.0 / 39916800.0;        // 1/11!
    p = p * z + 1.0 / 362880.0;          // 1/9!
    p = p * z - 1.0 / 5040.0;            // 1/7!
    p = p * z + 1.0 / 120.0;             // 1/5!
    p = p * z - 1.0 / 6.0;               // 1/3!
    return r + (r * z) * p;
}

double CosKernel(double r)
{
    double z = r * r;
    double p = -1.0 / 87178291200.0;     // 1/14!
    p = p * z + 1.0 / 479001600.0;       // 1/12!
    p = p * z - 1.0 / 3628800.0;         // 1/10!
    p = p * z + 1.0 / 40320.0;           // 1/8!
    p = p * z - 1.0 / 720.0;             // 1/6!
    p = p * z + 1.0 / 24.0;              // 1/4!
    p = p * z - 0.5;                     // 1/2!
    return 1.0 + z * p;
}

// x = r + quadrant * pi/2 with |r| <= pi/4 (and a hair).
double ReduceQuarterTurns(float x, int& quadrant)
{
    double v = static_cast<double>(x);
    if (std::fabs(v) >= directReductionLimit) {
        // Not accurate this far out, but the same on every build: fmod is exact.
        v = std::fmod(v, twoPi);
    }
    double k = RoundToInteger(v * twoOverPi);
    quadrant = static_cast<int>(static_cast<int64_t>(k) & 3);
    return (v - k * halfPiHigh) - k * halfPiLow;
}

float QuietNaN()
{
    return std::numeric_limits<float>::quiet_NaN();
}

// The sine at r + quadrant quarter turns, r within an eighth of a turn of zero.
double SinInQuadrant(double r, int quadrant)
{
    switch (quadrant & 3) {
    case 0: return SinKernel(r);
    case 1: return CosKernel(r);
    case 2: return -SinKernel(r);
    default: return -CosKernel(r);
    }
}

}  // namespace

float ScoreSin(float x)
{
    if (!std::isfinite(x)) return QuietNaN();
    int quadrant = 0;
    double r = ReduceQuarterTurns(x, quadrant);
    return static_cast<float>(SinInQuadrant(r, quadrant));
}

// cos(x) = sin(x + a quarter turn): the same kernels, one quadrant on.
float ScoreCos(float x)
{
    if (!std::isfinite(x)) return QuietNaN();
    int quadrant = 0;
    double r = ReduceQuarterTurns(x, quadrant);
    return static_cast<float>(SinInQuadrant(r, quadrant + 1));
}

float ScoreExp(float x)
{
    if (std::isnan(x)) return QuietNaN();
    if (x > expOverflow) return std::numeric_limits<float>::infinity();
    if (x < expUnderflow) return 0.0f;
    double v = static_cast<double>(x);
    double k = RoundToInteger(v * log2e);
    double r = (v - k * ln2High) - k * ln2Low;  // |r| <= ln2 / 2
    // e^r by its Taylor series to r^12/12!, whose first left-out term is below 2e-16.
    double p = 1.0 / 479001600.0;        // 1/12!
    p = p * r + 1.0 / 39916800.0;        // 1/11!
    p = p * r + 1.0 / 3628800.0;         // 1/10!
    p = p * r + 1.0 / 362880.0;          // 1/9!
    p = p * r + 1.0 / 40320.0;           // 1/8!
    p = p * r + 1.0 / 5040.0;            // 1/7!
    p = p * r + 1.0 / 720.0;             // 1/6!
    p = p * r + 1.0 / 120.0;             // 1/5!
    p = p * r + 1.0 / 24.0;              // 1/4!
    p = p * r + 1.0 / 6.0;               // 1/3!
    p = p * r + 0.5;                     // 1/2!
    p = p * r + 1.0;
    p = p * r + 1.0;
    // Times 2^k, made from its bits: exact, since k stays within a double's range.
    uint64_t bits = static_cast<uint64_t>(static_cast<int64_t>(k) + 1023) << 52;
    double scale = 0.0;
    std::memcpy(&scale, &bits, sizeof scale);
    return static_cast<float>(p * scale);
}
