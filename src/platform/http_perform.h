#pragma once
// The desktop's blocking half of HttpExchange (http_threaded.cpp), one per platform:
// http_curl.cpp on Linux, http_winhttp.cpp on Windows. Called on a thread of its own.

#include "platform/http.h"

// Once, before the first exchange, on the main thread.
void PrepareHttp();
// Sends the request and waits for the whole answer, at most httpTimeoutSeconds.
HttpAnswer PerformExchange(const HttpRequest& request);

// Answers larger than this are cut off and count as no answer: the board's largest
// is a replay, at most 256 KiB.
constexpr size_t httpMaxAnswerBytes = 1024 * 1024;
