// The daily board as the game reads and writes it, without a network: bodies and
// paths, answers (the API's JSON, refusals, and everything else as "offline"), the
// key, the kept runs, today's record and the shared line.

#include "app/board_client.h"

#include "temp_dir.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads the file in binary, so a comparison sees the exact bytes written, the closing newline
// included. A file that cannot be opened gives an empty string, not an error, so a missing key
// file shows as a failed comparison.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// gtest builds a new fixture object for each TEST_F, and with it a new TempDir, so a key or record
// one test writes through File() is not carried over in the fixture to the next.
class BoardFiles : public ::testing::Test {
protected:
    std::string File(const char* name) const { return dir.File(name); }
    TempDir dir{"dazo_board_client"};
};

}  // namespace

TEST(BoardRequests, BodiesAreTheApisJson)
{
    BoardId daily;
    daily.daily = true;
    // Both sides are compared as parsed JSON, so member order and spacing do not matter, but an
    // extra member does: the daily body may carry neither a date nor a seed.
    EXPECT_EQ(nlohmann::json::parse(StartRunBody(daily)), nlohmann::json({{"board", "daily"}}));
    BoardId seed;
    seed.daily = false;
    // The largest value 32 bits hold. A signed 32-bit integer anywhere on the way into the body
    // would turn it into -1.
    seed.seed = 4294967295u;
    EXPECT_EQ(nlohmann::json::parse(StartRunBody(seed)), nlohmann::json({{"board", "seed"}, {"seed", 4294967295u}}));

    // A replay is many lines, and a name may hold quotes in a forged settings file:
    // both arrive whole, as JSON strings.
    std::string replay = "DAZO-REPLAY 1\ngame 0.1.0\n\"quoted\" \\ back\n";
    nlohmann::json body = nlohmann::json::parse(SubmitRunBody("t.k", "A\"B", "key", replay));
    EXPECT_EQ(body["token"], "t.k");
    EXPECT_EQ(body["player"], "A\"B");
    EXPECT_EQ(body["key"], "key");
    EXPECT_EQ(body["replay"], replay);
}

TEST(BoardRequests, PathsAndAddresses)
{
    // The daily flag is not set here: the test leans on a default BoardId being the daily board,
    // as do the later tests that set just the date.
    BoardId daily;
    daily.date = 20261215;
    EXPECT_EQ(BoardPath(daily, 10), "/api/v1/boards/daily/2026-12-15?limit=10");
    BoardId seed;
    seed.daily = false;
    seed.seed = 42;
    EXPECT_EQ(BoardPath(seed, 1), "/api/v1/boards/seed/42?limit=1");
    // Dates are plain integers, year * 10000 + month * 100 + day. 20260105 splits into 2026, 1 and
    // 5, and the month and day must be padded to two digits again.
    EXPECT_EQ(DateText(20260105), "2026-01-05");

    // The path brings its own leading slash, so slashes at the end of the base are dropped, one or
    // two alike; otherwise the address would contain "//api".
    struct Case {
        const char* base;
        const char* url;
    } urls[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/api/v1/health"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/api/v1/health"},
        {"https://[::1]:8443//", "https://[::1]:8443/api/v1/health"},
    };
    for (const Case& c : urls) EXPECT_EQ(BoardUrl(c.base, "/api/v1/health"), c.url) << c.base;

    // An address needs the http or https scheme, something after it and no space. A bare host with
    // a port is refused, since the scheme is not filled in for the player.
    struct Look {
        const char* text;
        bool board;
    } looks[] = {
        {"http://127.0.0.1:8080", true}, {"https://127.0.0.1:8443", true}, {"http://", false},
        {"ftp://127.0.0.1", false},      {"127.0.0.1:8080", false},      {"http://127.0.0.1 x", false},
        {"", false},                     {"file:///etc/passwd", false},
    };
    for (const Look& l : looks) EXPECT_EQ(LooksLikeBoardUrl(l.text), l.board) << l.text;

    // An ID is 24 lowercase hex digits, and anything else gives an empty path. The cases sit on
    // the edges: 23 and 25 digits fail by length, while the uppercase one and the one ending in
    // "?x=1" have 24 characters and fail by their characters alone.
    struct Id {
        const char* id;
        const char* path;
    } ids[] = {
        {"0123456789abcdef01234567", "/api/v1/replays/0123456789abcdef01234567"},
        {"", ""},
        {"12", ""},  // a run number, as the board once gave them: the IDs are random now
        {"0123456789ABCDEF01234567", ""},
        {"0123456789abcdef0123456", ""},
        {"0123456789abcdef012345678", ""},
        {"../etc/passwd/../../../../x", ""},
        {"0123456789abcdef0123?x=1", ""},
    };
    for (const Id& i : ids) EXPECT_EQ(ReplayPathOf(i.id), i.path) << i.id;
}

