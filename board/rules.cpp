/*
 * Checks the text that arrives with a request and does the calendar arithmetic behind the daily
 * boards. Dates travel as yyyymmdd integers, and date parsing, board windows and the seed lookup
 * all rest on one pair of day-count conversions, so they agree on the calendar. Nothing here keeps
 * state except the lookup of coming daily seeds, which holds one day's table behind a mutex.
 * ParseDecimal and ReadReplayHeader may have written part of their output when they return false,
 * so it counts only after true.
 */
#include "rules.h"

#include "sim/seed.h"

#include <cstdio>
#include <mutex>
#include <unordered_map>

bool ValidPlayerKey(const std::string& key)
{
    if (key.size() < static_cast<size_t>(playerKeyMinLength) || key.size() > static_cast<size_t>(playerKeyMaxLength))
        return false;
    // Only its hash is kept, so any printable text will do: hex, base64 or words.
    for (char c : key) {
        // The range is 0x21 to 0x7E. Bytes above 0x7F fail on either kind of char: as negative
        // values they are below '!', as unsigned ones above '~'.
        if (c < '!' || c > '~') return false;
    }
    return true;
}

namespace {

constexpr int64_t dayMs = 24 * 60 * 60 * 1000LL;

// Days since 1970-01-01 of a proleptic Gregorian date, and back (Hinnant's algorithms).
int64_t DaysFromCivil(int y, int m, int d)
{
    // January and February count to the year before, so a year starts in March and its leap day
    // comes last. For 1970-01-01 that gives year 1969, era 4, yoe 369, doy 306 and doe 135080; 4 *
    // 146097 + 135080 - 719468 is day 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

int64_t FloorDiv(int64_t a, int64_t b)
{
    // Plain division rounds toward zero, which would put the last millisecond of 1969 on day 0.
    // Here -1 / dayMs gives 0 - 1 = -1, the day before the epoch.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

int UtcDateOf(int64_t ms)
{
    int y = 0, m = 0, d = 0;
    CivilFromDays(FloorDiv(ms, dayMs), y, m, d);
    return y * 10000 + m * 100 + d;
}

// The date is not checked: a day past the month's end runs on into the next month, and ParseDate
// relies on that to find it. 20260230 gives the start of 2026-03-02.
int64_t UtcDayStartMs(int yyyymmdd)
{
    return DaysFromCivil(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100) * dayMs;
}

std::string FormatDate(int yyyymmdd)
{
    char text[16];
    snprintf(text, sizeof text, "%04d-%02d-%02d", yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100);
    return text;
}

bool ParseDate(const std::string& text, int& yyyymmdd)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    int parts[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8};
    const int lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; p++) {
        for (int i = 0; i < lengths[p]; i++) {
            char c = text[starts[p] + i];
            if (c < '0' || c > '9') return false;
            parts[p] = parts[p] * 10 + (c - '0');
        }
    }
    if (parts[0] < 1970 || parts[1] < 1 || parts[1] > 12 || parts[2] < 1) return false;
    int date = parts[0] * 10000 + parts[1] * 100 + parts[2];
    // A day past the month's end comes back as another date.
    if (UtcDateOf(UtcDayStartMs(date)) != date) return false;
    yyyymmdd = date;
    return true;
}

bool DailyBoardOpen(int yyyymmdd, int64_t nowMs)
{
    const int64_t start = UtcDayStartMs(yyyymmdd);
    // The end is exclusive: the board takes runs for 24 hours and 10 minutes, and the first
    // millisecond after that is too late.
    return nowMs >= start && nowMs < start + dayMs + dailyGraceMs;
}

bool FlownInTime(int64_t issuedMs, int64_t submittedMs, int steps)
{
    // At 60 steps a second, 3600 steps are 60000 ms, so the submission must come at least 57000 ms
    // after the token. The product is taken in 64 bits because steps * 1000 can pass an int.
    const int64_t flightMs = static_cast<int64_t>(steps) * 1000 / 60;
    return submittedMs - issuedMs >= flightMs - networkMarginMs;
}

std::string DailyBoardName(int yyyymmdd)
{
    return "daily-" + FormatDate(yyyymmdd);
}

std::string SeedBoardName(uint32_t seed)
{
    return "seed-" + std::to_string(seed);
}

std::string CanonicalPlayerName(const std::string& name)
{
    std::string canonical;
    for (char c : name) {
        // Lower case is folded and everything but ASCII letters and digits is dropped, so "a-lice
        // 7" becomes "ALICE7" and a name of marks alone becomes empty. Callers must handle the
        // empty result.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) canonical += c;
    }
    return canonical;
}

int FutureDailyDateOfSeed(uint32_t seed, int today)
{
    // The seeds of the coming year, worked out once a day.
    static std::mutex lock;
    static int cachedToday = 0;
    static std::unordered_map<uint32_t, int> dateOfSeed;
    std::lock_guard<std::mutex> hold(lock);
    // The table holds for one value of `today`; another value rebuilds it whole, under the lock.
    // cachedToday is set only after the loop, so a rebuild cut short by an exception is done
    // again.
    if (cachedToday != today) {
        dateOfSeed.clear();
        const int64_t start = UtcDayStartMs(today);
        // Counting down from the farthest day lets a nearer date overwrite a farther one. Today's
        // own seed is left out, since the loop stops at 1.
        for (int day = futureDailyDaysRefused; day >= 1; day--) {
            const int date = UtcDateOf(start + static_cast<int64_t>(day) * dayMs);
            dateOfSeed[DailySeedOf(date)] = date;  // the nearest date wins a shared seed
        }
        cachedToday = today;
    }
    auto it = dateOfSeed.find(seed);
    return it == dateOfSeed.end() ? 0 : it->second;
}

bool ParseDecimal(const std::string& text, uint64_t maxValue, uint64_t& value)
{
    // Ten digits come to at most 9999999999, so the sum below cannot overflow before it is
    // compared with maxValue. Leading zeros count toward the ten.
    if (text.empty() || text.size() > 10) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value <= maxValue;
}

namespace {

// The line of `text` starting at `at`, without its newline; `at` moves past it.
bool NextLine(const std::string& text, size_t& at, std::string& line)
{
    if (at >= text.size()) return false;
    size_t end = text.find('\n', at);
    // A last line without its newline is refused, so a number cut off in the middle is not read as
    // a shorter one.
    if (end == std::string::npos) return false;
    line = text.substr(at, end - at);
    at = end + 1;
    return true;
}

}  // namespace

bool ReadReplayHeader(const std::string& text, ReplayHeader& header)
{
    // The header's fields come first and in this order in every format.
    size_t at = 0;
    std::string line;
    uint64_t value = 0;
    if (!NextLine(text, at, line) || line.rfind("DAZO-REPLAY ", 0) != 0 || !ParseDecimal(line.substr(12), 99, value))
        return false;
    header.format = static_cast<int>(value);
    if (!NextLine(text, at, line) || line.rfind("game ", 0) != 0 || line.size() > 5 + 32) return false;
    header.gameVersion = line.substr(5);
    if (!NextLine(text, at, line) || line.rfind("seed ", 0) != 0 ||
        !ParseDecimal(line.substr(5), 0xFFFFFFFFull, value))
        return false;
    header.seed = static_cast<uint32_t>(value);
    // The steps line must be among the next four, so at most three other lines may stand before
    // it. They are passed over unread.
    for (int skipped = 0; skipped < 4; skipped++) {
        if (!NextLine(text, at, line)) return false;
        if (line.rfind("steps ", 0) == 0) {
            if (!ParseDecimal(line.substr(6), 0x7FFFFFFFull, value)) return false;
            header.steps = static_cast<int>(value);
            return true;
        }
    }
    return false;
}

bool ValidReplayId(const std::string& id)
{
    if (id.size() != static_cast<size_t>(replayIdHexDigits)) return false;
    for (char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}
