/*
 * Answers the board's requests, each with a status and a body. A run takes two calls: StartRun
 * hands out a signed token for a seed, and SubmitRun takes it back with a replay, checks both,
 * flies the replay and stores the result. ReadBoard and ReadReplay serve what was stored. Guarded
 * wraps database work and turns an outage into a 503, and Refuse counts and logs a submission that
 * is turned down.
 */
#include "api.h"

#include "copy_check.h"
#include "rules.h"
#include "sim/replay.h"
#include "sim/seed.h"
#include "token.h"
#include "verify.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <time.h>

using nlohmann::json;

namespace {

// The replays' URL, which the game's client fetches.
std::string ReplayPath(const std::string& replayId)
{
    return "/api/v1/replays/" + replayId;
}

// The list and the asking player's own entry share this shape, so a client can read both alike.
json EntryJson(const BoardEntry& entry)
{
    return json{{"rank", entry.rank},
                {"player", entry.player},
                {"sectors", entry.sectors},
                {"steps", entry.steps},
                {"replay", ReplayPath(entry.replayId)}};
}

// The CPU time of the calling thread, in microseconds: what a flight costs, however
// busy the machine is.
int64_t ThreadCpuMicroseconds()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // 2 s and 345678901 ns give 2345678 microseconds. One reading means little; SubmitRun takes
    // the difference of two made on the same thread.
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

std::string VersionRefusal(const std::string& version)
{
    // The version is text out of the replay, of whatever length, so 16 characters of it are enough
    // for the answer and the log.
    return "The replay was recorded by version " + version.substr(0, 16) + " of the game; this board takes version " +
           AcceptedGameVersion() + ".";
}

ApiResponse JsonResponse(int status, const json& body)
{
    ApiResponse response;
    response.status = status;
    response.body = body.dump();
    return response;
}

// Returns false and leaves `value` alone when the member is missing or not a string. The type is
// checked first because get<std::string>() throws on a number or a null.
bool ReadString(const json& object, const char* name, std::string& value)
{
    auto it = object.find(name);
    if (it == object.end() || !it->is_string()) return false;
    value = it->get<std::string>();
    return true;
}

}  // namespace

ApiResponse ErrorResponse(int status, const std::string& sentence)
{
    return JsonResponse(status, json{{"error", sentence}});
}

void LogLine(const std::string& line)
{
    static std::mutex lock;
    std::time_t now = std::time(nullptr);
    std::tm utc = {};
    // gmtime_r fills this call's own `utc`; plain gmtime would share one buffer between threads.
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    // The static lock is one for the whole process, so the lines of two requests never mix.
    std::lock_guard<std::mutex> hold(lock);
    fprintf(stderr, "%s dazo-board: %s\n", stamp, line.c_str());
    fflush(stderr);
}

BoardApi::BoardApi(Store& store, Clock clock)
    : BoardApi(store, std::move(clock), submissionsPerMinute, flightBudgetMsPerMinute)
{
}

// The constructor above passes the usual limits; this one lets a caller choose them.
BoardApi::BoardApi(Store& store, Clock clock, int submissionsPerMinute, int64_t flightMsPerMinute)
    : store(store), clock(std::move(clock)), limits(submissionsPerMinute, flightMsPerMinute)
{
    // The lambda keeps `this`, so the object must stay in place while `metrics` can call it. It
    // writes `this->store` because plain `store` would name the constructor's parameter, which is
    // not captured.
    metrics.AddGauge("dazo_board_pending_runs", "Runs held for review.",
                     [this] { return static_cast<double>(this->store.PendingCount()); });
}

// `outcome` is the short label for the metrics, `sentence` the text that both the client and the
// log get. The log line carries the address's hash, not the address.
ApiResponse BoardApi::Refuse(int status, const char* outcome, const std::string& sentence,
                             const std::string& addressHash)
{
    metrics.CountSubmission(outcome);
    LogLine("refused " + std::to_string(status) + " " + outcome + " from " + addressHash + ": " + sentence);
    return ErrorResponse(status, sentence);
}

