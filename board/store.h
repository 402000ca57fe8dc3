#pragma once
// What the board keeps: its schema (created and migrated at start), its secret, the
// runs it accepted with their replays, each player's best on each board, and the
// recent submissions of each address. The same statements on SQLite and PostgreSQL.

#include "database.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct NewRun {
    std::string board;    // "daily-2026-12-15", "seed-42"
    std::string keyHash;  // SHA-256 of the player's key
    std::string player;
    uint32_t seed = 0;
    int sectors = 0;
    int steps = 0;
    int64_t submittedMs = 0;
    std::string nonce;  // the token's; a second run with it is refused
    std::string replay;
};

struct BoardEntry {
    int rank = 0;
    std::string player;
    int sectors = 0;
    int steps = 0;
    int64_t runId = 0;
};

struct StoredRun {
    bool tokenUsed = false;  // nothing was stored: the token had been used already
    int64_t runId = 0;
    bool best = false;  // the run became the player's entry on the board
    BoardEntry entry;   // the player's entry after the run
    int total = 0;      // entries on the board
};

struct BoardPage {
    int total = 0;
    std::vector<BoardEntry> entries;
    bool hasOwn = false;  // the asking key has an entry on the board
    BoardEntry own;
};

class Store {
public:
    explicit Store(std::unique_ptr<Database> database);

    // Creates or migrates the schema and reads the secret (made on first start).
    void Prepare();
    const std::string& Secret() const { return secret; }
    const char* Kind() const { return database->Kind(); }

    void Ping();
    bool TokenUsed(const std::string& nonce);
    StoredRun Submit(const NewRun& run);
    BoardPage ReadBoard(const std::string& board, int limit, const std::string& ownKeyHash);
    bool ReadReplay(int64_t runId, std::string& replay);
    // Counts a submission from an address (kept as a hash) and says whether it is
    // within the limit of a minute; one over the limit is not counted.
    bool AllowSubmission(const std::string& addressHash, int64_t nowMs);

private:
    std::unique_ptr<Database> database;
    std::string secret;
    std::atomic<unsigned> submissionsSeen{0};
};

// The schema's version this build writes.
constexpr int storeSchemaVersion = 1;
