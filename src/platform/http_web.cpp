// HTTP in the browser: emscripten's fetch, asynchronous. Its callbacks run between
// the page's animation frames and leave the answer for the next poll. Also the
// page's own origin and address parameters, and the browser's random generator.
#include "platform/http.h"

#include <emscripten.h>
#include <emscripten/fetch.h>

#include <cstring>
#include <map>
#include <unistd.h>

namespace {

constexpr size_t maxAnswerBytes = 1024 * 1024;  // the board's largest answer is a 256 KiB replay

struct Pending {
    bool forgotten = false;
    std::string method;
    std::string body;
    std::string keyHeader;
};
std::map<int, Pending> pending;      // in the air
std::map<int, HttpAnswer> answered;  // waiting for their poll
int nextId = 1;
int started = 0;

void Finish(emscripten_fetch_t* fetch, bool reachedFetch)
{
    int id = static_cast<int>(reinterpret_cast<intptr_t>(fetch->userData));
    auto it = pending.find(id);
    if (it != pending.end()) {
        if (!it->second.forgotten) {
            HttpAnswer answer;
            // A status of 0 is the browser's word for no answer at all.
            answer.reached = reachedFetch || fetch->status != 0;
            answer.status = fetch->status;
            if (answer.reached && fetch->data != nullptr && static_cast<size_t>(fetch->numBytes) <= maxAnswerBytes)
                answer.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
            answered[id] = std::move(answer);
        }
        pending.erase(it);
    }
    emscripten_fetch_close(fetch);
}

void Succeeded(emscripten_fetch_t* fetch)
{
    Finish(fetch, true);
}

void Failed(emscripten_fetch_t* fetch)
{
    Finish(fetch, false);
}

}  // namespace

HttpExchange::~HttpExchange()
{
    Cancel();
}

void HttpExchange::Start(const HttpRequest& request)
{
    Cancel();
    id = nextId++;
    started++;
    Pending& call = pending[id];
    call.method = request.post ? "POST" : "GET";
    call.body = request.body;
    call.keyHeader = request.playerKey;

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strncpy(attr.requestMethod, call.method.c_str(), sizeof attr.requestMethod - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = httpTimeoutSeconds * 1000;
    attr.onsuccess = Succeeded;
    attr.onerror = Failed;
    attr.userData = reinterpret_cast<void*>(static_cast<intptr_t>(id));
    // The header names and values must outlive the call's start only; the body the
    // whole call (it stays in `pending`).
    const char* headers[7] = {"Accept", "application/json", nullptr, nullptr, nullptr, nullptr, nullptr};
    int h = 2;
    if (request.post) {
        headers[h++] = "Content-Type";
        headers[h++] = "application/json";
        attr.requestData = call.body.c_str();
        attr.requestDataSize = call.body.size();
    }
    if (!call.keyHeader.empty()) {
        headers[h++] = "X-Player-Key";
        headers[h++] = call.keyHeader.c_str();
    }
    attr.requestHeaders = headers;
    emscripten_fetch(&attr, request.url.c_str());
}

bool HttpExchange::Poll(HttpAnswer& answer)
{
    if (id == 0) return false;
    auto it = answered.find(id);
    if (it == answered.end()) return false;
    answer = std::move(it->second);
    answered.erase(it);
    id = 0;
    return true;
}

void HttpExchange::Cancel()
{
    if (id == 0) return;
    answered.erase(id);
    auto it = pending.find(id);
    if (it != pending.end()) it->second.forgotten = true;
    id = 0;
}

int HttpExchangesStarted()
{
    return started;
}

std::string PageOrigin()
{
    char origin[512] = {};
    EM_ASM({
        var o = (location.protocol === 'http:' || location.protocol === 'https:') ? location.origin : "";
        stringToUTF8(o, $0, $1);
    }, origin, static_cast<int>(sizeof origin));
    return origin;
}

std::string PageParameter(const char* name)
{
    char value[256] = {};
    EM_ASM({
        var v = new URLSearchParams(location.search).get(UTF8ToString($2));
        stringToUTF8(v === null ? "" : v, $0, $1);
    }, value, static_cast<int>(sizeof value), name);
    return value;
}

bool SecureRandomBytes(unsigned char* buffer, int size)
{
    // getentropy draws on the browser's crypto.getRandomValues, 256 bytes at a time.
    for (int at = 0; at < size; at += 256) {
        int n = size - at < 256 ? size - at : 256;
        if (getentropy(buffer + at, static_cast<size_t>(n)) != 0) return false;
    }
    return true;
}
