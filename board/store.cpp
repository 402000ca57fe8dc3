/*
 * Keeps runs, board entries, names, bans and spent tokens in a SQL database, each operation in
 * transactions of the Database it owns. Prepare must run first: it brings the schema up to date
 * and loads the secret. `runs` holds the submitted runs with their states, while board_entries
 * holds at most one row per board and key, derived from that key's shown runs. Submit updates an
 * entry as a run comes in, and moderation and unbanning rebuild it from `runs`. One order goes
 * through all the ranking queries: more sectors, then fewer steps, then the lower run ID.
 */
#include "store.h"

#include "copy_check.h"
#include "rules.h"
#include "token.h"

#include <stdexcept>

namespace {

int64_t ToInt(const std::string& text)
{
    // Query results arrive as text, numbers too. An empty field counts as 0; other text that does
    // not start with a number makes stoll throw.
    return text.empty() ? 0 : std::stoll(text);
}

// The states as the database spells them: one table, both ways.
constexpr struct {
    // A new state needs its row here: without one StoredStateName would write "unknown" to the
    // database, and StoredStateOf would throw on reading it back.
    StoredState state;
    const char* name;
} storedStateNames[] = {
    {StoredState::SHOWN, "shown"},
    {StoredState::PENDING, "pending"},
    {StoredState::REJECTED, "rejected"},
    {StoredState::HIDDEN, "hidden"},
};

StoredState StoredStateOf(const std::string& name)
{
    for (const auto& s : storedStateNames) {
        if (name == s.name) return s.state;
    }
    throw std::runtime_error("a run in an unknown state: " + name);
}

std::string NewReplayId()
{
    // The nonce must give at least replayIdHexDigits lower-case hex digits, or ValidReplayId
    // refuses the ID made from it.
    return NewNonce().substr(0, replayIdHexDigits);
}

// The copy check's keys are 64-bit; the databases keep signed 64-bit integers.
int64_t KeyColumn(uint64_t key)
{
    // Keys of 2^63 and more become negative, the largest one -1. Equal keys stay equal, which is
    // all the lookup needs; their order is not kept.
    return static_cast<int64_t>(key);
}

// The rank is one more than the number of entries ahead. Run IDs differ, so no two entries share a
// rank: with equal sectors and steps, run 7 stands ahead of run 9. A change to this order must
// also be made in ReadEntryAbove, RecomputeEntry, ReadBoard and Submit.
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

constexpr const char* entryColumns =
    "SELECT e.player, e.sectors, e.steps, e.run_id, r.public_id FROM board_entries e JOIN runs r ON r.id = e.run_id";

// The positions follow entryColumns, so the two change together. The rank is not in the row and is
// left to the caller.
BoardEntry EntryOfRow(const std::vector<std::string>& row)
{
    BoardEntry entry;
    entry.player = row.at(0);
    entry.sectors = static_cast<int>(ToInt(row.at(1)));
    entry.steps = static_cast<int>(ToInt(row.at(2)));
    entry.runId = ToInt(row.at(3));
    entry.replayId = row.at(4);
    return entry;
}

bool ReadEntry(SqlConnection& sql, const std::string& board, const std::string& keyHash, BoardEntry& entry)
{
    SqlRows rows = sql.Query(std::string(entryColumns) + " WHERE e.board = ? AND e.key_hash = ?", {board, keyHash});
    if (rows.empty()) return false;
    entry = EntryOfRow(rows[0]);
    // The rank is counted at each read, not stored, so a new entry further up needs no update of
    // the rows below it.
    entry.rank = RankOf(sql, board, entry.sectors, entry.steps, entry.runId);
    return true;
}

// The entry just above `entry` in the board's order, the one a better run passes first.
bool ReadEntryAbove(SqlConnection& sql, const std::string& board, const BoardEntry& entry, BoardEntry& above)
{
    // The condition picks everything ahead of the entry, and the reversed order puts the nearest
    // of them first. With entries of 12, 10 and 9 sectors, the one above 9 is 10, not 12.
    SqlRows rows =
        sql.Query(std::string(entryColumns) + " WHERE e.board = ? AND (e.sectors > ? OR (e.sectors = ? AND e.steps < ?)"
                                              " OR (e.sectors = ? AND e.steps = ? AND e.run_id < ?))"
                                              " ORDER BY e.sectors ASC, e.steps DESC, e.run_id DESC LIMIT 1",
                  {board, entry.sectors, entry.sectors, entry.steps, entry.sectors, entry.steps, entry.runId});
    if (rows.empty()) return false;
    above = EntryOfRow(rows[0]);
    // This needs entry.rank filled in already, as ReadEntry does. The order has no ties, so the
    // nearest entry ahead is exactly one rank higher.
    above.rank = entry.rank - 1;
    return true;
}

bool Banned(SqlConnection& sql, const std::string& keyHash)
{
    return !sql.Query("SELECT 1 FROM key_bans WHERE key_hash = ?", {keyHash}).empty();
}

// The key's entry on the board is its best shown run again, or none: after a run was
// hidden, shown again, approved, or its key banned or not.
void RecomputeEntry(SqlConnection& sql, const std::string& board, const std::string& keyHash)
{
    // The old row goes first and unconditionally, so a banned key, or one with no shown run left,
    // ends up with no entry.
    sql.Query("DELETE FROM board_entries WHERE board = ? AND key_hash = ?", {board, keyHash});
    if (Banned(sql, keyHash)) return;
    // The order is the board's own, so the run chosen is the one the key would have held had its
    // shown runs come in one by one.
    SqlRows best =
        sql.Query("SELECT id, player, sectors, steps FROM runs WHERE board = ? AND key_hash = ? AND state = 'shown'"
                  " ORDER BY sectors DESC, steps ASC, id ASC LIMIT 1",
                  {board, keyHash});
    if (best.empty()) return;
    sql.Query("INSERT INTO board_entries (board, key_hash, run_id, player, sectors, steps) VALUES (?, ?, ?, ?, ?, ?)",
              {board, keyHash, ToInt(best[0][0]), best[0][1], ToInt(best[0][2]), ToInt(best[0][3])});
}

// The first key to rank with a name keeps it.
void ClaimName(SqlConnection& sql, const std::string& player, const std::string& keyHash, int64_t nowMs)
{
    // A name of marks alone ("---") is nobody's: there is nothing in it to pass for.
    if (CanonicalPlayerName(player).empty()) return;
    // A conflict changes nothing and raises no error, so the caller cannot tell from this call who
    // holds the name. Submit reads the row again for that reason.
    sql.Query("INSERT INTO player_names (canonical, name, key_hash, claimed_ms) VALUES (?, ?, ?, ?)"
              " ON CONFLICT (canonical) DO NOTHING",
              {CanonicalPlayerName(player), player, keyHash, nowMs});
}

void InsertCopyKeys(SqlConnection& sql, const std::string& board, int64_t runId, const std::vector<uint64_t>& keys)
{
    // One row per key, tied to the run. Purge deletes them with the run, as the table has no
    // foreign key to do it.
    for (uint64_t key : keys)
        sql.Query("INSERT INTO copy_keys (board, copy_key, run_id) VALUES (?, ?, ?)", {board, KeyColumn(key), runId});
}

RunSummary SummaryOfRow(const std::vector<std::string>& row)
{
    // The positions follow summaryColumns. An unknown state name throws, so a row is not passed on
    // with a guessed state.
    RunSummary run;
    run.replayId = row.at(0);
    run.board = row.at(1);
    run.keyHash = row.at(2);
    run.player = row.at(3);
    run.sectors = static_cast<int>(ToInt(row.at(4)));
    run.steps = static_cast<int>(ToInt(row.at(5)));
    run.submittedMs = ToInt(row.at(6));
    run.state = StoredStateOf(row.at(7));
    return run;
}

constexpr const char* summaryColumns =
    "SELECT public_id, board, key_hash, player, sectors, steps, submitted_ms, state FROM runs";

// Schema 2 on the rows schema 1 left: random public IDs, the names their first keys
// ranked with, the spent tokens and the copy check's keys.
void FillSchemaTwo(SqlConnection& sql)
{
    for (const auto& row : sql.Query("SELECT id FROM runs WHERE public_id IS NULL"))
        sql.Query("UPDATE runs SET public_id = ? WHERE id = ?", {NewReplayId(), ToInt(row[0])});
    // The order by ID is what gives a name to its first user: ClaimName ignores later claims, so
    // the earliest run must come first.
    for (const auto& row : sql.Query("SELECT player, key_hash, submitted_ms FROM runs ORDER BY id"))
        ClaimName(sql, row[0], row[1], ToInt(row[2]));
    for (const auto& row : sql.Query("SELECT id, board, replay FROM runs ORDER BY id")) {
        Replay replay;
        std::string error;
        // A replay that does not decode keeps its row but gets no copy keys, so AnyCopyCandidate
        // does not offer it for comparison.
        if (DecodeReplay(row[2], replay, error)) InsertCopyKeys(sql, row[1], ToInt(row[0]), CopyKeys(replay));
    }
}

// Thrown inside Submit's transaction to roll it back: another key claimed the name
// at the same moment.
struct NameLostRace {};

// One step of the schema. `fill` is for work that SQL alone cannot do, such as making random IDs
// or decoding replays, and finds the new columns and tables in place.
struct Migration {
    std::vector<std::string> statements;
    std::function<void(SqlConnection&)> fill;  // after the statements, or none
};

}  // namespace

