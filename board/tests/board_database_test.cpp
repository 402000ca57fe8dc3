// The board's databases in trouble, on the database named by BOARD_DB (an SQLite file
// or a postgresql:// URL; board_database_test.sh runs it on both). On SQLite: reads
// beside another process's open write, and a backup taken while another connection
// writes. On PostgreSQL, with BOARD_PG_DATA (the cluster's data directory): the whole
// cluster stopped with SIGSTOP under a running board, then continued; with
// BOARD_DB_STOP and BOARD_DB_START (shell commands), restarted under it.

#include "board_harness.h"
#include "sim/seed.h"
#include "verify.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <functional>

using nlohmann::json;

namespace {

using Clock = std::chrono::steady_clock;

// A hung PostgreSQL costs a request at most these (the pool, a connect, one reply).
// The margin is for a loaded machine: this bounds a wait that would otherwise be endless.
constexpr int hungAnswerBoundMs =
    postgresPoolWaitMs + postgresConnectTimeoutSeconds * 1000 + postgresReplyTimeoutMs + 5000;
// Requests at once while the database hangs: more than the board's pooled
// connections (10), so that some wait for the pool and give up there.
constexpr int hungClients = 12;

std::unique_ptr<BoardServer> NewServer(const std::string& name)
{
    return std::make_unique<BoardServer>(Env("DAZO_BOARD_BIN"), BoardDatabase(), WorkDir() + "/" + name + ".log");
}

json Parse(const httplib::Result& res)
{
    if (!res) return json();
    json body = json::parse(res->body, nullptr, false);
    return body.is_discarded() ? json() : body;
}

std::string StartToken(httplib::Client& client, uint32_t seed)
{
    auto res = client.Post("/api/v1/runs/start", json{{"board", "seed"}, {"seed", seed}}.dump(), "application/json");
    if (!res || res->status != 200) throw std::runtime_error("no token for seed " + std::to_string(seed));
    return Parse(res)["token"];
}

// The issue time a token carries (its fifth field).
int64_t IssuedMs(const std::string& token)
{
    size_t at = 0;
    for (int i = 0; i < 4; i++) at = token.find('.', at) + 1;
    return std::stoll(token.substr(at, token.find('.', at) - at));
}

// A run ready to be sent: its token, and the wait until it could have been flown.
struct ReadyRun {
    std::string token;
    std::string replay;
};

ReadyRun ReadyIdleRun(httplib::Client& client, uint32_t seed)
{
    const Replay replay = IdleRun(seed);
    ReadyRun ready{StartToken(client, seed), EncodeReplay(replay)};
    while (!FlownInTime(IssuedMs(ready.token), HarnessNowMs() - 20, static_cast<int>(replay.steps.size())))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return ready;
}

httplib::Result Submit(httplib::Client& client, const ReadyRun& run, const std::string& player,
                       const std::string& address)
{
    return client.Post("/api/v1/runs", httplib::Headers{{"X-Forwarded-For", address}},
                       SubmissionBody(run.token, player, PlayerKey(player), run.replay).dump(), "application/json");
}

// An answer and how long it took.
struct Timed {
    int status = 0;  // 0: no answer
    std::string body;
    int64_t ms = 0;
};

Timed TimedCall(const std::function<httplib::Result()>& call)
{
    const auto begin = Clock::now();
    httplib::Result res = call();
    Timed timed;
    timed.ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin).count();
    if (res) {
        timed.status = res->status;
        timed.body = res->body;
    }
    return timed;
}

// ---- SQLite ----

// A connection of the test's own to the board's file, in another process than the
// board, holding a write transaction open until it is told to end it.
class OpenWrite {
public:
    explicit OpenWrite(const std::string& path)
    {
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open " + path);
        sqlite3_busy_timeout(db, 5000);
        Exec("BEGIN IMMEDIATE");
    }
    ~OpenWrite() { sqlite3_close(db); }
    OpenWrite(const OpenWrite&) = delete;
    OpenWrite& operator=(const OpenWrite&) = delete;
    void Exec(const std::string& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error != nullptr ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(sql + ": " + message);
        }
    }

private:
    sqlite3* db = nullptr;
};