// Catches DatabaseUnavailable alone; any other exception goes on to the caller. `databaseDown` is
// shared by all requests, and exchange() returns its former value, so only the request that flips
// it writes a line: a hundred failures in a row count a hundred errors but log one outage, and the
// first success after them logs one recovery.
ApiResponse BoardApi::Guarded(const std::function<ApiResponse()>& call)
{
    try {
        ApiResponse response = call();
        if (databaseDown.exchange(false)) LogLine("the database answers again; service resumed");
        return response;
    } catch (const DatabaseUnavailable& e) {
        metrics.CountDatabaseError();
        if (!databaseDown.exchange(true))
            LogLine(std::string("the database is unavailable, answering 503 until it returns: ") + e.what());
        return ErrorResponse(503, "The board's database is unavailable; try again later.");
    }
}

ApiResponse BoardApi::Health()
{
    return Guarded([&] {
        // A failed ping ends in Guarded's 503, so a 200 means that the database has answered.
        store.Ping();
        return JsonResponse(200, json{{"ok", true}, {"version", AcceptedGameVersion()}});
    });
}

ApiResponse BoardApi::StartRun(const std::string& body)
{
    // The false turns exceptions off: malformed text gives a discarded value, tested on the next
    // line, instead of a throw.
    json request = json::parse(body, nullptr, false);
    if (request.is_discarded() || !request.is_object()) return ErrorResponse(400, "The request is not a JSON object.");
    std::string board;
    if (!ReadString(request, "board", board)) return ErrorResponse(400, "The request names no board.");
    const int64_t now = clock();
    RunToken token;
    // The date is set for a seed board as well, since the answer below shows it for both kinds.
    token.date = UtcDateOf(now);
    token.issuedMs = now;
    token.nonce = NewNonce();
    if (board == "daily") {
        token.kind = BoardKind::DAILY;
        token.seed = DailySeedOf(token.date);
    } else if (board == "seed") {
        auto seed = request.find("seed");
        // The order matters: the type is tested before get() reads the number, and the range
        // before the cast to 32 bits, which would turn 4294967296 into 0. A seed of -1, 1.5 or "7"
        // is refused by the type test.
        if (seed == request.end() || !seed->is_number_unsigned() || seed->get<uint64_t>() > 0xFFFFFFFFull)
            return ErrorResponse(400, "A seed board needs a seed from 0 to 4294967295.");
        token.kind = BoardKind::SEED;
        token.seed = static_cast<uint32_t>(seed->get<uint64_t>());
        // A day other than 0 means that the seed belongs to a daily board still to come; a token
        // for it would let a player fly that day's seed early.
        if (int day = FutureDailyDateOfSeed(token.seed, token.date))
            return ErrorResponse(403, "This seed is the daily seed of " + FormatDate(day) +
                                          ", whose board has not opened yet.");
    } else {
        return ErrorResponse(400, "The board must be \"daily\" or \"seed\".");
    }
    // No record of the token is made here: the signature is what lets SubmitRun accept its seed,
    // kind and issue time later.
    return JsonResponse(200, json{{"token", SignToken(token, store.Secret())},
                                  {"seed", token.seed},
                                  {"date", FormatDate(token.date)}});
}

