/*
 * Builds the paths and JSON bodies for an online score board, reads its answers, and turns the
 * outcomes into lines of text; it sends nothing itself, so callers pass in each status and body.
 * The answer readers first ask whether the status is a refusal with a stated reason, then check
 * the fields, and report whatever does not fit as offline. Text from the board passes through
 * FontSafe before it is kept for display. The rest looks after local state: the player key, the
 * queue of runs and the daily record, where unusable saved data is replaced, skipped or reset
 * instead of raising an error.
 */
#include "app/board_client.h"

#include "platform/http.h"
#include "platform/platform.h"
#include "screens/settings.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using nlohmann::json;

namespace {

constexpr int playerKeyLength = 32;   // characters, 6 random bits each
constexpr int playerKeyMinLength = 16;  // what the board takes
constexpr int playerKeyMaxLength = 128;
// Must stay exactly 64 characters long: NewPlayerKey indexes it with six bits, and ValidPlayerKey
// accepts only what it contains.
constexpr const char* keyAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr int httpCreated = 201;
constexpr int httpAccepted = 202;  // held for review
constexpr int httpTooMany = 429;

// A JSON string of text. The game writes its few bodies itself, so the parser's
// serializer never reaches the browser's page; bytes past ASCII pass as they are.
std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    // The bytes are taken as unsigned, because a signed char would make those from 0x80 up
    // negative and send them into the control character branch.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out + "\"";
}

// Parsed without exceptions: anything that is not JSON comes back discarded.
json Parse(const std::string& body)
{
    // A discarded value is neither an object nor an array, so the type checks in the callers catch
    // bad input without a separate test.
    return json::parse(body, nullptr, false);
}

// Writes value only on success, so a missing or unfit field leaves what the caller had there. A
// number such as 4294967296 is refused by the range check instead of being cut down to 0.
bool ReadInt(const json& object, const char* name, int& value)
{
    auto it = object.find(name);
    if (it == object.end() || !it->is_number_integer()) return false;
    long long v = it->get<long long>();
    if (v < -2147483647LL || v > 2147483647LL) return false;
    value = static_cast<int>(v);
    return true;
}

bool ReadText(const json& object, const char* name, std::string& value)
{
    auto it = object.find(name);
    if (it == object.end() || !it->is_string()) return false;
    value = it->get<std::string>();
    return true;
}

bool ParseDateText(const std::string& text, int& yyyymmdd)
{
    int y = 0, m = 0, d = 0;
    char tail = 0;
    // The trailing %c has to find nothing: exactly three conversions mean that the text ended with
    // the day. "2024-05-17" gives 20240517, a form in which a later date is also a larger number.
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return false;
    if (m < 1 || m > 12 || d < 1 || d > 31) return false;
    yyyymmdd = y * 10000 + m * 100 + d;
    return true;
}

// The board's replay links are "/api/v1/replays/" and a replay ID; nothing else is
// ever followed.
std::string CheckedReplayLink(const std::string& link)
{
    const std::string prefix = "/api/v1/replays/";
    if (link.compare(0, prefix.size(), prefix) != 0) return std::string();
    // The path is rebuilt from the checked ID instead of passing the link on, so a query or a
    // further path segment after the ID makes the result empty.
    return ReplayPathOf(link.substr(prefix.size()));
}

// The four fields of the rank line are required, the replay is not: a missing or malformed link
// leaves row.replay empty and the row still counts. Use row only when this returns true, since a
// late failure leaves it partly filled.
bool ReadRow(const json& entry, BoardRow& row)
{
    if (!entry.is_object()) return false;
    std::string player, replay;
    if (!ReadInt(entry, "rank", row.rank) || !ReadText(entry, "player", player) ||
        !ReadInt(entry, "sectors", row.sectors) || !ReadInt(entry, "steps", row.steps))
        return false;
    row.player = FontSafe(player, playerNameMaxLength);
    row.replay = ReadText(entry, "replay", replay) ? CheckedReplayLink(replay) : std::string();
    return true;
}

// A refusal carries {"error": "..."}; "later" answers (5xx, 429) are not refusals.
bool IsRefusal(int status, const std::string& body, std::string& reason)
{
    // A 4xx answer without a readable error sentence, such as a proxy's HTML page, also returns
    // false, and the readers then report it as offline.
    if (status < 400 || status >= 500 || status == httpTooMany) return false;
    reason = RefusalReason(body);
    return !reason.empty();
}

}  // namespace

