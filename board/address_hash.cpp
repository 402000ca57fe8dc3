/*
 * Names an address by a shortened HMAC under the day's key, copying that key under the lock and
 * hashing outside it.
 */
#include "address_hash.h"

#include "rules.h"
#include "token.h"

std::string AddressHash::Of(const std::string& address, int64_t nowMs)
{
    const int today = UtcDateOf(nowMs);
    std::string current;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (today != day || key.empty()) {
            key = NewSecret();
            day = today;
        }
        current = key;
    }
    return HmacHex(current, address).substr(0, addressHashHexDigits);
}
