// The board's parts without a network: its rules, tokens, command line, the one
// verification it asks of the game, and its store on a real SQLite file.

#include "address_hash.h"
#include "address_limits.h"
#include "board_harness.h"
#include "copy_check.h"
#include "http_server.h"
#include "options.h"
#include "sim/seed.h"
#include "static_files.h"
#include "verify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

// Most tests here run a table of inputs with expected results through one function, and the
// failure message names the row. The pure checks take the time as an argument instead of reading a
// clock, so limits can be probed to the millisecond. The store tests share a fixture that gives
// each test a fresh SQLite file and a helper that submits runs with rising times. Later tests lean
// on earlier rules: the SQL ranking is compared with RanksAbove, names are compared in canonical
// form, and migrated replay IDs must pass ValidReplayId.
constexpr int64_t hourMs = 60 * 60 * 1000LL;

// Length alone does not decide: three spaces are within the length limit but still refused,
// because a name needs at least one visible character. The last rows keep out control characters
// and bytes above ASCII.
TEST(BoardRules, NamesAreOneToSixteenOfTheFontsCharacters)
{
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"A", true},
        {"ACE_1", true},
        {"RED-5 LEADER", true},
        {"0123456789ABCDEF", true},   // 16
        {"0123456789ABCDEFG", false}, // 17
        {"", false},
        {"   ", false},  // nothing to show
        {"ace", false},  // the font has no lower case
        {"A.B", false},
        {"A<B>", false},
        {"A\nB", false},
        {"\xC3\x89T\xC3\x89", false},  // not ASCII
        {"A\tB", false},
    };
    // The name is quoted in the failure message so that the empty and the all-space rows can be
    // told apart.
    for (const Case& c : cases) EXPECT_EQ(ValidPlayerName(c.name), c.valid) << '"' << c.name << '"';
}

// The lengths probed are 15 (refused), 20, 24, 32 and 128 (accepted) and 129 (refused).
TEST(BoardRules, KeysAreLongPrintableTexts)
{
    EXPECT_TRUE(ValidPlayerKey(std::string(32, 'a')));
    EXPECT_TRUE(ValidPlayerKey("abcDEF012-_abcDEF012"));
    EXPECT_TRUE(ValidPlayerKey("q83v+/Aa9zZ0kLmNoPqRsT=="));  // base64
    EXPECT_TRUE(ValidPlayerKey(std::string(128, '~')));
    EXPECT_FALSE(ValidPlayerKey(std::string(15, 'a')));
    EXPECT_FALSE(ValidPlayerKey(std::string(129, 'a')));
    // From here on each text is 32 bytes long, a length accepted above, so only the last character
    // can be the cause of the refusal. The space counts as not printable here, and so does 0x7f.
    EXPECT_FALSE(ValidPlayerKey(std::string(31, 'a') + " "));
    EXPECT_FALSE(ValidPlayerKey(std::string(31, 'a') + "\n"));
    EXPECT_FALSE(ValidPlayerKey(std::string(31, 'a') + "\x7f"));
    EXPECT_FALSE(ValidPlayerKey(std::string(30, 'a') + "\xC3\xA9"));
}

// Dates are plain integers in the form yyyymmdd, so 20261215 is 15 December 2026. They cannot be
// added to directly; a neighbouring day is reached through milliseconds.
TEST(BoardRules, DatesOfTheUtcCalendar)
{
    EXPECT_EQ(UtcDateOf(0), 19700101);
    EXPECT_EQ(UtcDateOf(UtcDayStartMs(20261215)), 20261215);
    // One millisecond before a day's start belongs to the day before, which fixes the start as
    // inclusive. The next check does the same across a leap day: the moment before 1 March 2028 is
    // 29 February.
    EXPECT_EQ(UtcDateOf(UtcDayStartMs(20261215) - 1), 20261214);
    EXPECT_EQ(UtcDateOf(UtcDayStartMs(20280301) - 1), 20280229);
    // A fixed value is needed because the round trips above would also pass if both functions were
    // off by the same amount. 15 December 2026 is day 20802 after 1 January 1970, and 20802 *
    // 86400000 = 1797292800000.
    EXPECT_EQ(UtcDayStartMs(20261215), 1797292800000LL);
    EXPECT_EQ(FormatDate(20260105), "2026-01-05");
    struct Case {
        const char* text;
        int date;  // 0: refused
    } cases[] = {
        {"2026-12-15", 20261215}, {"2028-02-29", 20280229}, {"2026-02-29", 0}, {"2026-13-01", 0},
        {"2026-12-32", 0},        {"2026-12-00", 0},        {"2026-1-15", 0},  {"2026-12-15x", 0},
        {"../../etc", 0},         {"", 0},                  {"+026-12-15", 0},
    };
    // The parser wants exactly four, two and two digits, and then a day that exists: 2028-02-29
    // passes and 2026-02-29 does not. A sign in place of a digit is refused even though the text
    // has the right length.
    for (const Case& c : cases) {
        int date = 0;
        EXPECT_EQ(ParseDate(c.text, date), c.date != 0) << c.text;
        // The output is compared only for accepted texts; what a refused text leaves in it is not
        // part of the contract tested here.
        if (c.date != 0) {
            EXPECT_EQ(date, c.date) << c.text;
        }
    }
}

// The window is half open: the first millisecond of the day is in, and the millisecond exactly ten
// minutes after midnight is out. For 15 December it therefore runs to 00:09:59.999 on the 16th.
TEST(BoardRules, ADailyBoardTakesRunsThroughItsDayAndTenMinutesMore)
{
    const int64_t start = UtcDayStartMs(20261215);
    const int64_t minute = 60 * 1000;
    struct Case {
        int64_t at;
        bool open;
    } cases[] = {
        {start - 1, false},
        {start, true},
        {start + 12 * hourMs, true},
        {start + 24 * hourMs, true},  // midnight: a run in the air still counts
        {start + 24 * hourMs + 10 * minute - 1, true},
        {start + 24 * hourMs + 10 * minute, false},
        {start + 48 * hourMs, false},
    };
    // The message gives the offset from the day's start, which is easier to match to a row than an
    // absolute time.
    for (const Case& c : cases) EXPECT_EQ(DailyBoardOpen(20261215, c.at), c.open) << c.at - start;
}

// At 60 steps a second, 3600 steps need 60000 ms. The run is in time if at least that much, less
// networkMarginMs, has passed since the token was issued. Arriving late is no reason to refuse:
// ten minutes for the same run still passes.
TEST(BoardRules, ARunCannotArriveSoonerThanItsStepsAtSixtyASecond)
{
    const int64_t issued = 1000000;
    struct Case {
        int steps;
        int64_t elapsedMs;
        bool inTime;
    } cases[] = {
        {3600, 60000, true},                   // a minute of play after a minute
        {3600, 60000 - networkMarginMs, true}, // the network's margin
        {3600, 60000 - networkMarginMs - 1, false},
        {3600, 30000, false},  // played at double speed
        {3600, 10 * 60000, true},  // paused, or a slow machine
        {60, 0, true},         // a second's run within the margin
        {360 * 60 * 60, 6 * hourMs - 1, true},
    };
    // The 60-step row with no time elapsed holds only while networkMarginMs is at least 1000, so
    // lowering the margin below a second breaks it. The last row is a six-hour run, 1296000 steps,
    // that arrives one millisecond early and is covered by the margin.
    for (const Case& c : cases)
        EXPECT_EQ(FlownInTime(issued, issued + c.elapsedMs, c.steps), c.inTime) << c.steps << " " << c.elapsedMs;
}