const char* StoredStateName(StoredState state)
{
    for (const auto& s : storedStateNames) {
        if (state == s.state) return s.name;
    }
    return "unknown";
}

// Takes over the database but does not touch it; the schema and the secret wait for Prepare.
Store::Store(std::unique_ptr<Database> database) : database(std::move(database)) {}

void Store::Prepare()
{
    const std::string serial = database->SerialKey();
    // Each migration takes the schema from the version before it to its own.
    const std::vector<Migration> migrations = {
        {{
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
         nullptr},
        {{
             // Addresses are counted in each instance's memory now, never written.
             "DROP TABLE recent_submissions",
             "ALTER TABLE runs ADD COLUMN public_id TEXT",
             "ALTER TABLE runs ADD COLUMN state TEXT NOT NULL DEFAULT 'shown'",
             "CREATE INDEX runs_board_key ON runs (board, key_hash, id)",
             "CREATE INDEX runs_state ON runs (state, id)",
             "CREATE TABLE spent_tokens (nonce TEXT PRIMARY KEY, spent_ms BIGINT NOT NULL)",
             "CREATE INDEX spent_tokens_age ON spent_tokens (spent_ms)",
             "INSERT INTO spent_tokens (nonce, spent_ms) SELECT token_nonce, submitted_ms FROM runs",
             "CREATE TABLE key_bans (key_hash TEXT PRIMARY KEY, banned_ms BIGINT NOT NULL)",
             "CREATE TABLE player_names (canonical TEXT PRIMARY KEY, name TEXT NOT NULL, key_hash TEXT NOT NULL,"
             " claimed_ms BIGINT NOT NULL)",
             "CREATE TABLE copy_keys (board TEXT NOT NULL, copy_key BIGINT NOT NULL, run_id BIGINT NOT NULL)",
             "CREATE INDEX copy_keys_lookup ON copy_keys (board, copy_key)",
             "CREATE INDEX copy_keys_run ON copy_keys (run_id)",
         },
         [](SqlConnection& sql) {
             FillSchemaTwo(sql);
             // The index comes after the fill, when the rows have their IDs; a duplicate among
             // them would make the migration fail.
             sql.Query("CREATE UNIQUE INDEX runs_public_id ON runs (public_id)");
         }},
    };
    // The version written below is the length of the list, not this constant. The assertion stops
    // the build when the constant is raised, as a reminder to extend the list as well.
    static_assert(storeSchemaVersion == 2, "add the migration to Store::Prepare");
    database->Transaction([&](SqlConnection& sql) {
        // The lock is taken before the version is read. Two instances starting together could
        // otherwise both read the old version and both run the same migrations.
        database->LockSchema(sql);
        sql.Query("CREATE TABLE IF NOT EXISTS board_meta (name TEXT PRIMARY KEY, value TEXT NOT NULL)");
        SqlRows rows = sql.Query("SELECT value FROM board_meta WHERE name = 'schema'");
        int version = rows.empty() ? 0 : static_cast<int>(ToInt(rows[0][0]));
        if (version > static_cast<int>(migrations.size()))
            throw std::runtime_error("the database holds schema " + std::to_string(version) +
                                     ", newer than this board's " + std::to_string(migrations.size()));
        // The stored version is also the index of the next migration: a new database starts at 0
        // and runs both, one at version 1 runs only the second. The version row is written in the
        // same transaction, so it moves together with the tables.
        for (size_t m = static_cast<size_t>(version); m < migrations.size(); m++) {
            for (const std::string& statement : migrations[m].statements) sql.Query(statement);
            if (migrations[m].fill) migrations[m].fill(sql);
        }
        sql.Query("INSERT INTO board_meta (name, value) VALUES ('schema', ?) ON CONFLICT (name) DO UPDATE SET value = "
                  "excluded.value",
                  {std::to_string(migrations.size())});
        // The first instance to start makes the secret; every later one reads it.
        sql.Query("INSERT INTO board_meta (name, value) VALUES ('secret', ?) ON CONFLICT (name) DO NOTHING",
                  {NewSecret()});
        // Read back instead of keeping the value just made, because a row already there wins over
        // it. Instances sharing a database thus share one secret.
        secret = sql.Query("SELECT value FROM board_meta WHERE name = 'secret'").at(0).at(0);
    });
}

void Store::Ping()
{
    // There is no result to look at: a failure can reach the caller only as an exception.
    database->ReadTransaction([](SqlConnection& sql) { sql.Query("SELECT 1"); });
}

bool Store::TokenUsed(const std::string& nonce)
{
    bool used = false;
    database->ReadTransaction([&](SqlConnection& sql) {
        // Both tables count. A nonce may have been spent without a stored run, and a stored run
        // still shows its nonce after the sweep has removed it from spent_tokens.
        used = !sql.Query("SELECT 1 FROM spent_tokens WHERE nonce = ?", {nonce}).empty() ||
               !sql.Query("SELECT 1 FROM runs WHERE token_nonce = ?", {nonce}).empty();
    });
    return used;
}

bool Store::SpendToken(const std::string& nonce, int64_t nowMs)
{
    bool fresh = false;
    // Now and then the spent tokens that could no longer be used anyway go.
    const bool sweep = tokensSpent.fetch_add(1) % 256 == 0;
    database->Transaction([&](SqlConnection& sql) {
        // One call in 256 sweeps. The limit is the token's lifetime of 7 hours plus twice the
        // network margin, 6 seconds, so a nonce is not forgotten while its token could still be
        // good.
        if (sweep)
            sql.Query("DELETE FROM spent_tokens WHERE spent_ms < ?", {nowMs - tokenLifetimeMs - 2 * networkMarginMs});
        // The insert is the test as well: a row comes back only when the nonce was new. Of two
        // requests with the same nonce, only one can get true, which a look-up followed by an
        // insert would not ensure.
        fresh = !sql.Query("INSERT INTO spent_tokens (nonce, spent_ms) VALUES (?, ?) ON CONFLICT (nonce) DO NOTHING"
                           " RETURNING nonce",
                           {nonce, nowMs})
                     .empty();
    });
    return fresh;
}

bool Store::KeyBanned(const std::string& keyHash)
{
    bool banned = false;
    database->ReadTransaction([&](SqlConnection& sql) { banned = Banned(sql, keyHash); });
    return banned;
}

NameOwner Store::OwnerOfName(const std::string& canonicalName, const std::string& keyHash)
{
    NameOwner owner = NameOwner::FREE;
    // A name without letters or digits has no owner, in line with ClaimName, which stores no claim
    // for it.
    if (canonicalName.empty()) return owner;
    database->ReadTransaction([&](SqlConnection& sql) {
        SqlRows rows = sql.Query("SELECT key_hash FROM player_names WHERE canonical = ?", {canonicalName});
        owner = rows.empty() ? NameOwner::FREE : rows[0][0] == keyHash ? NameOwner::THIS_KEY : NameOwner::ANOTHER;
    });
    return owner;
}

bool Store::AnyCopyCandidate(const std::string& board, const std::vector<uint64_t>& copyKeys,
                             const std::function<bool(const std::string& replay)>& compare)
{
    if (copyKeys.empty()) return false;
    std::vector<int64_t> candidates;
    database->ReadTransaction([&](SqlConnection& sql) {
        candidates.clear();
        // One placeholder for each key: three keys give "IN (?, ?, ?)". The parameters must be
        // added in the order of the placeholders: board, keys, then the limit. DISTINCT is needed
        // because a run may share several keys with the new one.
        std::string statement = "SELECT DISTINCT run_id FROM copy_keys WHERE board = ? AND copy_key IN (";
        SqlParams params = {board};
        for (size_t i = 0; i < copyKeys.size(); i++) {
            statement += i == 0 ? "?" : ", ?";
            params.emplace_back(KeyColumn(copyKeys[i]));
        }
        statement += ") ORDER BY run_id LIMIT ?";
        params.emplace_back(copyCandidatesMax);
        for (const auto& row : sql.Query(statement, params)) candidates.push_back(ToInt(row[0]));
    });
    // One replay in memory at a time: a board's candidates could be many large ones.
    for (int64_t runId : candidates) {
        std::string replay;
        // Each replay has its own short transaction, and `compare` runs outside it, so a slow
        // comparison holds none open. A run deleted since the first query gives an empty text and
        // is passed over.
        database->ReadTransaction([&](SqlConnection& sql) {
            SqlRows rows = sql.Query("SELECT replay FROM runs WHERE id = ?", {runId});
            replay = rows.empty() ? std::string() : rows[0][0];
        });
        if (!replay.empty() && compare(replay)) return true;
    }
    return false;
}

// Refusals come back as flags in the result: banned, nameTaken or tokenUsed. A lost race for the
// name is turned into the same nameTaken as an ordinary refusal, and the result is reset because
// the rolled-back attempt had already filled in a run ID and an entry.
StoredRun Store::Submit(const NewRun& run)
{
    StoredRun stored;
    try {
        SubmitIn(run, stored);
    } catch (const NameLostRace&) {
        stored = StoredRun();
        stored.nameTaken = true;
    }
    return stored;
}

void Store::SubmitIn(const NewRun& run, StoredRun& stored)
{
    database->Transaction([&](SqlConnection& sql) {
        // The result is reset inside the callback, so a callback run a second time keeps nothing
        // from the first. The checks before the insert write nothing, so their early returns leave
        // the database as it was.
        stored = StoredRun();
        if (Banned(sql, run.keyHash)) {
            stored.banned = true;
            return;
        }
        const std::string canonical = CanonicalPlayerName(run.player);
        SqlRows owner = canonical.empty()
                            ? SqlRows()
                            : sql.Query("SELECT key_hash FROM player_names WHERE canonical = ?", {canonical});
        if (!owner.empty() && owner[0][0] != run.keyHash) {
            stored.nameTaken = true;
            return;
        }
        // A negative aboveSectors switches this rule off. With 20, a run of 21 sectors waits for
        // review and one of 20 does not.
        bool pending = run.review.aboveSectors >= 0 && run.sectors > run.review.aboveSectors;
        if (run.review.leaders && !pending) {
            // First place: no entry as good or better (an equal one, being earlier, stays ahead).
            SqlRows ahead = sql.Query(
                "SELECT COUNT(*) FROM board_entries WHERE board = ? AND (sectors > ? OR (sectors = ? AND steps <= ?))",
                {run.board, run.sectors, run.sectors, run.steps});
            pending = ToInt(ahead.at(0).at(0)) == 0;
        }
        const std::string replayId = NewReplayId();
        SqlRows inserted = sql.Query(
            "INSERT INTO runs (board, key_hash, player, seed, sectors, steps, submitted_ms, token_nonce, replay,"
            " public_id, state) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (token_nonce) DO NOTHING"
            " RETURNING id",
            {run.board, run.keyHash, run.player, run.seed, run.sectors, run.steps, run.submittedMs, run.nonce,
             run.replay, replayId, StoredStateName(pending ? StoredState::PENDING : StoredState::SHOWN)});
        // No row came back, so the unique token_nonce was already there: one token stores at most
        // one run.
        if (inserted.empty()) {
            stored.tokenUsed = true;
            return;
        }
        stored.runId = ToInt(inserted[0][0]);
        stored.replayId = replayId;
        InsertCopyKeys(sql, run.board, stored.runId, run.copyKeys);
        stored.total = TotalOf(sql, run.board);
        // A pending run is stored with its copy keys but gets no entry and claims no name;
        // ModerateRun does both when it is approved. `total` therefore does not count it.
        if (pending) {
            stored.pending = true;
            return;
        }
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
        ClaimName(sql, run.player, run.keyHash, run.submittedMs);
        // The name was free or this key's at the check above, but another key may have claimed it
        // since, and ClaimName does not report that. Throwing undoes the run, its copy keys and
        // the entry together.
        if (!canonical.empty() &&
            sql.Query("SELECT key_hash FROM player_names WHERE canonical = ?", {canonical}).at(0).at(0) != run.keyHash)
            throw NameLostRace();
        // This reads the key's best entry, which is an older run when the new one did not beat it.
        // The upsert above guarantees that a row exists, so a missing one is an error, not an
        // answer.
        if (!ReadEntry(sql, run.board, run.keyHash, stored.entry)) throw std::runtime_error("the entry vanished");
        stored.total = TotalOf(sql, run.board);
        stored.hasAbove = ReadEntryAbove(sql, run.board, stored.entry, stored.above);
    });
}

BoardPage Store::ReadBoard(const std::string& board, int limit, const std::string& ownKeyHash)
{
    BoardPage page;
    database->ReadTransaction([&](SqlConnection& sql) {
        page = BoardPage();
        page.total = TotalOf(sql, board);
        SqlRows rows = sql.Query(std::string(entryColumns) +
                                     " WHERE e.board = ? ORDER BY e.sectors DESC, e.steps ASC, e.run_id ASC LIMIT ?",
                                 {board, limit});
        int rank = 0;
        for (const auto& row : rows) {
            BoardEntry entry = EntryOfRow(row);
            // Counting rows gives the same rank as RankOf, because the list starts at the top and
            // uses the same order.
            entry.rank = ++rank;
            page.entries.push_back(entry);
        }
        // The key's own entry is read even when it is already in the list, so a player far below
        // the limit still gets their rank.
        if (!ownKeyHash.empty()) page.hasOwn = ReadEntry(sql, board, ownKeyHash, page.own);
    });
    return page;
}

bool Store::ReadReplay(const std::string& replayId, std::string& replay)
{
    bool found = false;
    database->ReadTransaction([&](SqlConnection& sql) {
        SqlRows rows = sql.Query("SELECT replay FROM runs WHERE public_id = ?", {replayId});
        found = !rows.empty();
        // `replay` is left as it was when the ID is unknown; the caller must look at the result
        // first.
        if (found) replay = rows[0][0];
    });
    return found;
}

int Store::PendingCount()
{
    int count = 0;
    database->ReadTransaction([&](SqlConnection& sql) {
        count = static_cast<int>(ToInt(sql.Query("SELECT COUNT(*) FROM runs WHERE state = 'pending'").at(0).at(0)));
    });
    return count;
}

std::vector<RunSummary> Store::PendingRuns()
{
    std::vector<RunSummary> runs;
    database->ReadTransaction([&](SqlConnection& sql) {
        runs.clear();
        for (const auto& row : sql.Query(std::string(summaryColumns) + " WHERE state = 'pending' ORDER BY id"))
            runs.push_back(SummaryOfRow(row));
    });
    return runs;
}

// Moves a run to another state only from one of the states in `from`. The check and the change
// share a transaction. When the state does not allow it, `run` is still filled in and `why` names
// the state found.
bool Store::ModerateRun(const std::string& replayId, const std::vector<StoredState>& from, StoredState to,
                        RunSummary& run, std::string& why)
{
    bool done = false;
    database->Transaction([&](SqlConnection& sql) {
        done = false;
        SqlRows rows = sql.Query(std::string(summaryColumns) + " WHERE public_id = ?", {replayId});
        if (rows.empty()) {
            why = "no stored run has the ID " + replayId;
            return;
        }
        run = SummaryOfRow(rows[0]);
        bool allowed = false;
        for (StoredState state : from) allowed = allowed || state == run.state;
        if (!allowed) {
            why = "the run " + replayId + " is " + StoredStateName(run.state);
            return;
        }
        sql.Query("UPDATE runs SET state = ? WHERE public_id = ?", {StoredStateName(to), replayId});
        // The claim uses the time of submission, not of approval. If another key holds the name by
        // now, that claim stands and the run is shown all the same.
        if (to == StoredState::SHOWN && !Banned(sql, run.keyHash))
            ClaimName(sql, run.player, run.keyHash, run.submittedMs);
        // This must follow the UPDATE, because it looks for runs in state 'shown'. If a key has
        // shown runs of 12 and 9 sectors, hiding the 12 puts the 9 on the board.
        RecomputeEntry(sql, run.board, run.keyHash);
        run.state = to;
        done = true;
    });
    return done;
}

bool Store::BanKey(const std::string& keyHash, int64_t nowMs, int& entries, std::string& why)
{
    bool done = false;
    database->Transaction([&](SqlConnection& sql) {
        done = false;
        if (Banned(sql, keyHash)) {
            why = "the key " + keyHash + " is banned already";
            return;
        }
        sql.Query("INSERT INTO key_bans (key_hash, banned_ms) VALUES (?, ?)", {keyHash, nowMs});
        // Counted before the delete, so the caller learns how many entries the ban removed. The
        // runs themselves stay, and UnbanKey rebuilds the entries from them.
        entries = static_cast<int>(
            ToInt(sql.Query("SELECT COUNT(*) FROM board_entries WHERE key_hash = ?", {keyHash}).at(0).at(0)));
        sql.Query("DELETE FROM board_entries WHERE key_hash = ?", {keyHash});
        done = true;
    });
    return done;
}

bool Store::UnbanKey(const std::string& keyHash, int& entries, std::string& why)
{
    bool done = false;
    database->Transaction([&](SqlConnection& sql) {
        done = false;
        // The delete also tells whether there was a ban. It must come before the loop, since
        // RecomputeEntry makes no entry for a banned key.
        if (sql.Query("DELETE FROM key_bans WHERE key_hash = ? RETURNING key_hash", {keyHash}).empty()) {
            why = "the key " + keyHash + " is not banned";
            return;
        }
        // The boards are taken from `runs`, as the ban removed the key's rows from board_entries.
        for (const auto& row : sql.Query("SELECT DISTINCT board FROM runs WHERE key_hash = ?", {keyHash}))
            RecomputeEntry(sql, row[0], keyHash);
        entries = static_cast<int>(
            ToInt(sql.Query("SELECT COUNT(*) FROM board_entries WHERE key_hash = ?", {keyHash}).at(0).at(0)));
        done = true;
    });
    return done;
}

std::vector<NameClaim> Store::Names()
{
    std::vector<NameClaim> names;
    database->ReadTransaction([&](SqlConnection& sql) {
        names.clear();
        for (const auto& row :
             sql.Query("SELECT name, canonical, key_hash, claimed_ms FROM player_names ORDER BY canonical"))
            names.push_back(NameClaim{row[0], row[1], row[2], ToInt(row[3])});
    });
    return names;
}

bool Store::FreeName(const std::string& name, NameClaim& was, std::string& why)
{
    bool done = false;
    const std::string canonical = CanonicalPlayerName(name);
    database->Transaction([&](SqlConnection& sql) {
        // The match is on the canonical form, so freeing "a-lice" frees "ALICE". The deleted row
        // is returned in `was`, the only record left of who held the name. Entries already on the
        // boards keep it.
        SqlRows rows = sql.Query("DELETE FROM player_names WHERE canonical = ? RETURNING name, canonical, key_hash,"
                                 " claimed_ms",
                                 {canonical});
        done = !rows.empty();
        if (done) {
            was = NameClaim{rows[0][0], rows[0][1], rows[0][2], ToInt(rows[0][3])};
        } else {
            why = "nobody holds the name " + name;
        }
    });
    return done;
}

bool Store::ReserveName(const std::string& name, int64_t nowMs, std::string& why)
{
    bool done = false;
    const std::string canonical = CanonicalPlayerName(name);
    // Refused before the database is asked: ClaimName and OwnerOfName do not treat such a name as
    // anybody's, so a reservation would have no effect.
    if (canonical.empty()) {
        why = "the name " + name + " has no letter or digit";
        return false;
    }
    database->Transaction([&](SqlConnection& sql) {
        // The operator's reservation takes the name from whoever held it.
        done = !sql.Query("INSERT INTO player_names (canonical, name, key_hash, claimed_ms) VALUES (?, ?, '', ?)"
                          " ON CONFLICT (canonical) DO UPDATE SET name = excluded.name, key_hash = '',"
                          " claimed_ms = excluded.claimed_ms WHERE player_names.key_hash <> ''"
                          " RETURNING canonical",
                          {canonical, name, nowMs})
                    .empty();
        // The WHERE passes over a row that is already a reservation, so nothing comes back and its
        // first claim time stays. Only player_names changes; the former holder's entries stay on
        // the boards.
        if (!done) why = "the name " + name + " is reserved already";
    });
    return done;
}

// Keeps the newest `keepLast` runs of each key on each board. With 3 and the runs 10, 14, 20, 31
// and 40, the last three stay, and 14 and 10 go unless one is pending or the key's entry. Runs
// kept for those reasons still take a number in the count. RecomputeEntry can later choose only
// among the runs left.
int Store::Purge(int keepLast)
{
    int deleted = 0;
    database->Transaction([&](SqlConnection& sql) {
        // Newest first within each key's runs on each board; an entry and a pending
        // run stay whatever their place.
        SqlRows doomed = sql.Query(
            "SELECT id FROM (SELECT id, state, ROW_NUMBER() OVER (PARTITION BY board, key_hash ORDER BY id DESC) AS n"
            " FROM runs) ranked WHERE n > ? AND state <> 'pending' AND id NOT IN (SELECT run_id FROM board_entries)",
            {keepLast});
        for (const auto& row : doomed) {
            const int64_t id = ToInt(row[0]);
            // The copy keys go in the same transaction as their run, so AnyCopyCandidate does not
            // spend its limited candidates on runs that no longer exist.
            sql.Query("DELETE FROM copy_keys WHERE run_id = ?", {id});
            sql.Query("DELETE FROM runs WHERE id = ?", {id});
        }
        deleted = static_cast<int>(doomed.size());
    });
    return deleted;
}