// Health, the top ten and a replay are read while another process holds the write
// lock with a better run written but not committed: they answer at once, with the data
// as it was, and see the run once it is committed.
TEST(BoardDatabase, SqliteReadersSeeTheLastCommitBesideAnOpenWrite)
{
    if (IsPostgres()) GTEST_SKIP() << "SQLite only";
    auto server = NewServer("sqlite_open_write");
    server->Start();
    httplib::Client client = server->Client();
    const uint32_t seed = 770001;
    const std::string boardPath = "/api/v1/boards/seed/" + std::to_string(seed);
    auto stored = Submit(client, ReadyIdleRun(client, seed), "FIRST", "10.7.0.1");
    ASSERT_TRUE(stored && stored->status == 201) << (stored ? stored->body : "no answer");
    const std::string replayPath = Parse(stored)["replay"];
    auto replayBefore = client.Get(replayPath.c_str());
    ASSERT_TRUE(replayBefore && replayBefore->status == 200);
    const json before = Parse(client.Get(boardPath.c_str()));
    ASSERT_EQ(before["total"], 1) << before.dump();
    const ReadyRun waiting = ReadyIdleRun(client, seed);

    {
        OpenWrite write(BoardDatabase());
        write.Exec("INSERT INTO runs (board, key_hash, player, seed, sectors, steps, submitted_ms, token_nonce, replay)"
                   " VALUES ('" +
                   SeedBoardName(seed) + "', 'hidden', 'HIDDEN', " + std::to_string(seed) +
                   ", 99, 100, 0, 'hidden-nonce', 'x')");
        write.Exec("INSERT INTO board_entries (board, key_hash, run_id, player, sectors, steps)"
                   " SELECT board, key_hash, id, player, sectors, steps FROM runs WHERE token_nonce = 'hidden-nonce'");

        struct Read {
            const char* what;
            std::string path;
            std::string expected;  // the body as it was before the write began
        };
        const Read reads[] = {
            {"health", "/api/v1/health", json{{"ok", true}, {"version", AcceptedGameVersion()}}.dump()},
            {"the top ten", boardPath, before.dump()},
            {"a replay", replayPath, replayBefore->body},
        };
        for (const Read& read : reads) {
            auto res = client.Get(read.path.c_str());
            ASSERT_TRUE(res) << read.what << ": no answer";
            EXPECT_EQ(res->status, 200) << read.what << ": " << res->body;
            const json asJson = json::parse(res->body, nullptr, false);
            EXPECT_EQ(asJson.is_discarded() ? res->body : asJson.dump(), read.expected) << read.what;
        }
        // A write waits for the lock as long as SQLite's busy time-out, then gets 503;
        // its token is not used up.
        Timed submission = TimedCall([&] { return Submit(client, waiting, "WAITED", "10.7.0.2"); });
        EXPECT_EQ(submission.status, 503) << submission.body;
        write.Exec("COMMIT");
    }

    const json after = Parse(client.Get(boardPath.c_str()));
    EXPECT_EQ(after["total"], 2) << after.dump();
    ASSERT_FALSE(after["entries"].empty()) << after.dump();
    EXPECT_EQ(after["entries"][0]["player"], "HIDDEN") << after.dump();
    auto resent = Submit(client, waiting, "WAITED", "10.7.0.2");
    ASSERT_TRUE(resent);
    EXPECT_EQ(resent->status, 201) << resent->body;
    EXPECT_EQ(server->Stop(), 0) << server->Log();
}

// Rows of 1 KiB, each telling its number, so that a copy can be checked row by row.
std::string RowBody(int64_t id)
{
    std::string body = "row " + std::to_string(id) + " ";
    while (body.size() < 1024) body += static_cast<char>('a' + id % 26);
    return body;
}

constexpr int backupRowsPerCommit = 10;

std::vector<std::vector<std::string>> ItemRows(Database& database, int64_t upTo)
{
    SqlRows rows;
    database.ReadTransaction(
        [&](SqlConnection& sql) { rows = sql.Query("SELECT id, body FROM items WHERE id <= ? ORDER BY id", {upTo}); });
    return rows;
}