TEST(BoardAnswers, TicketIsReadOnlyFromTheApisJson)
{
    // A ticket needs a non-empty token, a numeric seed that fits 32 bits (4294967296 is one too
    // many) and a year-month-day date. The status counts as well as the body: 400 and 503 both
    // carry a JSON error here, yet the first is a refusal and the second reads as offline.
    struct Case {
        int status;
        const char* body;
        BoardReply reply;
    } cases[] = {
        {200, R"({"token":"abc","seed":42,"date":"2026-12-15"})", BoardReply::OK},
        {200, R"({"token":"abc","seed":-1,"date":"2026-12-15"})", BoardReply::OFFLINE},
        {200, R"({"token":"abc","seed":4294967296,"date":"2026-12-15"})", BoardReply::OFFLINE},
        {200, R"({"token":"","seed":42,"date":"2026-12-15"})", BoardReply::OFFLINE},
        {200, R"({"token":"abc","seed":"42","date":"2026-12-15"})", BoardReply::OFFLINE},
        {200, R"({"token":"abc","seed":42,"date":"15.12.2026"})", BoardReply::OFFLINE},
        {200, "<html>a captive portal</html>", BoardReply::OFFLINE},
        {200, "", BoardReply::OFFLINE},
        {200, "[1,2]", BoardReply::OFFLINE},
        {503, R"({"error":"The board's database is unavailable; try again later."})", BoardReply::OFFLINE},
        {404, "not found", BoardReply::OFFLINE},
        {400, R"({"error":"The board must be \"daily\" or \"seed\"."})", BoardReply::REFUSED},
    };
    for (const Case& c : cases) {
        RunTicket ticket;
        EXPECT_EQ(ReadTicket(c.status, c.body, ticket), c.reply) << c.status << " " << c.body;
    }
    RunTicket ticket;
    // The assertion stops the test if the answer is not OK, as the fields below are worth checking
    // only then. The date text comes back as the integer form that BoardId uses.
    ASSERT_EQ(ReadTicket(200, R"({"token":"abc.def","seed":42,"date":"2026-12-15"})", ticket), BoardReply::OK);
    EXPECT_EQ(ticket.token, "abc.def");
    EXPECT_EQ(ticket.seed, 42u);
    EXPECT_EQ(ticket.date, 20261215);
}

