#pragma once
// What the board's server tests and its benchmark share: the real dazo-board started
// as a child process on a free loopback port, runs made with the simulation, and a
// few ways of spoiling a replay as a cheater would.

#include "sim/replay.h"
#include "rules.h"
#include "sim/run.h"
#include "copy_runs.h"
#include "run_pilot.h"
#include "store.h"
#include "token.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

inline int64_t HarnessNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A port nobody uses now, below the kernel's ephemeral range, so that no client's
// own port takes it while a server restarts on it.
inline int FreeLoopbackPort()
{
    static unsigned next = static_cast<unsigned>(getpid()) * 7919u;
    for (int attempt = 0; attempt < 1000; attempt++) {
        const int port = 20000 + static_cast<int>(next++ * 2654435761u % 12000u);
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        const bool free = bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(s);
        if (free) return port;
    }
    throw std::runtime_error("no free port");
}

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The environment a test's runner script sets (BOARD_WORK, BOARD_DB, ...), or a fallback.
inline std::string Env(const char* name, const char* fallback = "")
{
    const char* value = getenv(name);
    return value != nullptr ? value : fallback;
}

// The test's scratch directory: BOARD_WORK, or one of its own under the system's.
inline std::string WorkDir()
{
    static std::string dir = [] {
        std::string d = Env("BOARD_WORK");
        if (d.empty()) d = std::filesystem::temp_directory_path() / ("board_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// The database the runner names in BOARD_DB (an SQLite file or a postgresql:// URL),
// or an SQLite file in the scratch directory.
inline std::string BoardDatabase()
{
    static std::string db = [] {
        std::string d = Env("BOARD_DB");
        return d.empty() ? WorkDir() + "/board.sqlite" : d;
    }();
    return db;
}

inline bool IsPostgres()
{
    return BoardDatabase().rfind("postgres", 0) == 0;
}

// One dazo-board process; its standard error goes to a log file.
class BoardServer {
public:
    BoardServer(std::string binary, std::string database, std::string log, std::vector<std::string> extra = {})
        : binary(std::move(binary)), database(std::move(database)), log(std::move(log)), extra(std::move(extra))
    {
    }
    ~BoardServer() { Kill(); }
    BoardServer(const BoardServer&) = delete;
    BoardServer& operator=(const BoardServer&) = delete;

    // Starts it (on the port it had, after a first start) and waits for its health.
    void Start()
    {
        if (port == 0) port = FreeLoopbackPort();
        std::vector<std::string> args = {binary, "--listen", "127.0.0.1:" + std::to_string(port), "--db", database};
        // The tests stand in for a proxy on loopback, and name their clients' addresses.
        if (trustLoopback) args.insert(args.end(), {"--trust-proxy", "127.0.0.1"});
        args.insert(args.end(), extra.begin(), extra.end());
        pid = fork();
        if (pid == 0) {
            int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            dup2(fd, 2);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        httplib::Client client = Client();
        for (int i = 0; i < 600; i++) {
            if (auto res = client.Get("/api/v1/health")) {
                if (res->status == 200) return;
            }
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                throw std::runtime_error("dazo-board exited at start: " + ReadWholeFile(log));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        throw std::runtime_error("dazo-board did not answer within 30 s: " + ReadWholeFile(log));
    }
    // Without it, X-Forwarded-For from the tests is a client's claim like any other.
    void DistrustLoopback() { trustLoopback = false; }
    // kill -9, as a crash.
    void Kill()
    {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    // SIGTERM; the exit status.
    int Stop()
    {
        if (pid <= 0) return -1;
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    bool Running()
    {
        return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0;
    }
    httplib::Client Client() const
    {
        httplib::Client client("127.0.0.1", port);
        client.set_connection_timeout(5);
        client.set_read_timeout(30);
        return client;
    }
    // Peak resident memory so far, in KiB (0 when not running).
    long PeakResidentKiB() const
    {
        if (pid <= 0) return 0;
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
        }
        return 0;
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port); }
    std::string Log() const { return ReadWholeFile(log); }
    int Port() const { return port; }
    pid_t Pid() const { return pid; }

private:
    std::string binary, database, log;
    std::vector<std::string> extra;
    int port = 0;
    pid_t pid = -1;
    bool trustLoopback = true;
};

// The tests' pilot flies until `sectors` are encrypted, then lets go.
inline Replay PilotRun(uint32_t seed, int sectors)
{
    Replay replay;
    replay.seed = seed;
    RunSimulation run(seed, false, 1.0f);
    RunPilot pilot;
    while (!run.Detected() && static_cast<int>(replay.steps.size()) < replayMaxSteps) {
        replay.steps.push_back(run.Sectors() < sectors ? pilot.Choose(run) : StepInput());
        run.Step(replay.steps.back());
    }
    replay.sectors = run.Sectors();
    return replay;
}

// A run of the pilot steering with the mouse as a hand does, each hand seed its own
// hand from the first step: distinct runs of one seed, as different players fly them.
// It lets go once `sectors` are encrypted.
inline Replay HandRun(uint32_t seed, int sectors, uint32_t hand, int maxSteps = 60 * 60 * 10)
{
    Replay replay;
    replay.seed = seed;
    RunSimulation run(seed, false, 1.0f);
    RunPilot pilot;
    RunRandom random(hand);
    while (!run.Detected() && static_cast<int>(replay.steps.size()) < maxSteps) {
        replay.steps.push_back(run.Sectors() < sectors ? pilot.ChooseMouse(run, &random) : StepInput());
        run.Step(replay.steps.back());
    }
    replay.sectors = run.Sectors();
    return replay;
}

// The text with one line replaced and the checksum made right again: a relabelling
// that only the simulation can catch.
inline std::string Relabel(const std::string& text, const std::string& from, const std::string& to)
{
    std::string body = text.substr(0, text.rfind("crc32 "));
    size_t at = body.find(from);
    if (at == std::string::npos) throw std::runtime_error("no '" + from + "' in the replay");
    body.replace(at, from.size(), to);
    char crc[32];
    snprintf(crc, sizeof crc, "crc32 %08" PRIx32 "\n", Crc32(body.data(), body.size()));
    return body + crc;
}

// A token as this board would sign it, with an issue time of the test's choosing:
// the secret is read from the board's own database.
inline std::string MintToken(const std::string& secret, BoardKind kind, uint32_t seed, int date, int64_t issuedMs)
{
    RunToken token;
    token.kind = kind;
    token.seed = seed;
    token.date = date;
    token.issuedMs = issuedMs;
    token.nonce = NewNonce();
    return SignToken(token, secret);
}

// Read as it is, never migrated: the benchmark reads the secret of an older server's
// database too, which a migration to this build's schema would break under it.
inline std::string BoardSecret(const std::string& database)
{
    std::string secret;
    OpenDatabase(database, 1)->Transaction([&](SqlConnection& sql) {
        secret = sql.Query("SELECT value FROM board_meta WHERE name = 'secret'").at(0).at(0);
    });
    return secret;
}

inline nlohmann::json SubmissionBody(const std::string& token, const std::string& player, const std::string& key,
                                     const std::string& replay)
{
    return nlohmann::json{{"token", token}, {"player", player}, {"key", key}, {"replay", replay}};
}

// A key like the game's: 32 characters of letters and digits.
inline std::string PlayerKey(const std::string& who)
{
    return Sha256Hex(who).substr(0, 32);
}
