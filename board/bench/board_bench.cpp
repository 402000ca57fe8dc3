// Figures of the daily board, printed, never judged:
//   board_bench verify                 the verification's cost per minute of play
//   board_bench serve DB INSTANCES     submissions verified per second, and the p50/p99
//                                      latency of a submission and of a top-10 read,
//                                      against INSTANCES real dazo-board processes on DB
//   board_bench http NAME=BINARY...    one dazo-board after the other, each on an SQLite
//                                      file of its own: submissions verified per second,
//                                      then top-10 reads and health with keep-alive and
//                                      with Connection: close (wrk, 64 connections), and
//                                      the server's peak resident memory under each
// DAZO_BOARD_BIN names the server of `serve`; BOARD_BENCH_SECONDS (10, 5 for `http`)
// and BOARD_BENCH_CLIENTS (16) the length and the load of each phase.

#include "../tests/board_harness.h"
#include "verify.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <unistd.h>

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

int EnvInt(const char* name, int fallback)
{
    const char* value = getenv(name);
    return value != nullptr ? std::atoi(value) : fallback;
}

struct Phase {
    int answered = 0;  // 201 for submissions, 200 for reads
    int other = 0;
    std::vector<double> ms;
};

// Every client sends runs as fast as answers come, each with a key, a name, an address
// and a token of its own (dated as if asked for when the run began), or reads a top ten.
Phase LoadPhase(const std::vector<std::unique_ptr<BoardServer>>& servers, const std::string& secret,
                const std::vector<Replay>& runs, const std::vector<std::string>& texts, bool submitting, int seconds,
                int clients)
{
    static const int64_t benchId = HarnessNowMs();
    static std::atomic<int> phaseNumber{0};
    const int phaseId = phaseNumber++;
    std::mutex lock;
    Phase result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; c++) {
        threads.emplace_back([&, c] {
            std::vector<httplib::Client> connections;
            for (auto& s : servers) connections.push_back(s->Client());
            std::vector<double> mine;
            int answered = 0, other = 0;
            for (int n = 0; std::chrono::steady_clock::now() < deadline; n++) {
                httplib::Client& client = connections[static_cast<size_t>(c + n) % connections.size()];
                const size_t r = static_cast<size_t>(c + n) % runs.size();
                const uint32_t seed = runs[r].seed;
                if (submitting) {
                    const int64_t now = HarnessNowMs();
                    const std::string t =
                        MintToken(secret, BoardKind::SEED, seed, UtcDateOf(now),
                                  now - static_cast<int64_t>(runs[r].steps.size()) * 1000 / 60 - 1000);
                    const std::string who = std::to_string(benchId) + " " + std::to_string(phaseId) + " " +
                                            std::to_string(c) + " " + std::to_string(n);
                    // A name of its own for every key: a name belongs to the first key that ranked with it.
                    // (fixed widths, since '-' and spaces do not tell names apart; the bench's start
                    // tells runs of the bench on one database apart).
                    char name[48];  // 16 characters, with room for what the format could hold
                    snprintf(name, sizeof name, "B%04d%d%02d%06d", static_cast<int>(benchId % 10000), phaseId % 10,
                             c % 100, n % 1000000);
                    const std::string body = SubmissionBody(t, name, PlayerKey(who), texts[r]).dump();
                    const httplib::Headers headers{
                        {"X-Forwarded-For", "10.9." + std::to_string(c) + "." + std::to_string(n % 250)}};
                    auto begin = std::chrono::steady_clock::now();
                    auto res = client.Post("/api/v1/runs", headers, body, "application/json");
                    mine.push_back(Seconds(std::chrono::steady_clock::now() - begin) * 1000.0);
                    // The same few runs come again and again: a board that refuses copies flies each one
                    // and then refuses it, which is as much work as storing it.
                    if (res && (res->status == 201 || (res->status == 409 && res->body.find("copies") !=
                                                                                 std::string::npos))) {
                        answered++;
                    } else {
                        other++;
                        std::lock_guard<std::mutex> hold(lock);
                        fprintf(stderr, "  a submission got %s\n",
                                res ? (std::to_string(res->status) + " " + res->body).c_str()
                                    : httplib::to_string(res.error()).c_str());
                    }
                } else {
                    auto begin = std::chrono::steady_clock::now();
                    auto res = client.Get(("/api/v1/boards/seed/" + std::to_string(seed) + "?limit=10").c_str());
                    mine.push_back(Seconds(std::chrono::steady_clock::now() - begin) * 1000.0);
                    if (res && res->status == 200) {
                        answered++;
                    } else {
                        other++;
                    }
                }
            }
            std::lock_guard<std::mutex> hold(lock);
            result.ms.insert(result.ms.end(), mine.begin(), mine.end());
            result.answered += answered;
            result.other += other;
        });
    }
    for (auto& t : threads) t.join();
    return result;
}

std::vector<std::string> Texts(const std::vector<Replay>& runs)
{
    std::vector<std::string> texts;
    for (const Replay& r : runs) texts.push_back(EncodeReplay(r));
    return texts;
}

