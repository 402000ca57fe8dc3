#include "rules.h"

#include <cstdio>

bool ValidPlayerKey(const std::string& key)
{
    if (key.size() < static_cast<size_t>(playerKeyMinLength) || key.size() > static_cast<size_t>(playerKeyMaxLength))
        return false;
    // Only its hash is kept, so any printable text will do: hex, base64 or words.
    for (char c : key) {
        if (c < '!' || c > '~') return false;
    }
    return true;
}

namespace {

constexpr int64_t dayMs = 24 * 60 * 60 * 1000LL;

// Days since 1970-01-01 of a proleptic Gregorian date, and back (Hinnant's algorithms).
int64_t DaysFromCivil(int y, int m, int d)
{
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
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

int UtcDateOf(int64_t ms)
{
    int y = 0, m = 0, d = 0;
    CivilFromDays(FloorDiv(ms, dayMs), y, m, d);
    return y * 10000 + m * 100 + d;
}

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
    return nowMs >= start && nowMs < start + dayMs + dailyGraceMs;
}

bool FlownInTime(int64_t issuedMs, int64_t submittedMs, int steps)
{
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
