// Figures of the daily board, printed, never judged:
//   board_bench verify                 the verification's cost per minute of play
//   board_bench serve DB INSTANCES     submissions verified per second, and the p50/p99
//                                      latency of a submission and of a top-10 read,
//                                      against INSTANCES real dazo-board processes on DB
// DAZO_BOARD_BIN names the server; BOARD_BENCH_SECONDS (10) and BOARD_BENCH_CLIENTS
// (16) the length and the load of each phase.

#include "../tests/board_harness.h"
#include "verify.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>

using nlohmann::json;

namespace {

// Converts to fractional seconds, so 250 ms gives 0.25 rather than being cut to 0.
double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Takes the values by copy, since it sorts them and the caller's list should keep its order. An
// empty list gives 0.
double Percentile(std::vector<double> values, double p)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    // Adding 0.5 before the cast rounds to the nearest position. With 10 values, p = 0.99 gives
    // 8.91 + 0.5 = 9.41, so index 9, the largest; p = 0.5 gives 4.5 + 0.5 = 5, the sixth value.
    size_t i = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(i, values.size() - 1)];
}

// Runs a pilot flies to forty sectors or so: a bit over a minute of play each.
std::vector<Replay> BenchRuns(int count)
{
    std::vector<Replay> runs;
    // The seeds are fixed, 9100 to 9107 for a count of 8, so both modes ask the pilot for the same
    // runs each time.
    for (int i = 0; i < count; i++) runs.push_back(PilotRun(static_cast<uint32_t>(9100 + i), 40));
    return runs;
}

// Replays are encoded before the clock starts, so the figure covers VerifyRun alone. Whole rounds
// over all the runs repeat until three seconds have passed, and at least one round is made.
int Verify()
{
    std::vector<Replay> runs = BenchRuns(8);
    std::vector<std::string> texts;
    double playMinutes = 0.0;
    for (const Replay& r : runs) {
        texts.push_back(EncodeReplay(r));
        playMinutes += static_cast<double>(r.steps.size()) / stepsPerSecond / 60.0;
    }
    int rounds = 0;
    auto start = std::chrono::steady_clock::now();
    do {
        for (const std::string& t : texts) {
            // A refusal ends the bench, because a run turned down early would cost less than a
            // full check and spoil the average.
            if (!VerifyRun(t).accepted) {
                fprintf(stderr, "a bench run did not verify\n");
                return 1;
            }
        }
        rounds++;
    } while (Seconds(std::chrono::steady_clock::now() - start) < 3.0);
    // Time is measured again after the last round, since that round usually ends somewhat past
    // three seconds and its play is counted in full.
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    const double msPerMinute = seconds * 1000.0 / (playMinutes * rounds);
    printf("verify: %.3f ms per minute of play (%zu runs, %.1f min of play, %d rounds, decode and"
           " canonical check included)\n",
           msPerMinute, runs.size(), playMinutes, rounds);
    // At 2 ms per minute of play, a core gets through 60000 / 2 = 30000 minutes of play in a
    // minute, which is 500 hours.
    printf("verify: one core checks %.0f hours of play a minute\n", 60000.0 / msPerMinute / 60.0);
    return 0;
}

