// dazo-board: the daily board's HTTP server (see api.h for the API).

#include "admin.h"
#include "api.h"
#include "options.h"
#include "rules.h"
#include "verify.h"

#include <httplib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sys/socket.h>
#include <thread>

namespace {

// Connections each instance keeps to PostgreSQL: enough for its busiest moments,
// few enough that many instances fit in the server's default of 100.
constexpr int postgresConnections = 10;

int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void Answer(httplib::Response& res, const ApiResponse& answer)
{
    res.status = answer.status;
    res.set_content(answer.body, answer.contentType.c_str());
}

// The address a submission counts against: the peer's, or behind a trusted proxy the
// last address that proxy added to X-Forwarded-For.
std::string ClientAddress(const httplib::Request& req, const std::vector<std::string>& trusted)
{
    for (const std::string& proxy : trusted) {
        if (proxy != req.remote_addr || !req.has_header("X-Forwarded-For")) continue;
        std::string forwarded = req.get_header_value("X-Forwarded-For");
        size_t comma = forwarded.rfind(',');
        std::string last = comma == std::string::npos ? forwarded : forwarded.substr(comma + 1);
        size_t first = last.find_first_not_of(' ');
        size_t end = last.find_last_not_of(' ');
        if (first != std::string::npos) return last.substr(first, end - first + 1);
    }
    return req.remote_addr;
}

// httplib as Debian builds it listens with a backlog of 5, which drops connections
// under a burst; the socket is reachable from here to take the system's maximum.
class BoardHttpServer : public httplib::Server {
public:
    void WidenBacklog() { ::listen(svr_sock_, SOMAXCONN); }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "admin") return RunAdmin(argc - 1, argv + 1);
    BoardOptions options;
    std::string error;
    if (!ParseBoardOptions(argc, argv, options, error)) {
        fprintf(stderr, "dazo-board: %s\nTry 'dazo-board --help'.\n", error.c_str());
        return 2;
    }
    if (options.help) {
        fputs(BoardUsage(), stdout);
        return 0;
    }
    if (options.version) {
        printf("dazo-board %s\n", AcceptedGameVersion());
        return 0;
    }
    if (!options.webDir.empty() && !std::filesystem::is_directory(options.webDir)) {
        fprintf(stderr, "dazo-board: --web %s is not a directory\n", options.webDir.c_str());
        return 2;
    }

    // The signals that stop the server wait for one thread of their own.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<Store> store;
    try {
        store = std::make_unique<Store>(OpenDatabase(options.database, postgresConnections));
        store->Prepare();
    } catch (const std::exception& e) {
        fprintf(stderr, "dazo-board: cannot prepare the database: %s\n", e.what());
        return 1;
    }
    BoardApi api(*store, NowMs);
    api.SetReviewPolicy(ReviewPolicy{options.reviewLeaders, options.reviewAboveSectors});

    BoardHttpServer server;
    const int threads = options.threads;
    server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    server.set_payload_max_length(bodyMaxBytes);
    server.set_read_timeout(10);
    server.set_write_timeout(10);
    // What httplib answers by itself (413, 404, 400) gets the API's form of error.
    server.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        const char* sentence = res.status == 413   ? "The request is larger than 256 KiB."
                               : res.status == 404 ? "There is nothing here."
                                                   : "The request could not be read.";
            Answer(res, ErrorResponse(res.status, sentence));
            return httplib::Server::HandlerResponse::Handled;
        }));
    // Nothing internal reaches a client: the log keeps the details.
    server.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown exception";
        try {
            if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        LogLine("error answering " + req.method + " " + req.path + ": " + what);
        Answer(res, ErrorResponse(500, "The board failed to answer this request."));
    });

    server.Get("/api/v1/health", [&](const httplib::Request&, httplib::Response& res) { Answer(res, api.Health()); });
    server.Post("/api/v1/runs/start",
                [&](const httplib::Request& req, httplib::Response& res) { Answer(res, api.StartRun(req.body)); });
    server.Post("/api/v1/runs", [&](const httplib::Request& req, httplib::Response& res) {
        Answer(res, api.SubmitRun(req.body, ClientAddress(req, options.trustProxy)));
    });
    server.Get(R"(/api/v1/boards/(daily|seed)/([^/]+))", [&](const httplib::Request& req, httplib::Response& res) {
        Answer(res, api.ReadBoard(req.matches[1], req.matches[2], req.get_param_value("limit"),
                                  req.get_header_value("X-Player-Key")));
    });
    server.Get(R"(/api/v1/replays/([^/]+))",
               [&](const httplib::Request& req, httplib::Response& res) { Answer(res, api.ReadReplay(req.matches[1])); });

    if (!options.webDir.empty()) {
        // The browser build's files (scripts/web.sh's index.html and the rest), read
        // only below DIR: httplib refuses any path that climbs out of it.
        server.set_mount_point("/", options.webDir);
        server.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
    }

    if (!server.bind_to_port(options.host, options.port)) {
        fprintf(stderr, "dazo-board: cannot listen on %s:%d\n", options.host.c_str(), options.port);
        return 1;
    }
    server.WidenBacklog();
    std::thread stopper([&] {
        int signalNumber = 0;
        sigwait(&stopSignals, &signalNumber);
        LogLine("stopping");
        server.stop();
    });
    stopper.detach();
    LogLine(std::string("version ") + AcceptedGameVersion() + " on http://" +
            (options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host) + ":" +
            std::to_string(options.port) + "/ with " + store->Kind() + " storage" +
            (options.webDir.empty() ? "" : ", serving the game"));
    const bool clean = server.listen_after_bind();
    return clean ? 0 : 1;
}