// The three numbers of a ranked run are its sectors, its steps and its run ID. Sectors decide
// first, then fewer steps, then the lower ID, so two different runs never tie completely.
TEST(BoardRules, BoardsRankBySectorsThenEarlierDetection)
{
    // One sector more wins although the run took 5000 steps against 100.
    EXPECT_TRUE(RanksAbove({17, 5000, 2}, {16, 100, 1}));
    EXPECT_TRUE(RanksAbove({17, 3000, 2}, {17, 3120, 1}));
    EXPECT_FALSE(RanksAbove({17, 3120, 2}, {17, 3120, 1}));  // a tie keeps the earlier submission ahead
    EXPECT_TRUE(RanksAbove({17, 3120, 1}, {17, 3120, 2}));
    EXPECT_FALSE(RanksAbove({0, 10, 1}, {1, 9999, 2}));
    EXPECT_EQ(DailyBoardName(20261215), "daily-2026-12-15");
    // The seed is the largest 32-bit unsigned value, so a board name that went through a signed
    // int would show up here as negative.
    EXPECT_EQ(SeedBoardName(4294967295u), "seed-4294967295");
}

// A token carries all its fields in its text, so the board can get them back from the text and the
// secret alone. The seed is at the top of its 32-bit range, and the time needs more than 32 bits,
// to catch narrowing on either side.
TEST(BoardToken, ReadsBackWhatItSigned)
{
    const std::string secret = NewSecret();
    ASSERT_EQ(secret.size(), 64u);
    // Two calls must differ; a constant of the right length would pass the size check alone.
    EXPECT_NE(secret, NewSecret());
    RunToken token;
    token.kind = BoardKind::SEED;
    token.seed = 4294967295u;
    token.date = 20261215;
    token.issuedMs = 1797378016167;
    token.nonce = NewNonce();
    const std::string text = SignToken(token, secret);
    // Reading goes into a fresh token, so a field the reader forgot to fill cannot match by being
    // left over from the signed one.
    RunToken read;
    ASSERT_TRUE(ReadToken(text, secret, read)) << text;
    EXPECT_EQ(read.kind, token.kind);
    EXPECT_EQ(read.seed, token.seed);
    EXPECT_EQ(read.date, token.date);
    EXPECT_EQ(read.issuedMs, token.issuedMs);
    EXPECT_EQ(read.nonce, token.nonce);
}

// A token is accepted only as the exact text that was signed with this secret. That covers the
// signature's own characters and the separators as well as the fields.
TEST(BoardToken, RefusesEveryChangeAndForgery)
{
    const std::string secret = NewSecret();
    RunToken token;
    token.kind = BoardKind::DAILY;
    token.seed = 42;
    token.date = 20261215;
    token.issuedMs = 1797378016167;
    token.nonce = NewNonce();
    const std::string good = SignToken(token, secret);
    RunToken earlier = token;
    // The time stays 13 digits long after an hour is taken off, 1797374416167 against
    // 1797378016167, so both texts have their last dot at the same place. The spliced row below
    // relies on this.
    earlier.issuedMs -= hourMs;  // a forger wants more time
    RunToken read;
    // Every single character changed breaks it.
    for (size_t i = 0; i < good.size(); i++) {
        std::string bad = good;
        // The replacement is 1, or 2 where the character already is 1, so every round really
        // changes the text.
        bad[i] = bad[i] == '1' ? '2' : '1';
        EXPECT_FALSE(ReadToken(bad, secret, read)) << "changed at " << i << ": " << bad;
    }
    // The spliced row joins the fields of the earlier token to the signature of the good one,
    // which must fail because the signature covers the issue time. The handwritten row spells out
    // the layout: version, kind, seed, date, issue time, nonce and a 64-digit signature, joined by
    // dots.
    const std::string cases[] = {
        "",
        "1",
        good + ".",
        good + "0",
        good.substr(0, good.size() - 1),
        SignToken(token, NewSecret()),
        SignToken(earlier, secret).substr(0, good.rfind('.')) + good.substr(good.rfind('.')),
        "1.daily.42.20261215.1797378016167." + token.nonce + "." + std::string(64, '0'),
        "2" + good.substr(1),
    };
    for (const std::string& bad : cases) EXPECT_FALSE(ReadToken(bad, secret, read)) << bad;
}