std::string BenchWorkDir()
{
    const std::string work = std::filesystem::temp_directory_path() / ("board_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(work);
    return work;
}

int Serve(const std::string& database, int instances)
{
    const int seconds = EnvInt("BOARD_BENCH_SECONDS", 10);
    const int clients = EnvInt("BOARD_BENCH_CLIENTS", 16);
    const char* binary = getenv("DAZO_BOARD_BIN");
    if (binary == nullptr) {
        fprintf(stderr, "set DAZO_BOARD_BIN\n");
        return 2;
    }
    const std::string work = BenchWorkDir();
    std::vector<std::unique_ptr<BoardServer>> servers;
    for (int i = 0; i < instances; i++) {
        servers.push_back(
            std::make_unique<BoardServer>(binary, database, work + "/server" + std::to_string(i) + ".log"));
        servers.back()->Start();
    }
    const std::string secret = BoardSecret(database);
    std::vector<Replay> runs = BenchRuns(8);
    std::vector<std::string> texts = Texts(runs);

    const Phase submitted = LoadPhase(servers, secret, runs, texts, true, seconds, clients);
    const Phase read = LoadPhase(servers, secret, runs, texts, false, seconds, clients);
    const std::string kind = database.rfind("postgres", 0) == 0 ? "postgresql" : "sqlite";
    printf("serve %s, %d instance(s), %d clients, %d s a phase, runs of %.0f s of play:\n", kind.c_str(), instances,
           clients, seconds, static_cast<double>(runs[0].steps.size()) / stepsPerSecond);
    printf("  submissions verified (stored, or refused as copies): %.1f/s (%d verified, %d not)\n",
           static_cast<double>(submitted.answered) / seconds, submitted.answered, submitted.other);
    printf("  submission latency: p50 %.2f ms, p99 %.2f ms\n", Percentile(submitted.ms, 0.5),
           Percentile(submitted.ms, 0.99));
    printf("  top-10 reads: %.0f/s, latency p50 %.2f ms, p99 %.2f ms (%d failed)\n",
           static_cast<double>(read.ms.size()) / seconds, Percentile(read.ms, 0.5), Percentile(read.ms, 0.99),
           read.other);
    for (size_t i = 0; i < servers.size(); i++)
        printf("  instance %zu: peak resident memory %.1f MiB\n", i + 1, servers[i]->PeakResidentKiB() / 1024.0);
    printf("  replay text: %.1f KiB for %.0f s of play\n", static_cast<double>(texts[0].size()) / 1024.0,
           static_cast<double>(runs[0].steps.size()) / stepsPerSecond);
    for (auto& s : servers) s->Stop();
    std::filesystem::remove_all(work);
    return 0;
}

// ---- http: servers side by side ----

// Connections wrk holds open in each read row.
constexpr int httpConnections = 64;

// wrk's own report, through its Lua hook: one line for the bench to read back, with
// the latencies in microseconds and every kind of failure (non-2xx answers included).
constexpr const char* wrkReport = R"(done = function(summary, latency, requests)
  local e = summary.errors
  io.write(string.format("wrk-result %d %d %d %d %d\n", summary.requests, summary.duration,
    latency:percentile(50), latency:percentile(99), e.connect + e.read + e.write + e.status + e.timeout))
end
)";

struct Row {
    std::string server;
    std::string load;
    double perSecond = 0.0;
    double p50Ms = 0.0, p99Ms = 0.0;
    long failed = 0;
    double peakMiB = 0.0;
    bool measured = false;
};

