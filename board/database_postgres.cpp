#include "database.h"

#include <libpq-fe.h>

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

// '?' becomes $1, $2, ... in order; the board's statements hold no '?' of their own.
std::string Numbered(const std::string& sql)
{
    // For example, "a = ? AND b = ?" becomes "a = $1 AND b = $2". The replacement does not look at
    // quotes, so a '?' inside a literal would be numbered too.
    std::string out;
    int n = 0;
    for (char c : sql) {
        if (c == '?') {
            out += "$" + std::to_string(++n);
        } else {
            out += c;
        }
    }
    return out;
}

std::string FirstLine(const char* text)
{
    // libpq's messages end in a newline and may run over several lines; the cut keeps an error to
    // one line of log. A null text gives an empty string.
    std::string line = text != nullptr ? text : "";
    size_t end = line.find('\n');
    if (end != std::string::npos) line.resize(end);
    return line;
}

std::string SecondsText(int ms)
{
    return std::to_string(ms / 1000) + (ms % 1000 != 0 ? "." + std::to_string(ms % 1000 / 100) : "") + " s";
}

// A serialisation failure or a deadlock: the transaction may simply be run again.
class RetryTransaction : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One connection, used by one request at a time. Every statement is sent without
// blocking and its answer waited for with a deadline: a server that is stopped still
// has its kernel accept and acknowledge, so neither the socket nor TCP keep-alives
// would ever give up by themselves.
class PostgresConnection : public SqlConnection {
public:
    explicit PostgresConnection(const std::string& url)
    {
        const std::string connectTimeout = std::to_string(postgresConnectTimeoutSeconds);
        const char* keys[] = {"connect_timeout", "dbname", nullptr};
        const char* values[] = {connectTimeout.c_str(), url.c_str(), nullptr};
        // Later keywords win, so a connect_timeout in the URL overrides ours.
        conn = PQconnectdbParams(keys, values, 1);
        if (conn == nullptr || PQstatus(conn) != CONNECTION_OK || PQsetnonblocking(conn, 1) != 0) {
            std::string message = conn != nullptr ? FirstLine(PQerrorMessage(conn)) : "out of memory";
            PQfinish(conn);
            conn = nullptr;
            throw DatabaseUnavailable("postgresql: " + message);
        }
        // The server's notices ("already exists, skipping") are not for the log.
        PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
        // Set once for the session, so that a slow statement is cancelled by the server
        // and a board stopped mid-transaction does not hold its locks for good.
        try {
            Query("SELECT set_config('statement_timeout', ?, false), "
                  "set_config('idle_in_transaction_session_timeout', ?, false)",
                  {std::to_string(postgresStatementTimeoutMs), std::to_string(postgresIdleInTransactionTimeoutMs)});
        } catch (...) {
            PQfinish(conn);
            throw;
        }
    }
    ~PostgresConnection() override { PQfinish(conn); }
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    bool Good() const { return !dropped && PQstatus(conn) == CONNECTION_OK; }
    // The server gave no answer in time: the connection is not to be used again.
    bool TimedOut() const { return timedOut; }
    void SetReplyTimeout(int ms) { replyTimeoutMs = ms; }

