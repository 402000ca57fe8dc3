#pragma once
// What each address may ask of one instance within a minute: a number of submissions
// and an amount of the flights' CPU time. Kept in memory only, under a hash whose key
// lives in memory too and changes every day, so nothing of an address is ever written
// down. Each instance keeps its own count: behind a proxy that spreads requests over
// N instances, an address gets up to N times the limits.

#include "address_hash.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

class AddressLimits {
public:
    AddressLimits(int submissionsPerMinute, int64_t flightMsPerMinute);

    // A short hash of an address, for the limits and the log; the same address gives
    // the same hash on one instance within one UTC day.
    std::string HashOf(const std::string& address, int64_t nowMs);
    // Counts a submission and says whether it is within the minute's number; one over
    // the limit is not counted.
    bool AllowSubmission(const std::string& addressHash, int64_t nowMs);
    // Whether the address's flights of the last minute left any of its budget.
    bool FlightBudgetLeft(const std::string& addressHash, int64_t nowMs);
    void ChargeFlight(const std::string& addressHash, int64_t nowMs, int64_t cpuMicroseconds);
    // Addresses tracked now, for the tests that hold the memory bounded.
    size_t Tracked();

private:
    struct Usage {
        std::deque<int64_t> submissions;                  // times within the window
        std::deque<std::pair<int64_t, int64_t>> flights;  // (time, CPU microseconds)
        int64_t flightMicroseconds = 0;                   // their sum
    };
    void Expire(Usage& usage, int64_t nowMs);
    void SweepLocked(int64_t nowMs);

    const int submissionsPerMinute;
    const int64_t flightMsPerMinute;
    std::mutex lock;
    std::unordered_map<std::string, Usage> usage;
    unsigned calls = 0;
    // The one hash of an address that the log shows too (routes.h), so that a refusal
    // and its request's access line name the client alike.
    AddressHash hash;
};