ApiResponse BoardApi::SubmitRun(const std::string& body, const std::string& address)
{
    // Cheap checks first, the flight last: whatever can be refused from the request,
    // the token and the replay's header costs nothing like flying hours of play.
    const int64_t arrived = clock();
    // `arrived` is read once and used for the limits, the token's age and the flying time, so slow
    // verification does not count against the player.
    const std::string addressHash = limits.HashOf(address, arrived);
    // Counted before the body is even parsed, so a submission refused further down has used up one
    // of the minute's number too.
    if (!limits.AllowSubmission(addressHash, arrived))
        return Refuse(429, "rate", "Too many submissions from this address; wait a minute.", addressHash);

    json request = json::parse(body, nullptr, false);
    if (request.is_discarded() || !request.is_object())
        return Refuse(400, "request", "The request is not a JSON object.", addressHash);
    std::string tokenText, player, key, replay;
    if (!ReadString(request, "token", tokenText) || !ReadString(request, "player", player) ||
        !ReadString(request, "key", key) || !ReadString(request, "replay", replay))
        return Refuse(400, "request", "The request needs a token, a player, a key and a replay, each a string.",
                      addressHash);
    if (!ValidPlayerName(player))
        return Refuse(400, "request", "A name is 1 to 16 characters of A-Z, 0-9, space, '-' and '_'.", addressHash);
    if (!ValidPlayerKey(key)) return Refuse(400, "request", "The player key is not one the game makes.", addressHash);

    RunToken token;
    // Past this line the token's kind, date, seed and times are the board's own words; what the
    // player sent besides is still only a claim.
    if (!ReadToken(tokenText, store.Secret(), token))
        return Refuse(403, "token", "The token is not one this board issued.", addressHash);
    // A closed day says more than its token's age.
    if (token.kind == BoardKind::DAILY && !DailyBoardOpen(token.date, arrived))
        return Refuse(403, "closed", "The daily board of " + FormatDate(token.date) + " is closed.", addressHash);
    // A token exactly tokenLifetimeMs old still passes. The second test refuses one issued later
    // than the arrival, with networkMarginMs of leeway for clocks that differ a little.
    if (arrived - token.issuedMs > tokenLifetimeMs || token.issuedMs > arrived + networkMarginMs)
        return Refuse(403, "expired", "The token has expired.", addressHash);

    ApiResponse answer = Guarded([&]() -> ApiResponse {
        // An early look that spares the work below for a token already spent. Two requests with
        // one token can both pass it; SpendToken further down decides between them.
        if (store.TokenUsed(token.nonce)) return Refuse(409, "used", "The token has been used already.", addressHash);
        if (token.kind == BoardKind::SEED) {
            if (int day = FutureDailyDateOfSeed(token.seed, UtcDateOf(arrived)))
                return Refuse(403, "future",
                              "This seed is the daily seed of " + FormatDate(day) + ", whose board has not opened yet.",
                              addressHash);
        }
        // From here on the store is given only this hash, never the key itself.
        const std::string keyHash = Sha256Hex(key);
        if (store.KeyBanned(keyHash)) return Refuse(403, "banned", "This player is banned.", addressHash);

        // The header, read without decoding the input.
        ReplayHeader header;
        if (!ReadReplayHeader(replay, header))
            return Refuse(422, "replay", "The replay is damaged or not a replay of this game.", addressHash);
        // The header's seed and steps are what the replay says of itself. They serve to refuse
        // cheaply, and both are compared again with the verdict after the flight.
        if (header.seed != token.seed)
            return Refuse(422, "seed", "The replay's seed is not the seed of its token.", addressHash);
        if (header.gameVersion != AcceptedGameVersion())
            return Refuse(422, "version", VersionRefusal(header.gameVersion), addressHash);
        // Only the first version wrote format 1; a newer version's name on one is not the game's.
        if (header.format != replayFormatVersion)
            return Refuse(422, "format",
                          "The replay is in format " + std::to_string(header.format) + "; this board takes format " +
                              std::to_string(replayFormatVersion) + ".",
                          addressHash);
        if (!FlownInTime(token.issuedMs, arrived, header.steps))
            return Refuse(422, "early", "The run arrived sooner than it could have been flown.", addressHash);

        // The canonical form: one run, one text.
        Replay decoded;
        std::string decodeError;
        // The test below knows a wrong spelling by the first words of `decodeError`, so rewording
        // that message in the decoder would turn a "form" refusal into a "replay" one.
        const bool decodes = DecodeReplay(replay, decoded, decodeError);
        // The decoder itself refuses a text that another spelling of its run would give.
        if ((!decodes && decodeError.rfind("not in the form", 0) == 0) || (decodes && EncodeReplay(decoded) != replay))
            return Refuse(422, "form", "The replay is not in the form the game writes.", addressHash);
        if (!decodes) return Refuse(422, "replay", "The replay is damaged or not a replay of this game.", addressHash);

        // Compared in canonical form. The name can still be claimed by somebody else during the
        // flight, so Submit's answer is checked for it again.
        if (store.OwnerOfName(CanonicalPlayerName(player), keyHash) == NameOwner::ANOTHER)
            return Refuse(409, "name", "This name belongs to another player.", addressHash);
        // Asked before the token is spent, so a player refused here can send the same run again
        // with the same token after a minute.
        if (!limits.FlightBudgetLeft(addressHash, arrived))
            return Refuse(429, "budget", "This address has had its minute's share of verification; wait a minute.",
                          addressHash);

        // The flight: whatever it finds, the token is spent by it.
        if (!store.SpendToken(token.nonce, arrived))
            return Refuse(409, "used", "The token has been used already.", addressHash);
        // Two clocks for two uses: elapsed time goes to the metrics, the thread's CPU time to the
        // address's budget.
        const auto flightStart = std::chrono::steady_clock::now();
        const int64_t cpuStart = ThreadCpuMicroseconds();
        RunVerdict verdict = VerifyRun(replay);
        // Charged before the verdict is looked at, so a replay that fails verification costs its
        // sender as much as a good one.
        limits.ChargeFlight(addressHash, arrived, ThreadCpuMicroseconds() - cpuStart);
        metrics.CountVerification(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - flightStart).count());
        if (!verdict.accepted) return Refuse(422, "replay", verdict.error, addressHash);
        // Now judged by what the flight found, not by what the header claimed.
        if (verdict.seed != token.seed)
            return Refuse(422, "seed", "The replay's seed is not the seed of its token.", addressHash);
        if (!FlownInTime(token.issuedMs, arrived, verdict.steps))
            return Refuse(422, "early", "The run arrived sooner than it could have been flown.", addressHash);

        NewRun run;
        run.board = token.kind == BoardKind::DAILY ? DailyBoardName(token.date) : SeedBoardName(token.seed);
        // Taken from the decoded run; the store uses these keys to pick the stored replays that
        // are worth comparing.
        run.copyKeys = CopyKeys(decoded);
        // The lambda has the last word on each stored text handed to it. One that no longer
        // decodes counts as no copy, so it cannot block a new run.
        const bool copy = store.AnyCopyCandidate(run.board, run.copyKeys, [&](const std::string& storedText) {
            Replay stored;
            std::string error;
            return DecodeReplay(storedText, stored, error) && CopiesRun(decoded, stored);
        });
        if (copy) return Refuse(409, "copy", "This run copies one already on the board.", addressHash);

        run.keyHash = keyHash;
        run.player = player;
        run.seed = verdict.seed;
        run.sectors = verdict.sectors;
        run.steps = verdict.steps;
        run.submittedMs = arrived;
        run.nonce = token.nonce;
        run.replay = replay;
        run.review = review;
        // The flight takes time, in which another request may have changed the token, the name or
        // the ban. The three flags repeat those checks as of the moment of storing.
        StoredRun stored = store.Submit(run);
        if (stored.tokenUsed) return Refuse(409, "used", "The token has been used already.", addressHash);
        if (stored.nameTaken) return Refuse(409, "name", "This name belongs to another player.", addressHash);
        if (stored.banned) return Refuse(403, "banned", "This player is banned.", addressHash);
        if (stored.pending) {
            // A held run has no place on the board yet, so its 202 carries no rank, total or best.
            metrics.CountSubmission("pending");
            LogLine("held for review: " + stored.replayId + " on " + run.board + ", " + std::to_string(run.sectors) +
                    " sectors");
            return JsonResponse(202, json{{"pending", true},
                                          {"board", run.board},
                                          {"sectors", run.sectors},
                                          {"steps", run.steps},
                                          {"replay", ReplayPath(stored.replayId)}});
        }
        metrics.CountSubmission("accepted");
        json accepted{{"board", run.board},     {"rank", stored.entry.rank}, {"of", stored.total},
                      {"sectors", run.sectors}, {"steps", run.steps},        {"replay", ReplayPath(stored.replayId)},
                      {"best", stored.best}};
        // The entry just above the player's: the game shows how far off it was.
        if (stored.hasAbove) accepted["above"] = json{{"rank", stored.above.rank}, {"sectors", stored.above.sectors}};
        return JsonResponse(201, accepted);
    });
    // Inside this method a 503 can only come from Guarded, which knows nothing of submissions, so
    // the outcome is counted here.
    if (answer.status == 503) metrics.CountSubmission("unavailable");
    return answer;
}