// The copy is of one moment between two of another connection's commits, though that
// connection goes on committing throughout; a second backup replaces the first.
TEST(BoardDatabase, SqliteBackupIsOneConsistentMomentWhileWritesGoOn)
{
    if (IsPostgres()) GTEST_SKIP() << "SQLite only";
    const std::string source = WorkDir() + "/backup_source.sqlite", copy = WorkDir() + "/backup_copy.sqlite";
    std::filesystem::remove(source);
    auto database = OpenSqlite(source);
    database->Transaction([](SqlConnection& sql) {
        sql.Query("CREATE TABLE items (id INTEGER PRIMARY KEY, body TEXT NOT NULL)");
        for (int64_t id = 1; id <= 2000; id++)
            sql.Query("INSERT INTO items (id, body) VALUES (?, ?)", {id, RowBody(id)});
    });

    std::atomic<int64_t> committed{2000};
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        auto other = OpenSqlite(source);
        while (!stop) {
            other->Transaction([&](SqlConnection& sql) {
                for (int i = 1; i <= backupRowsPerCommit; i++)
                    sql.Query("INSERT INTO items (id, body) VALUES (?, ?)", {committed + i, RowBody(committed + i)});
            });
            committed += backupRowsPerCommit;
        }
    });
    while (committed < 2000 + 5 * backupRowsPerCommit) std::this_thread::yield();
    const int64_t before = committed;
    database->Backup(copy);
    const int64_t after = committed;
    while (committed < after + 5 * backupRowsPerCommit) std::this_thread::yield();
    stop = true;
    writer.join();

    auto copied = OpenSqlite(copy);
    SqlRows check;
    copied->ReadTransaction([&](SqlConnection& sql) { check = sql.Query("PRAGMA integrity_check"); });
    ASSERT_EQ(check, (SqlRows{{"ok"}}));
    SqlRows counted;
    copied->ReadTransaction(
        [&](SqlConnection& sql) { counted = sql.Query("SELECT COUNT(*), COALESCE(MAX(id), 0) FROM items"); });
    const int64_t rows = std::stoll(counted.at(0).at(0));
    printf("backup: %lld rows copied while the writer went from %lld to %lld rows (it ended at %lld)\n",
           static_cast<long long>(rows), static_cast<long long>(before), static_cast<long long>(after),
           static_cast<long long>(committed.load()));
    EXPECT_EQ(std::stoll(counted.at(0).at(1)), rows) << "rows missing inside the copy";
    EXPECT_EQ(rows % backupRowsPerCommit, 0) << "half a commit copied";
    EXPECT_GE(rows, before);
    EXPECT_LE(rows, after);
    EXPECT_EQ(ItemRows(*copied, rows), ItemRows(*database, rows));
    copied.reset();

    database->Backup(copy);
    copied = OpenSqlite(copy);
    EXPECT_EQ(ItemRows(*copied, committed + 1).size(), static_cast<size_t>(committed.load()));
    EXPECT_FALSE(std::filesystem::exists(copy + ".partial"));
    EXPECT_THROW(database->Backup(WorkDir() + "/no such folder/copy.sqlite"), std::exception);
}

// ---- PostgreSQL ----

std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return children;
    while (dirent* entry = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) continue;
        std::ifstream status(std::string("/proc/") + entry->d_name + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("PPid:", 0) == 0) {
                if (std::atoi(line.c_str() + 5) == parent) children.push_back(pid);
                break;
            }
        }
    }
    closedir(proc);
    return children;
}

// The whole cluster hangs: the postmaster and every server process it started are
// stopped (the postmaster first, so it starts none meanwhile), and continue when this
// ends, whatever the test did.
class HungCluster {
public:
    explicit HungCluster(const std::string& dataDir)
    {
        std::ifstream pidFile(dataDir + "/postmaster.pid");
        pidFile >> postmaster;
        if (postmaster <= 0) throw std::runtime_error("no postmaster.pid in " + dataDir);
        if (kill(postmaster, SIGSTOP) != 0) throw std::runtime_error("cannot stop the postmaster");
        for (pid_t child : ChildrenOf(postmaster)) {
            if (kill(child, SIGSTOP) == 0) stopped.push_back(child);
        }
    }
    ~HungCluster() { Continue(); }
    HungCluster(const HungCluster&) = delete;
    HungCluster& operator=(const HungCluster&) = delete;
    size_t Processes() const { return stopped.size() + 1; }
    void Continue()
    {
        for (pid_t child : stopped) kill(child, SIGCONT);
        stopped.clear();
        if (postmaster > 0) kill(postmaster, SIGCONT);
        postmaster = 0;
    }

private:
    pid_t postmaster = 0;
    std::vector<pid_t> stopped;
};

