#pragma once
// The board's routes over HTTP: each path and method of the API (api.h) with its
// call, the browser build's files under --web, the operator's /metrics, and what the
// HTTP layer adds to the API's answers: Cache-Control, a strong ETag and 304, one
// access-log line and the request metrics for every answer.

#include "address_hash.h"
#include "api.h"
#include "http_server.h"
#include "static_files.h"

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
    BoardApi& api;
    const StaticFiles* web;
    BoardApi::Clock clock;
    AddressHash addressHash;
};

// An API answer as HTTP sends it: no-store, or Cache-Control with a strong ETag of the
// body, and 304 when the request's If-None-Match names that ETag.
HttpAnswer CacheableAnswer(const ApiResponse& response, const HttpRequest& request);
