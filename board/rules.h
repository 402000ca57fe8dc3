#pragma once
// The board's rules that need no database and no network: keys, the daily board's
// window and the run's time against its token. Names and the order of a board are
// the game's as well: sim/rulebook.h. Times are milliseconds since the Unix epoch,
// passed in, so tests can name any.

#include "sim/rulebook.h"

#include <cstdint>
#include <string>

constexpr int playerKeyMinLength = 16;
constexpr int playerKeyMaxLength = 128;
// A daily board still takes a run for this long past its day's end (UTC midnight),
// so a run that was in the air at midnight counts.
constexpr int64_t dailyGraceMs = 10 * 60 * 1000;
// The submission may come this much sooner than the run's steps at 60 a second
// after its token: the token is asked for while the run starts, over the network.
constexpr int64_t networkMarginMs = 3000;
// A token is good for the longest run a replay may hold and an hour of pauses.
constexpr int64_t tokenLifetimeMs = (6 + 1) * 60 * 60 * 1000LL;
// Requests over this size are refused whole (413).
constexpr size_t bodyMaxBytes = 256 * 1024;
// Submissions from one address within a minute.
constexpr int submissionsPerMinute = 30;
constexpr int64_t rateWindowMs = 60 * 1000;
// The longest board a read returns.
constexpr int boardDefaultLimit = 10;
constexpr int boardMaxLimit = 100;

// The game's random key: 16 to 128 printable ASCII characters, no space.
bool ValidPlayerKey(const std::string& key);

// A yyyymmdd date of the UTC calendar for a time, and the time its day starts.
int UtcDateOf(int64_t ms);
int64_t UtcDayStartMs(int yyyymmdd);
// "2026-12-15" and back; false for anything that is not a real date in that form.
std::string FormatDate(int yyyymmdd);
bool ParseDate(const std::string& text, int& yyyymmdd);

// Whether the daily board of a date still takes runs at a time.
bool DailyBoardOpen(int yyyymmdd, int64_t nowMs);
// Whether a run of `steps` steps could have been flown between its token's issue
// and its submission.
bool FlownInTime(int64_t issuedMs, int64_t submittedMs, int steps);

// A decimal of at most ten digits without a sign, at most `maxValue`: the form of every
// count and seed a request or a replay's header gives.
bool ParseDecimal(const std::string& text, uint64_t maxValue, uint64_t& value);

// "daily-2026-12-15" and "seed-42".
std::string DailyBoardName(int yyyymmdd);
std::string SeedBoardName(uint32_t seed);

// --- Fair play ---

// A name's form for ownership: its letters and digits only, so that "A L I C E",
// "A-LICE" and "ALICE" are one name (names are upper case already).
std::string CanonicalPlayerName(const std::string& name);

// Daily seeds are computable for any date, so a seed board could be used to practise a
// day before it opens. Seeds of daily boards this many days ahead are refused.
constexpr int futureDailyDaysRefused = 366;
// The date (yyyymmdd) of the daily board not yet open, within futureDailyDaysRefused
// days after `today`, whose seed is `seed`; 0 when there is none.
int FutureDailyDateOfSeed(uint32_t seed, int today);

// What a replay's first lines claim, read without decoding its input: enough to refuse
// a run for its seed, version, format or length before anything costly.
struct ReplayHeader {
    int format = 0;
    std::string gameVersion;
    uint32_t seed = 0;
    int steps = 0;
};
// False when the text does not begin as a replay does.
bool ReadReplayHeader(const std::string& text, ReplayHeader& header);

// Public replay IDs: random, so that nobody can list or count another player's runs.
constexpr int replayIdHexDigits = 24;  // 96 bits
bool ValidReplayId(const std::string& id);

// Per address and minute, within each instance: the flights' CPU time.
constexpr int64_t flightBudgetMsPerMinute = 3000;