// A hung database is answered 503 within the time-outs: health, submissions and board
// reads, more at once than there are pooled connections, then again once every pooled
// connection is gone. When it continues, service does.
TEST(BoardDatabase, PostgresThatHangsIsAnswered503WithinTheTimeOutsAndServiceResumes)
{
    const std::string dataDir = Env("BOARD_PG_DATA");
    if (!IsPostgres() || dataDir.empty()) GTEST_SKIP() << "PostgreSQL with BOARD_PG_DATA only";
    auto server = NewServer("postgres_hung");
    server->Start();
    httplib::Client client = server->Client();
    const uint32_t seed = 770002;
    const ReadyRun run = ReadyIdleRun(client, seed);
    {
        // Several pooled connections, so that the hang meets idle ones as well as new ones.
        std::vector<std::thread> warm;
        for (int i = 0; i < 4; i++) warm.emplace_back([&] { server->Client().Get("/api/v1/health"); });
        for (auto& t : warm) t.join();
    }

    HungCluster hung(dataDir);
    printf("hung: %zu PostgreSQL processes stopped; the bound is %d ms\n", hung.Processes(), hungAnswerBoundMs);
    std::vector<Timed> answers(hungClients);
    std::vector<std::string> what(hungClients);
    std::vector<std::thread> clients;
    for (int i = 0; i < hungClients; i++) {
        what[static_cast<size_t>(i)] = i == 0 ? "a submission" : i == 1 ? "a board read" : "health";
        clients.emplace_back([&, i] {
            httplib::Client own = server->Client();
            answers[static_cast<size_t>(i)] = TimedCall([&]() -> httplib::Result {
                if (i == 0) return Submit(own, run, "HUNG", "10.7.1.1");
                if (i == 1) return own.Get(("/api/v1/boards/seed/" + std::to_string(seed)).c_str());
                return own.Get("/api/v1/health");
            });
        });
    }
    for (auto& t : clients) t.join();
    // By now no pooled connection is left: the next request must connect, and that too gives up.
    answers.push_back(TimedCall([&] { return client.Get("/api/v1/health"); }));
    what.push_back("health on a new connection");
    answers.push_back(TimedCall([&] { return Submit(client, run, "HUNG", "10.7.1.1"); }));
    what.push_back("a submission on a new connection");
    for (size_t i = 0; i < answers.size(); i++) {
        printf("  %s: %d after %lld ms\n", what[i].c_str(), answers[i].status, static_cast<long long>(answers[i].ms));
        EXPECT_EQ(answers[i].status, 503) << what[i] << ": " << answers[i].body;
        EXPECT_LE(answers[i].ms, hungAnswerBoundMs) << what[i];
    }
    EXPECT_TRUE(server->Running()) << server->Log();
    EXPECT_NE(server->Log().find("the database is unavailable, answering 503 until it returns"), std::string::npos)
        << server->Log();

    hung.Continue();
    bool back = false;
    for (int i = 0; i < 300 && !back; i++) {
        auto res = client.Get("/api/v1/health");
        back = res && res->status == 200;
        if (!back) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(back) << server->Log();
    // Nothing was stored while it hung: the run's token still works.
    auto res = Submit(client, run, "RESUMED", "10.7.1.2");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 201) << res->body;
    EXPECT_NE(server->Log().find("the database answers again; service resumed"), std::string::npos) << server->Log();
    EXPECT_EQ(server->Stop(), 0) << server->Log();
}

// The cluster restarted under a running board leaves its pooled connections closed:
// they are replaced as they are met, so the first requests after it are served.
TEST(BoardDatabase, PostgresRestartedUnderTheBoardIsServedFromTheFirstRequest)
{
    const std::string stop = Env("BOARD_DB_STOP"), start = Env("BOARD_DB_START");
    if (!IsPostgres() || stop.empty() || start.empty()) GTEST_SKIP() << "PostgreSQL with BOARD_DB_STOP and _START only";
    auto server = NewServer("postgres_restarted");
    server->Start();
    {
        // Every pooled connection in use at once, so that all of them idle afterwards.
        std::vector<std::thread> warm;
        for (int i = 0; i < hungClients; i++) warm.emplace_back([&] { server->Client().Get("/api/v1/health"); });
        for (auto& t : warm) t.join();
    }
    ASSERT_EQ(std::system(stop.c_str()), 0) << stop;
    ASSERT_EQ(std::system(start.c_str()), 0) << start;
    httplib::Client client = server->Client();
    for (const char* path : {"/api/v1/health", "/api/v1/boards/seed/770003", "/api/v1/health"}) {
        auto res = client.Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 200) << path << ": " << res->body;
    }
    const ReadyRun run = ReadyIdleRun(client, 770003);
    auto res = Submit(client, run, "AGAIN", "10.7.2.1");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 201) << res->body;
    EXPECT_EQ(server->Log().find("the database is unavailable"), std::string::npos) << server->Log();
    EXPECT_EQ(server->Stop(), 0) << server->Log();
}

// A read transaction on PostgreSQL cannot write; a backup is the server's own tools' job.
TEST(BoardDatabase, PostgresReadTransactionsOnlyReadAndBackupNamesPgDump)
{
    if (!IsPostgres()) GTEST_SKIP() << "PostgreSQL only";
    auto database = OpenDatabase(BoardDatabase(), 1);
    EXPECT_THROW(
        database->ReadTransaction([](SqlConnection& sql) { sql.Query("CREATE TABLE read_only_probe (id INTEGER)"); }),
        std::runtime_error);
    SqlRows rows;
    database->ReadTransaction([&](SqlConnection& sql) { rows = sql.Query("SELECT 1"); });
    EXPECT_EQ(rows, (SqlRows{{"1"}}));
    try {
        database->Backup(WorkDir() + "/never.sql");
        ADD_FAILURE() << "a PostgreSQL backup wrote a file";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("pg_dump"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(WorkDir() + "/never.sql"));
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (Env("DAZO_BOARD_BIN").empty()) {
        fprintf(stderr, "set DAZO_BOARD_BIN to the dazo-board to test\n");
        return 2;
    }
    printf("database: %s\n", IsPostgres() ? "postgresql" : BoardDatabase().c_str());
    return RUN_ALL_TESTS();
}
