#include "routes.h"

#include "token.h"

#include <vector>

namespace {

// A replay's answer is kept this long or longer is marked immutable: it never changes.
constexpr int immutableSeconds = 365 * 24 * 60 * 60;
// ETags are this many hex digits of the body's SHA-256.
constexpr size_t etagHexDigits = 32;
// Longest path a log line shows.
constexpr size_t logPathMaxBytes = 200;
// The instance keeps a public read at most this long, whatever its lifetime, and at
// most this many at once (a board page is a few KiB at most): a flood of distinct
// reads only empties the store of kept ones.
constexpr int keptMaxSeconds = 1;
constexpr size_t keptMaxAnswers = 512;

using Parameters = std::vector<std::string>;

// The API's routes, the one table of them. A pattern's segments are literal but for
// KIND (daily or seed) and ID (any one segment; ids are opaque to the router).
struct Route {
    const char* method;
    const char* pattern;
    ApiResponse (*call)(BoardApi& api, const HttpRequest& request, const Parameters& parameters);
    bool varyOnPlayerKey;
    bool keptByTheInstance;  // its public answers, for their lifetime
};

const Route routes[] = {
    {"GET", "/api/v1/health", [](BoardApi& api, const HttpRequest&, const Parameters&) { return api.Health(); }, false,
     false},
    {"POST", "/api/v1/runs/start",
     [](BoardApi& api, const HttpRequest& request, const Parameters&) { return api.StartRun(request.body); }, false,
     false},
    {"POST", "/api/v1/runs",
     [](BoardApi& api, const HttpRequest& request, const Parameters&) {
         return api.SubmitRun(request.body, request.client);
     },
     false, false},
    {"GET", "/api/v1/boards/KIND/ID",
     [](BoardApi& api, const HttpRequest& request, const Parameters& parameters) {
         return api.ReadBoard(parameters.at(0), parameters.at(1), request.QueryValue("limit"),
                              request.Header("X-Player-Key"));
     },
     true, true},
    {"GET", "/api/v1/replays/ID",
     [](BoardApi& api, const HttpRequest&, const Parameters& parameters) { return api.ReadReplay(parameters.at(0)); },
     false, false},
};

std::vector<std::string> Segments(const std::string& path)
{
    std::vector<std::string> segments;
    size_t at = 1;
    while (at <= path.size()) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        segments.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    return segments;
}

bool Matches(const char* pattern, const std::vector<std::string>& path, Parameters& parameters)
{
    const std::vector<std::string> wanted = Segments(pattern);
    if (wanted.size() != path.size()) return false;
    parameters.clear();
    for (size_t i = 0; i < wanted.size(); i++) {
        if (wanted[i] == "KIND") {
            if (path[i] != "daily" && path[i] != "seed") return false;
            parameters.push_back(path[i]);
        } else if (wanted[i] == "ID") {
            if (path[i].empty()) return false;
            parameters.push_back(path[i]);
        } else if (wanted[i] != path[i]) {
            return false;
        }
    }
    return true;
}

// GET routes answer HEAD too.
bool MethodFits(const char* method, const std::string& asked)
{
    return asked == method || (asked == "HEAD" && std::string(method) == "GET");
}

HttpAnswer WithRoute(HttpAnswer answer, const std::string& route)
{
    answer.route = route;
    return answer;
}

HttpAnswer MethodNotAllowed(const std::string& allowed, const std::string& route)
{
    HttpAnswer answer = ErrorAnswer(405, "This address does not take that method.");
    answer.headers.emplace_back("Allow", allowed);
    answer.route = route;
    return answer;
}

// Whether an If-None-Match list names the ETag (the weak comparison, as RFC 9110 has it
// for this header).
bool NamesTag(const std::string& list, const std::string& etag)
{
    size_t at = 0;
    while (at < list.size()) {
        size_t comma = list.find(',', at);
        if (comma == std::string::npos) comma = list.size();
        std::string tag = list.substr(at, comma - at);
        const size_t first = tag.find_first_not_of(" \t");
        tag = first == std::string::npos ? "" : tag.substr(first, tag.find_last_not_of(" \t") - first + 1);
        if (tag.rfind("W/", 0) == 0) tag = tag.substr(2);
        if (tag == "*" || tag == etag) return true;
        at = comma + 1;
    }
    return false;
}

// The target as logged: without its query, and with nothing a terminal would act on.
std::string LoggedPath(const std::string& target)
{
    std::string path = target.substr(0, target.find('?'));
    if (path.size() > logPathMaxBytes) path = path.substr(0, logPathMaxBytes) + "...";
    for (char& c : path)
        if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7e) c = '?';
    return path.empty() ? "-" : path;
}

}  // namespace

