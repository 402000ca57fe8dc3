#pragma once
// The board's API, version 1, apart from HTTP: each call takes what the request
// carried and returns the status and body to answer. The clock is passed in.
//
//   GET  /api/v1/health                       {"ok": true, "version": "0.1.0"}
//   POST /api/v1/runs/start                   {"board": "daily"} or {"board": "seed", "seed": N}
//                                             -> {"token", "seed", "date"}
//   POST /api/v1/runs                         {"token", "player", "key", "replay"}
//                                             -> 201 {"board", "rank", "of", "sectors", "steps", "replay", "best"}
//                                             or, held for review, 202 {"pending": true, "board", "sectors",
//                                             "steps", "replay"}
//   GET  /api/v1/boards/daily/2026-12-15?limit=10, /api/v1/boards/seed/N
//                                             -> {"board", "total", "entries": [...]}; with the
//                                                header X-Player-Key, "own": the key's entry
//   GET  /api/v1/replays/ID                   the replay as text/plain; ID is 24 random hex digits
// Every refusal is a 4xx with {"error": "one sentence"}; the database out of reach
// is 503 with the same form.

#include "address_limits.h"
#include "metrics.h"
#include "store.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

struct ApiResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    // How long a cache may keep the answer; 0 is "no-store". The HTTP layer turns it
    // into Cache-Control, adds a strong ETag of the body and answers 304 to a
    // matching If-None-Match. A private answer (one that names the asking player) is
    // kept by the player's own browser only.
    int cacheSeconds = 0;
    bool cachePrivate = false;
};

ApiResponse ErrorResponse(int status, const std::string& sentence);

class BoardApi {
public:
    using Clock = std::function<int64_t()>;  // milliseconds since the Unix epoch
    BoardApi(Store& store, Clock clock);
    // With other limits per address and minute than the board's own (rules.h), for tests.
    BoardApi(Store& store, Clock clock, int submissionsPerMinute, int64_t flightMsPerMinute);

    // Which runs wait for a reviewer (none unless the operator asks).
    void SetReviewPolicy(const ReviewPolicy& policy) { review = policy; }

    ApiResponse Health();
    ApiResponse StartRun(const std::string& body);
    // `address` is the submitter's, for the limits of each minute (kept in memory only).
    ApiResponse SubmitRun(const std::string& body, const std::string& address);
    // kind is "daily" (id a date) or "seed" (id a seed); limit as in the query, or empty.
    ApiResponse ReadBoard(const std::string& kind, const std::string& id, const std::string& limit,
                          const std::string& ownKey);
    ApiResponse ReadReplay(const std::string& id);

    // What the operator's /metrics shows; the HTTP layer counts requests into it too.
    Metrics& BoardMetrics() { return metrics; }
    // The address as the log may name it: a hash that is the same for one address on
    // this instance for a UTC day, and says nothing of it.
    std::string HashedAddress(const std::string& address) { return limits.HashOf(address, clock()); }

private:
    ApiResponse Guarded(const std::function<ApiResponse()>& call);
    // A refused submission: counted by its short name, logged with the sentence.
    ApiResponse Refuse(int status, const char* outcome, const std::string& sentence, const std::string& addressHash);

    Store& store;
    Clock clock;
    Metrics metrics;
    AddressLimits limits;
    ReviewPolicy review;
    std::atomic<bool> databaseDown{false};
};

// Logs one line on stderr with the time, whole even when threads log at once.
void LogLine(const std::string& line);
