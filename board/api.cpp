#include "api.h"

#include "rules.h"
#include "sim/seed.h"
#include "token.h"
#include "verify.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

using nlohmann::json;

namespace {

// The replays' URL, which the game's client fetches.
std::string ReplayPath(int64_t runId)
{
    return "/api/v1/replays/" + std::to_string(runId);
}

json EntryJson(const BoardEntry& entry)
{
    return json{{"rank", entry.rank},       {"player", entry.player}, {"sectors", entry.sectors},
                {"steps", entry.steps},     {"replay", ReplayPath(entry.runId)}};
}

ApiResponse JsonResponse(int status, const json& body)
{
    ApiResponse response;
    response.status = status;
    response.body = body.dump();
    return response;
}

// A decimal without sign, at most `maxValue`.
bool ParseCount(const std::string& text, uint64_t maxValue, uint64_t& value)
{
    if (text.empty() || text.size() > 10) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value <= maxValue;
}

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
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::lock_guard<std::mutex> hold(lock);
    fprintf(stderr, "%s dazo-board: %s\n", stamp, line.c_str());
    fflush(stderr);
}

BoardApi::BoardApi(Store& store, Clock clock) : store(store), clock(std::move(clock)) {}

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
        store.Ping();
        return JsonResponse(200, json{{"ok", true}, {"version", AcceptedGameVersion()}});
    });
}

ApiResponse BoardApi::StartRun(const std::string& body)
{
    json request = json::parse(body, nullptr, false);
    if (request.is_discarded() || !request.is_object()) return ErrorResponse(400, "The request is not a JSON object.");
    std::string board;
    if (!ReadString(request, "board", board)) return ErrorResponse(400, "The request names no board.");
    const int64_t now = clock();
    RunToken token;
    token.date = UtcDateOf(now);
    token.issuedMs = now;
    token.nonce = NewNonce();
    if (board == "daily") {
        token.kind = BoardKind::DAILY;
        token.seed = DailySeedOf(token.date);
    } else if (board == "seed") {
        auto seed = request.find("seed");
        if (seed == request.end() || !seed->is_number_unsigned() || seed->get<uint64_t>() > 0xFFFFFFFFull)
            return ErrorResponse(400, "A seed board needs a seed from 0 to 4294967295.");
        token.kind = BoardKind::SEED;
        token.seed = static_cast<uint32_t>(seed->get<uint64_t>());
    } else {
        return ErrorResponse(400, "The board must be \"daily\" or \"seed\".");
    }
    return JsonResponse(200, json{{"token", SignToken(token, store.Secret())},
                                  {"seed", token.seed},
                                  {"date", FormatDate(token.date)}});
}

ApiResponse BoardApi::SubmitRun(const std::string& body, const std::string& address)
{
    return Guarded([&]() -> ApiResponse {
        const int64_t arrived = clock();
        if (!store.AllowSubmission(HmacHex(store.Secret(), "address " + address), arrived))
            return ErrorResponse(429, "Too many submissions from this address; wait a minute.");

        json request = json::parse(body, nullptr, false);
        if (request.is_discarded() || !request.is_object())
            return ErrorResponse(400, "The request is not a JSON object.");
        std::string tokenText, player, key, replay;
        if (!ReadString(request, "token", tokenText) || !ReadString(request, "player", player) ||
            !ReadString(request, "key", key) || !ReadString(request, "replay", replay))
            return ErrorResponse(400, "The request needs a token, a player, a key and a replay, each a string.");
        if (!ValidPlayerName(player))
            return ErrorResponse(400, "A name is 1 to 16 characters of A-Z, 0-9, space, '-' and '_'.");
        if (!ValidPlayerKey(key)) return ErrorResponse(400, "The player key is not one the game makes.");

        RunToken token;
        if (!ReadToken(tokenText, store.Secret(), token))
            return ErrorResponse(403, "The token is not one this board issued.");
        if (token.kind == BoardKind::DAILY && !DailyBoardOpen(token.date, arrived))
            return ErrorResponse(403, "The daily board of " + FormatDate(token.date) + " is closed.");
        if (arrived - token.issuedMs > tokenLifetimeMs || token.issuedMs > arrived + networkMarginMs)
            return ErrorResponse(403, "The token has expired.");
        if (store.TokenUsed(token.nonce)) return ErrorResponse(409, "The token has been used already.");

        const auto flightStart = std::chrono::steady_clock::now();
        RunVerdict verdict = VerifyRun(replay);
        metrics.CountVerification(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - flightStart).count());
        if (!verdict.accepted) return ErrorResponse(422, verdict.error);
        if (verdict.seed != token.seed)
            return ErrorResponse(422, "The replay's seed is not the seed of its token.");
        // The clock is read again: verification takes its time too, but not the player's.
        if (!FlownInTime(token.issuedMs, arrived, verdict.steps))
            return ErrorResponse(422, "The run arrived sooner than it could have been flown.");

        NewRun run;
        run.board = token.kind == BoardKind::DAILY ? DailyBoardName(token.date) : SeedBoardName(token.seed);
        run.keyHash = Sha256Hex(key);
        run.player = player;
        run.seed = verdict.seed;
        run.sectors = verdict.sectors;
        run.steps = verdict.steps;
        run.submittedMs = arrived;
        run.nonce = token.nonce;
        run.replay = replay;
        StoredRun stored = store.Submit(run);
        if (stored.tokenUsed) return ErrorResponse(409, "The token has been used already.");
        return JsonResponse(201, json{{"board", run.board},
                                      {"rank", stored.entry.rank},
                                      {"of", stored.total},
                                      {"sectors", run.sectors},
                                      {"steps", run.steps},
                                      {"replay", ReplayPath(stored.runId)},
                                      {"best", stored.best}});
    });
}

// A board changes with every run: a cache may keep a read for a moment, enough to
// answer a launch's crowd from one read. A replay never changes.
constexpr int boardReadCacheSeconds = 1;
constexpr int replayCacheSeconds = 365 * 24 * 60 * 60;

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
        if (!ParseCount(id, 0xFFFFFFFFull, seed)) return ErrorResponse(400, "A seed is a number from 0 to 4294967295.");
        board = SeedBoardName(static_cast<uint32_t>(seed));
    }
    uint64_t limit = boardDefaultLimit;
    if (!limitText.empty() && (!ParseCount(limitText, boardMaxLimit, limit) || limit == 0))
        return ErrorResponse(400, "The limit is a number from 1 to " + std::to_string(boardMaxLimit) + ".");
    std::string ownKeyHash;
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
    uint64_t runId = 0;
    if (!ParseCount(id, 9999999999ull, runId)) return ErrorResponse(404, "There is no such replay.");
    return Guarded([&] {
        std::string replay;
        if (!store.ReadReplay(static_cast<int64_t>(runId), replay)) return ErrorResponse(404, "There is no such replay.");
        ApiResponse response;
        response.contentType = "text/plain; charset=utf-8";
        response.body = replay;
        response.cacheSeconds = replayCacheSeconds;
        return response;
    });
}
