#pragma once
// dazo-board's command line. Parsing is pure, so the tests run it on tables.

#include "http_server.h"

#include <string>
#include <vector>

struct BoardOptions {
    std::string host = "127.0.0.1";  // loopback unless asked otherwise
    int port = 8080;
    std::string database = "board.sqlite";
    std::string webDir;                   // empty: no game pages
    std::vector<std::string> trustProxy;  // peers whose X-Forwarded-For names the client
    int threads = 32;
    // Runs held for a reviewer (dazo-board admin pending/approve/reject); off by default.
    bool reviewLeaders = false;   // --review-leaders: a run that would rank first
    int reviewAboveSectors = -1;  // --review-above N: a run of more than N sectors
    // The operator's listener of GET /metrics; port 0: none.
    std::string metricsHost;
    int metricsPort = 0;
    // The edge's deadlines; only the tests shorten them.
    int requestTimeoutMs = requestReceiveMs;
    int idleTimeoutMs = keepAliveIdleMs;
    bool help = false;
    bool version = false;
};

// False with a one-line reason on a bad command line.
bool ParseBoardOptions(int argc, const char* const* argv, BoardOptions& options, std::string& error);
// "HOST:PORT", "[V6]:PORT" or ":PORT".
bool ParseListen(const std::string& text, std::string& host, int& port);
const char* BoardUsage();
