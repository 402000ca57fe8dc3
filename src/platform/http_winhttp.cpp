// HTTP on Windows: WinHTTP, a part of the system, called on the exchange's own
// thread (http_threaded.cpp). Also the Windows answer to SecureRandomBytes.
#define _CRT_RAND_S
#include "platform/http_perform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <winhttp.h>

#include "platform/windows_text.h"

#include <cstdlib>
#include <string>

namespace {

// Closes a WinHTTP handle when it goes.
struct Handle {
    HINTERNET h = nullptr;
    explicit Handle(HINTERNET handle) : h(handle) {}
    ~Handle()
    {
        if (h != nullptr) WinHttpCloseHandle(h);
    }
    // A copy would close the same handle a second time.
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

}  // namespace

// Nothing to set up: each exchange opens a session of its own.
void PrepareHttp() {}

// Fills answer only after the last byte is read, so every early return hands back the default:
// reached false, status 0, empty body.
HttpAnswer PerformExchange(const HttpRequest& request)
{
    HttpAnswer answer;
    std::wstring url = Wide(request.url);
    URL_COMPONENTS parts = {};
    parts.dwStructSize = sizeof parts;
    wchar_t host[256] = {};
    wchar_t path[2048] = {};
    parts.lpszHostName = host;
    // Lengths count wide characters, not bytes, hence the division. A part of the address too long
    // for its buffer makes WinHttpCrackUrl fail, and the exchange ends as no answer.
    parts.dwHostNameLength = sizeof host / sizeof host[0];
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = sizeof path / sizeof path[0];
    wchar_t extra[1024] = {};
    parts.lpszExtraInfo = extra;
    parts.dwExtraInfoLength = sizeof extra / sizeof extra[0];
    if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) return answer;
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return answer;

    // The three handles are closed in reverse order of declaration: request, connection, session.
    Handle session(WinHttpOpen(L"dazo", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                               WINHTTP_NO_PROXY_BYPASS, 0));
    if (session.h == nullptr) return answer;
    const int ms = httpTimeoutSeconds * 1000;
    // Four separate limits of 10 x 1000 = 10000 ms: name lookup, connecting, sending and
    // receiving.
    WinHttpSetTimeouts(session.h, ms, ms, ms, ms);
    Handle connection(WinHttpConnect(session.h, host, parts.nPort, 0));
    if (connection.h == nullptr) return answer;
    // The query was split off into extra: "/list?day=3" arrives as "/list" and "?day=3", and the
    // request needs both.
    std::wstring target = std::wstring(path) + extra;
    Handle call(WinHttpOpenRequest(connection.h, request.post ? L"POST" : L"GET", target.c_str(), nullptr,
                                   WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                   parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0));
    if (call.h == nullptr) return answer;
    // Never a redirect elsewhere: the board answers where it was asked.
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(call.h, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
    std::wstring headers = L"Accept: application/json\r\n";
    if (request.post) headers += L"Content-Type: application/json\r\n";
    if (!request.playerKey.empty()) headers += L"X-Player-Key: " + Wide(request.playerKey) + L"\r\n";
    const DWORD bodySize = static_cast<DWORD>(request.body.size());
    // Length -1 lets WinHTTP measure the zero-terminated headers. The body goes out whole in this
    // call, so its own size and the total size are the same.
    if (!WinHttpSendRequest(call.h, headers.c_str(), static_cast<DWORD>(-1),
                            bodySize ? const_cast<char*>(request.body.data()) : WINHTTP_NO_REQUEST_DATA, bodySize,
                            bodySize, 0) ||
        !WinHttpReceiveResponse(call.h, nullptr))
        return answer;

    DWORD status = 0;
    DWORD statusSize = sizeof status;
    // The number flag returns the status as a DWORD instead of text.
    if (!WinHttpQueryHeaders(call.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &statusSize, WINHTTP_NO_HEADER_INDEX))
        return answer;
    // The receive limit applies to each wait, so a slow trickle could go on far longer; this
    // deadline bounds the reading loop, checked between pieces.
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(ms);
    std::string body;
    for (;;) {
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(call.h, &available)) return answer;
        // Zero bytes available marks the end of the body.
        if (available == 0) break;
        if (body.size() + available > httpMaxAnswerBytes || GetTickCount64() > deadline) return answer;
        size_t at = body.size();
        body.resize(at + available);
        DWORD read = 0;
        if (!WinHttpReadData(call.h, &body[at], available, &read)) return answer;
        // A read may bring less than was announced; trimming drops the unused zero bytes before
        // the next piece is added.
        body.resize(at + read);
    }
    answer.reached = true;
    answer.status = static_cast<int>(status);
    answer.body = std::move(body);
    return answer;
}

bool SecureRandomBytes(unsigned char* buffer, int size)
{
    // rand_s draws from the system's cryptographic generator, in the C runtime the
    // game already imports.
    for (int i = 0; i < size; i++) {
        // Each call gives a full unsigned int, of which the low byte is kept: 0x12345678 becomes
        // 0x78. If a call fails, the bytes before it are already written.
        unsigned int value = 0;
        if (rand_s(&value) != 0) return false;
        buffer[i] = static_cast<unsigned char>(value & 0xFF);
    }
    return true;
}
