#pragma once
// The run's own random numbers: every gate of a run comes from a generator seeded by
// a 32-bit run seed, so the same seed lays out the same field on every machine. Also
// the seeds themselves: a fresh one for each run, and the day's for the daily run.

#include <cstdint>

// xoshiro128** seeded through splitmix32: small, fast and the same everywhere,
// unlike the C library's rand or raylib's generator, which the game keeps for the
// sound's noise and the dust. The ship's looks (its roll's direction, its exhaust)
// draw from a RunRandom of their own, never from the gate field's.
class RunRandom {
public:
    explicit RunRandom(uint32_t seed = 0) { Seed(seed); }
    void Seed(uint32_t seed);
    uint32_t Next();
    // An integer from min to max, both included (either order), like GetRandomValue.
    int Range(int min, int max);

private:
    uint32_t state[4] = {};
};

// The daily run's seed for a date of the UTC calendar; the same for every player.
uint32_t DailySeed(int year, int month, int day);
// Today's date in UTC as yyyymmdd, for the daily run's seed and its label.
int TodayUtc();
// The seed of the daily run of a yyyymmdd date.
uint32_t DailySeedOf(int yyyymmdd);
// A seed for a run nobody asked to repeat.
uint32_t FreshSeed();
