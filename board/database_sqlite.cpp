/*
 * Runs SQL on one SQLite connection that stays open as long as the object lives. Work from outside
 * arrives through Transaction, which takes the mutex, begins, passes the object itself to the
 * callback as a SqlConnection, then commits or rolls back. The SqlConnection base and Query are
 * private here, so a caller holding a Database cannot run a statement without that lock. SQLite
 * errors turn into exceptions in Fail, which tells an unavailable database from other failures.
 * The last function picks this backend or PostgreSQL by the prefix of the location.
 */
#include "database.h"

#include <sqlite3.h>

#include <mutex>

namespace {

bool IsUnavailable(int code)
{
    // Extended result codes carry the primary code in their low byte: SQLITE_IOERR_READ, 266,
    // masks to SQLITE_IOERR, 10.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_NOMEM:
        return true;
    default:
        return false;
    }
}

class SqliteDatabase : public Database, private SqlConnection {
public:
    explicit SqliteDatabase(const std::string& path)
    {
        // NOMUTEX turns off SQLite's own locking of the connection, so the mutex in Transaction is
        // what keeps threads apart.
        int code = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
        if (code != SQLITE_OK) {
            // A failed open usually still yields a handle that owns the message, so the text is
            // copied before the close frees it.
            std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
            sqlite3_close(db);
            db = nullptr;
            throw DatabaseUnavailable("cannot open " + path + ": " + message);
        }
        sqlite3_busy_timeout(db, 5000);
        // WAL lets readers go on while a run is written; FULL syncs each commit, so a
        // 201 means the run survives a crash of the machine as well as of the server.
        Query("PRAGMA journal_mode=WAL");
        Query("PRAGMA synchronous=FULL");
    }
    ~SqliteDatabase() override { sqlite3_close(db); }
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // The mutex is not recursive: work must use the connection it is given and not call
    // Transaction again.
    void Transaction(const std::function<void(SqlConnection&)>& work) override
    {
        // One connection, one writer: SQLite takes one write at a time anyway.
        std::lock_guard<std::mutex> hold(lock);
        // IMMEDIATE takes the write lock up front, so work that reads and then writes cannot fail
        // on upgrading its lock. It stands outside the try because a failed BEGIN leaves nothing
        // to roll back.
        Query("BEGIN IMMEDIATE");
        try {
            work(*this);
            Query("COMMIT");
        } catch (...) {
            // Also reached when COMMIT fails. Query could throw here and replace the original
            // exception, so the rollback goes straight to SQLite and its result is ignored.
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
    const char* Kind() const override { return "sqlite"; }
    const char* SerialKey() const override { return "INTEGER PRIMARY KEY AUTOINCREMENT"; }
    void LockSchema(SqlConnection&) override {}

private:
    SqlRows Query(const std::string& sql, const SqlParams& params = {}) override
    {
        sqlite3_stmt* statement = nullptr;
        int code = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr);
        if (code != SQLITE_OK) Fail(code);
        // Finalizes the statement on each way out, including a throw from Fail, which has copied
        // the error message before this destructor runs.
        struct Finalize {
            sqlite3_stmt* s;
            ~Finalize() { sqlite3_finalize(s); }
        } finalize{statement};
        for (size_t i = 0; i < params.size(); i++) {
            const int index = static_cast<int>(i) + 1;
            if (params[i].isInteger) {
                code = sqlite3_bind_int64(statement, index, params[i].integer);
            } else {
                code = sqlite3_bind_text(statement, index, params[i].text.data(),
                                         static_cast<int>(params[i].text.size()), SQLITE_TRANSIENT);
            }
            if (code != SQLITE_OK) Fail(code);
        }
        SqlRows rows;
        for (;;) {
            code = sqlite3_step(statement);
            if (code == SQLITE_DONE) break;
            if (code != SQLITE_ROW) Fail(code);
            std::vector<std::string> row;
            const int columns = sqlite3_column_count(statement);
            for (int c = 0; c < columns; c++) {
                // The text call comes first because it may convert the value, and the byte count
                // must be that of the converted text. NULL gives a null pointer and zero bytes, so
                // it becomes an empty string.
                const unsigned char* text = sqlite3_column_text(statement, c);
                row.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "",
                                 static_cast<size_t>(sqlite3_column_bytes(statement, c)));
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    [[noreturn]] void Fail(int code)
    {
        std::string message = std::string("sqlite: ") + sqlite3_errmsg(db);
        if (IsUnavailable(code)) throw DatabaseUnavailable(message);
        throw std::runtime_error(message);
    }

    sqlite3* db = nullptr;
    std::mutex lock;
};

}  // namespace

std::unique_ptr<Database> OpenSqlite(const std::string& path)
{
    return std::make_unique<SqliteDatabase>(path);
}

std::unique_ptr<Database> OpenDatabase(const std::string& where, int connections)
{
    if (where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0)
        return OpenPostgres(where, connections);
    return OpenSqlite(where);
}
