/*
 * Carries out one moderation command against the board's database and returns an exit code.
 * RunAdmin sorts options from words, checks the command and its argument against a table, and only
 * then opens the database, so a bad line returns 2 with no data touched. Command then makes the
 * store call and prints the result; a refusal by the store or an exception ends in one line on
 * stderr and a 1.
 */
#include "admin.h"

#include "rules.h"
#include "store.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace {

int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Kept by hand beside the table in RunAdmin and the branches in Command, so a new command has to
// be added in all three.
constexpr const char* adminUsage = "Usage: dazo-board admin [--db WHERE] COMMAND [ARGUMENT]\n"
                                   "The board's moderation, on the database the board runs on (default board.sqlite).\n"
                                   "\n"
                                   "  pending                  the runs held for review\n"
                                   "  approve ID, reject ID    show a held run, or refuse it\n"
                                   "  hide ID, unhide ID       take a shown run off its board (the player's best\n"
                                   "                           before it comes back), or put it back\n"
                                   "  ban KEYHASH, unban KEYHASH\n"
                                   "                           take every entry of a key off the boards and refuse\n"
                                   "                           its submissions, or let it back\n"
                                   "  names                    the names claimed and reserved\n"
                                   "  free-name NAME           let anybody claim a name again\n"
                                   "  reserve-name NAME        keep a name from every player\n"
                                   "  backup FILE              an online, consistent copy of an SQLite board\n"
                                   "  purge --keep N           delete stored runs but each key's entry, its held\n"
                                   "                           runs and its last N on each board\n";

// Returns the exit code as well as printing, so a caller can end with one return statement; 1 is
// for a well-formed command that could not be done.
int Fail(const std::string& line)
{
    fprintf(stderr, "dazo-board admin: %s\n", line.c_str());
    return 1;
}

// For a line that could not be understood, hence the pointer to --help; its 2 lets a script tell
// this from a failed command.
int Usage(const std::string& line)
{
    fprintf(stderr, "dazo-board admin: %s (dazo-board admin --help)\n", line.c_str());
    return 2;
}

int Done(const std::string& line)
{
    printf("%s\n", line.c_str());
    return 0;
}

// Shows the UTC day alone; the time of day is dropped.
std::string Utc(int64_t ms)
{
    return FormatDate(UtcDateOf(ms));
}

// 64 hex digits are the 32 bytes of a SHA-256. Capitals are refused, not folded, so a hash has one
// spelling.
bool ValidKeyHash(const std::string& text)
{
    if (text.size() != 64) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string Described(const RunSummary& run)
{
    return run.player + "'s run of " + std::to_string(run.sectors) + " sectors on " + run.board;
}

// One command, its arguments checked already.
int Command(Store& store, const std::string& command, const std::string& argument, int keep)
{
    // Filled by the store: `why` with the reason for a refusal, `run` with the run that a command
    // changed.
    std::string why;
    RunSummary run;
    if (command == "pending") {
        const std::vector<RunSummary> runs = store.PendingRuns();
        if (runs.empty()) return Done("no runs pending");
        for (const RunSummary& r : runs)
            printf("%s %s \"%s\" %d sectors, step %d, key %s, sent %s\n", r.replayId.c_str(), r.board.c_str(),
                   r.player.c_str(), r.sectors, r.steps, r.keyHash.c_str(), Utc(r.submittedMs).c_str());
        return 0;
    }
    if (command == "approve" || command == "reject") {
        // Both commands start from PENDING and differ only in the state they ask for; hide and
        // unhide below go between SHOWN and HIDDEN in the same way.
        const bool approve = command == "approve";
        if (!store.ModerateRun(argument, {StoredState::PENDING}, approve ? StoredState::SHOWN : StoredState::REJECTED,
                               run, why))
            return Fail(why);
        return Done((approve ? "approved " : "rejected ") + argument + ": " + Described(run) +
                    (approve ? " is on its board" : " stays off every board"));
    }
    if (command == "hide") {
        if (!store.ModerateRun(argument, {StoredState::SHOWN}, StoredState::HIDDEN, run, why)) return Fail(why);
        return Done("hid " + argument + ": " + Described(run) +
                    " is off its board; the player's best before it is back");
    }
    if (command == "unhide") {
        if (!store.ModerateRun(argument, {StoredState::HIDDEN}, StoredState::SHOWN, run, why)) return Fail(why);
        return Done("unhid " + argument + ": " + Described(run) + " counts on its board again");
    }
    if (command == "ban" || command == "unban") {
        int entries = 0;
        if (command == "ban") {
            if (!store.BanKey(argument, NowMs(), entries, why)) return Fail(why);
            return Done("banned " + argument + ": " + std::to_string(entries) +
                        " entries off the boards, its submissions refused");
        }
        if (!store.UnbanKey(argument, entries, why)) return Fail(why);
        return Done("unbanned " + argument + ": " + std::to_string(entries) + " entries back on the boards");
    }
    if (command == "names") {
        const std::vector<NameClaim> names = store.Names();
        if (names.empty()) return Done("no names claimed");
        // An empty key hash marks a reserved name, which has no player behind it.
        for (const NameClaim& n : names)
            printf("%s \"%s\" %s since %s\n", n.canonical.c_str(), n.name.c_str(),
                   n.keyHash.empty() ? "reserved" : ("key " + n.keyHash).c_str(), Utc(n.claimedMs).c_str());
        return 0;
    }
    if (command == "free-name") {
        // Receives the claim that was removed, so that the message can say who held the name.
        NameClaim was;
        if (!store.FreeName(argument, was, why)) return Fail(why);
        return Done("freed " + was.name +
                    (was.keyHash.empty() ? ", reserved until now" : ", held by key " + was.keyHash));
    }
    if (command == "reserve-name") {
        if (!store.ReserveName(argument, NowMs(), why)) return Fail(why);
        return Done("reserved " + argument + ": no player may take it");
    }
    if (command == "backup") {
        store.Backup(argument);
        std::error_code error;
        // Asked of the file system after the copy; the error_code overload turns a missing file
        // into a plain message instead of an exception.
        const auto size = std::filesystem::file_size(argument, error);
        if (error) return Fail("the backup " + argument + " was not written");
        return Done("backed up to " + argument + " (" + std::to_string(size) + " bytes; it holds the token secret)");
    }
    if (command == "purge") {
        // RunAdmin has made sure that `keep` is 0 or more here, not its unset -1.
        const int deleted = store.Purge(keep);
        return Done("purged " + std::to_string(deleted) +
                    " stored runs; kept each key's entry, its held runs and its last " + std::to_string(keep) +
                    " on each board");
    }
    // Reached only if a command stands in RunAdmin's table but has no branch above.
    return Usage("unknown command: " + command);
}

}  // namespace