HttpAnswer CacheableAnswer(const ApiResponse& response, const HttpRequest& request)
{
    HttpAnswer answer;
    answer.status = response.status;
    answer.contentType = response.contentType;
    answer.body = response.body;
    if (response.cacheSeconds <= 0 || response.status != 200) {
        answer.headers.emplace_back("Cache-Control", "no-store");
        return answer;
    }
    std::string control = std::string(response.cachePrivate ? "private" : "public") +
                          ", max-age=" + std::to_string(response.cacheSeconds);
    if (response.cacheSeconds >= immutableSeconds) control += ", immutable";
    const std::string etag = "\"" + Sha256Hex(response.body).substr(0, etagHexDigits) + "\"";
    answer.headers.emplace_back("Cache-Control", control);
    answer.headers.emplace_back("ETag", etag);
    const std::string ifNoneMatch = request.JoinedHeader("If-None-Match");
    if (!ifNoneMatch.empty() && NamesTag(ifNoneMatch, etag)) {
        answer.status = 304;
        answer.body.clear();
        answer.contentType.clear();
    }
    return answer;
}

BoardRoutes::BoardRoutes(BoardApi& api, const StaticFiles* web, BoardApi::Clock clock)
    : api(api), web(web), clock(std::move(clock))
{
}

HttpAnswer BoardRoutes::Answer(const HttpRequest& request)
{
    const std::vector<std::string> path = Segments(request.path);
    Parameters parameters;
    std::string allowed;
    for (const Route& route : routes) {
        if (!Matches(route.pattern, path, parameters)) continue;
        if (!MethodFits(route.method, request.method)) {
            allowed = std::string(route.method) + (std::string(route.method) == "GET" ? ", HEAD" : "");
            return MethodNotAllowed(allowed, route.pattern);
        }
        ApiResponse response;
        // A read that names its player is its own; the others may share one answer.
        const bool shared = route.keptByTheInstance && request.Header("X-Player-Key").empty();
        if (!shared || !FindKept(request.target, response)) {
            response = route.call(api, request, parameters);
            if (shared) Keep(request.target, response);
        }
        HttpAnswer answer = CacheableAnswer(response, request);
        if (route.varyOnPlayerKey) answer.headers.emplace_back("Vary", "X-Player-Key");
        return WithRoute(std::move(answer), route.pattern);
    }
    if (web != nullptr && request.path.rfind("/api/", 0) != 0) {
        if (request.method != "GET" && request.method != "HEAD") return MethodNotAllowed("GET, HEAD", "(web files)");
        return web->Answer(request);
    }
    return WithRoute(ErrorAnswer(404, "There is nothing here."), "(no route)");
}

bool BoardRoutes::FindKept(const std::string& target, ApiResponse& response)
{
    std::lock_guard<std::mutex> hold(keptLock);
    auto it = kept.find(target);
    if (it == kept.end() || it->second.until <= std::chrono::steady_clock::now()) return false;
    response = it->second.response;
    return true;
}

void BoardRoutes::Keep(const std::string& target, const ApiResponse& response)
{
    if (response.status != 200 || response.cacheSeconds <= 0 || response.cachePrivate) return;
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> hold(keptLock);
    if (kept.size() >= keptMaxAnswers) {
        for (auto it = kept.begin(); it != kept.end();) it = it->second.until <= now ? kept.erase(it) : std::next(it);
        if (kept.size() >= keptMaxAnswers) kept.clear();
    }
    const int seconds = response.cacheSeconds < keptMaxSeconds ? response.cacheSeconds : keptMaxSeconds;
    kept[target] = Kept{response, now + std::chrono::seconds(seconds)};
}

HttpAnswer BoardRoutes::AnswerMetrics(const HttpRequest& request)
{
    if (request.path != "/metrics") return WithRoute(ErrorAnswer(404, "There is nothing here."), "(no route)");
    if (request.method != "GET" && request.method != "HEAD") return MethodNotAllowed("GET, HEAD", "/metrics");
    HttpAnswer answer;
    answer.contentType = "text/plain; version=0.0.4";
    answer.body = api.BoardMetrics().Render();
    answer.headers.emplace_back("Cache-Control", "no-store");
    answer.route = "/metrics";
    return answer;
}

void BoardRoutes::Answered(const HttpRequest& request, const HttpAnswer& answer, double seconds)
{
    // The operator's own scrapes are neither logged nor counted: they would drown the rest.
    if (answer.route == "/metrics") return;
    api.BoardMetrics().CountRequest(answer.route, answer.status, seconds);
    char duration[32];
    snprintf(duration, sizeof duration, "%.1f", seconds * 1000.0);
    const std::string& address = request.client.empty() ? request.peer : request.client;
    LogLine((request.method.empty() ? std::string("-") : request.method) + " " + LoggedPath(request.target) + " " +
            std::to_string(answer.status) + " " + duration + " ms client " +
            (address.empty() ? std::string("-") : api.HashedAddress(address)));
}
