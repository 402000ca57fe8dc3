/*
 * Holds each address hash to a sliding minute of submissions and flight CPU time, in one map
 * behind a mutex. Both checks drop the address's outdated records before they count. The budget is
 * asked for before a flight and charged after it, so a flight that overruns the limit still
 * finishes and the next one is refused.
 */
#include "address_limits.h"

#include "rules.h"
#include "token.h"

AddressLimits::AddressLimits(int submissionsPerMinute, int64_t flightMsPerMinute)
    : submissionsPerMinute(submissionsPerMinute), flightMsPerMinute(flightMsPerMinute)
{
}

std::string AddressLimits::HashOf(const std::string& address, int64_t nowMs)
{
    return hash.Of(address, nowMs);
}

void AddressLimits::Expire(Usage& entry, int64_t nowMs)
{
    const int64_t windowStart = nowMs - rateWindowMs;
    while (!entry.submissions.empty() && entry.submissions.front() <= windowStart) entry.submissions.pop_front();
    while (!entry.flights.empty() && entry.flights.front().first <= windowStart) {
        // Lowered with each record dropped, so the sum matches the flights left and no check has
        // to add them up.
        entry.flightMicroseconds -= entry.flights.front().second;
        entry.flights.pop_front();
    }
}

void AddressLimits::SweepLocked(int64_t nowMs)
{
    // Now and then every address's old counts go, so the table holds a minute's addresses.
    if (++calls % 256 != 0) return;
    for (auto it = usage.begin(); it != usage.end();) {
        Expire(it->second, nowMs);
        if (it->second.submissions.empty() && it->second.flights.empty()) {
            it = usage.erase(it);
        } else {
            ++it;
        }
    }
}

bool AddressLimits::AllowSubmission(const std::string& addressHash, int64_t nowMs)
{
    std::lock_guard<std::mutex> hold(lock);
    SweepLocked(nowMs);
    Usage& entry = usage[addressHash];
    Expire(entry, nowMs);
    // With a limit of 3, the fourth call within the window finds 3 times stored and is refused
    // unstored, so retrying does not lengthen the wait.
    if (static_cast<int>(entry.submissions.size()) >= submissionsPerMinute) return false;
    entry.submissions.push_back(nowMs);
    return true;
}

bool AddressLimits::FlightBudgetLeft(const std::string& addressHash, int64_t nowMs)
{
    std::lock_guard<std::mutex> hold(lock);
    auto it = usage.find(addressHash);
    if (it == usage.end()) return true;
    Expire(it->second, nowMs);
    // The budget is in milliseconds, the sum in microseconds: a budget of 2000 is spent at
    // 2000000.
    return it->second.flightMicroseconds < flightMsPerMinute * 1000;
}

void AddressLimits::ChargeFlight(const std::string& addressHash, int64_t nowMs, int64_t cpuMicroseconds)
{
    std::lock_guard<std::mutex> hold(lock);
    Usage& entry = usage[addressHash];
    entry.flights.emplace_back(nowMs, cpuMicroseconds);
    entry.flightMicroseconds += cpuMicroseconds;
}

size_t AddressLimits::Tracked()
{
    std::lock_guard<std::mutex> hold(lock);
    return usage.size();
}