// Published answers are used because a digest that was merely consistent with itself would pass
// every other test. A changed digest would also cut players off from stored entries, which are
// found by the hash of the key.
TEST(BoardToken, KeysAreKeptAsTheirSha256)
{
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // RFC 4231, test case 2.
    EXPECT_EQ(HmacHex("Jefe", "what do ya want for nothing?"),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

// An option that is not given keeps its default, and options combine freely. In a refused row only
// ok is compared; the host, port and database columns are not read.
TEST(BoardOptions, ReadsItsCommandLine)
{
    struct Case {
        std::vector<const char*> args;
        bool ok;
        const char* host;
        int port;
        const char* database;
    } cases[] = {
        {{}, true, "127.0.0.1", 8080, "board.sqlite"},
        {{"--listen", "127.0.0.1:9000", "--db", "x.sqlite"}, true, "127.0.0.1", 9000, "x.sqlite"},
        {{"--listen", "[::1]:8081"}, true, "::1", 8081, "board.sqlite"},
        {{"--listen", ":8082"}, true, "127.0.0.1", 8082, "board.sqlite"},
        {{"--listen", "0.0.0.0:80"}, true, "0.0.0.0", 80, "board.sqlite"},
        {{"--db", "postgresql://board@db/board"}, true, "127.0.0.1", 8080, "postgresql://board@db/board"},
        {{"--listen", "8080"}, false, "", 0, ""},
        {{"--listen", "127.0.0.1:0"}, false, "", 0, ""},
        {{"--listen", "127.0.0.1:65536"}, false, "", 0, ""},
        {{"--listen"}, false, "", 0, ""},
        {{"--db", ""}, false, "", 0, ""},
        {{"--threads", "0"}, false, "", 0, ""},
        {{"--bogus"}, false, "", 0, ""},
    };
    // A listen address needs a colon, so 8080 alone is refused, while :8082 keeps the default
    // host. Brackets around an IPv6 host are taken off. Ports run from 1 to 65535.
    for (const Case& c : cases) {
        // The first argument is the program's name, as main would receive it, so the parser must
        // start at the second.
        std::vector<const char*> argv = {"dazo-board"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        BoardOptions options;
        std::string error;
        const bool ok = ParseBoardOptions(static_cast<int>(argv.size()), argv.data(), options, error);
        EXPECT_EQ(ok, c.ok) << (c.args.empty() ? "" : c.args[0]) << ": " << error;
        if (!ok || !c.ok) {
            // Success and an error text exclude each other: a refusal must explain itself and an
            // accepted line must leave the text empty. The options are not compared after this,
            // since a refused line promises nothing about them.
            EXPECT_EQ(error.empty(), ok);
            continue;
        }
        EXPECT_EQ(options.host, c.host);
        EXPECT_EQ(options.port, c.port);
        EXPECT_EQ(options.database, c.database);
    }
}

// The metrics listener and the two timeouts follow the same rules as the main options: an address
// needs host and port, and a timeout must be a positive number.
TEST(BoardOptions, ReadsTheEdgesOptions)
{
    const std::vector<const char*> args = {
        "dazo-board", "--metrics", "127.0.0.1:9100", "--request-timeout-ms", "500", "--idle-timeout-ms", "250"};
    BoardOptions options;
    std::string error;
    ASSERT_TRUE(ParseBoardOptions(static_cast<int>(args.size()), args.data(), options, error)) << error;
    EXPECT_EQ(options.metricsHost, "127.0.0.1");
    EXPECT_EQ(options.metricsPort, 9100);
    EXPECT_EQ(options.requestTimeoutMs, 500);
    EXPECT_EQ(options.idleTimeoutMs, 250);
    // The defaults are read from an object that was never parsed into, so they have to come from
    // the struct itself and match the server's constants.
    BoardOptions defaults;
    EXPECT_EQ(defaults.metricsPort, 0);  // off unless asked for
    EXPECT_EQ(defaults.requestTimeoutMs, requestReceiveMs);
    EXPECT_EQ(defaults.idleTimeoutMs, keepAliveIdleMs);
    // The first item names its type so that the element type of the list can be deduced; the other
    // braces then convert to it.
    for (std::vector<const char*> bad : {std::vector<const char*>{"dazo-board", "--metrics", "9100"},
                                         {"dazo-board", "--request-timeout-ms", "0"},
                                         {"dazo-board", "--idle-timeout-ms", "ten"}}) {
        BoardOptions o;
        EXPECT_FALSE(ParseBoardOptions(static_cast<int>(bad.size()), bad.data(), o, error)) << bad[1];
    }
}

// The rightmost address that no trusted proxy wrote is the client.
TEST(BoardEdge, NamesTheClientBehindTrustedProxies)
{
    const std::vector<std::string> trusted = {"127.0.0.1", "192.0.2.1"};
    struct Case {
        const char* peer;
        const char* forwardedFor;  // all lines joined, as the server reads them
        const char* client;
    } cases[] = {
        {"198.51.100.7", "203.0.113.1", "198.51.100.7"},                       // an untrusted peer's claim
        {"127.0.0.1", "", "127.0.0.1"},                                        // a proxy with no header
        {"127.0.0.1", "203.0.113.1", "203.0.113.1"},                           // one line, one address
        {"127.0.0.1", "198.51.100.1, 203.0.113.1", "203.0.113.1"},             // nginx: the claim, then the peer
        {"127.0.0.1", "198.51.100.1, 203.0.113.1, 192.0.2.1", "203.0.113.1"},  // two proxies in a row
        {"127.0.0.1", " 203.0.113.1 ,", "203.0.113.1"},                        // spaces and an empty item
        {"127.0.0.1", "192.0.2.1", "192.0.2.1"},                               // only proxies: the farthest
    };
    for (const Case& c : cases) EXPECT_EQ(ClientAddress(c.peer, c.forwardedFor, trusted), c.client) << c.forwardedFor;
}

// A range has three outcomes. PART gives a start and a length that fit the file, UNSATISFIABLE
// means the range is well formed but selects no byte, and WHOLE means the header is ignored
// because it is malformed, in another unit or asks for several ranges.
TEST(BoardEdge, TakesOneRangeAtMost)
{
    struct Case {
        const char* header;
        uint64_t size;
        ByteRange::Kind kind;
        uint64_t first, length;
    } cases[] = {
        {"bytes=0-9", 100, ByteRange::PART, 0, 10},
        {"bytes=90-", 100, ByteRange::PART, 90, 10},
        {"bytes=-10", 100, ByteRange::PART, 90, 10},
        {"bytes=-1000", 100, ByteRange::PART, 0, 100},
        {"bytes=50-1000", 100, ByteRange::PART, 50, 50},
        {"bytes=100-", 100, ByteRange::UNSATISFIABLE, 0, 0},
        {"bytes=-0", 100, ByteRange::UNSATISFIABLE, 0, 0},
        {"bytes=0-0,5-9", 100, ByteRange::WHOLE, 0, 0},  // several: the whole file
        {"bytes=9-0", 100, ByteRange::WHOLE, 0, 0},
        {"bytes=x-1", 100, ByteRange::WHOLE, 0, 0},
        {"items=0-9", 100, ByteRange::WHOLE, 0, 0},
        {"bytes=99999999999999999999-", 100, ByteRange::WHOLE, 0, 0},
    };
    // Ends are inclusive, so 0-9 is 10 bytes. An end past the file is clipped: 50-1000 of 100
    // bytes is 50 to 99, a length of 50. A suffix longer than the file starts at 0. The 20-digit
    // start does not fit in 64 bits and counts as malformed instead of wrapping round.
    for (const Case& c : cases) {
        const ByteRange range = ParseRange(c.header, c.size);
        EXPECT_EQ(range.kind, c.kind) << c.header;
        // The start and length have a meaning only for PART.
        if (c.kind != ByteRange::PART) continue;
        EXPECT_EQ(range.first, c.first) << c.header;
        EXPECT_EQ(range.length, c.length) << c.header;
    }
    EXPECT_STREQ(ContentTypeOf("dazo.wasm"), "application/wasm");
    EXPECT_STREQ(ContentTypeOf("index.html"), "text/html");
    // The extension is that of the file name; a dot in a directory's name must not decide the
    // type.
    EXPECT_STREQ(ContentTypeOf("dir.js/file"), "application/octet-stream");
}

// One address has one name a day, another the next day, and two addresses two names.
TEST(BoardEdge, HashesAnAddressUnderAKeyOfTheDay)
{
    // One object serves the whole test, so differences between the results come from the address
    // and the day and not from separate instances.
    AddressHash hash;
    const int64_t day = UtcDayStartMs(20261215);
    const std::string morning = hash.Of("203.0.113.1", day + 1000);
    EXPECT_EQ(morning.size(), addressHashHexDigits);
    // 86399000 ms is the day's last second, still under the same key. 86400000 ms, two lines down,
    // is the first moment of the next day, when the same address must get a different hash.
    EXPECT_EQ(hash.Of("203.0.113.1", day + 86399000), morning);
    EXPECT_NE(hash.Of("203.0.113.2", day + 86399000), morning);
    EXPECT_NE(hash.Of("203.0.113.1", day + 86400000), morning);
    EXPECT_EQ(morning.find("203.0.113.1"), std::string::npos);
}

// The accepted text is taken apart in small ways, and each result must be refused with a reason.
// Several rows still describe the same run, such as a leading zero or a carriage return, so being
// readable is not enough: the bytes must be the ones the encoder writes.
TEST(BoardVerify, AcceptsOnlyTheRunAsTheGameWroteIt)
{
    const Replay run = PilotRun(14452, 3);
    const std::string text = EncodeReplay(run);
    RunVerdict verdict = VerifyRun(text);
    ASSERT_TRUE(verdict.accepted) << verdict.error;
    EXPECT_EQ(verdict.seed, 14452u);
    EXPECT_EQ(verdict.sectors, run.sectors);
    // The pilot is asked for three sectors but may fly more, so the exact count is compared with
    // the run and this only sets a floor.
    EXPECT_GE(verdict.sectors, 3);
    EXPECT_EQ(verdict.steps, static_cast<int>(run.steps.size()));

    // The line break is part of the pattern, so that a count such as 3 cannot match the start of
    // 30.
    const std::string sectors = "sectors " + std::to_string(run.sectors) + "\n";
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"cut short", text.substr(0, text.size() / 2)},
        {"not a replay", "hello"},
        {"empty", ""},
        {"a flipped byte", text.substr(0, 80) + (text[80] == 'A' ? "B" : "A") + text.substr(81)},
        {"another seed", Relabel(text, "seed 14452\n", "seed 14453\n")},
        {"another version", Relabel(text, "game " + std::string(ReplayGameVersion()), "game 9.9.9")},
        {"more sectors", Relabel(text, sectors, "sectors " + std::to_string(run.sectors + 1) + "\n")},
        {"a leading zero", Relabel(text, "seed 14452\n", "seed 014452\n")},
        {"an upper-case checksum", [&] {
             std::string t = text;
             // The 6 skips the label and its space, so only the digits of the checksum are
             // changed. The value stays the same and only its spelling differs.
             for (size_t i = t.rfind("crc32 ") + 6; i < t.size(); i++) t[i] = static_cast<char>(toupper(t[i]));
             return t;
         }()},
        {"the sensitivity spelled otherwise", Relabel(text, "sensitivity 0x1p+0\n", "sensitivity 1.0\n")},
        {"a carriage return", [&] {
             std::string t = text;
             // The first line ends with a carriage return and a line feed afterwards, as a
             // text-mode transfer could leave it.
             t.insert(t.find('\n'), "\r");
             return t;
         }()},
        {"a trailing line", text + "\n"},
    };
    for (const Case& c : cases) {
        if (c.text == text) continue;  // an upper-case checksum of digits only
        RunVerdict bad = VerifyRun(c.text);
        EXPECT_FALSE(bad.accepted) << c.what;
        EXPECT_FALSE(bad.error.empty()) << c.what;
        // The reason must stay on one line, whatever text was sent in.
        EXPECT_EQ(bad.error.find('\n'), std::string::npos) << c.what;
    }
}

// The store on a real SQLite file, as dazo-board opens it.
class BoardStore : public ::testing::Test {
protected:
    // The directory's name holds the process ID and the test's name, so tests running at the same
    // time do not share a file. It is emptied first in case an earlier process with the same ID
    // left one behind. Prepare must come before any other use of the store, since it sets up the
    // schema.
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() /
              ("board_store_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        path = (dir / "board.sqlite").string();
        store = std::make_unique<Store>(OpenDatabase(path, 1));
        store->Prepare();
    }
    // The store goes first, so that it no longer holds the database when the directory is removed.
    void TearDown() override
    {
        store.reset();
        std::filesystem::remove_all(dir);
    }
    // Submits a run that has a new nonce and a later time than the one before, so it is never
    // refused as a spent token and ties follow the order of the calls. The key is hashed here
    // because the store knows players only by hash. The replay is plain text, which works because
    // the store keeps it without verifying it.
    StoredRun Submit(const std::string& key, const std::string& player, int sectors, int steps,
                     const std::string& board = "seed-1")
    {
        NewRun run;
        run.board = board;
        run.keyHash = Sha256Hex(key);
        run.player = player;
        run.seed = 1;
        run.sectors = sectors;
        run.steps = steps;
        run.submittedMs = ++clock;
        run.nonce = NewNonce();
        run.replay = "replay of " + player;
        return store->Submit(run);
    }

    std::filesystem::path dir;
    // Kept so that a test can open the same file a second time.
    std::string path;
    std::unique_ptr<Store> store;
    // Raised before each use, so the first run is submitted at 1 and no two runs of a test share a
    // time.
    int64_t clock = 0;
};

TEST_F(BoardStore, KeepsItsSecretAndSchemaAcrossStarts)
{
    const std::string secret = store->Secret();
    EXPECT_EQ(secret.size(), 64u);
    Submit("key-a-0123456789", "A", 1, 100);
    // The new store is built before the old one is let go, so for a moment two are open on the
    // same file. Prepare then runs on a database that already has its tables and must leave the
    // rows alone.
    store = std::make_unique<Store>(OpenDatabase(path, 1));
    store->Prepare();
    // A new secret at every start would make all tokens handed out before it unreadable.
    EXPECT_EQ(store->Secret(), secret);
    EXPECT_EQ(store->ReadBoard("seed-1", 10, "").total, 1);
}

// FAST and TIED are equal in sectors and steps, so only the order of submission separates them.
// The run on seed-2 would lead with its 9 sectors if boards were not kept apart.
TEST_F(BoardStore, RanksBySectorsThenStepsThenSubmission)
{
    Submit("k1", "SLOW", 5, 900);
    Submit("k2", "FAST", 5, 800);
    Submit("k3", "MORE", 6, 5000);
    Submit("k4", "TIED", 5, 800);  // after FAST, submitted later
    Submit("k5", "ELSEWHERE", 9, 10, "seed-2");
    BoardPage page = store->ReadBoard("seed-1", 10, Sha256Hex("k4"));
    ASSERT_EQ(page.total, 4);
    std::vector<std::string> order;
    // Name and rank are joined into one text so that a single comparison checks order, names and
    // numbering together.
    for (const BoardEntry& e : page.entries) order.push_back(e.player + " " + std::to_string(e.rank));
    EXPECT_EQ(order, (std::vector<std::string>{"MORE 1", "FAST 2", "TIED 3", "SLOW 4"}));
    ASSERT_TRUE(page.hasOwn);
    EXPECT_EQ(page.own.player, "TIED");
    EXPECT_EQ(page.own.rank, 3);
    // The limit cuts the entries returned. A key without an entry is no error; the page just says
    // it has no own entry.
    EXPECT_EQ(store->ReadBoard("seed-1", 2, "").entries.size(), 2u);
    EXPECT_FALSE(store->ReadBoard("seed-1", 2, Sha256Hex("nobody")).hasOwn);
}

// A board holds one entry for each key, not for each name or run. A submission always reports the
// entry that stands afterwards, whether or not the new run became it.
TEST_F(BoardStore, AnEntryIsThePlayersBestAndOnlyTheirKeyImprovesIt)
{
    StoredRun first = Submit("mine", "ME", 3, 600);
    EXPECT_TRUE(first.best);
    StoredRun worse = Submit("mine", "ME", 2, 100);
    EXPECT_FALSE(worse.best);
    // Two sectors lose to three although the run took fewer steps, so the entry handed back is
    // still the first run.
    EXPECT_EQ(worse.entry.runId, first.runId);
    // An equal run does not replace the entry; otherwise a player could lose their earlier place
    // in a tie by repeating it.
    StoredRun same = Submit("mine", "ME", 3, 600);
    EXPECT_FALSE(same.best);
    StoredRun better = Submit("mine", "ME AGAIN", 3, 500);
    EXPECT_TRUE(better.best);
    // The entry takes its name from the run that made it, so a better run can also change the name
    // shown.
    EXPECT_EQ(better.entry.player, "ME AGAIN");
    // A different key with a far better run gets an entry of its own and leaves the first player's
    // run in place, now at rank 2.
    StoredRun impostor = Submit("theirs", "THEM", 9, 50);
    EXPECT_TRUE(impostor.best);
    BoardPage page = store->ReadBoard("seed-1", 10, Sha256Hex("mine"));
    ASSERT_EQ(page.total, 2);
    EXPECT_EQ(page.own.runId, better.runId);
    EXPECT_EQ(page.own.sectors, 3);
    EXPECT_EQ(page.own.rank, 2);
    // Every accepted run keeps its replay, the entry or not.
    std::string replay;
    EXPECT_TRUE(store->ReadReplay(worse.replayId, replay));
    EXPECT_EQ(replay, "replay of ME");
    // An ID that has the right form but belongs to no run gives false.
    EXPECT_FALSE(store->ReadReplay(std::string(replayIdHexDigits, '0'), replay));
}

TEST_F(BoardStore, ATokenStoresOneRun)
{
    // The run is built by hand because the fixture's Submit would give it a new nonce each time,
    // and this test needs to send the same one twice.
    NewRun run;
    run.board = "seed-1";
    run.keyHash = Sha256Hex("k");
    run.player = "P";
    run.sectors = 1;
    run.steps = 10;
    run.nonce = NewNonce();
    run.replay = "r";
    EXPECT_FALSE(store->TokenUsed(run.nonce));
    EXPECT_FALSE(store->Submit(run).tokenUsed);
    EXPECT_TRUE(store->TokenUsed(run.nonce));
    // With 20 sectors the second attempt would take over the entry if it were stored, so the 1
    // sector found at the end shows that it left no trace.
    run.sectors = 20;
    EXPECT_TRUE(store->Submit(run).tokenUsed);
    BoardPage page = store->ReadBoard("seed-1", 10, "");
    ASSERT_EQ(page.total, 1);
    EXPECT_EQ(page.entries[0].sectors, 1);
}

// The limit is a sliding window and not a counter reset on the minute. Submissions at t0 to t0 +
// 29 use up the 30 slots, and each slot comes back one window after its own submission.
TEST(AddressLimits, ThirtySubmissionsAMinuteFromOneAddress)
{
    AddressLimits limits(submissionsPerMinute, flightBudgetMsPerMinute);
    const int64_t t0 = 1000000000;
    for (int i = 0; i < submissionsPerMinute; i++) EXPECT_TRUE(limits.AllowSubmission("a", t0 + i)) << i;
    EXPECT_FALSE(limits.AllowSubmission("a", t0 + 100));
    EXPECT_TRUE(limits.AllowSubmission("b", t0 + 100));  // another address
    // One millisecond before the first submission is a full window old, all slots are still taken.
    EXPECT_FALSE(limits.AllowSubmission("a", t0 + rateWindowMs - 1));
    // A minute after the first, one slot is free again.
    EXPECT_TRUE(limits.AllowSubmission("a", t0 + rateWindowMs));
    // Only the slot of t0 had come free, and the call above took it. That call also shows that
    // refused attempts do not count: with the two refusals included the window would still have
    // been full.
    EXPECT_FALSE(limits.AllowSubmission("a", t0 + rateWindowMs));
}

// --- Fair play: names, days not begun, the replay's header, review options, the
// limits per address and the store's moderation and migration.

TEST(BoardFairRules, ANameIsItsLettersAndDigits)
{
    struct Case {
        const char* name;
        const char* canonical;
    } cases[] = {
        {"ALICE", "ALICE"},  {"A L I C E", "ALICE"},
        {"A-LICE", "ALICE"}, {"_ALICE_", "ALICE"},
        {"alice", "ALICE"},  {"ACE 1", "ACE1"},
        {"ACE1", "ACE1"},    {"A-C_E 1", "ACE1"},
        {"---", ""},         {"RED-5 LEADER", "RED5LEADER"},
    };
    for (const Case& c : cases) EXPECT_EQ(CanonicalPlayerName(c.name), c.canonical) << c.name;
    EXPECT_NE(CanonicalPlayerName("ACE1"), CanonicalPlayerName("ACE 11"));
}

// The function returns the date whose daily board would use the seed, or 0 if that date is not in
// the window. The window starts tomorrow and includes the day futureDailyDaysRefused ahead.
TEST(BoardFairRules, TheDailySeedsOfTheComingYearAreRefused)
{
    const int today = 20261215;
    const int64_t day = 86400000LL;
    const int tomorrow = UtcDateOf(UtcDayStartMs(today) + day);
    const int lastRefused = UtcDateOf(UtcDayStartMs(today) + futureDailyDaysRefused * day);
    const int firstAllowed = UtcDateOf(UtcDayStartMs(today) + (futureDailyDaysRefused + 1) * day);
    EXPECT_EQ(FutureDailyDateOfSeed(DailySeedOf(tomorrow), today), tomorrow);
    EXPECT_EQ(FutureDailyDateOfSeed(DailySeedOf(lastRefused), today), lastRefused);
    EXPECT_EQ(FutureDailyDateOfSeed(DailySeedOf(today), today), 0);  // today's board is open
    EXPECT_EQ(FutureDailyDateOfSeed(DailySeedOf(20261214), today), 0);
    // Should both days happen to have the same seed, it would be refused on account of the day
    // still inside the window, and the check would fail without cause.
    if (DailySeedOf(firstAllowed) != DailySeedOf(lastRefused)) {
        EXPECT_EQ(FutureDailyDateOfSeed(DailySeedOf(firstAllowed), today), 0);
    }
    // A new day moves the window.
    EXPECT_EQ(FutureDailyDateOfSeed(DailySeedOf(tomorrow), tomorrow), 0);
}

// The header must yield the format, version, seed and step count even for a format other than the
// current one, so that a replay can be judged before anything is decoded.
TEST(BoardFairRules, TheHeaderIsReadWithoutTheInput)
{
    Replay replay = IdleRun(42);
    const std::string text = EncodeReplay(replay);
    ReplayHeader header;
    ASSERT_TRUE(ReadReplayHeader(text, header));
    EXPECT_EQ(header.format, replayFormatVersion);
    EXPECT_EQ(header.gameVersion, ReplayGameVersion());
    EXPECT_EQ(header.seed, 42u);
    EXPECT_EQ(header.steps, static_cast<int>(replay.steps.size()));
    // Format 1 is still read and reported as 1; deciding what to do with it is left to the caller.
    replay.format = 1;
    ASSERT_TRUE(ReadReplayHeader(EncodeReplay(replay), header));
    EXPECT_EQ(header.format, 1);
    // 4294967296 is one more than 32 bits can hold and would become 0 if cut down, and -1 would
    // become the largest seed. Both must be refused instead of wrapping.
    for (const std::string& bad :
         {std::string(), std::string("GIF89a"), text.substr(0, 20), Relabel(text, "seed 42\n", "seed 4294967296\n"),
          Relabel(text, "seed 42\n", "seed -1\n")}) {
        EXPECT_FALSE(ReadReplayHeader(bad, header)) << bad;
    }
}

// Length and alphabet are both exact: 23 digits fail, and so do 24 digits in upper case, so an ID
// has only one spelling.
TEST(BoardFairRules, ReplayIdsAreTwentyFourHexDigits)
{
    EXPECT_TRUE(ValidReplayId("0123456789abcdef01234567"));
    EXPECT_FALSE(ValidReplayId("0123456789ABCDEF01234567"));
    EXPECT_FALSE(ValidReplayId("0123456789abcdef0123456"));
    EXPECT_FALSE(ValidReplayId("12"));
    EXPECT_FALSE(ValidReplayId("../../../../../etc/passwd"));
}

TEST(BoardFairRules, ReviewIsOffUnlessAsked)
{
    struct Case {
        std::vector<const char*> args;
        bool ok;
        bool leaders;
        // -1 means that no threshold is set. 0 is a real threshold and so cannot serve as the off
        // value.
        int above;
    } cases[] = {
        {{}, true, false, -1},
        {{"--review-leaders"}, true, true, -1},
        {{"--review-above", "300"}, true, false, 300},
        {{"--review-above", "0", "--review-leaders"}, true, true, 0},
        {{"--review-above"}, false, false, -1},
        {{"--review-above", "-1"}, false, false, -1},
        {{"--review-above", "many"}, false, false, -1},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"dazo-board"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        BoardOptions options;
        std::string error;
        const bool ok = ParseBoardOptions(static_cast<int>(argv.size()), argv.data(), options, error);
        EXPECT_EQ(ok, c.ok) << argv.size() << ": " << error;
        // The expected settings of a refused row are not looked at.
        if (!ok) continue;
        EXPECT_EQ(options.reviewLeaders, c.leaders);
        EXPECT_EQ(options.reviewAboveSectors, c.above);
    }
}

TEST(AddressLimits, FlightsHaveABudgetAMinuteAndOldAddressesGo)
{
    // The budget is set to 100 ms so that two charges use it up. Charges are given in
    // microseconds: 60000 and 40000 make 60 + 40 = 100 ms, and a budget exactly spent counts as
    // none left.
    AddressLimits limits(submissionsPerMinute, 100);
    const int64_t t0 = 2000000000;
    EXPECT_TRUE(limits.FlightBudgetLeft("a", t0));
    limits.ChargeFlight("a", t0, 60000);  // 60 ms
    EXPECT_TRUE(limits.FlightBudgetLeft("a", t0 + 1));
    limits.ChargeFlight("a", t0 + 1, 40000);
    EXPECT_FALSE(limits.FlightBudgetLeft("a", t0 + 2));
    EXPECT_TRUE(limits.FlightBudgetLeft("b", t0 + 2));
    // The 60 ms charged at t0 are more than a window old by now, so at most 40 of the 100 are
    // still spent.
    EXPECT_TRUE(limits.FlightBudgetLeft("a", t0 + rateWindowMs + 1));  // a minute on
    // The hash names an address the same way all day, and tells addresses apart.
    EXPECT_EQ(limits.HashOf("192.0.2.1", t0), limits.HashOf("192.0.2.1", t0 + 1000));
    EXPECT_NE(limits.HashOf("192.0.2.1", t0), limits.HashOf("192.0.2.2", t0));
    EXPECT_EQ(limits.HashOf("192.0.2.1", t0).find("192"), std::string::npos);
    // A minute's addresses are all it keeps.
    for (int i = 0; i < 1000; i++) limits.AllowSubmission("addr" + std::to_string(i), t0 + 2 * rateWindowMs);
    // Old addresses are dropped in the course of ordinary calls, with no separate call for it, and
    // not necessarily on each one; hence the many calls. Their results do not matter here, since
    // most are over the limit. Two windows after the crowd, the thousand addresses must be gone.
    for (int i = 0; i < 256; i++) limits.AllowSubmission("late", t0 + 4 * rateWindowMs);
    EXPECT_LE(limits.Tracked(), 2u);
}

TEST_F(BoardStore, ModerationMovesEntriesAndNames)
{
    // One key gets two runs, of 9 and 5 sectors, and another key one of 7 between them. Hiding the
    // 9 must therefore reorder the board and not just remove a row.
    StoredRun best = Submit("mod-key-a-0123456", "ACE", 9, 900);
    StoredRun next = Submit("mod-key-a-0123456", "ACE", 5, 500);
    StoredRun other = Submit("mod-key-b-0123456", "BEE", 7, 700);
    std::string why;
    RunSummary run;
    // The braces list the states the run may be in for the change to happen, and the argument
    // after them is the new state. Hiding the run a second time fails below because it is no
    // longer SHOWN.
    ASSERT_TRUE(store->ModerateRun(best.replayId, {StoredState::SHOWN}, StoredState::HIDDEN, run, why)) << why;
    BoardPage page = store->ReadBoard("seed-1", 10, "");
    ASSERT_EQ(page.total, 2);
    EXPECT_EQ(page.entries[0].player, "BEE");
    EXPECT_EQ(page.entries[1].replayId, next.replayId);  // the best before it
    EXPECT_FALSE(store->ModerateRun(best.replayId, {StoredState::SHOWN}, StoredState::HIDDEN, run, why));
    ASSERT_TRUE(store->ModerateRun(best.replayId, {StoredState::HIDDEN}, StoredState::SHOWN, run, why)) << why;
    // Showing the run again puts it back in place of the 5-sector run that had stood in for it.
    EXPECT_EQ(store->ReadBoard("seed-1", 10, "").entries[0].replayId, best.replayId);

    int entries = 0;
    // The count passed out is the number of entries that left the board. Banning hides the key's
    // entry and makes later submissions report banned; lifting the ban below brings the entry
    // back.
    ASSERT_TRUE(store->BanKey(Sha256Hex("mod-key-b-0123456"), 1, entries, why)) << why;
    EXPECT_EQ(entries, 1);
    EXPECT_TRUE(store->KeyBanned(Sha256Hex("mod-key-b-0123456")));
    EXPECT_EQ(store->ReadBoard("seed-1", 10, "").total, 1);
    EXPECT_TRUE(Submit("mod-key-b-0123456", "BEE", 8, 10).banned);
    ASSERT_TRUE(store->UnbanKey(Sha256Hex("mod-key-b-0123456"), entries, why)) << why;
    EXPECT_EQ(store->ReadBoard("seed-1", 10, "").total, 2);
    EXPECT_EQ(other.entry.player, "BEE");

    // The name is the first key's, in any spelling; freed, anyone may claim it.
    EXPECT_EQ(store->OwnerOfName("ACE", Sha256Hex("mod-key-a-0123456")), NameOwner::THIS_KEY);
    EXPECT_EQ(store->OwnerOfName("ACE", Sha256Hex("mod-key-c-0123456")), NameOwner::ANOTHER);
    EXPECT_TRUE(Submit("mod-key-c-0123456", "A C-E", 1, 10).nameTaken);
    NameClaim was;
    ASSERT_TRUE(store->FreeName("A-CE", was, why)) << why;
    // The claim handed back names the key that held the name before.
    EXPECT_EQ(was.keyHash, Sha256Hex("mod-key-a-0123456"));
    // The submission refused before the name was freed now goes through under the same key and
    // spelling.
    EXPECT_FALSE(Submit("mod-key-c-0123456", "A C-E", 1, 10).nameTaken);
    ASSERT_TRUE(store->ReserveName("ZED", 1, why)) << why;
    // A reserved name belongs to no player's key, so any key is refused it, in other spellings
    // too. Reserving it twice fails in the same way.
    EXPECT_TRUE(Submit("mod-key-c-0123456", "Z_E_D", 1, 10).nameTaken);
    EXPECT_FALSE(store->ReserveName("Z E D", 1, why));
    // A name of marks alone is nobody's.
    EXPECT_FALSE(Submit("mod-key-a-0123456", "---", 1, 10).nameTaken);
    // Both names have an empty canonical form. If that were claimed like any other, the first key
    // would own it and this second key would be refused.
    EXPECT_FALSE(Submit("mod-key-c-0123456", "_ _", 1, 10).nameTaken);
}

TEST_F(BoardStore, ReviewHoldsTheLeaderAndTheLongRun)
{
    // The fixture's Submit cannot set a review policy, so this one does. The player's name comes
    // from the first three characters of the key, which differ in each call, so no run is refused
    // over its name.
    auto submit = [&](const std::string& key, int sectors, const ReviewPolicy& review) {
        NewRun run;
        run.board = "seed-2";
        run.keyHash = Sha256Hex(key);
        run.player = "P" + key.substr(0, 3);
        run.sectors = sectors;
        run.steps = 100;
        run.nonce = NewNonce();
        run.replay = "r";
        run.review = review;
        return store->Submit(run);
    };
    // The first field holds runs that would lead their board, the second those with more sectors
    // than the threshold.
    const ReviewPolicy leaders{true, -1}, above{false, 50};
    EXPECT_TRUE(submit("k01-0123456789abc", 10, leaders).pending);  // the first on an empty board
    EXPECT_EQ(store->PendingCount(), 1);
    EXPECT_FALSE(submit("k02-0123456789abc", 10, ReviewPolicy()).pending);
    // The only shown run has the same 10 sectors and 100 steps but came earlier, so this one would
    // be second and is not held.
    EXPECT_FALSE(submit("k03-0123456789abc", 10, leaders).pending);  // equal, later: second
    EXPECT_TRUE(submit("k04-0123456789abc", 11, leaders).pending);
    // 50 is not above 50; the next run, with 51, is held. Neither is held for leading, as this
    // policy leaves that off.
    EXPECT_FALSE(submit("k05-0123456789abc", 50, above).pending);
    EXPECT_TRUE(submit("k06-0123456789abc", 51, above).pending);
    EXPECT_EQ(store->PendingCount(), 3);
    EXPECT_EQ(store->PendingRuns().size(), 3u);
    // The shown runs are those of k02, k03 and k05. A held run is counted as pending and stays off
    // the board.
    EXPECT_EQ(store->ReadBoard("seed-2", 10, "").total, 3);
}

TEST_F(BoardStore, PurgeKeepsTheEntryTheHeldAndTheLast)
{
    std::vector<StoredRun> runs;
    // The best run comes first, so it is the oldest as well. It survives only because it is the
    // entry, while the last two survive because they are recent.
    for (int sectors : {9, 1, 2, 3, 4}) runs.push_back(Submit("purge-key-0123456", "PURGE", sectors, 100));
    EXPECT_EQ(store->Purge(2), 2);  // the 1 and the 2; the 9 is the entry
    std::string replay;
    EXPECT_TRUE(store->ReadReplay(runs[0].replayId, replay));
    EXPECT_FALSE(store->ReadReplay(runs[1].replayId, replay));
    EXPECT_FALSE(store->ReadReplay(runs[2].replayId, replay));
    EXPECT_TRUE(store->ReadReplay(runs[3].replayId, replay));
    EXPECT_TRUE(store->ReadReplay(runs[4].replayId, replay));
    // With nothing left to drop a second purge removes nothing, so it can be repeated at will.
    EXPECT_EQ(store->Purge(2), 0);
    EXPECT_EQ(store->ReadBoard("seed-1", 10, "").entries.at(0).replayId, runs[0].replayId);
}

// A database of the first schema, with runs in it, comes up in the second: random
// replay IDs, the names its keys ranked with, its tokens spent, and no addresses.
TEST(BoardStoreMigration, TheFirstSchemaMigrates)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("board_migration_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "board.sqlite").string();
    // A real encoded replay is needed, because the check of the copy index further down decodes
    // it.
    const std::string replay = EncodeReplay(HandRun(9, 2, 1));
    {
        // The scope closes this connection before the store opens the file. The tables are written
        // out here as the first schema had them, so they must not follow later changes to the
        // schema.
        auto database = OpenDatabase(path, 1);
        database->Transaction([&](SqlConnection& sql) {
            for (const char* statement : {
                     "CREATE TABLE board_meta (name TEXT PRIMARY KEY, value TEXT NOT NULL)",
                     "INSERT INTO board_meta (name, value) VALUES ('schema', '1'), ('secret', 'old secret')",
                     "CREATE TABLE runs (id INTEGER PRIMARY KEY AUTOINCREMENT, board TEXT NOT NULL, key_hash TEXT NOT "
                     "NULL, player TEXT NOT NULL, seed BIGINT NOT NULL, sectors INTEGER NOT NULL, steps INTEGER NOT "
                     "NULL, submitted_ms BIGINT NOT NULL, token_nonce TEXT NOT NULL UNIQUE, replay TEXT NOT NULL)",
                     "CREATE TABLE board_entries (board TEXT NOT NULL, key_hash TEXT NOT NULL, run_id BIGINT NOT NULL,"
                     " player TEXT NOT NULL, sectors INTEGER NOT NULL, steps INTEGER NOT NULL,"
                     " PRIMARY KEY (board, key_hash))",
                     "CREATE INDEX board_entries_rank ON board_entries (board, sectors DESC, steps, run_id)",
                     "CREATE TABLE recent_submissions (address_hash TEXT NOT NULL, at_ms BIGINT NOT NULL)",
                     "CREATE INDEX recent_submissions_address ON recent_submissions (address_hash, at_ms)",
                     "INSERT INTO recent_submissions VALUES ('an address', 1)",
                 })
                sql.Query(statement);
            int id = 0;
            // The first two names have the same canonical form, OLDONE, but belong to different
            // keys, hash1 and hash2. All three runs are equal in sectors and steps.
            for (const char* who : {"OLD ONE", "OLD-ONE", "OLD TWO"}) {
                id++;
                sql.Query("INSERT INTO runs (board, key_hash, player, seed, sectors, steps, submitted_ms, token_nonce,"
                          " replay) VALUES ('seed-9', ?, ?, 9, 2, 100, ?, ?, ?)",
                          {"hash" + std::to_string(id), who, id, "nonce" + std::to_string(id), replay});
                // The run's ID is not read back: the table was empty, so SQLite numbers the rows
                // 1, 2 and 3 in step with id.
                sql.Query("INSERT INTO board_entries VALUES ('seed-9', ?, ?, ?, 2, 100)",
                          {"hash" + std::to_string(id), id, who});
            }
        });
    }
    Store store(OpenDatabase(path, 1));
    store.Prepare();
    EXPECT_EQ(store.Secret(), "old secret");
    BoardPage page = store.ReadBoard("seed-9", 10, "");
    // All three entries stay, even the one whose name turns out to be another key's.
    ASSERT_EQ(page.total, 3);
    std::set<std::string> ids;
    for (const BoardEntry& e : page.entries) {
        EXPECT_TRUE(ValidReplayId(e.replayId)) << e.replayId;
        ids.insert(e.replayId);
        std::string text;
        EXPECT_TRUE(store.ReadReplay(e.replayId, text));
        EXPECT_EQ(text, replay);
    }
    // The three runs hold the same replay text, so IDs made from the text alone would coincide and
    // leave fewer than three here.
    EXPECT_EQ(ids.size(), 3u);
    // A token spent before the migration must stay spent, or its run could be submitted again.
    EXPECT_TRUE(store.TokenUsed("nonce2"));
    // The first key to rank with a name has it; the second spelling was another key's.
    EXPECT_EQ(store.OwnerOfName("OLDONE", "hash1"), NameOwner::THIS_KEY);
    EXPECT_EQ(store.OwnerOfName("OLDONE", "hash2"), NameOwner::ANOTHER);
    EXPECT_EQ(store.OwnerOfName("OLDTWO", "hash3"), NameOwner::THIS_KEY);
    // The run is in the copy check's index.
    Replay decoded;
    std::string error;
    ASSERT_TRUE(DecodeReplay(replay, decoded, error));
    // The predicate accepts any candidate, so the result depends only on whether the index finds
    // one for this board and these keys.
    EXPECT_TRUE(store.AnyCopyCandidate("seed-9", CopyKeys(decoded), [](const std::string&) { return true; }));
    // Nothing of an address is left.
    bool addressesLeft = true;
    auto database = OpenDatabase(path, 1);
    database->Transaction([&](SqlConnection& sql) {
        addressesLeft = !sql.Query("SELECT name FROM sqlite_master WHERE name = 'recent_submissions'").empty();
    });
    EXPECT_FALSE(addressesLeft);
    std::filesystem::remove_all(dir);
}

TEST(BoardDatabase, SqliteThatCannotOpenIsUnavailable)
{
    // SQLite creates a missing file but not a missing directory, so this path cannot be opened.
    EXPECT_THROW(OpenDatabase("/nonexistent-dir/board.sqlite", 1), DatabaseUnavailable);
}

// The board's SQL (its ORDER BY, the rank it counts for an entry, and the update
// that replaces a player's entry) against the one order of the rules, RanksAbove:
// a table of submissions, some from the same player, goes in; the board that comes
// out must be each player's best by RanksAbove, sorted by it, ranked from 1.
TEST_F(BoardStore, TheSqlOrderIsRanksAbove)
{
    // The rows go in as listed, and the key doubles as the player's name. The board should end as
    // ivy, fay, cat, gus, ann, hal, bob, dan, eve. Ann's run of 700 steps stays ahead of hal's
    // because it was submitted sooner.
    struct Case {
        const char* key;
        int sectors;
        int steps;
    } cases[] = {
        {"ann", 5, 900}, {"bob", 5, 800},  {"cat", 6, 5000}, {"dan", 5, 800},  // dan ties bob, later
        {"eve", 0, 60},  {"ann", 5, 950},  // worse: later detection
        {"bob", 5, 800},                    // equal: the first stays
        {"fay", 6, 4999}, {"gus", 6, 5000}, // ties cat, later
        {"ann", 5, 700},                    // better: sooner, now ahead of bob and dan
        {"eve", 1, 9000},                   // better: a sector more however long
        {"hal", 5, 700},                    // ties ann's new best, later
        {"cat", 5, 1},                      // worse: fewer sectors however soon
        {"ivy", 12, 20000}, {"gus", 6, 5000},
    };
    // What the test believes the store holds for a player: the best run so far, kept in memory and
    // updated with RanksAbove alone.
    struct Kept {
        std::string key;
        RankedRun run;
        int64_t runId = 0;
    };
    std::vector<Kept> expected;
    for (const Case& c : cases) {
        StoredRun stored = Submit(c.key, c.key, c.sectors, c.steps);
        // Runs that do not become the entry are stored too, so every row must get an ID.
        ASSERT_GT(stored.runId, 0) << c.key;
        // The store's own ID goes in as the tie-breaker, so both sides settle ties by the same
        // number.
        const RankedRun run{c.sectors, c.steps, stored.runId};
        auto kept = std::find_if(expected.begin(), expected.end(), [&](const Kept& k) { return k.key == c.key; });
        // For a player's first run there is nothing to compare with, and the left side stops the
        // expression before kept is dereferenced.
        const bool best = kept == expected.end() || RanksAbove(run, kept->run);
        // This checks the store's update rule at every step, so a wrong replacement is reported at
        // the row that caused it and not only in the final order.
        EXPECT_EQ(stored.best, best) << c.key << " " << c.sectors << " " << c.steps;
        if (kept == expected.end()) {
            expected.push_back(Kept{c.key, run, stored.runId});
        } else if (best) {
            *kept = Kept{c.key, run, stored.runId};
        }
    }
    // IDs are unique, so RanksAbove leaves no two runs equal and the expected order is the only
    // possible one.
    std::sort(expected.begin(), expected.end(), [](const Kept& a, const Kept& b) { return RanksAbove(a.run, b.run); });

    BoardPage page = store->ReadBoard("seed-1", boardMaxLimit, "");
    ASSERT_EQ(page.total, static_cast<int>(expected.size()));
    // The loop below indexes the page by the expected list, so a shorter page has to stop the test
    // here.
    ASSERT_EQ(page.entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
        SCOPED_TRACE(expected[i].key);
        EXPECT_EQ(page.entries[i].player, expected[i].key);
        EXPECT_EQ(page.entries[i].runId, expected[i].runId);
        EXPECT_EQ(page.entries[i].rank, static_cast<int>(i) + 1);
        // The rank the board counts for a player's own entry is its place in the order.
        BoardPage own = store->ReadBoard("seed-1", 1, Sha256Hex(expected[i].key));
        ASSERT_TRUE(own.hasOwn);
        EXPECT_EQ(own.own.runId, expected[i].runId);
        EXPECT_EQ(own.own.rank, static_cast<int>(i) + 1);
    }
}

}  // namespace