// Slashes at the end of base are dropped because the paths built here bring their own leading
// slash.
std::string BoardUrl(const std::string& base, const std::string& path)
{
    std::string url = base;
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url + path;
}

// Demands a lower-case scheme with at least one character after it, and visible ASCII (33 to 126)
// throughout, so spaces, line breaks and control characters are turned down.
bool LooksLikeBoardUrl(const std::string& text)
{
    const char* schemes[] = {"http://", "https://"};
    for (const char* scheme : schemes) {
        size_t n = std::strlen(scheme);
        if (text.size() > n && text.compare(0, n, scheme) == 0) {
            for (char c : text)
                if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 127) return false;
            return true;
        }
    }
    return false;
}

// A daily request names no seed; the seed to fly comes back in the ticket that ReadTicket reads.
std::string StartRunBody(const BoardId& board)
{
    if (board.daily) return "{\"board\":\"daily\"}";
    return "{\"board\":\"seed\",\"seed\":" + std::to_string(board.seed) + "}";
}

// All four texts go through JsonString, so quotes or line breaks in the replay cannot end a string
// early.
std::string SubmitRunBody(const std::string& token, const std::string& player, const std::string& key,
                          const std::string& replayText)
{
    return "{\"token\":" + JsonString(token) + ",\"player\":" + JsonString(player) + ",\"key\":" + JsonString(key) +
           ",\"replay\":" + JsonString(replayText) + "}";
}

// The reverse of ParseDateText: 20240517 is split by division and remainder into 2024, 05 and 17,
// padded with zeros.
std::string DateText(int yyyymmdd)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", yyyymmdd / 10000 % 10000, yyyymmdd / 100 % 100,
                  yyyymmdd % 100);
    return text;
}

std::string BoardPath(const BoardId& board, int limit)
{
    std::string path = board.daily ? "/api/v1/boards/daily/" + DateText(board.date)
                                    : "/api/v1/boards/seed/" + std::to_string(board.seed);
    return path + "?limit=" + std::to_string(limit);
}

// Takes only lower-case hex of the exact length, which leaves no room for a slash, dot or question
// mark in the path. An empty result means that the ID was not valid.
std::string ReplayPathOf(const std::string& id)
{
    if (id.size() != static_cast<size_t>(boardReplayIdLength)) return std::string();
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::string();
    return "/api/v1/replays/" + id;
}

// The ticket is filled while the checks run, so its contents count only when the reply is OK.
BoardReply ReadTicket(int status, const std::string& body, RunTicket& ticket)
{
    std::string reason;
    if (IsRefusal(status, body, reason)) return BoardReply::REFUSED;
    if (status != 200) return BoardReply::OFFLINE;
    json answer = Parse(body);
    std::string date;
    auto seed = answer.is_object() ? answer.find("seed") : answer.end();
    // The order matters: each test guards the next, so seed is compared with end before it is
    // dereferenced. A seed of 4294967295 passes and 4294967296 does not, which keeps the cast to
    // 32 bits below lossless.
    if (!answer.is_object() || !ReadText(answer, "token", ticket.token) || ticket.token.empty() ||
        seed == answer.end() || !seed->is_number_unsigned() || seed->get<uint64_t>() > 0xFFFFFFFFull ||
        !ReadText(answer, "date", date) || !ParseDateText(date, ticket.date))
        return BoardReply::OFFLINE;
    ticket.seed = static_cast<uint32_t>(seed->get<uint64_t>());
    return BoardReply::OK;
}