TEST(BoardAnswers, SubmissionOutcomes)
{
    // A 201 must hold a rank from 1 up to "of", so rank 0 and rank 5 of 4 both read as offline. A
    // 202 must say pending is true; false or absent is not enough. A 200 is not an accepted status
    // here, even with a well-formed rank. For 422 and 409 the JSON reason is kept, but 429 and 503
    // fall to offline and their reasons are not shown.
    struct Case {
        int status;
        const char* body;
        BoardReply reply;
        const char* screen;
        const char* output;
    } cases[] = {
        {201,
         R"({"board":"daily-2026-12-15","rank":12,"of":340,"sectors":17,"steps":3120,"replay":"/api/v1/replays/0123456789abcdef01234567","best":true})",
         BoardReply::OK, "RANK 12 OF 340 TODAY", "board: rank 12 of 340, daily 2026-12-15"},
        {202,
         R"({"pending":true,"board":"daily-2026-12-15","sectors":366,"steps":31200,"replay":"/api/v1/replays/0123456789abcdef01234567"})",
         BoardReply::OK, "PENDING REVIEW", "board: pending review, daily 2026-12-15"},
        {202, R"({"pending":false,"board":"daily-2026-12-15","sectors":366,"steps":31200})", BoardReply::OFFLINE,
         "BOARD OFFLINE", "board: offline"},
        {202, R"({"board":"daily-2026-12-15","sectors":366,"steps":31200})", BoardReply::OFFLINE, "BOARD OFFLINE",
         "board: offline"},
        {201, R"({"board":"daily-2026-12-15","rank":0,"of":340,"sectors":17,"steps":3120})", BoardReply::OFFLINE,
         "BOARD OFFLINE", "board: offline"},
        {201, R"({"board":"daily-2026-12-15","rank":5,"of":4,"sectors":17,"steps":3120})", BoardReply::OFFLINE,
         "BOARD OFFLINE", "board: offline"},
        {200, R"({"board":"daily-2026-12-15","rank":1,"of":1,"sectors":17,"steps":3120})", BoardReply::OFFLINE,
         "BOARD OFFLINE", "board: offline"},
        {422, R"({"error":"The run arrived sooner than it could have been flown."})", BoardReply::REFUSED,
         "NOT RANKED: THE RUN ARRIVED SOONER THAN IT COULD HAVE BEEN FLOWN",
         "board: not ranked: the run arrived sooner than it could have been flown"},
        {409, R"({"error":"The token has been used already."})", BoardReply::REFUSED,
         "NOT RANKED: THE TOKEN HAS BEEN USED ALREADY", "board: not ranked: the token has been used already"},
        {429, R"({"error":"Too many submissions from this address; wait a minute."})", BoardReply::OFFLINE,
         "BOARD OFFLINE", "board: offline"},
        {503, R"({"error":"The board's database is unavailable; try again later."})", BoardReply::OFFLINE,
         "BOARD OFFLINE", "board: offline"},
        {422, "Unprocessable", BoardReply::OFFLINE, "BOARD OFFLINE", "board: offline"},
        {0, "", BoardReply::OFFLINE, "BOARD OFFLINE", "board: offline"},
    };
    BoardId daily;
    daily.date = 20261215;
    for (const Case& c : cases) {
        SubmitOutcome outcome = ReadSubmitAnswer(c.status, c.body);
        EXPECT_EQ(outcome.reply, c.reply) << c.body;
        // The flag says whether the run was for the daily board and adds "TODAY" to a rank. A
        // refusal's reason is put in capitals without its full stop.
        EXPECT_EQ(BoardScreenLine(outcome, true), c.screen) << c.body;
        // The same reason, but for the output its first letter is made small instead, because it
        // follows "not ranked:" in mid-sentence.
        EXPECT_EQ(BoardOutputLine(outcome, daily), c.output) << c.body;
    }
    // These checks reuse the first two table rows by index, so a case put in front of them would
    // change what is tested here.
    SubmitOutcome best = ReadSubmitAnswer(201, cases[0].body);
    EXPECT_TRUE(best.best);
    EXPECT_FALSE(best.pending);
    EXPECT_EQ(best.sectors, 17);
    SubmitOutcome held = ReadSubmitAnswer(202, cases[1].body);
    EXPECT_TRUE(held.pending);
    EXPECT_FALSE(held.best);
    EXPECT_EQ(held.rank, 0);  // no rank until approved
    EXPECT_EQ(held.sectors, 366);

    BoardId seed;
    seed.daily = false;
    seed.seed = 42;
    EXPECT_EQ(BoardScreenLine(best, false), "RANK 12 OF 340");
    // The board's name comes from the BoardId passed in, not from the answer: this outcome was
    // read from a body naming daily-2026-12-15 and still prints seed 42.
    EXPECT_EQ(BoardOutputLine(best, seed), "board: rank 12 of 340, seed 42");
}