int RunAdmin(int argc, char** argv)
{
    std::string where = "board.sqlite";
    std::vector<std::string> words;
    // -1 stands for "not given"; 0 could not, since `--keep 0` is a valid request.
    int keep = -1;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            fputs(adminUsage, stdout);
            return 0;
        }
        if (arg == "--db" || arg == "--keep") {
            // The next word is taken as the value whatever it looks like: `--db --help` names a
            // database and prints no help.
            if (i + 1 >= argc) return Usage(arg + " needs a value");
            const std::string value = argv[++i];
            if (arg == "--db") {
                where = value;
            } else {
                keep = 0;
                // Digits alone rule out a sign, and six of them end at 999999, so std::stoi can
                // neither throw nor overflow.
                if (value.empty() || value.size() > 6 || value.find_first_not_of("0123456789") != std::string::npos)
                    return Usage("--keep takes a number of runs");
                keep = std::stoi(value);
            }
            continue;
        }
        // Only a double dash marks an option; a word with a single one, such as the name -A,
        // passes as an argument.
        if (arg.rfind("--", 0) == 0) return Usage("unknown option: " + arg);
        words.push_back(arg);
    }
    if (words.empty()) return Usage("no command");
    const std::string command = words[0];
    // Which commands take an argument, and of what kind.
    const struct {
        const char* name;
        const char* argument;  // nullptr: none
    } commands[] = {
        {"pending", nullptr},  {"approve", "ID"},        {"reject", "ID"},     {"hide", "ID"},
        {"unhide", "ID"},      {"ban", "KEYHASH"},       {"unban", "KEYHASH"}, {"names", nullptr},
        {"free-name", "NAME"}, {"reserve-name", "NAME"}, {"backup", "FILE"},   {"purge", nullptr},
    };
    // Stays empty when the table has no such command, while "none" marks a known command without
    // an argument. The checks below rely on the two being different.
    const char* kind = "";
    for (const auto& c : commands) {
        if (command == c.name) kind = c.argument != nullptr ? c.argument : "none";
    }
    if (std::string(kind).empty()) return Usage("unknown command: " + command);
    const bool takesArgument = std::string(kind) != "none";
    // The command itself is counted: `approve ID` is 2 words, `pending` is 1.
    if (words.size() != (takesArgument ? 2u : 1u))
        return Usage(command + (takesArgument ? std::string(" takes one ") + kind : std::string(" takes no argument")));
    const std::string argument = takesArgument ? words[1] : std::string();
    // A check of form only; whether such a run exists is left to the store.
    if (std::string(kind) == "ID" && !ValidReplayId(argument))
        return Usage(argument + " is not a replay ID (" + std::to_string(replayIdHexDigits) + " hex digits)");
    if (std::string(kind) == "KEYHASH" && !ValidKeyHash(argument))
        return Usage(argument + " is not a key's hash (64 hex digits, as pending and names show them)");
    if (command == "reserve-name" && !ValidPlayerName(argument))
        return Usage("a name is 1 to 16 characters of A-Z, 0-9, space, '-' and '_'");
    // Purge has no default for how much to keep, and --keep beside another command is refused, not
    // silently ignored.
    if (command == "purge" && keep < 0) return Usage("purge needs --keep N");
    if (command != "purge" && keep >= 0) return Usage("--keep is for purge");

    // Opening and preparing are inside the try too, so a database that cannot be opened ends in
    // one line and a 1, as a failed command does.
    try {
        Store store(OpenDatabase(where, 1));
        store.Prepare();
        return Command(store, command, argument, keep);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}