// The reply becomes OK only after every required field has been read; the early returns hand back
// the reply that SubmitOutcome starts with, even if some numbers are already filled in.
SubmitOutcome ReadSubmitAnswer(int status, const std::string& body)
{
    SubmitOutcome outcome;
    if (IsRefusal(status, body, outcome.reason)) {
        outcome.reply = BoardReply::REFUSED;
        return outcome;
    }
    json answer = Parse(body);
    std::string board;
    if (status == httpAccepted) {
        // Stored, but shown only once a person has looked at it.
        auto pending = answer.is_object() ? answer.find("pending") : answer.end();
        if (pending == answer.end() || !pending->is_boolean() || !pending->get<bool>() ||
            !ReadText(answer, "board", board) || !ReadInt(answer, "sectors", outcome.sectors) ||
            !ReadInt(answer, "steps", outcome.steps))
            return outcome;
        outcome.pending = true;
        outcome.board = FontSafe(board);
        outcome.reply = BoardReply::OK;
        return outcome;
    }
    if (status != httpCreated) return outcome;
    // A rank must lie between 1 and the size of the board, so rank 5 of 3 is not taken as an
    // answer.
    if (!answer.is_object() || !ReadText(answer, "board", board) || !ReadInt(answer, "rank", outcome.rank) ||
        !ReadInt(answer, "of", outcome.of) || !ReadInt(answer, "sectors", outcome.sectors) ||
        !ReadInt(answer, "steps", outcome.steps) || outcome.rank < 1 || outcome.of < outcome.rank)
        return outcome;
    auto best = answer.find("best");
    outcome.best = best != answer.end() && best->is_boolean() && best->get<bool>();
    // The entry above is extra: an answer without it, or with one that does not fit,
    // is still a rank.
    auto above = answer.find("above");
    int aboveRank = 0;
    int aboveSectors = 0;
    // Only the direct neighbour is accepted: rank 5 needs an entry with rank 4. For rank 1 the
    // neighbour would be 0, which the lower bound rejects, so the leader gets none.
    if (above != answer.end() && above->is_object() && ReadInt(*above, "rank", aboveRank) &&
        ReadInt(*above, "sectors", aboveSectors) && aboveRank == outcome.rank - 1 && aboveRank >= 1 &&
        aboveSectors >= 0) {
        outcome.aboveRank = aboveRank;
        outcome.aboveSectors = aboveSectors;
    }
    outcome.board = FontSafe(board);
    outcome.reply = BoardReply::OK;
    return outcome;
}

BoardReply ReadBoardAnswer(int status, const std::string& body, BoardTable& table)
{
    std::string reason;
    if (IsRefusal(status, body, reason)) return BoardReply::REFUSED;
    if (status != 200) return BoardReply::OFFLINE;
    json answer = Parse(body);
    if (!answer.is_object() || !ReadInt(answer, "total", table.total)) return BoardReply::OFFLINE;
    auto entries = answer.find("entries");
    if (entries == answer.end() || !entries->is_array()) return BoardReply::OFFLINE;
    table.entries.clear();
    for (const json& entry : *entries) {
        BoardRow row;
        // One unreadable row rejects the whole answer, even a row past boardTopCount that would
        // not be stored. The entries read so far stay in the table, so use it only on OK.
        if (!ReadRow(entry, row)) return BoardReply::OFFLINE;
        if (static_cast<int>(table.entries.size()) < boardTopCount) table.entries.push_back(row);
    }
    auto own = answer.find("own");
    // The player's own row is optional; if it is absent or malformed the table is still good, just
    // without it.
    table.hasOwn = own != answer.end() && ReadRow(*own, table.own);
    return BoardReply::OK;
}

// Returns an empty string when there is no usable sentence, which IsRefusal takes as no refusal.
// "Token expired. " comes out as "TOKEN EXPIRED".
std::string RefusalReason(const std::string& body)
{
    json answer = Parse(body);
    std::string sentence;
    if (!answer.is_object() || !ReadText(answer, "error", sentence) || sentence.empty()) return std::string();
    // The sentence's full stop is the screen's clutter.
    while (!sentence.empty() && (sentence.back() == '.' || sentence.back() == ' ')) sentence.pop_back();
    return FontSafe(sentence);
}

// Works byte by byte, so an accented letter of two UTF-8 bytes becomes two question marks and
// counts twice towards maxLength.
std::string FontSafe(const std::string& text, int maxLength)
{
    std::string safe;
    for (unsigned char c : text) {
        if (static_cast<int>(safe.size()) >= maxLength) break;
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
        safe.push_back(c >= 32 && c < 127 ? static_cast<char>(c) : '?');
    }
    return safe;
}

bool ValidPlayerKey(const std::string& key)
{
    if (key.size() < static_cast<size_t>(playerKeyMinLength) || key.size() > static_cast<size_t>(playerKeyMaxLength))
        return false;
    // strchr also finds the terminator of the alphabet, so a zero byte inside the key needs its
    // own test.
    for (char c : key)
        if (std::strchr(keyAlphabet, c) == nullptr || c == 0) return false;
    return true;
}

