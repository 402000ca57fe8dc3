#pragma once
// HTTP for the daily board: one small interface, one source per platform
// (http_curl.cpp: libcurl in a worker thread on Linux; http_winhttp.cpp: WinHTTP in
// a worker thread on Windows; http_web.cpp: the browser's fetch). A request starts at
// once and is answered in the background; the frame loop only ever polls. Nothing
// here ever blocks a frame, and nothing is sent unless the game asks.

#include <string>

// Every exchange gives up after this long, connection included.
constexpr int httpTimeoutSeconds = 10;

struct HttpRequest {
    bool post = false;       // POST with body as JSON, else GET
    std::string url;         // "http://127.0.0.1:8080/api/v1/health"
    std::string body;
    std::string playerKey;   // sent as X-Player-Key when not empty
};

struct HttpAnswer {
    bool reached = false;  // false: no answer at all (refused, timed out, no network)
    int status = 0;        // the HTTP status when reached
    std::string body;
};

// A request in the air. Destroying it (or starting another) forgets the answer; a
// worker still waiting on the network finishes on its own and drops what it got.
class HttpExchange {
public:
    HttpExchange() = default;
    ~HttpExchange();
    HttpExchange(const HttpExchange&) = delete;
    HttpExchange& operator=(const HttpExchange&) = delete;

    void Start(const HttpRequest& request);
    // True once, when the answer is in; answer then holds it.
    bool Poll(HttpAnswer& answer);
    bool Busy() const { return id != 0; }
    void Cancel();

private:
    int id = 0;  // 0: nothing in the air
};

// Counts the exchanges started since the program began, for the tests of the rule
// that nothing is sent while the board is off.
int HttpExchangesStarted();

// The board's address a page served by the board itself defaults to: its own origin
// ("http://example.org:8080") in the browser; empty on the desktop.
std::string PageOrigin();
// The value of a parameter of the page's address (?watch=12), empty when absent or
// not in a browser.
std::string PageParameter(const char* name);

// Fills buffer with bytes from the system's cryptographic generator; false if it has
// none to give.
bool SecureRandomBytes(unsigned char* buffer, int size);
