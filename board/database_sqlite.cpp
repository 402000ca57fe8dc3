#include "database.h"

#include <sqlite3.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <unordered_map>

namespace {

// How long a write waits for another process's write to finish before it is answered 503.
constexpr int sqliteBusyTimeoutMs = 5000;
// Readers at once: in WAL mode each reads its own snapshot beside the one writer.
constexpr int sqliteReadConnections = 8;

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

// One connection to the file, used by one thread at a time. The board runs the same
// few statements over and over, so each is prepared once and kept.
class SqliteConnection : public SqlConnection {
public:
    SqliteConnection(const std::string& path, int flags)
    {
        int code = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        if (code != SQLITE_OK) {
            std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
            sqlite3_close(db);
            db = nullptr;
            throw DatabaseUnavailable("cannot open " + path + ": " + message);
        }
        sqlite3_busy_timeout(db, sqliteBusyTimeoutMs);
    }
    ~SqliteConnection() override
    {
        for (auto& kept : statements) sqlite3_finalize(kept.second);
        sqlite3_close(db);
    }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    sqlite3* Handle() const { return db; }
    // For ROLLBACK after a failure, whose own failure changes nothing.
    void Quietly(const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    SqlRows Query(const std::string& sql, const SqlParams& params = {}) override
    {
        sqlite3_stmt* statement = Prepared(sql);
        // Reset whatever happens: a statement left stepping would hold its snapshot.
        struct Reset {
            sqlite3_stmt* s;
            ~Reset()
            {
                sqlite3_reset(s);
                sqlite3_clear_bindings(s);
            }
        } reset{statement};
        int code = SQLITE_OK;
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
                const unsigned char* text = sqlite3_column_text(statement, c);
                row.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "",
                                 static_cast<size_t>(sqlite3_column_bytes(statement, c)));
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

private:
    sqlite3_stmt* Prepared(const std::string& sql)
    {
        auto kept = statements.find(sql);
        if (kept != statements.end()) return kept->second;
        sqlite3_stmt* statement = nullptr;
        int code = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr);
        if (code != SQLITE_OK) Fail(code);
        statements.emplace(sql, statement);
        return statement;
    }

    [[noreturn]] void Fail(int code)
    {
        std::string message = std::string("sqlite: ") + sqlite3_errmsg(db);
        if (IsUnavailable(code)) throw DatabaseUnavailable(message);
        throw std::runtime_error(message);
    }

    sqlite3* db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> statements;
};

class SqliteDatabase : public Database {
public:
    explicit SqliteDatabase(std::string path)
        : path(std::move(path)), writer(this->path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
    {
        // WAL lets readers go on while a run is written; FULL syncs each commit, so a
        // 201 means the run survives a crash of the machine as well as of the server.
        writer.Query("PRAGMA journal_mode=WAL");
        writer.Query("PRAGMA synchronous=FULL");
    }

    void Transaction(const std::function<void(SqlConnection&)>& work) override
    {
        // One connection, one writer: SQLite takes one write at a time anyway.
        std::lock_guard<std::mutex> hold(writeLock);
        writer.Query("BEGIN IMMEDIATE");
        try {
            work(writer);
            writer.Query("COMMIT");
        } catch (...) {
            writer.Quietly("ROLLBACK");
            throw;
        }
    }

    // A deferred transaction on a reader of its own: in WAL mode it reads the last
    // commit before it began, whoever holds the write lock meanwhile, and waits for no one.
    void ReadTransaction(const std::function<void(SqlConnection&)>& work) override
    {
        std::unique_ptr<SqliteConnection> reader = AcquireReader();
        try {
            reader->Query("BEGIN");
            // The snapshot starts here, with a read of the file, not at the first table.
            reader->Query("PRAGMA schema_version");
            work(*reader);
            reader->Query("COMMIT");
        } catch (...) {
            reader->Quietly("ROLLBACK");
            ReleaseReader(std::move(reader));
            throw;
        }
        ReleaseReader(std::move(reader));
    }

    // SQLite's online backup, in one step on a reader: the copy is of one moment, and
    // the board's writes go on meanwhile (WAL). The copy is written beside `path` and
    // renamed onto it, so `path` never holds half a copy.
    void Backup(const std::string& target) override
    {
        const std::string partial = target + ".partial";
        std::remove(partial.c_str());
        std::string error;
        {
            SqliteConnection copy(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            std::unique_ptr<SqliteConnection> reader = AcquireReader();
            sqlite3_backup* backup = sqlite3_backup_init(copy.Handle(), "main", reader->Handle(), "main");
            if (backup == nullptr) {
                error = sqlite3_errmsg(copy.Handle());
            } else {
                const int code = sqlite3_backup_step(backup, -1);
                sqlite3_backup_finish(backup);
                if (code != SQLITE_DONE) error = sqlite3_errstr(code);
            }
            ReleaseReader(std::move(reader));
        }
        if (error.empty() && std::rename(partial.c_str(), target.c_str()) != 0) error = "cannot rename it";
        if (!error.empty()) {
            std::remove(partial.c_str());
            throw std::runtime_error("sqlite: backup to " + target + " failed: " + error);
        }
    }

    const char* Kind() const override { return "sqlite"; }
    const char* SerialKey() const override { return "INTEGER PRIMARY KEY AUTOINCREMENT"; }
    void LockSchema(SqlConnection&) override {}

private:
    std::unique_ptr<SqliteConnection> AcquireReader()
    {
        {
            std::unique_lock<std::mutex> hold(readLock);
            readerFreed.wait(hold, [&] { return !readers.empty() || openReaders < sqliteReadConnections; });
            if (!readers.empty()) {
                std::unique_ptr<SqliteConnection> reader = std::move(readers.back());
                readers.pop_back();
                return reader;
            }
            openReaders++;
        }
        try {
            auto reader = std::make_unique<SqliteConnection>(path, SQLITE_OPEN_READWRITE);
            reader->Query("PRAGMA query_only=1");
            return reader;
        } catch (...) {
            std::lock_guard<std::mutex> hold(readLock);
            openReaders--;
            readerFreed.notify_one();
            throw;
        }
    }

    void ReleaseReader(std::unique_ptr<SqliteConnection> reader)
    {
        std::lock_guard<std::mutex> hold(readLock);
        readers.push_back(std::move(reader));
        readerFreed.notify_one();
    }

    const std::string path;
    SqliteConnection writer;
    std::mutex writeLock;
    std::mutex readLock;
    std::condition_variable readerFreed;
    std::vector<std::unique_ptr<SqliteConnection>> readers;
    int openReaders = 0;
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