TEST(BoardAnswers, TableKeepsTheTopTenAndTheOwnEntry)
{
    // Twelve entries are sent so that the last two have to be cut. The replay links are valid
    // ones: 22 zeros and a two-digit number make the 24 digits an ID needs, so entry 1 ends in
    // "01".
    nlohmann::json entries = nlohmann::json::array();
    for (int i = 1; i <= 12; i++) {
        entries.push_back(
            {{"rank", i},
             {"player", "p" + std::to_string(i)},
             {"sectors", 30 - i},
             {"steps", 100 * i},
             {"replay", "/api/v1/replays/" + std::string(22, '0') + (i < 10 ? "0" : "") + std::to_string(i)}});
    }
    // The total is taken as sent, 40, and not counted from the entries. The own entry stands apart
    // from the list, at a rank outside it.
    nlohmann::json body = {{"board", "daily-2026-12-15"},
                           {"total", 40},
                           {"entries", entries},
                           {"own", {{"rank", 33}, {"player", "me"}, {"sectors", 3}, {"steps", 700}, {"replay", "/x"}}}};
    BoardTable table;
    ASSERT_EQ(ReadBoardAnswer(200, body.dump(), table), BoardReply::OK);
    EXPECT_EQ(table.total, 40);
    // Asserted before entries[0] is read, since indexing an empty vector would be undefined.
    ASSERT_EQ(static_cast<int>(table.entries.size()), boardTopCount);
    // Names are put in capitals as they are read, for the listed entries and the own entry alike:
    // "p1" becomes "P1".
    EXPECT_EQ(table.entries[0].player, "P1");
    EXPECT_EQ(table.entries[0].replay, "/api/v1/replays/000000000000000000000001");
    // A bad replay link costs the own entry just its link; the rank and name remain and the answer
    // as a whole is still OK.
    ASSERT_TRUE(table.hasOwn);
    EXPECT_EQ(table.own.rank, 33);
    EXPECT_EQ(table.own.player, "ME");
    EXPECT_EQ(table.own.replay, "");  // not a replay link of the board's: never followed

    // An empty table is a good answer, but a missing total or entries that are not an array is
    // not. One entry with a wrong type, such as a numeric player or 1.5 sectors, makes the whole
    // answer offline rather than being skipped.
    struct Case {
        const char* body;
        BoardReply reply;
    } cases[] = {
        {R"({"board":"x","total":0,"entries":[]})", BoardReply::OK},
        {R"({"board":"x","entries":[]})", BoardReply::OFFLINE},
        {R"({"board":"x","total":1,"entries":{}})", BoardReply::OFFLINE},
        {R"({"board":"x","total":1,"entries":[{"rank":1,"player":7,"sectors":1,"steps":1}]})", BoardReply::OFFLINE},
        {R"({"board":"x","total":1,"entries":[{"rank":1,"player":"A","sectors":1.5,"steps":1}]})", BoardReply::OFFLINE},
        {"{", BoardReply::OFFLINE},
    };
    for (const Case& c : cases) {
        BoardTable t;
        EXPECT_EQ(ReadBoardAnswer(200, c.body, t), c.reply) << c.body;
    }
}

TEST(BoardText, OnlyTheFontsCharacters)
{
    // The text is a std::string because one case has a zero byte inside, where a C string would
    // end. Replacement works byte by byte: five Cyrillic letters are ten UTF-8 bytes and give ten
    // question marks. The limit cuts 26 letters to the first 16.
    struct Case {
        std::string text;
        int max;
        std::string safe;
    } cases[] = {
        {"ace_1-2 z", 16, "ACE_1-2 Z"},
        {"\xD0\xB8\xD0\xB3\xD1\x80\xD0\xBE\xD0\xBA", 16, "??????????"},
        {std::string("a\0b\n\t\x7f", 6), 16, "A?B???"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 16, "ABCDEFGHIJKLMNOP"},
    };
    for (const Case& c : cases) EXPECT_EQ(FontSafe(c.text, c.max), c.safe);
}

