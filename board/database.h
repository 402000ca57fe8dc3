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

// "postgresql://..." or "postgres://..." opens PostgreSQL; anything else is the
// path of an SQLite file, created when missing. Throws DatabaseUnavailable.
std::unique_ptr<Database> OpenDatabase(const std::string& where, int connections);
std::unique_ptr<Database> OpenSqlite(const std::string& path);
std::unique_ptr<Database> OpenPostgres(const std::string& url, int connections);