std::string NewPlayerKey()
{
    unsigned char bytes[playerKeyLength] = {};
    if (!SecureRandomBytes(bytes, playerKeyLength)) return std::string();
    std::string key;
    // 256 is a multiple of 64, so the mask favours no character: each one stands for four byte
    // values. Byte 200 gives index 8, the letter I.
    for (unsigned char b : bytes) key.push_back(keyAlphabet[b & 63]);
    return key;
}

std::string LoadOrMakePlayerKey(const char* path)
{
    if (std::FILE* file = OpenSaveFileForReading(path)) {
        // Room for the longest key, a CR LF ending and the terminator. A longer line is cut at 131
        // characters, still too long to pass as a key.
        char line[playerKeyMaxLength + 4] = {};
        bool read = std::fgets(line, sizeof line, file) != nullptr;
        std::fclose(file);
        std::string key = read ? line : "";
        while (!key.empty() && (key.back() == '\n' || key.back() == '\r')) key.pop_back();
        if (ValidPlayerKey(key)) return key;
    }
    // Reached when the file is missing or holds no valid key; in the second case the save below
    // replaces its content.
    std::string key = NewPlayerKey();
    if (key.empty()) return key;
    // A key that cannot be kept would make every run a new player: no key, no board.
    if (SaveFile(path, (key + "\n").c_str()) != SaveResult::SAVED) return std::string();
    return key;
}

// New runs go to the back and the oldest fall off the front once there are more than
// queuedRunsKept.
void KeepQueuedRun(std::vector<QueuedRun>& queue, const QueuedRun& run)
{
    queue.push_back(run);
    if (static_cast<int>(queue.size()) > queuedRunsKept)
        queue.erase(queue.begin(), queue.end() - queuedRunsKept);
}

std::string EncodeQueue(const std::vector<QueuedRun>& queue)
{
    std::string text = "[";
    for (const QueuedRun& run : queue) {
        // The text is longer than the opening bracket once an entry has been written, so the first
        // one gets no comma.
        if (text.size() > 1) text += ",";
        text += "{\"board\":" + JsonString(run.board.daily ? "daily" : "seed") +
                ",\"date\":" + std::to_string(run.board.date) + ",\"seed\":" + std::to_string(run.board.seed) +
                ",\"token\":" + JsonString(run.token) + ",\"steps\":" + std::to_string(run.steps) +
                ",\"replay\":" + JsonString(run.replay) + "}";
    }
    return text + "]\n";
}

// An entry that does not fit is skipped and the others survive; text that is not a JSON array
// gives an empty queue. Going through KeepQueuedRun holds a longer saved list to the newest runs.
std::vector<QueuedRun> DecodeQueue(const std::string& text)
{
    std::vector<QueuedRun> queue;
    json runs = Parse(text);
    if (!runs.is_array()) return queue;
    for (const json& entry : runs) {
        QueuedRun run;
        std::string kind;
        if (!entry.is_object() || !ReadText(entry, "board", kind) || (kind != "daily" && kind != "seed") ||
            !ReadInt(entry, "date", run.board.date) || !ReadText(entry, "token", run.token) ||
            !ReadInt(entry, "steps", run.steps) || !ReadText(entry, "replay", run.replay))
            continue;
        auto seed = entry.find("seed");
        if (seed == entry.end() || !seed->is_number_unsigned() || seed->get<uint64_t>() > 0xFFFFFFFFull) continue;
        run.board.daily = kind == "daily";
        run.board.seed = static_cast<uint32_t>(seed->get<uint64_t>());
        KeepQueuedRun(queue, run);
    }
    return queue;
}

// Seed runs do not expire. A daily run dated today is open even without a token, while one dated
// after todayUtc is not open at all.
bool QueuedRunStillOpen(const QueuedRun& run, int todayUtc)
{
    if (!run.board.daily) return true;
    if (run.board.date == todayUtc) return true;
    // Past its day, only its own token can still carry it, within the board's grace.
    return !run.token.empty() && run.board.date < todayUtc;
}

