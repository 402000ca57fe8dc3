#include "store.h"

#include "rules.h"
#include "token.h"

#include <stdexcept>

namespace {

int64_t ToInt(const std::string& text)
{
    return text.empty() ? 0 : std::stoll(text);
}

int RankOf(SqlConnection& sql, const std::string& board, int sectors, int steps, int64_t runId)
{
    // Ahead: more sectors, or as many detected earlier, or the same submitted sooner.
    SqlRows rows = sql.Query(
        "SELECT COUNT(*) FROM board_entries WHERE board = ? AND (sectors > ? OR (sectors = ? AND steps < ?)"
        " OR (sectors = ? AND steps = ? AND run_id < ?))",
        {board, sectors, sectors, steps, sectors, steps, runId});
    return static_cast<int>(ToInt(rows.at(0).at(0))) + 1;
}

int TotalOf(SqlConnection& sql, const std::string& board)
{
    return static_cast<int>(ToInt(sql.Query("SELECT COUNT(*) FROM board_entries WHERE board = ?", {board}).at(0).at(0)));
}

bool ReadEntry(SqlConnection& sql, const std::string& board, const std::string& keyHash, BoardEntry& entry)
{
    SqlRows rows = sql.Query(
        "SELECT player, sectors, steps, run_id FROM board_entries WHERE board = ? AND key_hash = ?", {board, keyHash});
    if (rows.empty()) return false;
    entry.player = rows[0][0];
    entry.sectors = static_cast<int>(ToInt(rows[0][1]));
    entry.steps = static_cast<int>(ToInt(rows[0][2]));
    entry.runId = ToInt(rows[0][3]);
    entry.rank = RankOf(sql, board, entry.sectors, entry.steps, entry.runId);
    return true;
}

}  // namespace

Store::Store(std::unique_ptr<Database> database) : database(std::move(database)) {}

void Store::Prepare()
{
    const std::string serial = database->SerialKey();
    // Each migration takes the schema from the version before it to its own.
    const std::vector<std::vector<std::string>> migrations = {
        {
            "CREATE TABLE runs (id " + serial +
                ", board TEXT NOT NULL, key_hash TEXT NOT NULL, player TEXT NOT NULL, seed BIGINT NOT NULL,"
                " sectors INTEGER NOT NULL, steps INTEGER NOT NULL, submitted_ms BIGINT NOT NULL,"
                " token_nonce TEXT NOT NULL UNIQUE, replay TEXT NOT NULL)",
            "CREATE TABLE board_entries (board TEXT NOT NULL, key_hash TEXT NOT NULL, run_id BIGINT NOT NULL,"
            " player TEXT NOT NULL, sectors INTEGER NOT NULL, steps INTEGER NOT NULL,"
            " PRIMARY KEY (board, key_hash))",
            "CREATE INDEX board_entries_rank ON board_entries (board, sectors DESC, steps, run_id)",
            "CREATE TABLE recent_submissions (address_hash TEXT NOT NULL, at_ms BIGINT NOT NULL)",
            "CREATE INDEX recent_submissions_address ON recent_submissions (address_hash, at_ms)",
        },
    };
    database->Transaction([&](SqlConnection& sql) {
        database->LockSchema(sql);
        sql.Query("CREATE TABLE IF NOT EXISTS board_meta (name TEXT PRIMARY KEY, value TEXT NOT NULL)");
        SqlRows rows = sql.Query("SELECT value FROM board_meta WHERE name = 'schema'");
        int version = rows.empty() ? 0 : static_cast<int>(ToInt(rows[0][0]));
        if (version > static_cast<int>(migrations.size()))
            throw std::runtime_error("the database holds schema " + std::to_string(version) +
                                     ", newer than this board's " + std::to_string(migrations.size()));
        for (size_t m = static_cast<size_t>(version); m < migrations.size(); m++) {
            for (const std::string& statement : migrations[m]) sql.Query(statement);
        }
        sql.Query("INSERT INTO board_meta (name, value) VALUES ('schema', ?) ON CONFLICT (name) DO UPDATE SET value = "
                  "excluded.value",
                  {std::to_string(migrations.size())});
        // The first instance to start makes the secret; every later one reads it.
        sql.Query("INSERT INTO board_meta (name, value) VALUES ('secret', ?) ON CONFLICT (name) DO NOTHING",
                  {NewSecret()});
        secret = sql.Query("SELECT value FROM board_meta WHERE name = 'secret'").at(0).at(0);
    });
    static_assert(storeSchemaVersion == 1, "add the migration to Store::Prepare");
}

