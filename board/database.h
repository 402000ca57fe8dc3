#pragma once
// The board's storage engines behind one small interface: SQLite for one instance,
// PostgreSQL for many. Statements are written once, with '?' for every parameter,
// and every value outside the statement's text is a parameter.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A parameter: an integer or a text.
struct SqlValue {
    SqlValue(int64_t value) : isInteger(true), integer(value) {}
    SqlValue(int value) : isInteger(true), integer(value) {}
    SqlValue(uint32_t value) : isInteger(true), integer(value) {}
    SqlValue(std::string value) : text(std::move(value)) {}
    SqlValue(const char* value) : text(value) {}
    bool isInteger = false;
    int64_t integer = 0;
    std::string text;
};
using SqlParams = std::vector<SqlValue>;
// Every column as text; NULL reads as an empty text.
using SqlRows = std::vector<std::vector<std::string>>;

// The database cannot be reached or cannot write now: the request gets 503 and may
// be tried again.
class DatabaseUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SqlConnection {
public:
    virtual ~SqlConnection() = default;
    virtual SqlRows Query(const std::string& sql, const SqlParams& params = {}) = 0;
};

class Database {
public:
    virtual ~Database() = default;
    // Runs `work` in one transaction: committed when it returns, rolled back when it
    // throws (and the exception passed on).
    virtual void Transaction(const std::function<void(SqlConnection&)>& work) = 0;
    // Runs `work`, which only reads, on a consistent view of the data that no writer
    // waits for and that waits for no writer.
    virtual void ReadTransaction(const std::function<void(SqlConnection&)>& work) { Transaction(work); }
    // Writes a consistent copy of the whole database to `path` while it is in use
    // (SQLite); a database that has its own tools for this throws, naming them.
    virtual void Backup(const std::string& path)
    {
        throw std::runtime_error("this database is backed up with its own tools (" + path + " not written)");
    }
    // "sqlite" or "postgresql".
    virtual const char* Kind() const = 0;
    // The column definition of an increasing integer key.
    virtual const char* SerialKey() const = 0;
    // Taken at the start of the schema's transaction, so that instances starting
    // together migrate one after the other.
    virtual void LockSchema(SqlConnection& connection) = 0;
};

// PostgreSQL's time-outs. A database that hangs costs a request at most the wait for
// a pooled connection, a connect and one reply, then it is answered 503.
constexpr int postgresConnectTimeoutSeconds = 3;  // libpq's connect_timeout (whole seconds)
constexpr int postgresPoolWaitMs = 3000;          // a request waiting for a free connection gives up
constexpr int postgresStatementTimeoutMs = 4000;  // the server cancels a statement that runs longer
// Past this without any answer the server is taken as hung and the connection dropped:
// longer than the statement time-out, so a slow statement is the server's to cancel.
constexpr int postgresReplyTimeoutMs = postgresStatementTimeoutMs + 1000;
// The server ends a session left in a transaction this long, freeing its locks when a
// board stops (or is stopped) between two statements.
constexpr int postgresIdleInTransactionTimeoutMs = 5000;
// The schema's transaction may wait for another instance's migration and may migrate.
constexpr int postgresSchemaTimeoutMs = 10 * 60 * 1000;

// "postgresql://..." or "postgres://..." opens PostgreSQL; anything else is the
// path of an SQLite file, created when missing. Throws DatabaseUnavailable.
std::unique_ptr<Database> OpenDatabase(const std::string& where, int connections);
std::unique_ptr<Database> OpenSqlite(const std::string& path);
std::unique_ptr<Database> OpenPostgres(const std::string& url, int connections);