DailyRecord ReadDailyRecord(const char* path, int todayUtc)
{
    DailyRecord record;
    record.date = todayUtc;
    std::FILE* file = OpenSaveFileForReading(path);
    if (file == nullptr) return record;
    DailyRecord kept;
    char line[64];
    // Each line is tried against every name, so the order in the file does not matter, unknown
    // lines are ignored and a missing one keeps its default.
    while (std::fgets(line, sizeof line, file) != nullptr) {
        int value = 0;
        if (std::sscanf(line, "date=%d", &value) == 1) kept.date = value;
        if (std::sscanf(line, "best=%d", &value) == 1) kept.best = value;
        if (std::sscanf(line, "attempts=%d", &value) == 1) kept.attempts = value;
        if (std::sscanf(line, "rank=%d", &value) == 1) kept.rank = value;
        if (std::sscanf(line, "of=%d", &value) == 1) kept.of = value;
    }
    std::fclose(file);
    // Yesterday's record is not today's.
    if (kept.date != todayUtc || kept.best < 0 || kept.attempts < 0) return record;
    // A rank that does not fit, such as 7 of 5, is cleared on its own; best and attempts are kept.
    if (kept.rank < 0 || kept.of < kept.rank) kept.rank = kept.of = 0;
    return kept;
}

std::string EncodeDailyRecord(const DailyRecord& record)
{
    // Five numbers of up to 11 characters and 32 characters of names and line ends make 87, so
    // nothing is cut. The names must match those ReadDailyRecord looks for.
    char text[160];
    std::snprintf(text, sizeof text, "date=%d\nbest=%d\nattempts=%d\nrank=%d\nof=%d\n", record.date, record.best,
                  record.attempts, record.rank, record.of);
    return text;
}

// The first run of another date wipes the old best, attempts and rank before it is counted. A run
// with 0 sectors still adds an attempt.
void CountDailyRun(DailyRecord& record, int date, int sectors)
{
    if (record.date != date) record = DailyRecord{date, 0, 0, 0, 0};
    record.attempts++;
    if (sectors > record.best) record.best = sectors;
}

std::string CountText(int count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string ShareLine(int date, int sectors, int rank, int of)
{
    // The two escaped bytes are the UTF-8 middle dot. The space after them also ends the hex
    // escape, which would otherwise swallow a following letter from A to F.
    std::string line = "DAZO DAILY " + DateText(date) + " \xC2\xB7 " + CountText(sectors, "SECTOR", "SECTORS");
    if (rank > 0 && of >= rank) line += " \xC2\xB7 RANK " + std::to_string(rank) + "/" + std::to_string(of);
    return line;
}

std::string BoardScreenLine(const SubmitOutcome& outcome, bool daily)
{
    switch (outcome.reply) {
    case BoardReply::OK:
        // Tested before the rank, because a pending answer carries none.
        if (outcome.pending) return "PENDING REVIEW";
        return "RANK " + std::to_string(outcome.rank) + " OF " + std::to_string(outcome.of) +
               (daily ? " TODAY" : "");
    case BoardReply::REFUSED: return "NOT RANKED: " + outcome.reason;
    case BoardReply::OFFLINE: break;
    }
    return "BOARD OFFLINE";
}

std::string BoardGapLine(const SubmitOutcome& outcome)
{
    if (outcome.reply != BoardReply::OK || outcome.pending || outcome.aboveRank < 1) return "";
    // One more than the entry above passes it whatever the steps; the run's own
    // sectors, not the entry's, so that the line speaks of the run just flown.
    int more = outcome.aboveSectors + 1 - outcome.sectors;
    // With 9 sectors above and 10 in this run the sum gives 0, so it is raised to 1 to keep the
    // line meaningful.
    if (more < 1) more = 1;
    return CountText(more, "SECTOR", "SECTORS") + " TO RANK " + std::to_string(outcome.aboveRank);
}

bool NewPersonalBest(const SubmitOutcome& outcome)
{
    return outcome.reply == BoardReply::OK && !outcome.pending && outcome.best && outcome.sectors > 0;
}

std::string BoardOutputLine(const SubmitOutcome& outcome, const BoardId& board)
{
    switch (outcome.reply) {
    case BoardReply::OK:
        return "board: " +
               (outcome.pending ? std::string("pending review")
                                : "rank " + std::to_string(outcome.rank) + " of " + std::to_string(outcome.of)) +
               ", " + (board.daily ? "daily " + DateText(board.date) : "seed " + std::to_string(board.seed));
    case BoardReply::REFUSED: {
        // FontSafe made the reason upper case for the screen; a copy is lowered here to match the
        // rest of the output line.
        std::string reason = outcome.reason;
        for (char& c : reason)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return "board: not ranked: " + reason;
    }
    case BoardReply::OFFLINE: break;
    }
    return "board: offline";
}