void Store::Ping()
{
    database->ReadTransaction([](SqlConnection& sql) { sql.Query("SELECT 1"); });
}

bool Store::TokenUsed(const std::string& nonce)
{
    bool used = false;
    database->ReadTransaction([&](SqlConnection& sql) {
        used = !sql.Query("SELECT 1 FROM runs WHERE token_nonce = ?", {nonce}).empty();
    });
    return used;
}

StoredRun Store::Submit(const NewRun& run)
{
    StoredRun stored;
    database->Transaction([&](SqlConnection& sql) {
        stored = StoredRun();
        SqlRows inserted = sql.Query(
            "INSERT INTO runs (board, key_hash, player, seed, sectors, steps, submitted_ms, token_nonce, replay)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (token_nonce) DO NOTHING RETURNING id",
            {run.board, run.keyHash, run.player, run.seed, run.sectors, run.steps, run.submittedMs, run.nonce,
             run.replay});
        if (inserted.empty()) {
            stored.tokenUsed = true;
            return;
        }
        stored.runId = ToInt(inserted[0][0]);
        // The player's entry is their best; only a better run of the same key replaces it.
        SqlRows replaced = sql.Query(
            "INSERT INTO board_entries (board, key_hash, run_id, player, sectors, steps) VALUES (?, ?, ?, ?, ?, ?)"
            " ON CONFLICT (board, key_hash) DO UPDATE SET run_id = excluded.run_id, player = excluded.player,"
            " sectors = excluded.sectors, steps = excluded.steps"
            " WHERE excluded.sectors > board_entries.sectors"
            " OR (excluded.sectors = board_entries.sectors AND excluded.steps < board_entries.steps)"
            " RETURNING run_id",
            {run.board, run.keyHash, stored.runId, run.player, run.sectors, run.steps});
        stored.best = !replaced.empty();
        if (!ReadEntry(sql, run.board, run.keyHash, stored.entry)) throw std::runtime_error("the entry vanished");
        stored.total = TotalOf(sql, run.board);
    });
    return stored;
}

BoardPage Store::ReadBoard(const std::string& board, int limit, const std::string& ownKeyHash)
{
    BoardPage page;
    database->ReadTransaction([&](SqlConnection& sql) {
        page = BoardPage();
        page.total = TotalOf(sql, board);
        SqlRows rows = sql.Query(
            "SELECT player, sectors, steps, run_id FROM board_entries WHERE board = ?"
            " ORDER BY sectors DESC, steps ASC, run_id ASC LIMIT ?",
            {board, limit});
        int rank = 0;
        for (const auto& row : rows) {
            BoardEntry entry;
            entry.rank = ++rank;
            entry.player = row[0];
            entry.sectors = static_cast<int>(ToInt(row[1]));
            entry.steps = static_cast<int>(ToInt(row[2]));
            entry.runId = ToInt(row[3]);
            page.entries.push_back(entry);
        }
        if (!ownKeyHash.empty()) page.hasOwn = ReadEntry(sql, board, ownKeyHash, page.own);
    });
    return page;
}

bool Store::ReadReplay(int64_t runId, std::string& replay)
{
    bool found = false;
    database->ReadTransaction([&](SqlConnection& sql) {
        SqlRows rows = sql.Query("SELECT replay FROM runs WHERE id = ?", {runId});
        found = !rows.empty();
        if (found) replay = rows[0][0];
    });
    return found;
}

bool Store::AllowSubmission(const std::string& addressHash, int64_t nowMs)
{
    bool allowed = false;
    // Now and then the old rows of every address go, not only the asking one's.
    const bool sweep = submissionsSeen.fetch_add(1) % 256 == 0;
    database->Transaction([&](SqlConnection& sql) {
        const int64_t windowStart = nowMs - rateWindowMs;
        if (sweep) {
            sql.Query("DELETE FROM recent_submissions WHERE at_ms <= ?", {windowStart});
        } else {
            sql.Query("DELETE FROM recent_submissions WHERE address_hash = ? AND at_ms <= ?", {addressHash, windowStart});
        }
        SqlRows rows = sql.Query("SELECT COUNT(*) FROM recent_submissions WHERE address_hash = ?", {addressHash});
        allowed = ToInt(rows.at(0).at(0)) < submissionsPerMinute;
        if (allowed) sql.Query("INSERT INTO recent_submissions (address_hash, at_ms) VALUES (?, ?)", {addressHash, nowMs});
    });
    return allowed;
}
