#pragma once
// The board's routes over HTTP: each path and method of the API (api.h) with its
// call, the browser build's files under --web, the operator's /metrics, and what the
// HTTP layer adds to the API's answers: Cache-Control, a strong ETag and 304, one
// access-log line and the request metrics for every answer.

#include "api.h"
#include "http_server.h"
#include "static_files.h"

#include <chrono>
#include <map>
#include <mutex>

class BoardRoutes {
public:
    // `web` may be null: no game pages. The clock renews the log's address key daily.
    BoardRoutes(BoardApi& api, const StaticFiles* web, BoardApi::Clock clock);

    // The public listener.
    HttpAnswer Answer(const HttpRequest& request);
    // The --metrics listener: GET /metrics only.
    HttpAnswer AnswerMetrics(const HttpRequest& request);
    // Every answer sent: its access-log line and its count.
    void Answered(const HttpRequest& request, const HttpAnswer& answer, double seconds);

private:
    // Public board reads, kept for their lifetime (a second): the same top ten that a
    // launch's crowd asks for thousands of times a second is read from the database
    // once a second, as a micro-cache in front would do it.
    struct Kept {
        ApiResponse response;
        std::chrono::steady_clock::time_point until;
    };
    bool FindKept(const std::string& target, ApiResponse& response);
    void Keep(const std::string& target, const ApiResponse& response);

    BoardApi& api;
    const StaticFiles* web;
    BoardApi::Clock clock;
    std::mutex keptLock;
    std::map<std::string, Kept> kept;
};

// An API answer as HTTP sends it: no-store, or Cache-Control with a strong ETag of the
// body, and 304 when the request's If-None-Match names that ETag.
HttpAnswer CacheableAnswer(const ApiResponse& response, const HttpRequest& request);
