#pragma once
// The client's address as the access log shows it: an HMAC-SHA-256 under a random
// key that lives in memory only and is replaced at each UTC midnight. One address
// gives one name all day, so a log line can be put beside the others of that day,
// and never the same name on another day; nothing can turn it back into the address.

#include <cstdint>
#include <mutex>
#include <string>

// Hex digits of the HMAC that a log line shows: 64 bits, plenty to tell a day's
// clients apart.
constexpr size_t addressHashHexDigits = 16;

class AddressHash {
public:
    // `nowMs`: milliseconds since the Unix epoch; the key is new on another UTC day.
    std::string Of(const std::string& address, int64_t nowMs);

private:
    std::mutex lock;
    int day = 0;  // yyyymmdd of the key
    std::string key;
};