TEST(BoardNames, WhatTheBoardTakes)
{
    // The limit is 16 characters: 16 letters pass and 17 fail. Spaces are allowed but not alone.
    // Small letters are refused here, so typed text has to go through NameCharacter first, which
    // raises them.
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"ACE", true},      {"A B-C_9", true}, {"ABCDEFGHIJKLMNOP", true}, {"ABCDEFGHIJKLMNOPQ", false},
        {"", false},        {"   ", false},    {"ace", false},             {"A.B", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ValidPlayerName(c.name), c.valid) << c.name;
    EXPECT_EQ(NameCharacter('a'), 'A');
    EXPECT_EQ(NameCharacter('-'), '-');
    EXPECT_EQ(NameCharacter('.'), 0);
    // A Cyrillic code point. It must be tested at full width: cut to its low byte, 0x38, it would
    // pass as the digit 8.
    EXPECT_EQ(NameCharacter(0x438), 0);
}

TEST_F(BoardFiles, KeyIsMadeOnceAndKept)
{
    std::string path = File("board_key");
    std::string key = LoadOrMakePlayerKey(path.c_str());
    ASSERT_TRUE(ValidPlayerKey(key)) << key;
    // The file holds the key and one newline, which the next load must strip to return the same
    // key.
    EXPECT_EQ(ReadFile(path), key + "\n");
    EXPECT_EQ(LoadOrMakePlayerKey(path.c_str()), key);

    // Random: a few keys never repeat.
    std::set<std::string> keys;
    // The set drops duplicates, so a size of 8 means that all eight keys differ.
    for (int i = 0; i < 8; i++) keys.insert(NewPlayerKey());
    EXPECT_EQ(keys.size(), 8u);

    // A damaged file gets a new key.
    std::ofstream(path, std::ios::binary) << "short\n";
    // The unnamed stream above is destroyed at its semicolon, which flushes and closes the file
    // before it is read here.
    std::string fresh = LoadOrMakePlayerKey(path.c_str());
    EXPECT_TRUE(ValidPlayerKey(fresh));
    EXPECT_NE(fresh, key);
}

TEST_F(BoardFiles, KeyThatCannotBeKeptIsNoKey)
{
    if (geteuid() == 0) GTEST_SKIP() << "root writes to a read-only directory";
    // Read and search permission without write, so the key file cannot be created in the
    // directory.
    chmod(dir.path.c_str(), 0500);
    // The result is empty rather than a key that was not stored and could not be found again on
    // the next start.
    EXPECT_EQ(LoadOrMakePlayerKey(File("board_key").c_str()), "");
    // Write permission comes back so that the directory's contents can be changed again. The check
    // above is an EXPECT, so this line is reached even when it fails.
    chmod(dir.path.c_str(), 0700);
}

TEST(BoardQueue, KeepsTheLastTenWhole)
{
    // The runs vary on purpose: daily and seed boards alternate, seeds lie above the signed 32-bit
    // range, every third token is empty, and replays hold newlines and quotes that the encoding
    // has to escape.
    std::vector<QueuedRun> queue;
    for (int i = 0; i < 13; i++) {
        QueuedRun run;
        run.board.daily = i % 2 == 0;
        run.board.date = 20261215;
        run.board.seed = 4000000000u + static_cast<uint32_t>(i);
        run.token = i % 3 == 0 ? "" : "tok" + std::to_string(i);
        run.replay = "DAZO-REPLAY 1\nline \"" + std::to_string(i) + "\"\n";
        run.steps = 60 * i;
        KeepQueuedRun(queue, run);
    }
    ASSERT_EQ(static_cast<int>(queue.size()), queuedRunsKept);
    // Of the runs 0 to 12 the three oldest are dropped, so run 3, with 180 steps, is now in front.
    EXPECT_EQ(queue.front().steps, 60 * 3);
    std::vector<QueuedRun> back = DecodeQueue(EncodeQueue(queue));
    ASSERT_EQ(back.size(), queue.size());
    for (size_t i = 0; i < queue.size(); i++) {
        EXPECT_EQ(back[i].board.daily, queue[i].board.daily);
        EXPECT_EQ(back[i].board.seed, queue[i].board.seed);
        EXPECT_EQ(back[i].token, queue[i].token);
        EXPECT_EQ(back[i].replay, queue[i].replay);
        EXPECT_EQ(back[i].steps, queue[i].steps);
    }
    // Text that is not JSON, and JSON that is not an array, both give an empty queue instead of an
    // exception.
    EXPECT_TRUE(DecodeQueue("not json").empty());
    EXPECT_TRUE(DecodeQueue("{}").empty());
    // A damaged entry is dropped, the rest kept.
    EXPECT_EQ(DecodeQueue(R"([{"board":"moon"},{"board":"seed","date":0,"seed":1,"token":"","steps":1,"replay":"r"}])")
                  .size(),
              1u);
}

