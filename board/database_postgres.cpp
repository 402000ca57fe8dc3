/*
 * Runs the board's transactions on PostgreSQL through a small pool of libpq connections.
 * Transaction borrows a connection, wraps the caller's work in BEGIN and COMMIT, and gives the
 * connection back whether the work succeeds or throws. Query sorts the server's errors into three
 * kinds: conflicts, which Transaction retries; an unavailable database, which callers can answer
 * with a 503; and plain failures. The pool's list and count are shared between threads under one
 * mutex, but a borrowed connection belongs to one transaction until it is released.
 */
#include "database.h"

#include <libpq-fe.h>

#include <condition_variable>
#include <mutex>

namespace {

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

// A serialisation failure or a deadlock: the transaction may simply be run again.
class RetryTransaction : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Owns one libpq connection from construction to destruction. Copying is deleted, as two owners
// would finish the same connection twice.
class PostgresConnection : public SqlConnection {
public:
    explicit PostgresConnection(const std::string& url)
    {
        // Both arrays run in parallel and end in a null, which is how libpq finds their length.
        // The final argument 1 makes it expand the URL given as dbname.
        const char* keys[] = {"connect_timeout", "dbname", nullptr};
        const char* values[] = {"5", url.c_str(), nullptr};
        // Later keywords win, so a connect_timeout in the URL overrides ours.
        conn = PQconnectdbParams(keys, values, 1);
        if (conn == nullptr || PQstatus(conn) != CONNECTION_OK) {
            std::string message = conn != nullptr ? FirstLine(PQerrorMessage(conn)) : "out of memory";
            // A failed connection object still has to be freed, and the destructor does not run
            // when a constructor throws. The message is copied out first because it lives inside
            // that object.
            PQfinish(conn);
            conn = nullptr;
            throw DatabaseUnavailable("postgresql: " + message);
        }
        // The server's notices ("already exists, skipping") are not for the log.
        PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
    }
    ~PostgresConnection() override { PQfinish(conn); }
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    // Reports the state libpq last saw, without asking the server, so a link that broke while idle
    // shows up only when a query fails.
    bool Good() const { return PQstatus(conn) == CONNECTION_OK; }

    SqlRows Query(const std::string& sql, const SqlParams& params = {}) override
    {
        std::vector<std::string> texts;
        texts.reserve(params.size());
        for (const SqlValue& p : params) texts.push_back(p.isInteger ? std::to_string(p.integer) : p.text);
        // The pointers refer into texts, so that list must be complete before they are taken and
        // must stay unchanged until the query returns.
        std::vector<const char*> values;
        for (const std::string& t : texts) values.push_back(t.c_str());
        PGresult* result = PQexecParams(conn, Numbered(sql).c_str(), static_cast<int>(values.size()), nullptr,
                                        values.data(), nullptr, nullptr, 0);
        // Frees the result on each way out, including the throws below.
        struct Clear {
            PGresult* r;
            ~Clear() { PQclear(r); }
        } clear{result};
        ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            // The code stays empty when the failure did not come from the server, as when the link
            // is lost; that case counts as unavailable below.
            const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
            std::string code = state != nullptr ? state : "";
            std::string message = "postgresql: " + FirstLine(PQerrorMessage(conn));
            // These are the codes for a serialisation failure and a deadlock. They are tested
            // first so that Transaction can run the work again.
            if (code == "40001" || code == "40P01") throw RetryTransaction(message);
            // Class 08 is the connection; 57P0x the server shutting down or starting.
            if (!Good() || code.empty() || code.rfind("08", 0) == 0 || code.rfind("57P", 0) == 0 || code == "53300")
                throw DatabaseUnavailable(message);
            // What remains, such as a syntax error or a violated constraint, would not be cured by
            // waiting, so it is not reported as unavailability.
            throw std::runtime_error(message);
        }
        SqlRows rows;
        const int n = PQntuples(result), columns = PQnfields(result);
        for (int r = 0; r < n; r++) {
            // libpq gives a NULL column as an empty value of length 0, which yields the empty text
            // that SqlRows promises.
            std::vector<std::string> row;
            for (int c = 0; c < columns; c++)
                row.emplace_back(PQgetvalue(result, r, c), static_cast<size_t>(PQgetlength(result, r, c)));
            rows.push_back(std::move(row));
        }
        return rows;
    }

private:
    PGconn* conn = nullptr;
};

// A pool of at most maxConnections connections. The count `open` covers idle connections, borrowed
// ones and those still being opened.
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

    // The work may run up to five times, so it must be repeatable and must reset any results it
    // writes outside the database. A conflict during COMMIT is retried as well.
    void Transaction(const std::function<void(SqlConnection&)>& work) override
    {
        for (int attempt = 0;; attempt++) {
            std::unique_ptr<PostgresConnection> connection = Acquire();
            try {
                connection->Query("BEGIN");
                work(*connection);
                connection->Query("COMMIT");
                Release(std::move(connection));
                return;
            } catch (const RetryTransaction&) {
                Rollback(std::move(connection));
                if (attempt >= 4) throw DatabaseUnavailable("postgresql: the transaction kept conflicting");
            } catch (...) {
                Rollback(std::move(connection));
                throw;
            }
        }
    }
    const char* Kind() const override { return "postgresql"; }
    const char* SerialKey() const override { return "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"; }
    void LockSchema(SqlConnection& connection) override
    {
        // The lock belongs to the transaction and is released when that ends. Instances exclude
        // each other because they all use this same number.
        connection.Query("SELECT pg_advisory_xact_lock(?)", {static_cast<int64_t>(0x44415A4F)});
    }

private:
    std::unique_ptr<PostgresConnection> Acquire()
    {
        {
            std::unique_lock<std::mutex> hold(lock);
            // Waits until a connection is idle or there is room to open another, so a busy pool
            // delays a request rather than refusing it.
            freed.wait(hold, [&] { return !idle.empty() || open < maxConnections; });
            if (!idle.empty()) {
                std::unique_ptr<PostgresConnection> connection = std::move(idle.back());
                idle.pop_back();
                return connection;
            }
            // The place is claimed under the lock, but connecting happens outside it, so a slow
            // connection attempt does not hold up other threads.
            open++;
        }
        try {
            return std::make_unique<PostgresConnection>(url);
        } catch (...) {
            // Gives the claimed place back and wakes a waiter; otherwise each failed attempt would
            // shrink the pool for good.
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
            idle.push_back(std::move(connection));
        } else {
            open--;  // a broken connection is dropped; the next request opens a new one
        }
        // A waiter is woken in both cases, since it can use either the returned connection or the
        // place a dropped one leaves.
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
