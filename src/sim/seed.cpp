#include "sim/seed.h"

#include <chrono>
#include <ctime>
#include <random>

namespace {

uint32_t SplitMix32(uint32_t& x)
{
    x += 0x9E3779B9u;
    uint32_t z = x;
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    return z ^ (z >> 16);
}

uint32_t RotateLeft(uint32_t x, int k)
{
    return (x << k) | (x >> (32 - k));
}

}  // namespace

void RunRandom::Seed(uint32_t seed)
{
    uint32_t x = seed;
    for (uint32_t& word : state) word = SplitMix32(x);
}

uint32_t RunRandom::Next()
{
    uint32_t result = RotateLeft(state[1] * 5u, 7) * 9u;
    uint32_t t = state[1] << 9;
    state[2] ^= state[0];
    state[3] ^= state[1];
    state[1] ^= state[2];
    state[0] ^= state[3];
    state[2] ^= t;
    state[3] = RotateLeft(state[3], 11);
    return result;
}

int RunRandom::Range(int min, int max)
{
    if (min > max) {
        int swap = min;
        min = max;
        max = swap;
    }
    // Scaling the 32-bit draw onto the span keeps every value equally likely to
    // within one part in four billion for the game's small spans.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min) + 1u;
    uint64_t offset = (static_cast<uint64_t>(Next()) * span) >> 32;
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(offset));
}

uint32_t DailySeed(int year, int month, int day)
{
    // The date's digits through the same mixer the generator seeds with, so nearby
    // days give unrelated seeds.
    uint32_t x = static_cast<uint32_t>(year * 10000 + month * 100 + day) ^ 0x44415A4Fu;  // "DAZO"
    SplitMix32(x);
    return SplitMix32(x);
}

uint32_t DailySeedOf(int yyyymmdd)
{
    return DailySeed(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100);
}

int TodayUtc()
{
    std::time_t now = std::time(nullptr);
    std::tm utc = {};
    // gmtime's buffer is shared, but the game asks from one thread only.
    if (const std::tm* t = std::gmtime(&now)) utc = *t;
    return (utc.tm_year + 1900) * 10000 + (utc.tm_mon + 1) * 100 + utc.tm_mday;
}

uint32_t FreshSeed()
{
    std::random_device device;
    uint32_t x = device() ^ static_cast<uint32_t>(
                                std::chrono::steady_clock::now().time_since_epoch().count());
    return SplitMix32(x);
}
