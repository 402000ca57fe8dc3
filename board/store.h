#pragma once
// What the board keeps: its schema (created and migrated at start), its secret, the
// runs it accepted with their replays, each player's best shown run on each board, the
// tokens spent, the names claimed, the banned keys and the copy check's index. The
// same statements on SQLite and PostgreSQL. Nothing of a client's address is kept.

#include "database.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What became of a stored run: on its board, waiting for a reviewer, refused by one,
// or taken off its board by the operator.
enum class StoredState {
    SHOWN,
    PENDING,
    REJECTED,
    HIDDEN
};
const char* StoredStateName(StoredState state);

// Which runs are held for a person to look at before they are shown.
struct ReviewPolicy {
    bool leaders = false;   // a run that would rank first on its board
    int aboveSectors = -1;  // a run of more sectors than this; -1: none
};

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
    std::vector<uint64_t> copyKeys;  // the copy check's index keys of its input
    ReviewPolicy review;
};

struct BoardEntry {
    int rank = 0;
    std::string player;
    int sectors = 0;
    int steps = 0;
    int64_t runId = 0;     // the store's own order, never shown
    std::string replayId;  // the public, random one
};

struct StoredRun {
    // Nothing was stored when one of these is set.
    bool tokenUsed = false;  // the token had stored a run already
    bool nameTaken = false;  // another key (or the operator) holds the name
    bool banned = false;     // the key is banned
    bool pending = false;    // stored, but held for review: no entry, no rank
    int64_t runId = 0;
    std::string replayId;
    bool best = false;      // the run became the player's entry on the board
    BoardEntry entry;       // the player's entry after the run
    int total = 0;          // entries on the board
    bool hasAbove = false;  // the entry is not first: the one just above it
    BoardEntry above;
};

struct BoardPage {
    int total = 0;
    std::vector<BoardEntry> entries;
    bool hasOwn = false;  // the asking key has an entry on the board
    BoardEntry own;
};

// A stored run as the operator's tools list it.
struct RunSummary {
    std::string replayId;
    std::string board;
    std::string keyHash;
    std::string player;
    int sectors = 0;
    int steps = 0;
    int64_t submittedMs = 0;
    StoredState state = StoredState::SHOWN;
};

// A claimed or reserved name.
struct NameClaim {
    std::string name;       // as first claimed
    std::string canonical;  // CanonicalPlayerName's
    std::string keyHash;    // empty: reserved by the operator
    int64_t claimedMs = 0;
};

// Whose a name is, for the key that asks.
enum class NameOwner {
    FREE,
    THIS_KEY,
    ANOTHER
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
    // Marks a token spent; false when it had been spent before.
    bool SpendToken(const std::string& nonce, int64_t nowMs);
    bool KeyBanned(const std::string& keyHash);
    NameOwner OwnerOfName(const std::string& canonicalName, const std::string& keyHash);
    // Calls `compare` with the replay of each stored run of the board that shares one
    // of `copyKeys`, oldest first and at most copyCandidatesMax, until it returns true;
    // true then.
    bool AnyCopyCandidate(const std::string& board, const std::vector<uint64_t>& copyKeys,
                          const std::function<bool(const std::string& replay)>& compare);
    StoredRun Submit(const NewRun& run);
    BoardPage ReadBoard(const std::string& board, int limit, const std::string& ownKeyHash);
    // Any stored run's replay, by its public ID, whatever its state: the ID is known to
    // its player, the reviewer and, once the run is on a board, everybody.
    bool ReadReplay(const std::string& replayId, std::string& replay);
    int PendingCount();

    // The operator's tools (dazo-board admin). Each returns false when there was
    // nothing to do, with the reason in `why`.
    std::vector<RunSummary> PendingRuns();
    // Moves a run from one of `from` to `to` and puts the player's best shown run on
    // its board again.
    bool ModerateRun(const std::string& replayId, const std::vector<StoredState>& from, StoredState to, RunSummary& run,
                     std::string& why);
    // Takes every entry of the key off the boards, and refuses its submissions; the
    // number of entries taken off.
    bool BanKey(const std::string& keyHash, int64_t nowMs, int& entries, std::string& why);
    bool UnbanKey(const std::string& keyHash, int& entries, std::string& why);
    std::vector<NameClaim> Names();
    bool FreeName(const std::string& name, NameClaim& was, std::string& why);
    bool ReserveName(const std::string& name, int64_t nowMs, std::string& why);
    // Deletes the stored runs of each key on each board but its entry, its pending
    // runs and its last `keepLast`; the number deleted.
    int Purge(int keepLast);
    void Backup(const std::string& path) { database->Backup(path); }

private:
    void SubmitIn(const NewRun& run, StoredRun& stored);

    std::unique_ptr<Database> database;
    std::string secret;
    std::atomic<unsigned> tokensSpent{0};
};

// The schema's version this build writes.
constexpr int storeSchemaVersion = 2;
// Stored runs a submission is compared with at most, however many share its keys.
constexpr int copyCandidatesMax = 256;