TEST(BoardQueue, DailyRunsOnlyWhileTheirBoardIsOpen)
{
    // A seed run stays open whatever its date. A daily run without a token is open only on its own
    // date; with one it is still open a day later, as the run of the 14th is on the 15th. A date
    // after today is not open even with a token.
    struct Case {
        bool daily;
        int date;
        const char* token;
        int today;
        bool open;
    } cases[] = {
        {true, 20261215, "", 20261215, true},     {true, 20261215, "t", 20261215, true},
        {true, 20261214, "", 20261215, false},    {true, 20261214, "t", 20261215, true},
        {false, 20261201, "", 20261215, true},    {true, 20261216, "t", 20261215, false},
    };
    for (const Case& c : cases) {
        QueuedRun run;
        run.board.daily = c.daily;
        run.board.date = c.date;
        run.token = c.token;
        EXPECT_EQ(QueuedRunStillOpen(run, c.today), c.open) << c.date << " " << c.token;
    }
}

TEST_F(BoardFiles, DailyRecordIsTodaysOnly)
{
    std::string path = File("daily.cfg");
    // There is no file yet: the result is an empty record already dated with the day asked for.
    DailyRecord none = ReadDailyRecord(path.c_str(), 20261215);
    EXPECT_EQ(none.date, 20261215);
    EXPECT_EQ(none.attempts, 0);

    DailyRecord record = none;
    // Each call adds an attempt and raises the best only when beaten: 9, 17 and 4 leave a best of
    // 17 after 3 attempts.
    CountDailyRun(record, 20261215, 9);
    CountDailyRun(record, 20261215, 17);
    CountDailyRun(record, 20261215, 4);
    record.rank = 12;
    record.of = 340;
    EXPECT_EQ(record.best, 17);
    EXPECT_EQ(record.attempts, 3);
    std::ofstream(path, std::ios::binary) << EncodeDailyRecord(record);

    DailyRecord back = ReadDailyRecord(path.c_str(), 20261215);
    EXPECT_EQ(back.best, 17);
    EXPECT_EQ(back.attempts, 3);
    EXPECT_EQ(back.rank, 12);
    EXPECT_EQ(back.of, 340);

    // The file still holds the 15th. Reading it for another day gives an empty record of that day,
    // so old results do not carry over.
    DailyRecord tomorrow = ReadDailyRecord(path.c_str(), 20261216);
    EXPECT_EQ(tomorrow.date, 20261216);
    EXPECT_EQ(tomorrow.best, 0);
    EXPECT_EQ(tomorrow.attempts, 0);
    // A run of a new day starts the day's count again.
    CountDailyRun(back, 20261216, 2);
    // The record held 3 attempts, a best of 17 and rank 12. All are cleared before the new run is
    // counted, or 2 sectors could not become the best.
    EXPECT_EQ(back.attempts, 1);
    EXPECT_EQ(back.best, 2);
    EXPECT_EQ(back.rank, 0);
}

