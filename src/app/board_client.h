#pragma once
// The daily board as the game speaks to it (API version 1), without the network:
// the requests' bodies and paths, what an answer means, the player's key and name,
// the runs kept while the board was out of reach, the day's own record and the
// line a player shares. The exchanges themselves are BoardLink's (board_link.h).
//
// Files, beside the other saves:
//   board_key     one line, the player's random key (never shown, never printed)
//   board_queue   the runs kept for later, as a JSON array (at most the last ten)
//   daily.cfg     date=20261215, best=17, attempts=4, rank=12, of=340: today's record

#include "screens/settings.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int queuedRunsKept = 10;
constexpr int boardTopCount = 10;
// A string from the board drawn on screen is at most this long.
constexpr int boardTextMaxLength = 72;

// Which board a run counts on: the UTC day's daily board, or a seed's own.
struct BoardId {
    bool daily = true;
    int date = 0;       // yyyymmdd, daily boards
    uint32_t seed = 0;  // seed boards (and the daily board's seed, for checks)
};

// The address of a call: base ("http://127.0.0.1:8080", a trailing '/' allowed) and
// a path ("/api/v1/health").
std::string BoardUrl(const std::string& base, const std::string& path);
// Whether text may be a board's address: http:// or https:// and a host.
bool LooksLikeBoardUrl(const std::string& text);

std::string StartRunBody(const BoardId& board);
std::string SubmitRunBody(const std::string& token, const std::string& player, const std::string& key,
                          const std::string& replayText);
// "/api/v1/boards/daily/2026-12-15?limit=10", "/api/v1/boards/seed/42?limit=10".
std::string BoardPath(const BoardId& board, int limit);
// The board names each stored run by this many random lower-case hex digits.
constexpr int boardReplayIdLength = 24;
// "/api/v1/replays/0123456789abcdef01234567"; empty when id is not a replay ID.
std::string ReplayPathOf(const std::string& id);
// "2026-12-15".
std::string DateText(int yyyymmdd);

// An answer as the game reads it. Anything that is not the API's JSON, and every
// answer that says "later" (5xx, 429), is OFFLINE; a refusal of the run is REFUSED.
enum class BoardReply { OK, OFFLINE, REFUSED };

struct RunTicket {
    std::string token;
    uint32_t seed = 0;
    int date = 0;
};
BoardReply ReadTicket(int status, const std::string& body, RunTicket& ticket);

struct SubmitOutcome {
    BoardReply reply = BoardReply::OFFLINE;
    std::string reason;  // REFUSED: the board's sentence, limited to the font
    std::string board;   // "daily-2026-12-15"
    int rank = 0;
    int of = 0;
    int sectors = 0;
    int steps = 0;
    bool best = false;   // the run became the player's entry
    bool pending = false;  // OK, but held for a reviewer: no rank until approved
    int aboveRank = 0;     // the entry just above the player's, 0 at rank 1
    int aboveSectors = 0;
};
SubmitOutcome ReadSubmitAnswer(int status, const std::string& body);

struct BoardRow {
    int rank = 0;
    std::string player;  // limited to the font
    int sectors = 0;
    int steps = 0;
    std::string replay;  // "/api/v1/replays/<ID>", or empty when it is not one
};
struct BoardTable {
    int total = 0;
    std::vector<BoardRow> entries;
    bool hasOwn = false;
    BoardRow own;
};
BoardReply ReadBoardAnswer(int status, const std::string& body, BoardTable& table);

// The board's sentence of a refusal, or empty when the body is not one.
std::string RefusalReason(const std::string& body);

// Text for the screen: the characters the game's font has (printable ASCII; lower
// case raised), anything else as '?', at most maxLength characters.
std::string FontSafe(const std::string& text, int maxLength = boardTextMaxLength);

// The player's key: 32 characters of letters, digits, '-' and '_' from the system's
// random generator, made on first use and kept in its own file.
bool ValidPlayerKey(const std::string& key);
std::string NewPlayerKey();
// The key in the file, or a new one written there; empty when none could be made.
std::string LoadOrMakePlayerKey(const char* path);

// A run kept while the board was out of reach.
struct QueuedRun {
    BoardId board;
    std::string token;  // empty when the run started without one
    std::string replay;
    int steps = 0;      // the run's length, for a token asked for later
};
// Keeps the newest queuedRunsKept runs.
void KeepQueuedRun(std::vector<QueuedRun>& queue, const QueuedRun& run);
std::string EncodeQueue(const std::vector<QueuedRun>& queue);
std::vector<QueuedRun> DecodeQueue(const std::string& text);
// Whether a kept run may still be sent: a daily run only on its own UTC day (its
// token, if any, may carry it past midnight; the board judges that).
bool QueuedRunStillOpen(const QueuedRun& run, int todayUtc);

// Today's daily runs, kept even with the board off: a new day starts a new record.
struct DailyRecord {
    int date = 0;
    int best = 0;
    int attempts = 0;
    int rank = 0;  // the player's place on the day's board when last told, 0 when unknown
    int of = 0;
};
DailyRecord ReadDailyRecord(const char* path, int todayUtc);
std::string EncodeDailyRecord(const DailyRecord& record);
// One more daily run of date with this many sectors.
void CountDailyRun(DailyRecord& record, int date, int sectors);

// "1 SECTOR", "17 SECTORS" (or "1 sector", "17 sectors" with the lower-case words).
std::string CountText(int count, const char* one, const char* many);

// "DAZO DAILY 2026-12-15 · 17 SECTORS · RANK 12/340", without the rank when unknown.
std::string ShareLine(int date, int sectors, int rank, int of);

// The detection screen's board line and the standard output's, for a run's outcome.
// boardName is "daily 2026-12-15" or "seed 42".
std::string BoardScreenLine(const SubmitOutcome& outcome, bool daily);
// Under the rank: how many more sectors this run needed to pass the entry above,
// "2 SECTORS TO RANK 1"; empty at rank 1, and for a run not ranked.
std::string BoardGapLine(const SubmitOutcome& outcome);
// Whether the answer is worth "NEW PERSONAL BEST": the run became the player's entry
// with a sector at least; a first entry of none is only a rank.
bool NewPersonalBest(const SubmitOutcome& outcome);
std::string BoardOutputLine(const SubmitOutcome& outcome, const BoardId& board);
