#pragma once
// The board's HTTP/1.1 edge, over Boost.Beast and Asio: a couple of threads do all
// the sockets' I/O, event-driven, so a thousand idle or slow connections cost a few
// KiB each and no thread; the handlers (the database, a replay's flight) run on a
// pool of worker threads and hand their answer back to the I/O threads.
//
// What a client may send is bounded below, and every answer the server makes by
// itself has the API's {"error": "one sentence"} form.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The request line (method, target and version): 414 beyond.
constexpr size_t requestLineMaxBytes = 8 * 1024;
// One header field, name and value: 431 beyond.
constexpr size_t headerLineMaxBytes = 8 * 1024;
// The whole header, request line and all fields: 431 beyond.
constexpr size_t headersMaxBytes = 32 * 1024;
// Fields in one request: 431 beyond.
constexpr int headersMaxCount = 100;
// The body's limit is bodyMaxBytes (rules.h): 413, for a chunked body too, as soon
// as the declared or received size passes it.
//
// A request must arrive whole within this time of its first byte; the deadline is
// set once per request, never moved by the bytes that trickle in.
constexpr int requestReceiveMs = 10 * 1000;
// A connection that sends nothing for this long, before its first request or
// between two, is closed.
constexpr int keepAliveIdleMs = 15 * 1000;
// An answer that makes no progress towards the client for this long is given up.
constexpr int answerSendStallMs = 10 * 1000;
// Connections from one address at once (an IPv6 /64 counts as one address; trusted
// proxies are exempt: they carry everyone's), and in all; over either the new one
// gets a 503 and is closed.
constexpr int connectionsPerAddressMax = 32;
constexpr int connectionsMax = 4096;
// On SIGTERM the answers under way get this long to be sent (a submission in its
// flight among them); connections with nothing under way are closed at once.
constexpr int stopDrainMs = 5 * 1000;
// Threads that do the sockets' I/O, one a core within these bounds; the handlers
// have --threads of their own. Short connections cost the I/O threads most (the
// kernel's work of opening and closing each), so more cores take more of them.
constexpr int ioThreadsMin = 2;
constexpr int ioThreadsMax = 8;

// A request as the handlers see it, whole and within the limits above.
struct HttpRequest {
    std::string method;  // "GET", "HEAD", "POST", ...
    std::string target;  // as sent
    std::string path;    // percent-decoded, without the query
    std::string query;   // as sent, after '?'
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string peer;    // the connection's address
    std::string client;  // the peer, or behind a trusted proxy the client it names

    // The first field of that name (case-insensitive), or empty.
    std::string Header(const std::string& name) const;
    // Every field of that name joined by ", ", as a list field is read.
    std::string JoinedHeader(const std::string& name) const;
    // A query parameter's percent-decoded value, or empty.
    std::string QueryValue(const std::string& name) const;
};

// An open file, closed with its last answer.
class OpenFile {
public:
    explicit OpenFile(int fd) : fd(fd) {}
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int Descriptor() const { return fd; }

private:
    int fd;
};

struct HttpAnswer {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // A part of a file sent instead of the body, read as it is sent.
    std::shared_ptr<OpenFile> file;
    uint64_t fileOffset = 0;
    uint64_t fileLength = 0;
    // The route's pattern, for the metrics ("/api/v1/replays/ID"), never the path.
    std::string route;
};

// The API's form of error.
HttpAnswer ErrorAnswer(int status, const std::string& sentence);

// The client's address: the peer's, or when the peer is a trusted proxy the
// rightmost address of X-Forwarded-For (all its lines joined) that is not a
// trusted proxy. Each proxy appends the address it saw, so only what trusted
// proxies wrote can be believed, and the first untrusted one from the right is the
// farthest that can be.
std::string ClientAddress(const std::string& peer, const std::string& forwardedFor,
                          const std::vector<std::string>& trustedProxies);

using HttpHandler = std::function<HttpAnswer(const HttpRequest&)>;
// Called on an I/O thread for each answer sent (or given up), with the request as
// far as it was read and the time from its first byte to its answer.
using HttpAnswered = std::function<void(const HttpRequest&, const HttpAnswer&, double seconds)>;

struct HttpServerSettings {
    int workerThreads = 32;
    std::vector<std::string> trustedProxies;
    int requestReceiveMs = ::requestReceiveMs;
    int keepAliveIdleMs = ::keepAliveIdleMs;
    HttpAnswered answered;
};

class HttpServer {
public:
    explicit HttpServer(HttpServerSettings settings);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens on HOST:PORT, answering with `handler`; false with the reason when the
    // address cannot be had (one in use among them: no port is shared).
    bool Listen(const std::string& host, int port, HttpHandler handler, std::string& error);
    // Serves until Stop.
    void Run();
    // From any thread, a signal's among them.
    void Stop();
    // Requests read and not yet answered, now.
    int Answering() const;

    struct Impl;  // opaque: Asio stays out of this header

private:
    std::unique_ptr<Impl> impl;
};