// Starts the servers, runs a phase of submissions and then a phase of reads with the same number
// of client threads, and prints the figures of both.
int Serve(const std::string& database, int instances)
{
    const int seconds = std::atoi(getenv("BOARD_BENCH_SECONDS") ? getenv("BOARD_BENCH_SECONDS") : "10");
    const int clients = std::atoi(getenv("BOARD_BENCH_CLIENTS") ? getenv("BOARD_BENCH_CLIENTS") : "16");
    const char* binary = getenv("DAZO_BOARD_BIN");
    if (binary == nullptr) {
        fprintf(stderr, "set DAZO_BOARD_BIN\n");
        return 2;
    }
    // The process id in the name keeps the logs of two benches running at once apart.
    const std::string work = std::filesystem::temp_directory_path() / ("board_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(work);
    std::vector<std::unique_ptr<BoardServer>> servers;
    for (int i = 0; i < instances; i++) {
        servers.push_back(
            std::make_unique<BoardServer>(binary, database, work + "/server" + std::to_string(i) + ".log"));
        servers.back()->Start();
    }
    // With the board's secret the bench can mint tokens itself, so no request to start a run is
    // mixed into the measured load.
    const std::string secret = BoardSecret(database);
    std::vector<Replay> runs = BenchRuns(8);
    std::vector<std::string> texts;
    for (const Replay& r : runs) texts.push_back(EncodeReplay(r));
    // Goes into the player keys, so that a later bench on the same database does not submit as the
    // same players.
    const int64_t benchId = HarnessNowMs();

    // Submissions: every client sends runs as fast as answers come, each with a key,
    // an address and a token of its own (dated as if asked for when the run began).
    std::mutex lock;
    // Both lists are shared by the client threads and filled under the lock. The counters beside
    // them are atomic, so they need no lock.
    std::vector<double> submitMs, readMs;
    std::atomic<int> accepted{0}, other{0};
    // Runs one phase to its deadline and joins its threads before returning, which is why the
    // results can be read afterwards without the lock. A request begun before the deadline is
    // allowed to finish.
    auto phase = [&](bool submitting) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; c++) {
            threads.emplace_back([&, c] {
                // Each thread has its own connection to each server, so clients do not wait for
                // one another on a shared one.
                std::vector<httplib::Client> connections;
                for (auto& s : servers) connections.push_back(s->Client());
                std::vector<double> mine;
                for (int n = 0; std::chrono::steady_clock::now() < deadline; n++) {
                    // Clients take the servers in turn from different starting points. With two
                    // instances, client 0 goes to 0, 1, 0 and client 1 to 1, 0, 1.
                    httplib::Client& client = connections[static_cast<size_t>(c + n) % connections.size()];
                    const size_t r = static_cast<size_t>(c + n) % runs.size();
                    const uint32_t seed = runs[r].seed;
                    if (submitting) {
                        const int64_t now = HarnessNowMs();
                        // The token is dated back by the run's length at 60 steps a second plus
                        // one second, as the server refuses runs that arrive too soon. A run of
                        // 4200 steps gets a token issued 70000 + 1000 = 71000 ms ago.
                        const std::string t =
                            MintToken(secret, BoardKind::SEED, seed, UtcDateOf(now),
                                      now - static_cast<int64_t>(runs[r].steps.size()) * 1000 / 60 - 1000);
                        const std::string who = std::to_string(benchId) + " " + std::to_string(c) + " " + std::to_string(n);
                        const std::string body = SubmissionBody(t, "BENCH", PlayerKey(who), texts[r]).dump();
                        // The address varies with the client and the request, so the limit per
                        // address does not become what is measured. It repeats after 250 requests:
                        // n = 257 ends in 7, as n = 7 did.
                        const httplib::Headers headers{
                            {"X-Forwarded-For", "10.9." + std::to_string(c) + "." + std::to_string(n % 250)}};
                        // Timing starts after the token and the body are built, so it covers the
                        // request alone.
                        auto begin = std::chrono::steady_clock::now();
                        auto res = client.Post("/api/v1/runs", headers, body, "application/json");
                        // The time is kept whatever the answer, so refused submissions are part of
                        // the latency figures too.
                        mine.push_back(Seconds(std::chrono::steady_clock::now() - begin) * 1000.0);
                        if (res && res->status == 201) {
                            accepted++;
                        } else {
                            other++;
                            // The lock keeps error lines whole when several clients fail together.
                            // A request without a response prints the transport's error instead of
                            // a status.
                            std::lock_guard<std::mutex> hold(lock);
                            fprintf(stderr, "  a submission got %s\n",
                                    res ? (std::to_string(res->status) + " " + res->body).c_str()
                                        : httplib::to_string(res.error()).c_str());
                        }
                    } else {
                        auto begin = std::chrono::steady_clock::now();
                        auto res = client.Get(("/api/v1/boards/seed/" + std::to_string(seed) + "?limit=10").c_str());
                        mine.push_back(Seconds(std::chrono::steady_clock::now() - begin) * 1000.0);
                        if (!res || res->status != 200) other++;
                    }
                }
                // Each thread gathers its times privately and merges them once at the end, so the
                // lock does not disturb the measured requests.
                std::lock_guard<std::mutex> hold(lock);
                (submitting ? submitMs : readMs).insert((submitting ? submitMs : readMs).end(), mine.begin(),
                                                        mine.end());
            });
        }
        for (auto& t : threads) t.join();
    };
    // Submissions go first, so the reads that follow find boards with entries on them.
    phase(true);
    // Takes the failures of the first phase and resets the counter, which then counts failed reads
    // alone.
    const int submitFailures = other.exchange(0);
    phase(false);
    const std::string kind = database.rfind("postgres", 0) == 0 ? "postgresql" : "sqlite";
    printf("serve %s, %d instance(s), %d clients, %d s a phase, runs of %.0f s of play:\n", kind.c_str(), instances,
           clients, seconds, static_cast<double>(runs[0].steps.size()) / stepsPerSecond);
    printf("  submissions verified and stored: %.1f/s (%d accepted, %d not)\n",
           static_cast<double>(accepted) / seconds, accepted.load(), submitFailures);
    printf("  submission latency: p50 %.2f ms, p99 %.2f ms\n", Percentile(submitMs, 0.5), Percentile(submitMs, 0.99));
    printf("  top-10 reads: %.0f/s, latency p50 %.2f ms, p99 %.2f ms (%d failed)\n",
           static_cast<double>(readMs.size()) / seconds, Percentile(readMs, 0.5), Percentile(readMs, 0.99),
           other.load());
    for (size_t i = 0; i < servers.size(); i++)
        printf("  instance %zu: peak resident memory %.1f MiB\n", i + 1, servers[i]->PeakResidentKiB() / 1024.0);
    printf("  replay text: %.1f KiB for %.0f s of play\n", static_cast<double>(texts[0].size()) / 1024.0,
           static_cast<double>(runs[0].steps.size()) / stepsPerSecond);
    // Servers are stopped before the directory holding their logs is removed.
    for (auto& s : servers) s->Stop();
    std::filesystem::remove_all(work);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Exit status 2 marks wrong usage or a missing setting, while 1 means that a bench run failed
    // to verify.
    if (argc == 2 && std::string(argv[1]) == "verify") return Verify();
    if (argc == 4 && std::string(argv[1]) == "serve") return Serve(argv[2], std::atoi(argv[3]));
    fprintf(stderr, "usage: board_bench verify | serve DB INSTANCES\n");
    return 2;
}
