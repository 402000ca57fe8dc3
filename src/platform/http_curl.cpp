// HTTP on Linux: libcurl, called on the exchange's own thread (http_threaded.cpp).
// Also the Linux answer to SecureRandomBytes.
#include "platform/http_perform.h"

#include <curl/curl.h>
#include <sys/random.h>

#include <mutex>

namespace {

// The write callback for one piece of the answer; an answer can arrive in several, so each is
// appended to the string passed as CURLOPT_WRITEDATA. Returning any count other than n tells curl
// to stop.
size_t KeepBody(char* data, size_t size, size_t count, void* user)
{
    std::string* body = static_cast<std::string*>(user);
    size_t n = size * count;
    // Checked before appending, so the body never passes the limit: 1,000,000 bytes held plus
    // 48,576 makes exactly 1,048,576 and is kept, one byte more is refused.
    if (body->size() + n > httpMaxAnswerBytes) return 0;  // curl then fails the transfer
    body->append(data, n);
    return n;
}

}  // namespace

void PrepareHttp()
{
    // HttpExchange::Start calls this before every exchange, but the global set-up runs only the
    // first time.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpAnswer PerformExchange(const HttpRequest& request)
{
    HttpAnswer answer;
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return answer;
    struct curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Accept: application/json");
    if (request.post) headers = curl_slist_append(headers, "Content-Type: application/json");
    std::string keyHeader;
    if (!request.playerKey.empty()) {
        keyHeader = "X-Player-Key: " + request.playerKey;
        headers = curl_slist_append(headers, keyHeader.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    // Only the board's own schemes; never a redirect elsewhere, never a signal (threads).
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // This limit spans the whole transfer, connecting included, so the equal connect limit below
    // adds no time to it.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(httpTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(httpTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "dazo");
    if (request.post) {
        // curl keeps this pointer without copying, so request must stay alive until the transfer
        // ends. The explicit size spares curl from measuring the text up to a zero byte.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, KeepBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    // CURLE_OK means an HTTP answer came, whatever its status: a 404 gives reached true and status
    // 404.
    if (curl_easy_perform(curl) == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        answer.reached = true;
        answer.status = static_cast<int>(status);
    } else {
        // A transfer that broke off may have left part of a body; no answer goes with an empty
        // one.
        answer.body.clear();
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return answer;
}

// getrandom may give fewer bytes than asked, so the loop asks for the remainder. On false the
// buffer may be partly filled.
bool SecureRandomBytes(unsigned char* buffer, int size)
{
    int filled = 0;
    while (filled < size) {
        ssize_t n = getrandom(buffer + filled, static_cast<size_t>(size - filled), 0);
        if (n <= 0) return false;
        filled += static_cast<int>(n);
    }
    return true;
}