    SqlRows Query(const std::string& sql, const SqlParams& params = {}) override
    {
        if (!Good()) throw DatabaseUnavailable("postgresql: the connection is closed");
        std::vector<std::string> texts;
        texts.reserve(params.size());
        for (const SqlValue& p : params) texts.push_back(p.isInteger ? std::to_string(p.integer) : p.text);
        std::vector<const char*> values;
        for (const std::string& t : texts) values.push_back(t.c_str());
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(replyTimeoutMs);
        if (PQsendQueryParams(conn, Numbered(sql).c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                              nullptr, nullptr, 0) == 0)
            Broken();
        for (;;) {
            const int flushed = PQflush(conn);
            if (flushed == 0) break;
            if (flushed < 0) Broken();
            // The server may answer before it has read everything: its answer is read
            // meanwhile, so that neither side waits on a full buffer.
            if (WaitFor(POLLOUT | POLLIN, deadline) & POLLIN) Consume();
        }
        // The answer of one statement is one result, or an error; the last wins, as
        // with PQexec, unless an error came first.
        struct Clear {
            PGresult* r = nullptr;
            ~Clear() { PQclear(r); }
        } result;
        for (;;) {
            while (PQisBusy(conn) != 0) {
                WaitFor(POLLIN, deadline);
                Consume();
            }
            PGresult* next = PQgetResult(conn);
            if (next == nullptr) break;
            const ExecStatusType kept = result.r != nullptr ? PQresultStatus(result.r) : PGRES_EMPTY_QUERY;
            if (kept == PGRES_FATAL_ERROR) {
                PQclear(next);
            } else {
                PQclear(result.r);
                result.r = next;
            }
        }
        ExecStatusType status = PQresultStatus(result.r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const char* state = result.r != nullptr ? PQresultErrorField(result.r, PG_DIAG_SQLSTATE) : nullptr;
            std::string code = state != nullptr ? state : "";
            std::string message =
                "postgresql: " + FirstLine(result.r != nullptr ? PQresultErrorMessage(result.r) : PQerrorMessage(conn));
            if (code == "40001" || code == "40P01") throw RetryTransaction(message);
            // Class 08 is the connection; 57P0x the server shutting down or starting;
            // 57014 a statement the server cancelled at its time-out.
            if (!Good() || code.empty() || code.rfind("08", 0) == 0 || code.rfind("57P", 0) == 0 || code == "53300" ||
                code == "57014")
                throw DatabaseUnavailable(message);
            throw std::runtime_error(message);
        }
        SqlRows rows;
        const int n = PQntuples(result.r), columns = PQnfields(result.r);
        for (int r = 0; r < n; r++) {
            std::vector<std::string> row;
            for (int c = 0; c < columns; c++)
                row.emplace_back(PQgetvalue(result.r, r, c), static_cast<size_t>(PQgetlength(result.r, r, c)));
            rows.push_back(std::move(row));
        }
        return rows;
    }

private:
    // Waits until the socket is ready for `events` (what poll() saw is returned), or
    // gives the connection up at the deadline.
    short WaitFor(short events, Clock::time_point deadline)
    {
        pollfd socket = {PQsocket(conn), events, 0};
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                dropped = timedOut = true;
                throw DatabaseUnavailable("postgresql: no answer within " + SecondsText(replyTimeoutMs));
            }
            const int ready = poll(&socket, 1, static_cast<int>(left));
            if (ready > 0) return socket.revents;
            if (ready < 0 && errno != EINTR) Broken();
        }
    }

    void Consume()
    {
        if (PQconsumeInput(conn) == 0) Broken();
    }

    [[noreturn]] void Broken()
    {
        dropped = true;
        throw DatabaseUnavailable("postgresql: " + FirstLine(PQerrorMessage(conn)));
    }

    PGconn* conn = nullptr;
    bool dropped = false;
    bool timedOut = false;
    int replyTimeoutMs = postgresReplyTimeoutMs;
};

class PostgresDatabase : public Database {
public:
    PostgresDatabase(std::string url, int connections) : url(std::move(url)), maxConnections(connections)
    {
        // Fails at start when the database cannot be reached at all.
        open = 1;
        // The member is named through this-> because the parameter of the same name has already
        // been moved from.
        Release(std::make_unique<PostgresConnection>(this->url));
    }