TEST(BoardShare, LineWithTheRankWhenKnown)
{
    // The arguments are date, sectors, rank and entry count. \xC2\xB7 is the middle dot in UTF-8;
    // the space after it also ends the hex escape, which would otherwise swallow the digits that
    // follow.
    EXPECT_EQ(ShareLine(20261215, 17, 12, 340), "DAZO DAILY 2026-12-15 \xC2\xB7 17 SECTORS \xC2\xB7 RANK 12/340");
    // Rank 0 means not known, and the whole rank part is left out with its dot.
    EXPECT_EQ(ShareLine(20261215, 17, 0, 0), "DAZO DAILY 2026-12-15 \xC2\xB7 17 SECTORS");
    // One sector is one, none is none.
    EXPECT_EQ(ShareLine(20261215, 1, 3, 5), "DAZO DAILY 2026-12-15 \xC2\xB7 1 SECTOR \xC2\xB7 RANK 3/5");
    EXPECT_EQ(ShareLine(20261215, 0, 0, 0), "DAZO DAILY 2026-12-15 \xC2\xB7 0 SECTORS");
    EXPECT_EQ(CountText(1, "sector", "sectors"), "1 sector");
    EXPECT_EQ(CountText(2, "sector", "sectors"), "2 sectors");
}

// Under the rank, the gap to the entry above: one sector more than it, counted from
// the run just flown; nothing at rank 1, while pending or for an answer without it.
// "NEW PERSONAL BEST" only for a new entry with a sector at least.
TEST(BoardAnswers, TheGapToTheEntryAboveAndANewBest)
{
    // The shared start of the answers, ending in a comma: each case's rest supplies the remaining
    // members and the closing brace.
    const std::string head =
        R"({"board":"daily-2026-12-15","of":40,"steps":3120,"replay":"/api/v1/replays/0123456789abcdef01234567",)";
    // The gap is the entry above's sectors less this run's, plus one, because a tie does not pass
    // it: 6 - 5 + 1 = 2, and 7 against 7 still needs 1. The entry above must have exactly the rank
    // before this one, so rank 2 above rank 4 gives no line.
    struct Case {
        int status;
        std::string rest;
        const char* gap;
        bool newBest;
    } cases[] = {
        {201, R"("rank":3,"sectors":5,"best":true,"above":{"rank":2,"sectors":6}})", "2 SECTORS TO RANK 2", true},
        {201, R"("rank":11,"sectors":7,"best":true,"above":{"rank":10,"sectors":7}})", "1 SECTOR TO RANK 10", true},
        {201, R"("rank":2,"sectors":0,"best":true,"above":{"rank":1,"sectors":2}})", "3 SECTORS TO RANK 1", false},
        {201, R"("rank":1,"sectors":0,"best":true})", "", false},  // a first entry of no sector: just a rank
        {201, R"("rank":1,"sectors":4,"best":true})", "", true},
        // Not the player's best: the entry keeps its rank, the gap is this run's.
        {201, R"("rank":4,"sectors":2,"best":false,"above":{"rank":3,"sectors":9}})", "8 SECTORS TO RANK 3", false},
        // An entry above that does not fit the rank, or is not an object: no line.
        {201, R"("rank":4,"sectors":2,"best":true,"above":{"rank":2,"sectors":9}})", "", true},
        {201, R"("rank":4,"sectors":2,"best":true,"above":{"rank":3}})", "", true},
        {201, R"("rank":4,"sectors":2,"best":true,"above":[3,9]})", "", true},
        {201, R"("rank":4,"sectors":2,"best":true})", "", true},
        {202, R"("pending":true,"sectors":2})", "", false},
    };
    for (const Case& c : cases) {
        SubmitOutcome outcome = ReadSubmitAnswer(c.status, head + c.rest);
        // A malformed "above" loses only the gap line; the answer itself must still be read as OK.
        ASSERT_EQ(outcome.reply, BoardReply::OK) << c.rest;
        EXPECT_EQ(BoardGapLine(outcome), c.gap) << c.rest;
        EXPECT_EQ(NewPersonalBest(outcome), c.newBest) << c.rest;
    }
    // Offline and refused outcomes have no rank to measure from, so their gap line is empty.
    EXPECT_EQ(BoardGapLine(ReadSubmitAnswer(503, "{}")), "");
    EXPECT_EQ(BoardGapLine(ReadSubmitAnswer(409, R"({"error":"The token has been used already."})")), "");
}