// The peak so far is forgotten (Linux's clear_refs), so that each row's is its own.
bool ResetPeakResident(const BoardServer& server)
{
    std::ofstream clear("/proc/" + std::to_string(server.Pid()) + "/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

Row Wrk(const BoardServer& server, const std::string& script, const std::string& path, bool close, int seconds)
{
    Row row;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned threads = std::max(1u, std::min(4u, cores / 2));
    const std::string command = "wrk -t " + std::to_string(threads) + " -c " + std::to_string(httpConnections) +
                                " -d " + std::to_string(seconds) + "s --timeout 5s -s '" + script + "'" +
                                (close ? " -H 'Connection: close'" : "") + " '" + server.Url() + path + "' 2>&1";
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) return row;
    char line[512];
    while (fgets(line, sizeof line, out) != nullptr) {
        long long requests = 0, durationUs = 0, p50 = 0, p99 = 0, failed = 0;
        if (sscanf(line, "wrk-result %lld %lld %lld %lld %lld", &requests, &durationUs, &p50, &p99, &failed) == 5 &&
            durationUs > 0) {
            row.perSecond = static_cast<double>(requests) * 1e6 / static_cast<double>(durationUs);
            row.p50Ms = static_cast<double>(p50) / 1000.0;
            row.p99Ms = static_cast<double>(p99) / 1000.0;
            row.failed = static_cast<long>(failed);
            row.measured = true;
        }
    }
    pclose(out);
    return row;
}

int Http(const std::vector<std::pair<std::string, std::string>>& boards)
{
    const int seconds = EnvInt("BOARD_BENCH_SECONDS", 5);
    const int clients = EnvInt("BOARD_BENCH_CLIENTS", 16);
    const std::string work = BenchWorkDir();
    const std::string script = work + "/report.lua";
    std::ofstream(script) << wrkReport;
    std::vector<Replay> runs = BenchRuns(8);
    std::vector<std::string> texts = Texts(runs);
    const std::string topTen = "/api/v1/boards/seed/" + std::to_string(runs[0].seed) + "?limit=10";

    std::vector<Row> rows;
    bool peaksPerRow = true;
    for (const auto& [name, binary] : boards) {
        const std::string dir = work + "/" + name;
        std::filesystem::create_directories(dir);
        std::vector<std::unique_ptr<BoardServer>> servers;
        servers.push_back(std::make_unique<BoardServer>(binary, dir + "/board.sqlite", dir + "/server.log"));
        servers[0]->Start();
        const std::string secret = BoardSecret(dir + "/board.sqlite");

        // The submissions first: they fill the boards the reads then read.
        peaksPerRow = ResetPeakResident(*servers[0]) && peaksPerRow;
        const Phase submitted = LoadPhase(servers, secret, runs, texts, true, seconds, clients);
        Row row;
        row.server = name;
        row.load = "submissions, " + std::to_string(clients) + " clients";
        row.perSecond = static_cast<double>(submitted.answered) / seconds;
        row.p50Ms = Percentile(submitted.ms, 0.5);
        row.p99Ms = Percentile(submitted.ms, 0.99);
        row.failed = submitted.other;
        row.peakMiB = servers[0]->PeakResidentKiB() / 1024.0;
        row.measured = true;
        rows.push_back(row);

        struct Read {
            const char* load;
            std::string path;
            bool close;
        };
        const Read reads[] = {
            {"top-10, keep-alive", topTen, false},
            {"top-10, Connection: close", topTen, true},
            {"health, keep-alive", "/api/v1/health", false},
            {"health, Connection: close", "/api/v1/health", true},
        };
        for (const Read& read : reads) {
            peaksPerRow = ResetPeakResident(*servers[0]) && peaksPerRow;
            Row r = Wrk(*servers[0], script, read.path, read.close, seconds);
            r.server = name;
            r.load = read.load;
            r.peakMiB = servers[0]->PeakResidentKiB() / 1024.0;
            if (!r.measured) fprintf(stderr, "  wrk gave no figures for %s (is wrk installed?)\n", read.load);
            rows.push_back(r);
        }
        servers[0]->Stop();
    }

    printf("http: one dazo-board at a time on an SQLite file of its own, %d s a row; reads by wrk with %d"
           " connections, submissions (runs of %.0f s of play) by %d clients\n",
           seconds, httpConnections, static_cast<double>(runs[0].steps.size()) / stepsPerSecond, clients);
    printf("%-10s %-27s %12s %10s %10s %8s %10s\n", "server", "load", "answers/s", "p50 ms", "p99 ms", "failed",
           "VmHWM MiB");
    for (const Row& r : rows) {
        if (!r.measured) {
            printf("%-10s %-27s %12s\n", r.server.c_str(), r.load.c_str(), "-");
            continue;
        }
        printf("%-10s %-27s %12.0f %10.2f %10.2f %8ld %10.1f\n", r.server.c_str(), r.load.c_str(), r.perSecond, r.p50Ms,
               r.p99Ms, r.failed, r.peakMiB);
    }
    if (!peaksPerRow) printf("(VmHWM is the peak since the server started: /proc/PID/clear_refs could not reset it)\n");
    // Each later server against the first, row by row.
    const size_t perServer = rows.size() / boards.size();
    for (size_t b = 1; b < boards.size(); b++) {
        printf("%s against %s:", boards[b].first.c_str(), boards[0].first.c_str());
        for (size_t i = 0; i < perServer; i++) {
            const Row& base = rows[i];
            const Row& other = rows[b * perServer + i];
            if (base.measured && other.measured && base.perSecond > 0.0)
                printf("%s %s %.1fx", i == 0 ? "" : ";", base.load.c_str(), other.perSecond / base.perSecond);
        }
        printf("\n");
    }
    std::filesystem::remove_all(work);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "verify") return Verify();
    if (argc == 4 && std::string(argv[1]) == "serve") return Serve(argv[2], std::atoi(argv[3]));
    if (argc >= 3 && std::string(argv[1]) == "http") {
        std::vector<std::pair<std::string, std::string>> boards;
        for (int i = 2; i < argc; i++) {
            const std::string named = argv[i];
            const size_t equals = named.find('=');
            if (equals == std::string::npos || equals == 0) {
                fprintf(stderr, "board_bench http: %s is not NAME=BINARY\n", argv[i]);
                return 2;
            }
            boards.emplace_back(named.substr(0, equals), named.substr(equals + 1));
        }
        return Http(boards);
    }
    fprintf(stderr, "usage: board_bench verify | serve DB INSTANCES | http NAME=BINARY...\n");
    return 2;
}