    void Transaction(const std::function<void(SqlConnection&)>& work) override { Run("BEGIN", work); }
    // A snapshot for the whole transaction; a read-only one is never a serialisation
    // failure and takes no lock a writer waits for.
    void ReadTransaction(const std::function<void(SqlConnection&)>& work) override
    {
        Run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", work);
    }
    void Backup(const std::string& path) override
    {
        throw std::runtime_error("a PostgreSQL board is backed up with pg_dump (or the server's own backups); " + path +
                                 " not written");
    }
    const char* Kind() const override { return "postgresql"; }
    const char* SerialKey() const override { return "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"; }
    void LockSchema(SqlConnection& connection) override
    {
        // Waiting here for another instance's migration, or migrating a large table,
        // may take longer than any request's statement.
        if (auto* postgres = dynamic_cast<PostgresConnection*>(&connection))
            postgres->SetReplyTimeout(postgresSchemaTimeoutMs);
        connection.Query("SELECT set_config('statement_timeout', ?, true)", {std::to_string(postgresSchemaTimeoutMs)});
        connection.Query("SELECT pg_advisory_xact_lock(?)", {static_cast<int64_t>(0x44415A4F)});
    }

private:
    struct Lease {
        std::unique_ptr<PostgresConnection> connection;
        bool pooled = false;  // it idled in the pool, where the server may have closed it
    };

    void Run(const char* begin, const std::function<void(SqlConnection&)>& work)
    {
        int conflicts = 0, stale = 0;
        for (;;) {
            Lease lease = Acquire();
            try {
                lease.connection->Query(begin);
            } catch (const DatabaseUnavailable&) {
                // A pooled connection the server closed while it idled (a restart, an
                // ended session) fails at once; the next one is tried, up to a new one.
                // A time-out is not retried: the server hangs, and the request has waited.
                const bool closedWhileIdle = lease.pooled && !lease.connection->TimedOut();
                Release(std::move(lease.connection));
                if (closedWhileIdle && stale++ < maxConnections) continue;
                throw;
            }
            try {
                work(*lease.connection);
                lease.connection->Query("COMMIT");
                Release(std::move(lease.connection));
                return;
            } catch (const RetryTransaction&) {
                Rollback(std::move(lease.connection));
                if (++conflicts >= 5) throw DatabaseUnavailable("postgresql: the transaction kept conflicting");
            } catch (...) {
                Rollback(std::move(lease.connection));
                throw;
            }
        }
    }

    Lease Acquire()
    {
        {
            std::unique_lock<std::mutex> hold(lock);
            if (!freed.wait_for(hold, std::chrono::milliseconds(postgresPoolWaitMs),
                                [&] { return !idle.empty() || open < maxConnections; }))
                throw DatabaseUnavailable("postgresql: no free connection within " + SecondsText(postgresPoolWaitMs));
            if (!idle.empty()) {
                Lease lease{std::move(idle.back()), true};
                idle.pop_back();
                return lease;
            }
            open++;
        }
        try {
            return Lease{std::make_unique<PostgresConnection>(url), false};
        } catch (...) {
            std::lock_guard<std::mutex> hold(lock);
            open--;
            freed.notify_one();
            throw;
        }
    }

    void Release(std::unique_ptr<PostgresConnection> connection)
    {
        std::lock_guard<std::mutex> hold(lock);
        if (connection->Good()) {
            connection->SetReplyTimeout(postgresReplyTimeoutMs);
            idle.push_back(std::move(connection));
        } else {
            open--;  // a broken connection is dropped; the next request opens a new one
        }
        freed.notify_one();
    }

    void Rollback(std::unique_ptr<PostgresConnection> connection)
    {
        // An error from ROLLBACK is swallowed so that the one which caused it reaches the caller.
        // If the link broke, Release drops the connection.
        try {
            if (connection->Good()) connection->Query("ROLLBACK");
        } catch (...) {
        }
        Release(std::move(connection));
    }

    const std::string url;
    const int maxConnections;
    std::mutex lock;
    std::condition_variable freed;
    std::vector<std::unique_ptr<PostgresConnection>> idle;
    int open = 0;
};

}  // namespace

std::unique_ptr<Database> OpenPostgres(const std::string& url, int connections)
{
    // At least one connection is allowed: with a maximum of 0, a dropped connection could never be
    // replaced and Acquire would wait forever.
    return std::make_unique<PostgresDatabase>(url, connections < 1 ? 1 : connections);
}
