// dazo-board: the daily board's HTTP server (see api.h for the API, routes.h for its
// paths and http_server.h for the edge and its limits).

#include "admin.h"
#include "api.h"
#include "http_server.h"
#include "options.h"
#include "routes.h"
#include "static_files.h"
#include "verify.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {

// Connections each instance keeps to PostgreSQL: enough for its busiest moments,
// few enough that many instances fit in the server's default of 100.
constexpr int postgresConnections = 10;

// Milliseconds since the Unix epoch by the wall clock, so a clock adjustment can move it
// backwards. The API and the routes are handed this same function.
int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// An IPv6 address holds colons of its own, so it is bracketed before a port follows: "::1" with
// 8080 reads "[::1]:8080". Only messages use this form; Listen gets the bare host.
std::string UrlHost(const std::string& host)
{
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

}  // namespace

int main(int argc, char** argv)
{
    // Tested ahead of the server's options, whose parser would refuse "admin" as an unknown
    // argument. The shifted argv leaves "admin" in the place of a program name.
    if (argc > 1 && std::string(argv[1]) == "admin") return RunAdmin(argc - 1, argv + 1);
    BoardOptions options;
    std::string error;
    if (!ParseBoardOptions(argc, argv, options, error)) {
        fprintf(stderr, "dazo-board: %s\nTry 'dazo-board --help'.\n", error.c_str());
        // Exit status 2 means the command line or the web directory was refused; 1 means the
        // database or an address could not be had.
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
    StaticFiles web;
    if (!options.webDir.empty() && !web.Open(options.webDir, error)) {
        fprintf(stderr, "dazo-board: %s\n", error.c_str());
        return 2;
    }

    // The signals that stop the server wait for one thread of their own.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads inherit the mask of the thread that creates them, so this comes before anything
    // below can start one. A thread left with SIGTERM unblocked could take it, and the default
    // action would end the process without a drain.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed then fails with an error instead of killing
    // the process.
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
    BoardRoutes routes(api, options.webDir.empty() ? nullptr : &web, NowMs);

    HttpServerSettings settings;
    settings.workerThreads = options.threads;
    settings.trustedProxies = options.trustProxy;
    settings.requestReceiveMs = options.requestTimeoutMs;
    settings.keepAliveIdleMs = options.idleTimeoutMs;
    settings.answered = [&](const HttpRequest& request, const HttpAnswer& answer, double seconds) {
        routes.Answered(request, answer, seconds);
    };
    // Declared after the store, the API and the routes, so it is destroyed before them: its
    // callbacks hold references to those objects.
    HttpServer server(settings);
    api.BoardMetrics().AddGauge("dazo_board_requests_answering", "Requests read and not yet answered.",
                                [&server] { return static_cast<double>(server.Answering()); });
    const std::string where = UrlHost(options.host) + ":" + std::to_string(options.port);
    if (!server.Listen(
            options.host, options.port, [&](const HttpRequest& r) { return routes.Answer(r); }, error)) {
        fprintf(stderr, "dazo-board: cannot listen on %s: %s\n", where.c_str(), error.c_str());
        return 1;
    }
    const std::string metricsWhere = UrlHost(options.metricsHost) + ":" + std::to_string(options.metricsPort);
    // A listener with a handler of its own, since the public handler has no route for /metrics.
    // Port 0 means none was asked for.
    if (options.metricsPort != 0 && !server.Listen(
                                        options.metricsHost, options.metricsPort,
                                        [&](const HttpRequest& r) { return routes.AnswerMetrics(r); }, error)) {
        fprintf(stderr, "dazo-board: cannot listen on %s for the metrics: %s\n", metricsWhere.c_str(), error.c_str());
        return 1;
    }

    // sigwait returns in an ordinary thread, so logging and stopping are free of the limits on a
    // signal handler.
    std::thread stopper([&] {
        int signalNumber = 0;
        sigwait(&stopSignals, &signalNumber);
        LogLine("stopping");
        server.Stop();
    });
    stopper.detach();
    LogLine(std::string("version ") + AcceptedGameVersion() + " on http://" + where + "/ with " + store->Kind() +
            " storage" + (options.webDir.empty() ? "" : ", serving the game") +
            (options.metricsPort != 0 ? ", metrics on http://" + metricsWhere + "/metrics" : ""));
    server.Run();
    return 0;
}
