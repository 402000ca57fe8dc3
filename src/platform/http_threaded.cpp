// HttpExchange on the desktop: each request is answered by a thread of its own,
// which blocks in the platform's client (PerformExchange: libcurl or WinHTTP) for
// at most the time-out, while the frame loop polls. The answers wait in a table
// that outlives main, so a thread still in the air at exit touches nothing freed.
// Also the desktop's answers to PageOrigin and PageParameter.
#include "platform/http.h"
#include "platform/http_perform.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

struct AnswerTable {
    std::mutex lock;
    std::map<int, HttpAnswer> done;
    std::map<int, bool> waiting;  // started, not yet answered; false once forgotten
};

AnswerTable& Answers()
{
    // Never destroyed: a detached thread may still finish after main returns.
    static AnswerTable* table = new AnswerTable();
    return *table;
}

std::atomic<int> nextId{1};
std::atomic<int> started{0};

}  // namespace

HttpExchange::~HttpExchange()
{
    Cancel();
}

void HttpExchange::Start(const HttpRequest& request)
{
    Cancel();
    PrepareHttp();
    id = nextId++;
    started++;
    AnswerTable& table = Answers();
    {
        std::lock_guard<std::mutex> hold(table.lock);
        table.waiting[id] = true;
    }
    const int mine = id;
    std::thread([mine, request]() {
        HttpAnswer answer = PerformExchange(request);
        AnswerTable& answers = Answers();
        std::lock_guard<std::mutex> hold(answers.lock);
        auto it = answers.waiting.find(mine);
        if (it != answers.waiting.end() && it->second) answers.done[mine] = std::move(answer);
        answers.waiting.erase(mine);
    }).detach();
}

bool HttpExchange::Poll(HttpAnswer& answer)
{
    if (id == 0) return false;
    AnswerTable& table = Answers();
    std::lock_guard<std::mutex> hold(table.lock);
    auto it = table.done.find(id);
    if (it == table.done.end()) return false;
    answer = std::move(it->second);
    table.done.erase(it);
    id = 0;
    return true;
}

void HttpExchange::Cancel()
{
    if (id == 0) return;
    AnswerTable& table = Answers();
    std::lock_guard<std::mutex> hold(table.lock);
    table.done.erase(id);
    auto it = table.waiting.find(id);
    if (it != table.waiting.end()) it->second = false;
    id = 0;
}

int HttpExchangesStarted()
{
    return started.load();
}

// A desktop game is served by no page: no origin and no page parameters.
std::string PageOrigin()
{
    return std::string();
}

std::string PageParameter(const char*)
{
    return std::string();
}