// A board changes with every run: a cache may keep a read for a moment, enough to
// answer a launch's crowd from one read. A replay never changes.
constexpr int boardReadCacheSeconds = 1;
// 31536000 seconds, a year.
constexpr int replayCacheSeconds = 365 * 24 * 60 * 60;

// A kind other than "daily" is read as a seed board. The arguments are all checked before Guarded,
// so a malformed request never reaches the database.
ApiResponse BoardApi::ReadBoard(const std::string& kind, const std::string& id, const std::string& limitText,
                                const std::string& ownKey)
{
    std::string board;
    if (kind == "daily") {
        int date = 0;
        if (!ParseDate(id, date)) return ErrorResponse(400, "A daily board is named by its date, as 2026-12-15.");
        board = DailyBoardName(date);
    } else {
        uint64_t seed = 0;
        // The bound of 32 bits keeps the cast on the next line from cutting the number.
        if (!ParseDecimal(id, 0xFFFFFFFFull, seed)) return ErrorResponse(400, "A seed is a number from 0 to 4294967295.");
        board = SeedBoardName(static_cast<uint32_t>(seed));
    }
    uint64_t limit = boardDefaultLimit;
    // An empty text keeps the default. A limit of 0 or above the maximum is refused, not pulled
    // into range.
    if (!limitText.empty() && (!ParseDecimal(limitText, boardMaxLimit, limit) || limit == 0))
        return ErrorResponse(400, "The limit is a number from 1 to " + std::to_string(boardMaxLimit) + ".");
    std::string ownKeyHash;
    // Without a key the hash stays empty, and the page is the same for everyone who asks.
    if (!ownKey.empty()) {
        if (!ValidPlayerKey(ownKey)) return ErrorResponse(400, "The player key is not one the game makes.");
        ownKeyHash = Sha256Hex(ownKey);
    }
    return Guarded([&] {
        BoardPage page = store.ReadBoard(board, static_cast<int>(limit), ownKeyHash);
        json entries = json::array();
        for (const BoardEntry& entry : page.entries) entries.push_back(EntryJson(entry));
        json body{{"board", board}, {"total", page.total}, {"entries", entries}};
        if (page.hasOwn) body["own"] = EntryJson(page.own);
        ApiResponse response = JsonResponse(200, body);
        response.cacheSeconds = boardReadCacheSeconds;
        response.cachePrivate = !ownKey.empty();  // it names the asking player's entry
        return response;
    });
}

ApiResponse BoardApi::ReadReplay(const std::string& id)
{
    // A malformed ID gets the same answer as an unknown one, without a question to the store.
    if (!ValidReplayId(id)) return ErrorResponse(404, "There is no such replay.");
    return Guarded([&] {
        std::string replay;
        // This 404 returns before the long cache time is set, so only a replay that was found is
        // marked to be kept for a year.
        if (!store.ReadReplay(id, replay)) return ErrorResponse(404, "There is no such replay.");
        ApiResponse response;
        response.contentType = "text/plain; charset=utf-8";
        response.body = replay;
        response.cacheSeconds = replayCacheSeconds;
        return response;
    });
}
