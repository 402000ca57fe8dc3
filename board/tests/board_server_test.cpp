// The real dazo-board on loopback, end to end, on the database named by BOARD_DB (an
// SQLite file or a postgresql:// URL; board_server_test.sh runs it on both). With
// BOARD_DB_STOP and BOARD_DB_START (shell commands) it also takes the database away.
// Every test uses boards of its own, so they share one database.

#include "board_harness.h"
#include "copy_check.h"
#include "http_server.h"
#include "sim/seed.h"
#include "verify.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include <poll.h>
#include <sys/resource.h>

using nlohmann::json;

namespace {

// Returns the server not yet started, so a test can still change how it starts. The pointer's
// destructor kills the process, which covers a test that leaves early through a failed ASSERT.
std::unique_ptr<BoardServer> NewServer(const std::string& name, std::vector<std::string> extra = {})
{
    return std::make_unique<BoardServer>(Env("DAZO_BOARD_BIN"), BoardDatabase(), WorkDir() + "/" + name + ".log",
                                         std::move(extra));
}

// No answer and a body that is not JSON both give a null value. With false as its third argument
// the parser marks bad input as discarded and does not throw, so a test then fails on a comparison
// and not here.
json Parse(const httplib::Result& res)
{
    if (!res) return json();
    json body = json::parse(res->body, nullptr, false);
    return body.is_discarded() ? json() : body;
}

// A refusal: the status asked for and one sentence.
void ExpectRefusal(const httplib::Result& res, int status, const std::string& what)
{
    // An ASSERT in a helper ends only the helper, not the test that called it. Callers that go on
    // to use the result must check it again.
    ASSERT_TRUE(res) << what << ": no answer";
    EXPECT_EQ(res->status, status) << what << ": " << res->body;
    json body = Parse(res);
    ASSERT_TRUE(body.is_object()) << what << ": " << res->body;
    // The object holds the error and nothing else: a second member would fail here even with the
    // right status and sentence.
    EXPECT_EQ(body.size(), 1u) << what << ": " << res->body;
    ASSERT_TRUE(body.contains("error") && body["error"].is_string()) << what << ": " << res->body;
    const std::string sentence = body["error"];
    EXPECT_FALSE(sentence.empty()) << what;
    EXPECT_EQ(sentence.back(), '.') << what << ": " << sentence;
    EXPECT_EQ(sentence.find('\n'), std::string::npos) << what;
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json") << what;
}

httplib::Result Start(httplib::Client& client, const json& body)
{
    return client.Post("/api/v1/runs/start", body.dump(), "application/json");
}

// Throws where a test would assert, because the ASSERT macros need a function that returns
// nothing. GoogleTest reports the exception as a failure of the running test.
std::string StartToken(httplib::Client& client, uint32_t seed)
{
    auto res = Start(client, json{{"board", "seed"}, {"seed", seed}});
    if (!res || res->status != 200) throw std::runtime_error("no token for seed " + std::to_string(seed));
    return Parse(res)["token"];
}

// With an empty address the header is left out and the board sees only the loopback peer. A named
// address counts because the harness starts the board with loopback as its trusted proxy.
httplib::Result Submit(httplib::Client& client, const json& body, const std::string& address = "")
{
    httplib::Headers headers;
    if (!address.empty()) headers.emplace("X-Forwarded-For", address);
    return client.Post("/api/v1/runs", headers, body.dump(), "application/json");
}

// The issue time a token carries (its fifth field).
int64_t IssuedMs(const std::string& token)
{
    size_t at = 0;
    // Each turn moves to the character after the next dot, so four turns reach the fifth field. In
    // "1.seed.1.2.3.4.5" the positions are 2, 7, 9 and 11, and the field read is "3".
    for (int i = 0; i < 4; i++) at = token.find('.', at) + 1;
    return std::stoll(token.substr(at, token.find('.', at) - at));
}

// Waits until a run of `steps` could have been flown since `issuedMs`.
void WaitFlown(int64_t issuedMs, size_t steps)
{
    // The present is taken as 20 ms earlier than it is, so the wait ends with a little time to
    // spare when the board makes its own check. If the run's time has passed already, it returns
    // at once.
    while (!FlownInTime(issuedMs, HarnessNowMs() - 20, static_cast<int>(steps)))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// Distinct addresses, so the limit per address stays out of the tests that are not about it.
std::string NextAddress()
{
    // Atomic because the client threads of the load test call this at the same time. The number is
    // spread over the last three parts of the address: 65537 gives 1, 0 and 1.
    static std::atomic<int> n{0};
    int i = n++;
    return "10." + std::to_string(i / 65536 % 256) + "." + std::to_string(i / 256 % 256) + "." + std::to_string(i % 256);
}

// Stored runs of a board, and how many distinct tokens they used, read from the database.
std::pair<int, int> StoredRuns(const std::string& board)
{
    // Opens a connection of its own and asks the table directly, so the counts do not depend on
    // what the board says about itself. Two equal counts mean that no token was stored twice.
    auto database = OpenDatabase(BoardDatabase(), 1);
    std::pair<int, int> counts;
    database->Transaction([&](SqlConnection& sql) {
        SqlRows rows = sql.Query("SELECT COUNT(*), COUNT(DISTINCT token_nonce) FROM runs WHERE board = ?", {board});
        // The values arrive as text. The pair is assigned whole, not added to, so running this
        // body a second time would give the same counts.
        counts = {std::stoi(rows.at(0).at(0)), std::stoi(rows.at(0).at(1))};
    });
    return counts;
}

// Any failure gives a null value, whose members also read as null, so the caller's comparison with
// a number or a name fails.
json ReadBoardJson(httplib::Client& client, const std::string& path, const std::string& key = "")
{
    httplib::Headers headers;
    if (!key.empty()) headers.emplace("X-Player-Key", key);
    auto res = client.Get(path.c_str(), headers);
    if (!res || res->status != 200) return json();
    return Parse(res);
}

// Follows one run along the whole path: a token, the flight, the submission, the board page and
// the stored replay. Then it walks through a table of requests that must be refused.
TEST(BoardServer, AnswersTheApiEndToEnd)
{
    auto server = NewServer("end_to_end");
    server->Start();
    httplib::Client client = server->Client();

    auto health = client.Get("/api/v1/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(Parse(health), (json{{"ok", true}, {"version", AcceptedGameVersion()}}));

    // Today's daily run: its seed is the game's daily seed of the UTC date.
    const int64_t before = HarnessNowMs();
    auto started = Start(client, json{{"board", "daily"}});
    ASSERT_TRUE(started && started->status == 200);
    json start = Parse(started);
    const int today = UtcDateOf(before);
    // The date is read before and after the request. If both readings agree, the board must have
    // used that date too; if not, the expected date and seed are unknown and the test is skipped.
    if (UtcDateOf(HarnessNowMs()) != today) GTEST_SKIP() << "midnight passed during the test";
    EXPECT_EQ(start["date"], FormatDate(today));
    EXPECT_EQ(start["seed"], DailySeedOf(today));
    ASSERT_TRUE(start["token"].is_string());

    const Replay run = IdleRun(start["seed"]);
    const std::string text = EncodeReplay(run);
    // IdleRun simulates its seconds of play much faster than they would last, and a run sent
    // before it could have been flown is refused.
    WaitFlown(IssuedMs(start["token"]), run.steps.size());
    const std::string key = PlayerKey("end to end");
    auto submitted = Submit(client, SubmissionBody(start["token"], "ACE_1", key, text), NextAddress());
    ASSERT_TRUE(submitted);
    ASSERT_EQ(submitted->status, 201) << submitted->body;
    json accepted = Parse(submitted);
    EXPECT_EQ(accepted["board"], DailyBoardName(today));
    EXPECT_EQ(accepted["sectors"], run.sectors);
    EXPECT_EQ(accepted["steps"], run.steps.size());
    // Rank and total are only checked against each other, so these two lines hold however many
    // entries today's board has.
    EXPECT_GE(accepted["rank"].get<int>(), 1);
    EXPECT_GE(accepted["of"].get<int>(), accepted["rank"].get<int>());
    EXPECT_EQ(accepted["best"], true);
    const std::string replayPath = accepted["replay"];
    EXPECT_EQ(replayPath.rfind("/api/v1/replays/", 0), 0u) << replayPath;

    // The board lists it, and the key's own entry comes with the page.
    json board = ReadBoardJson(client, "/api/v1/boards/daily/" + FormatDate(today) + "?limit=100", key);
    EXPECT_EQ(board["board"], DailyBoardName(today));
    // Holds because nothing else submits to this board between the answer and this read.
    EXPECT_EQ(board["total"], accepted["of"]);
    ASSERT_TRUE(board["own"].is_object()) << board.dump();
    // The objects are compared whole, so a missing, extra or renamed member fails as well as a
    // wrong value.
    EXPECT_EQ(board["own"], (json{{"rank", accepted["rank"]}, {"player", "ACE_1"}, {"sectors", run.sectors},
                                  {"steps", run.steps.size()}, {"replay", replayPath}}));
    bool listed = false;
    // The entry must appear in the list exactly as it appears under "own". The request asks for
    // 100 entries, the highest limit the board takes.
    for (const json& entry : board["entries"]) listed = listed || entry == board["own"];
    EXPECT_TRUE(listed) << board.dump();

    // The replay, byte for byte, as text anyone can fly.
    auto replay = client.Get(replayPath.c_str());
    ASSERT_TRUE(replay);
    EXPECT_EQ(replay->status, 200);
    EXPECT_EQ(replay->body, text);
    EXPECT_EQ(replay->get_header_value("Content-Type").rfind("text/plain", 0), 0u);

    // Seed boards, read with and without a limit.
    json seedStart = Parse(Start(client, json{{"board", "seed"}, {"seed", 4294967295u}}));
    // This is the largest seed that fits 32 bits; the table below sends the next number,
    // 4294967296, and expects a refusal.
    EXPECT_EQ(seedStart["seed"], 4294967295u);
    EXPECT_EQ(seedStart["date"], FormatDate(UtcDateOf(HarnessNowMs())));
    // Asking for a token puts nothing on the board. A board without runs is answered as an empty
    // page, not as an error, and without "own" because no key was sent.
    json empty = ReadBoardJson(client, "/api/v1/boards/seed/4294967295");
    EXPECT_EQ(empty, (json{{"board", "seed-4294967295"}, {"total", 0}, {"entries", json::array()}}));

    // Requests the API does not take.
    struct Bad {
        const char* what;
        // A function and not a result, so each request goes out in the loop below, just before its
        // answer is checked.
        std::function<httplib::Result()> send;
        int status;
    } bad[] = {
        {"a board of another kind", [&] { return Start(client, json{{"board", "weekly"}}); }, 400},
        {"a seed board without its seed", [&] { return Start(client, json{{"board", "seed"}}); }, 400},
        {"a negative seed", [&] { return Start(client, json{{"board", "seed"}, {"seed", -1}}); }, 400},
        {"a seed too large", [&] { return Start(client, json{{"board", "seed"}, {"seed", 4294967296ull}}); }, 400},
        {"a seed as text", [&] { return Start(client, json{{"board", "seed"}, {"seed", "42"}}); }, 400},
        {"a start that is not JSON", [&] { return client.Post("/api/v1/runs/start", "daily", "text/plain"); }, 400},
        {"a limit of 0", [&] { return client.Get("/api/v1/boards/seed/42?limit=0"); }, 400},
        {"a limit over 100", [&] { return client.Get("/api/v1/boards/seed/42?limit=101"); }, 400},
        {"a limit in words", [&] { return client.Get("/api/v1/boards/seed/42?limit=ten"); }, 400},
        {"a date that is not one", [&] { return client.Get("/api/v1/boards/daily/2026-02-30"); }, 400},
        {"a seed that is not one", [&] { return client.Get("/api/v1/boards/seed/x42"); }, 400},
        {"a bad key for the own entry",
         [&] { return client.Get("/api/v1/boards/seed/42", httplib::Headers{{"X-Player-Key", "short"}}); }, 400},
        {"a replay never stored", [&] { return client.Get("/api/v1/replays/99999999"); }, 404},
        {"a replay named by a path", [&] { return client.Get("/api/v1/replays/..%2f..%2fetc%2fpasswd"); }, 404},
        {"an unknown path", [&] { return client.Get("/api/v2/health"); }, 404},
        {"no game pages without --web", [&] { return client.Get("/index.html"); }, 404},
    };
    for (const Bad& b : bad) ExpectRefusal(b.send(), b.status, b.what);

    // Stop returns the exit status after SIGTERM, so 0 means the board shut down by itself. Death
    // by a signal gives 128 plus its number, for example 137 for SIGKILL.
    EXPECT_EQ(server->Stop(), 0) << server->Log();
}

// Each case spoils one thing in an otherwise good submission and expects the status for just that.
// One good run goes in before the refusals and one after, so the final counts show that nothing
// between them was stored.
TEST(BoardServer, RefusesEachBadSubmissionAndStoresNothing)
{
    auto server = NewServer("refusals");
    server->Start();
    httplib::Client client = server->Client();
    // Read after Start, when the board has already made its secret or found it in the database, so
    // both sides sign with the same one.
    const std::string secret = BoardSecret(BoardDatabase());
    const uint32_t seed = 777001;
    const std::string board = SeedBoardName(seed);

    // Tokens first, so the short runs below have been flown by the time they are sent.
    std::vector<std::string> tokens;
    for (int i = 0; i < 32; i++) tokens.push_back(StartToken(client, seed));
    // Hands out every token once, in order of issue. The test takes 17 of the 32; if new cases
    // used them all up, at() would throw.
    size_t nextToken = 0;
    auto token = [&] { return tokens.at(nextToken++); };
    // The last token is the newest, so once a run fits its age it fits the age of all the others.
    const int64_t issued = IssuedMs(tokens.back());
    const Replay idle = IdleRun(seed);
    const std::string text = EncodeReplay(idle);
    WaitFlown(issued, idle.steps.size());
    const Replay longRun = PilotRun(seed, 4);
    // Sent at once with a fresh token, it must be seconds too soon, even on a slow machine.
    ASSERT_GT(static_cast<int64_t>(longRun.steps.size()) * 1000 / stepsPerSecond, networkMarginMs + 5000)
        << "the pilot's run is too short for the speed check";

    struct Accepted {
        std::string key, player, replay;
    };
    std::vector<Accepted> accepted;
    // Notes each accepted run in the order of sending. The end of the test relies on that order,
    // since equal runs rank by arrival.
    auto accept = [&](const std::string& who, const std::string& player) {
        const std::string key = PlayerKey(who);
        auto res = Submit(client, SubmissionBody(token(), player, key, text), NextAddress());
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 201) << res->body;
        accepted.push_back({key, player, Parse(res)["replay"]});
    };
    accept("first", "FIRST");

    // This token was spent by the accepted run just above, so it is genuine and fresh, and only
    // its second use can be refused.
    const std::string reused = tokens.at(0);
    // A well-formed key for the refused cases, so that the key is not the reason for a refusal,
    // except in the case that replaces it.
    const std::string key = PlayerKey("refused");
    // A daily run begun five minutes before the end of the day before yesterday.
    const int pastDay = UtcDateOf(issued - 2 * 86400000LL);
    // The issue time is the start of that day plus 24 hours minus 300,000 ms, which is 23:55 UTC.
    // The token is also old, yet the case expects the word "closed": a refusal for its age alone
    // would not pass.
    const std::string pastDayToken = MintToken(secret, BoardKind::DAILY, DailySeedOf(pastDay), pastDay,
                                               UtcDayStartMs(pastDay) + 86400000LL - 5 * 60000);
    // Signed with the right secret and one minute older than the lifetime, so only its age can be
    // refused.
    const std::string staleToken = MintToken(secret, BoardKind::SEED, seed, UtcDateOf(issued), issued - tokenLifetimeMs - 60000);
    // One hour ahead of the newest token, with a good signature.
    const std::string futureToken = MintToken(secret, BoardKind::SEED, seed, UtcDateOf(issued), issued + 3600000);
    // The fields are plausible and recent, and only the secret behind the signature differs.
    const std::string foreignToken = MintToken(NewSecret(), BoardKind::SEED, seed, UtcDateOf(issued), issued - 60000);
    // The line end belongs to the search text, so the whole number is matched: "sectors 1" would
    // otherwise also be found at the front of "sectors 12".
    const std::string sectorsLine = "sectors " + std::to_string(idle.sectors) + "\n";
    const Replay otherSeed = IdleRun(seed + 1);

    // A case is sent either as its JSON body or, when that is null, as raw text, which allows
    // requests that are not JSON at all.
    struct Case {
        const char* what;
        int status;
        json body;  // null: sent as the raw text below
        std::string raw = "";
        const char* says = "";  // a word the sentence holds
    } cases[] = {
        // The replay.
        {"a damaged replay", 422, SubmissionBody(token(), "P", key, text.substr(0, text.size() / 2))},
        {"a foreign file", 422, SubmissionBody(token(), "P", key, "GIF89a\x01\x00")},
        {"a replay relabelled with another seed", 422,
         SubmissionBody(token(), "P", key, Relabel(text, "seed " + std::to_string(seed) + "\n",
                                                   "seed " + std::to_string(seed + 1) + "\n"))},
        {"a replay relabelled with another version", 422,
         SubmissionBody(token(), "P", key, Relabel(text, std::string("game ") + AcceptedGameVersion(), "game 9.9.9"))},
        {"a replay written otherwise than the game writes it", 422,
         SubmissionBody(token(), "P", key, Relabel(text, "sensitivity 0x1p+0\n", "sensitivity 1.0\n"))},
        {"a replay that claims more than it flies", 422,
         SubmissionBody(token(), "P", key,
                        Relabel(text, sectorsLine, "sectors " + std::to_string(idle.sectors + 5) + "\n"))},
        {"a good replay of another seed than its token's", 422,
         SubmissionBody(token(), "P", key, EncodeReplay(otherSeed))},
        // The token.
        {"a token this board never issued", 403, SubmissionBody("1.seed.1.2.3.4.5", "P", key, text)},
        {"a token signed with another secret", 403, SubmissionBody(foreignToken, "P", key, text)},
        {"a token whose seed was changed", 403,
         SubmissionBody([&] {
             std::string t = token();
             // The dots on both sides tie the match to the seed's field. Old and new text are both
             // 8 characters long, so nothing but the seed changes and the signature no longer fits
             // it.
             return t.replace(t.find(".777001."), 8, ".777002.");
         }(), "P", key, text)},
        {"a reused token", 409, SubmissionBody(reused, "P", key, text), "", "used"},
        {"a token past its lifetime", 403, SubmissionBody(staleToken, "P", key, text), "", "expired"},
        {"a token from the future", 403, SubmissionBody(futureToken, "P", key, text)},
        {"a daily board past its day and grace", 403,
         SubmissionBody(pastDayToken, "P", key, EncodeReplay(IdleRun(DailySeedOf(pastDay)))), "", "closed"},
        {"a run too fast for its token", 422,
         SubmissionBody(StartToken(client, seed), "P", key, EncodeReplay(longRun)), "", "sooner"},
        // The player.
        {"an empty name", 400, SubmissionBody(token(), "", key, text)},
        {"a name of 17", 400, SubmissionBody(token(), "ABCDEFGHIJKLMNOPQ", key, text)},
        {"a name in lower case", 400, SubmissionBody(token(), "ace", key, text)},
        {"a name with markup", 400, SubmissionBody(token(), "<B>", key, text)},
        {"a key too short", 400, SubmissionBody(token(), "P", "abc", text)},
        // The request.
        {"a body that is not JSON", 400, json(), "token=1&player=P"},
        {"JSON nested a hundred thousand deep", 400, json(), std::string(100000, '[') + std::string(100000, ']')},
        {"a body that is a JSON array", 400, json(), "[1, 2, 3]"},
        {"a replay that is not a string", 400, json{{"token", "t"}, {"player", "P"}, {"key", key}, {"replay", 5}}},
        {"no token", 400, json{{"player", "P"}, {"key", key}, {"replay", text}}},
    };
    for (const Case& c : cases) {
        // Every case names a new address; otherwise the later ones would reach the limit of a
        // minute and get 429 in place of their own status.
        httplib::Result res = c.body.is_null()
                                  ? client.Post("/api/v1/runs", httplib::Headers{{"X-Forwarded-For", NextAddress()}},
                                                c.raw, "application/json")
                                  : Submit(client, c.body, NextAddress());
        ExpectRefusal(res, c.status, c.what);
        if (res) {
            // An empty word is found at position 0, so a case that asks for no word passes here.
            EXPECT_NE(Parse(res).value("error", "").find(c.says), std::string::npos) << c.what << ": " << res->body;
        }
    }

    // Over 256 KiB, refused whole.
    json big = SubmissionBody(token(), "P", key, text + std::string(bodyMaxBytes, 'x'));
    ExpectRefusal(Submit(client, big, NextAddress()), 413, "a body over 256 KiB");

    // The 31st submission within a minute from one address, whatever the first thirty were.
    for (int i = 0; i < submissionsPerMinute; i++) {
        auto res = client.Post("/api/v1/runs", httplib::Headers{{"X-Forwarded-For", "203.0.113.7"}}, "{}",
                               "application/json");
        // Each of these is refused with 400 and still counts towards the limit, which the next
        // submission shows: it is good in every part and gets 429.
        ASSERT_TRUE(res && res->status == 400) << i;
    }
    // NextAddress never gives this address, so only the loop above has counted against it.
    ExpectRefusal(Submit(client, SubmissionBody(token(), "LIMITED", PlayerKey("limited"), text), "203.0.113.7"), 429,
                  "the 31st submission in a minute");

    // The same key pattern, replay and seed as the first run: after all the refusals the board
    // still takes a good submission.
    accept("last", "LAST");

    // The board holds exactly the two runs it took, and the other seed's none.
    json page = ReadBoardJson(client, "/api/v1/boards/seed/" + std::to_string(seed));
    ASSERT_EQ(page["total"], accepted.size()) << page.dump();
    ASSERT_EQ(page["entries"].size(), accepted.size());
    for (size_t i = 0; i < accepted.size(); i++) {
        EXPECT_EQ(page["entries"][i]["player"], accepted[i].player);
        EXPECT_EQ(page["entries"][i]["rank"], i + 1);  // equal runs: the earlier first
        EXPECT_EQ(page["entries"][i]["replay"], accepted[i].replay);
    }
    // Two rows with two different tokens. This also catches a run that was stored but does not
    // show on the board's page.
    EXPECT_EQ(StoredRuns(board), std::make_pair(2, 2));
    EXPECT_EQ(StoredRuns(SeedBoardName(seed + 1)), std::make_pair(0, 0));
    EXPECT_EQ(ReadBoardJson(client, "/api/v1/boards/seed/" + std::to_string(seed + 1))["total"], 0);
    EXPECT_EQ(ReadBoardJson(client, "/api/v1/boards/daily/" + FormatDate(pastDay))["total"], 0);
    EXPECT_EQ(server->Stop(), 0) << server->Log();
}

TEST(BoardServer, ImprovesAnEntryOnlyWithItsOwnKey)
{
    auto server = NewServer("best");
    server->Start();
    httplib::Client client = server->Client();
    const std::string secret = BoardSecret(BoardDatabase());
    const uint32_t seed = 14452;
    // Runs of a few sectors take many seconds; their tokens are dated as if asked
    // for when the runs began.
    auto submit = [&](const std::string& who, const std::string& player, const Replay& run) {
        const int64_t now = HarnessNowMs();
        std::string t = MintToken(secret, BoardKind::SEED, seed, UtcDateOf(now), now - static_cast<int64_t>(run.steps.size()) * 1000 / 60);
        auto res = Submit(client, SubmissionBody(t, player, PlayerKey(who), EncodeReplay(run)), NextAddress());
        return Parse(res);
    };
    // Runs of four different results, each flown by a hand of its own (a run that
    // follows another would be refused as its copy): the pilot lets go after a few
    // sectors, and the ship may pass a gate or two more on its own.
    std::map<int, Replay> bySectors;
    for (int target = 1; target <= 12 && bySectors.size() < 4; target++) {
        Replay run = HandRun(seed, target, 100u + static_cast<uint32_t>(target));
        bySectors.emplace(run.sectors, run);
    }
    ASSERT_EQ(bySectors.size(), 4u);
    auto it = bySectors.begin();
    const Replay one = (it++)->second, three = (it++)->second, five = (it++)->second, seven = it->second;
    const Replay bobs = HandRun(seed, 1, 999u);
    ASSERT_LT(bobs.sectors, three.sectors);

    json a = submit("alice", "ALICE", three);
    EXPECT_EQ(a["rank"], 1);
    EXPECT_EQ(a["best"], true);
    EXPECT_FALSE(a.contains("above")) << a.dump();  // nothing above the first
    json worse = submit("alice", "ALICE", one);
    EXPECT_EQ(worse["best"], false);
    EXPECT_EQ(worse["sectors"], one.sectors);  // the run's own result
    EXPECT_EQ(worse["rank"], 1);               // the entry's rank
    json impostor = submit("mallory", "ALICE", five);  // the same name, another key
    EXPECT_EQ(impostor["error"], "This name belongs to another player.");
    json mallory = submit("mallory", "MALLORY", five);
    EXPECT_EQ(mallory["rank"], 1);
    EXPECT_EQ(mallory["of"], 2);
    EXPECT_FALSE(mallory.contains("above")) << mallory.dump();
    json b = submit("bob", "BOB", bobs);  // below Alice's entry
    EXPECT_EQ(b["rank"], 3);
    // The entry just above Bob's is Alice's, not the first.
    EXPECT_EQ(b["above"], (json{{"rank", 2}, {"sectors", three.sectors}})) << b.dump();
    json better = submit("alice", "ALICE 2", seven);
    EXPECT_EQ(better["best"], true);
    EXPECT_EQ(better["rank"], 1);
    EXPECT_FALSE(better.contains("above")) << better.dump();

    json page = ReadBoardJson(client, "/api/v1/boards/seed/14452", PlayerKey("bob"));
    ASSERT_EQ(page["total"], 3) << page.dump();
    std::vector<std::string> order;
    for (const json& e : page["entries"]) order.push_back(e["player"].get<std::string>() + " " + std::to_string(e["sectors"].get<int>()));
    EXPECT_EQ(order, (std::vector<std::string>{"ALICE 2 " + std::to_string(seven.sectors),
                                               "MALLORY " + std::to_string(five.sectors),
                                               "BOB " + std::to_string(bobs.sectors)}));
    EXPECT_EQ(page["own"]["player"], "BOB");
    EXPECT_EQ(page["own"]["rank"], 3);
    EXPECT_EQ(StoredRuns("seed-14452"), std::make_pair(5, 5));
    EXPECT_EQ(server->Stop(), 0);
}

// The game's reference replays (tests/replays, with the line every build prints for
// each in expected.txt): recorded live natively, under Wine and in the browser, by
// the pilot, long, and decided within a hair of an edge. The board takes each that
// the game verifies, with the game's numbers, refuses each that the game refuses,
// and refuses by its size one too large to send.
TEST(BoardServer, AgreesWithTheGameOnItsReferenceReplays)
{
    const std::string dir = Env("DAZO_SOURCE_DIR", DAZO_SOURCE_DIR) + "/tests/replays";
    std::ifstream expected(dir + "/expected.txt");
    if (!expected) GTEST_SKIP() << "no reference replays in this tree";
    auto server = NewServer("recorded");
    server->Start();
    httplib::Client client = server->Client();
    const std::string secret = BoardSecret(BoardDatabase());
    int taken = 0, refused = 0, tooLarge = 0, copies = 0;
    // Runs made from one another (the graze pairs differ in one step) are copies on
    // their board: the board keeps the first and refuses the rest.
    std::vector<Replay> takenRuns;
    auto copiesTaken = [&](const std::string& text) {
        Replay run;
        std::string error;
        if (!DecodeReplay(text, run, error)) return false;
        // As the board finds them: a copy shares an index key with what it copies.
        const std::vector<uint64_t> keys = CopyKeys(run);
        for (const Replay& earlier : takenRuns) {
            bool sharesKey = false;
            for (uint64_t key : CopyKeys(earlier))
                sharesKey = sharesKey || std::count(keys.begin(), keys.end(), key) > 0;
            if (sharesKey && CopiesRun(run, earlier)) return true;
        }
        return false;
    };
    std::string line;
    while (std::getline(expected, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        const std::string file = line.substr(0, tab), verdict = line.substr(tab + 1);
        const std::string text = ReadWholeFile(dir + "/" + file);
        ASSERT_FALSE(text.empty()) << file;
        int sectors = -1, step = -1;
        unsigned seed = 0;
        const bool verifies =
            sscanf(verdict.c_str(), "replay: %d sectors, detected at step %d, seed %u", &sectors, &step, &seed) == 3;
        // A token for the seed the line names (or any, for a refusal), issued as the run began.
        const int64_t now = HarnessNowMs();
        const std::string t = MintToken(secret, BoardKind::SEED, verifies ? seed : 1u, UtcDateOf(now),
                                        now - static_cast<int64_t>(std::max(step, 0)) * 1000 / 60 - 1000);
        // A name for each: a name belongs to the first key that ranked with it.
        const std::string body =
            SubmissionBody(t, "REC" + std::to_string(taken + refused + tooLarge + copies), PlayerKey(file), text)
                .dump();
        auto res = client.Post("/api/v1/runs", httplib::Headers{{"X-Forwarded-For", NextAddress()}}, body,
                               "application/json");
        ASSERT_TRUE(res) << file;
        if (body.size() > bodyMaxBytes) {
            ExpectRefusal(res, 413, file);
            tooLarge++;
        } else if (!verifies) {
            ExpectRefusal(res, 422, file + " (" + verdict + ")");
            refused++;
        } else if (copiesTaken(text)) {
            ExpectRefusal(res, 409, file + " (a copy)");
            EXPECT_EQ(Parse(res).value("error", ""), "This run copies one already on the board.") << file;
            copies++;
        } else {
            ASSERT_EQ(res->status, 201) << file << ": " << res->body;
            json accepted = Parse(res);
            EXPECT_EQ(accepted["board"], SeedBoardName(seed)) << file;
            EXPECT_EQ(accepted["sectors"], sectors) << file;
            EXPECT_EQ(accepted["steps"], step) << file;
            auto back = client.Get(accepted["replay"].get<std::string>().c_str());
            ASSERT_TRUE(back);
            EXPECT_EQ(back->body, text) << file;
            Replay run;
            std::string error;
            if (DecodeReplay(text, run, error)) takenRuns.push_back(run);
            taken++;
        }
    }
    printf("reference replays: %d taken, %d refused as the game refuses them, %d as copies, %d over %zu KiB\n", taken,
           refused, copies, tooLarge, bodyMaxBytes / 1024);
    EXPECT_GT(taken, 0);
    EXPECT_EQ(server->Stop(), 0);
}

// Clients that start runs, read the top ten and submit, for a bounded time, against
// one instance (SQLite) or two on one database (PostgreSQL). Halfway one instance is
// killed with -9 and started again. Afterwards the board holds every run whose 201
// was sent, each once, and both instances show the same board.
TEST(BoardServer, KeepsEveryAcceptedRunThroughLoadAndACrash)
{
    const int clients = std::atoi(Env("BOARD_LOAD_CLIENTS", "32").c_str());
    const int seconds = std::atoi(Env("BOARD_LOAD_SECONDS", "30").c_str());
    std::vector<std::unique_ptr<BoardServer>> servers;
    servers.push_back(NewServer("load_a"));
    if (IsPostgres()) servers.push_back(NewServer("load_b"));
    for (auto& s : servers) s->Start();

    // Short runs on a few seeds, each board shared by several clients.
    constexpr uint32_t firstSeed = 500000;
    constexpr int seeds = 8;
    std::vector<std::string> texts;
    std::vector<size_t> steps;
    for (int i = 0; i < seeds; i++) {
        Replay run = IdleRun(firstSeed + i);
        texts.push_back(EncodeReplay(run));
        steps.push_back(run.steps.size());
    }

    struct Sent {
        std::string key, replay;  // replay: the path answered, empty when no answer came
        int seed;
    };
    std::mutex lock;
    std::vector<Sent> accepted, unknown;
    std::map<int, int> statuses;
    std::atomic<int> reads{0}, readFailures{0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::atomic<bool> crashed{false};

    std::vector<std::thread> threads;
    for (int c = 0; c < clients; c++) {
        threads.emplace_back([&, c] {
            for (int n = 0; std::chrono::steady_clock::now() < deadline; n++) {
                BoardServer& server = *servers[static_cast<size_t>(c + n) % servers.size()];
                httplib::Client client = server.Client();
                const int s = (c + n) % seeds;
                auto started = Start(client, json{{"board", "seed"}, {"seed", firstSeed + s}});
                if (!started || started->status != 200) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the instance is down
                    continue;
                }
                const std::string t = Parse(started)["token"];
                auto top = client.Get(("/api/v1/boards/seed/" + std::to_string(firstSeed + s) + "?limit=10").c_str());
                reads++;
                if (!top || top->status != 200) readFailures++;
                WaitFlown(IssuedMs(t), steps[static_cast<size_t>(s)]);
                const std::string key = PlayerKey("load " + std::to_string(c) + " " + std::to_string(n));
                // A name of its own: a name belongs to the first key that ranked with it.
                const std::string name = "C" + std::to_string(c) + "N" + std::to_string(n);
                auto res = Submit(client, SubmissionBody(t, name, key, texts[static_cast<size_t>(s)]), NextAddress());
                std::lock_guard<std::mutex> hold(lock);
                if (!res) {
                    unknown.push_back({key, "", s});
                    continue;
                }
                statuses[res->status]++;
                if (res->status == 201) accepted.push_back({key, Parse(res)["replay"], s});
            }
        });
    }
    std::thread crash([&] {
        std::this_thread::sleep_for(std::chrono::seconds(seconds) / 2);
        servers[0]->Kill();
        crashed = true;
        servers[0]->Start();
    });
    for (auto& t : threads) t.join();
    crash.join();
    ASSERT_TRUE(crashed);

    printf("load: %d clients, %d s, %zu instance(s): %zu accepted, %zu unanswered at the crash, %d top-10 reads"
           " (%d failed at the crash)\n",
           clients, seconds, servers.size(), accepted.size(), unknown.size(), reads.load(), readFailures.load());
    for (const auto& [status, count] : statuses) printf("  status %d: %d\n", status, count);
    // Only 201s: every refusal here would be a fault.
    EXPECT_EQ(statuses.size(), 1u);
    EXPECT_GT(accepted.size(), static_cast<size_t>(clients));

    // Every run with a 201 is on its board (each had a key of its own), once.
    std::map<int, int> acceptedOn, unknownOn;
    for (const Sent& a : accepted) acceptedOn[a.seed]++;
    for (const Sent& u : unknown) unknownOn[u.seed]++;
    httplib::Client a = servers[0]->Client();
    for (const Sent& sent : accepted) {
        json page = ReadBoardJson(a, "/api/v1/boards/seed/" + std::to_string(firstSeed + sent.seed) + "?limit=1", sent.key);
        ASSERT_TRUE(page["own"].is_object()) << "lost: " << sent.replay;
        EXPECT_EQ(page["own"]["replay"], sent.replay);
    }
    for (int s = 0; s < seeds; s++) {
        const std::string board = SeedBoardName(firstSeed + s);
        const auto [runs, tokens] = StoredRuns(board);
        EXPECT_EQ(runs, tokens) << board << ": a token stored twice";
        EXPECT_GE(runs, acceptedOn[s]) << board;
        EXPECT_LE(runs, acceptedOn[s] + unknownOn[s]) << board << ": runs nobody sent";
        json page = ReadBoardJson(a, "/api/v1/boards/seed/" + std::to_string(firstSeed + s) + "?limit=100");
        EXPECT_EQ(page["total"], runs) << board;
        // Every instance shows the same board.
        for (size_t i = 1; i < servers.size(); i++) {
            httplib::Client other = servers[i]->Client();
            EXPECT_EQ(ReadBoardJson(other, "/api/v1/boards/seed/" + std::to_string(firstSeed + s) + "?limit=100"), page)
                << board;
        }
    }
    for (auto& s : servers) EXPECT_EQ(s->Stop(), 0) << s->Log();
}

// With PostgreSQL: the database stopped under a running board, then started again.
TEST(BoardServer, AnswersServiceUnavailableWhileTheDatabaseIsAway)
{
    // Both commands are needed: a test that could stop the database but not start it would leave
    // the others without one.
    const std::string stop = Env("BOARD_DB_STOP"), start = Env("BOARD_DB_START");
    if (stop.empty() || start.empty()) GTEST_SKIP() << "no way to stop this database (BOARD_DB_STOP, BOARD_DB_START)";
    auto server = NewServer("database_away");
    server->Start();
    httplib::Client client = server->Client();
    const uint32_t seed = 880001;
    // The token is taken and its flight waited out while the database still runs, so the refusal
    // below can only come from the missing database.
    const std::string t = StartToken(client, seed);
    const Replay run = IdleRun(seed);
    WaitFlown(IssuedMs(t), run.steps.size());

    ASSERT_EQ(std::system(stop.c_str()), 0) << stop;
    ExpectRefusal(client.Get("/api/v1/health"), 503, "health without the database");
    ExpectRefusal(Submit(client, SubmissionBody(t, "AWAY", PlayerKey("away"), EncodeReplay(run)), NextAddress()), 503,
                  "a submission without the database");
    ExpectRefusal(client.Get("/api/v1/boards/seed/880001"), 503, "a board without the database");
    // Losing the database must not end the process; it goes on answering.
    EXPECT_TRUE(server->Running()) << server->Log();
    const std::string log = server->Log();
    // The wording of this log line, and of the one about its return further down, is part of the
    // test: change either in the board and it must change here.
    EXPECT_NE(log.find("the database is unavailable, answering 503 until it returns"), std::string::npos) << log;

    ASSERT_EQ(std::system(start.c_str()), 0) << start;
    bool back = false;
    // Up to 300 tries, 100 ms apart, so the board has at least 30 seconds to notice that the
    // database is back.
    for (int i = 0; i < 300 && !back; i++) {
        auto res = client.Get("/api/v1/health");
        back = res && res->status == 200;
        if (!back) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(back) << server->Log();
    // The token of before still works: nothing was stored while the database was away.
    auto res = Submit(client, SubmissionBody(t, "BACK", PlayerKey("away"), EncodeReplay(run)), NextAddress());
    ASSERT_TRUE(res);
    // Had the refused submission marked the token as used, this would be 409.
    EXPECT_EQ(res->status, 201) << res->body;
    EXPECT_NE(server->Log().find("the database answers again; service resumed"), std::string::npos) << server->Log();
    EXPECT_EQ(server->Stop(), 0);
}

// A client cannot pass for many by naming addresses in X-Forwarded-For: only a
// proxy given by --trust-proxy may.
TEST(BoardServer, CountsAClientsOwnAddressWithoutATrustedProxy)
{
    auto server = NewServer("untrusted");
    // Must come before Start, which decides there whether to pass --trust-proxy.
    server->DistrustLoopback();
    server->Start();
    httplib::Client client = server->Client();
    for (int i = 0; i < submissionsPerMinute; i++) {
        auto res = client.Post("/api/v1/runs", httplib::Headers{{"X-Forwarded-For", NextAddress()}}, "{}",
                               "application/json");
        // The other tests name an address with each submission, so this loop is what fills the
        // count of the loopback peer itself.
        ASSERT_TRUE(res && res->status == 400) << i;
    }
    ExpectRefusal(client.Post("/api/v1/runs", httplib::Headers{{"X-Forwarded-For", NextAddress()}}, "{}",
                              "application/json"),
                  429, "the 31st from one peer, each naming another address");
    EXPECT_EQ(server->Stop(), 0);
}

// --web serves the browser build on the board's own origin, and nothing outside it.
TEST(BoardServer, ServesTheBrowserBuildFromItsDirectoryOnly)
{
    // The board is given only the web directory; secret.txt lies one level above it, where the
    // paths below try to reach.
    const std::string root = WorkDir() + "/site";
    std::filesystem::create_directories(root + "/web");
    std::ofstream(root + "/web/index.html") << "<!doctype html><title>Dazo</title>";
    // The length is given because the text begins with a zero byte, at which a plain C string
    // would end and leave the file empty.
    std::ofstream(root + "/web/dazo.wasm") << std::string("\0asm\1\0\0\0", 8);
    std::ofstream(root + "/secret.txt") << "outside";
    auto server = NewServer("web", {"--web", root + "/web"});
    server->Start();
    httplib::Client client = server->Client();
    for (const char* path : {"/", "/index.html"}) {
        auto page = client.Get(path);
        ASSERT_TRUE(page) << path;
        EXPECT_EQ(page->status, 200) << path;
        EXPECT_EQ(page->body, "<!doctype html><title>Dazo</title>") << path;
        EXPECT_EQ(page->get_header_value("Content-Type"), "text/html") << path;
    }
    auto wasm = client.Get("/dazo.wasm");
    ASSERT_TRUE(wasm);
    EXPECT_EQ(wasm->status, 200);
    EXPECT_EQ(wasm->get_header_value("Content-Type"), "application/wasm");
    // The pages do not hide the API, though both are served from the same root.
    auto api = client.Get("/api/v1/health");
    ASSERT_TRUE(api && api->status == 200);
    for (const char* path : {"/../secret.txt", "/%2e%2e/secret.txt", "/..%2fsecret.txt", "/web/../../secret.txt",
                             "//secret.txt", "/%2e%2e%2fsecret.txt"}) {
        auto res = client.Get(path);
        // No answer is accepted too: what matters is that no request succeeds or brings back the
        // word written to secret.txt.
        if (res) {
            EXPECT_NE(res->status, 200) << path;
            EXPECT_EQ(res->body.find("outside"), std::string::npos) << path;
        }
    }
    EXPECT_EQ(server->Stop(), 0);
}

// ---------------------------------------------------------------------------------
// The edge: what a client may do to the server's sockets, and what comes of it.

// A plain TCP connection to the server from a loopback address of the test's choosing
// (127.0.0.0/8 is all loopback), for requests no HTTP client would send.
class RawConnection {
public:
    RawConnection(int port, const std::string& from = "127.0.0.1")
    {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in source = {};
        source.sin_family = AF_INET;
        inet_pton(AF_INET, from.c_str(), &source.sin_addr);
        bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source);
        sockaddr_in target = {};
        target.sin_family = AF_INET;
        target.sin_port = htons(static_cast<uint16_t>(port));
        target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0;
    }
    ~RawConnection()
    {
        if (fd >= 0) close(fd);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return connected; }
    // False once the server has closed its side or reset the connection.
    bool Send(const std::string& data)
    {
        size_t at = 0;
        while (at < data.size()) {
            const ssize_t n = send(fd, data.data() + at, data.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return false;
            at += static_cast<size_t>(n);
        }
        return true;
    }
    // Reads until the server closes, or one whole answer (by its Content-Length) has
    // come, or `waitMs` pass with nothing. `closed` tells which.
    std::string ReadAnswer(int waitMs, bool& closed)
    {
        closed = false;
        for (;;) {
            const size_t end = got.find("\r\n\r\n");
            if (end != std::string::npos) {
                size_t length = 0;
                const size_t at = Lower(got.substr(0, end)).find("content-length:");
                if (at != std::string::npos) length = std::stoul(got.substr(at + 15));
                if (got.size() >= end + 4 + length) {
                    std::string answer = got.substr(0, end + 4 + length);
                    got.erase(0, end + 4 + length);
                    return answer;
                }
            }
            if (!Wait(waitMs)) return "";
            char piece[65536];
            const ssize_t n = recv(fd, piece, sizeof piece, 0);
            if (n <= 0) {
                closed = true;
                std::string rest = got;
                got.clear();
                return rest;
            }
            got.append(piece, static_cast<size_t>(n));
        }
    }
    // Whether the server has closed the connection (within `waitMs`), reading and
    // dropping anything before the end.
    bool ClosedWithin(int waitMs)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (std::chrono::steady_clock::now() < until) {
            if (!Wait(100)) continue;
            char piece[4096];
            const ssize_t n = recv(fd, piece, sizeof piece, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return true;
            if (n > 0) got.append(piece, static_cast<size_t>(n));
        }
        return false;
    }
    const std::string& Received() const { return got; }
    int Descriptor() const { return fd; }

private:
    static std::string Lower(std::string text)
    {
        for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        return text;
    }
    bool Wait(int waitMs)
    {
        pollfd p = {fd, POLLIN, 0};
        return poll(&p, 1, waitMs) > 0;
    }
    int fd = -1;
    bool connected = false;
    std::string got;
};

// "413" for "HTTP/1.1 413 Payload Too Large...", "none" for no answer.
std::string StatusOf(const std::string& answer)
{
    if (answer.rfind("HTTP/1.", 0) != 0 || answer.size() < 12) return "none";
    return answer.substr(9, 3);
}

// One request on a connection of its own; its status, or "none".
std::string RawStatus(int port, const std::string& request, const std::string& from = "127.0.0.1")
{
    RawConnection connection(port, from);
    if (!connection.Connected()) return "no connection";
    connection.Send(request);
    bool closed = false;
    return StatusOf(connection.ReadAnswer(30000, closed));
}

// Sends `total` bytes of `piece` after `head` from a thread while the answer is read:
// the status, and whether the server stopped taking them before the end.
std::string StatusWhileSending(int port, const std::string& head, const std::string& piece, uint64_t total,
                               const std::string& tail = "")
{
    RawConnection connection(port);
    if (!connection.Connected()) return "no connection";
    std::atomic<uint64_t> sent{0};
    std::atomic<bool> all{false};
    std::thread sender([&] {
        if (!connection.Send(head)) return;
        while (sent < total) {
            if (!connection.Send(piece)) return;
            sent += piece.size();
        }
        all = connection.Send(tail);
    });
    bool closed = false;
    const std::string status = StatusOf(connection.ReadAnswer(60000, closed));
    // The server closes after its answer; a sender it cut off gets an error at once.
    connection.ClosedWithin(30000);
    shutdown(connection.Descriptor(), SHUT_RDWR);
    sender.join();
    return status + (all ? ", all of it read" : ", cut off");
}

// Connections that each begin a request and then trickle a header byte at a time
// from `sources` (round robin), while `probe` runs. Afterwards each has been turned
// away with a 503 or held until the request's deadline (408).
std::string SlowClients(int port, const std::vector<std::string>& sources, int count,
                        const std::function<std::string()>& probe)
{
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < count; i++) {
        slow.push_back(std::make_unique<RawConnection>(port, sources[static_cast<size_t>(i) % sources.size()]));
        slow.back()->Send("GET /api/v1/health HTTP/1.1\r\nHost: board\r\nX-Slow: ");
    }
    std::atomic<bool> probing{true};
    std::thread trickle([&] {
        while (probing) {
            for (auto& s : slow) s->Send("x");
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    const std::string probes = probe();
    int refused = 0, held = 0, open = 0;
    for (auto& s : slow) {
        if (!s->ClosedWithin(30000)) {
            open++;
        } else if (StatusOf(s->Received()) == "503") {
            refused++;
        } else if (StatusOf(s->Received()) == "408") {
            held++;  // until the request's deadline
        }
    }
    probing = false;
    trickle.join();
    return "held " + std::to_string(held) + ", refused " + std::to_string(refused) + ", open " + std::to_string(open) +
           ", " + probes;
}

// Health probes on fresh connections from 127.0.0.1: how many were answered 200.
std::string HealthProbes(BoardServer& server, int count)
{
    int answered = 0;
    for (int i = 0; i < count; i++) {
        httplib::Client client = server.Client();
        client.set_read_timeout(10);
        auto res = client.Get("/api/v1/health");
        if (res && res->status == 200) answered++;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "probes " + std::to_string(answered) + "/" + std::to_string(count);
}

// The hashed client address of the access-log line of a request for `path`.
std::string LoggedClient(BoardServer& server, const std::string& path)
{
    for (int attempt = 0; attempt < 100; attempt++) {
        std::istringstream log(server.Log());
        std::string line, found;
        while (std::getline(log, line))
            if (line.find(" " + path + " ") != std::string::npos && line.find(" client ") != std::string::npos)
                found = line.substr(line.rfind(' ') + 1);
        if (!found.empty()) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "not logged";
}

// Which address the server takes a request for: the logged hash of a request with
// these X-Forwarded-For lines from `from`, named by the plain request from a peer of
// its own that gives the same hash.
std::string ClientNamed(BoardServer& server, const std::vector<std::string>& forwardedLines,
                        const std::vector<std::string>& candidates, const std::string& from = "127.0.0.1")
{
    static int n = 0;
    const std::string path = "/api/v1/who-" + std::to_string(++n);
    std::string request = "GET " + path + " HTTP/1.1\r\nHost: board\r\n";
    for (const std::string& line : forwardedLines) request += "X-Forwarded-For: " + line + "\r\n";
    RawStatus(server.Port(), request + "Connection: close\r\n\r\n", from);
    const std::string hash = LoggedClient(server, path);
    for (const std::string& candidate : candidates) {
        const std::string named = "/api/v1/who-" + std::to_string(++n);
        RawStatus(server.Port(),
                  "GET " + named + " HTTP/1.1\r\nHost: board\r\nX-Forwarded-For: " + candidate + "\r\n\r\n");
        if (LoggedClient(server, named) == hash) return candidate;
    }
    return "none of them (" + hash + ")";
}

// A series' value in /metrics' text (a line of its own, never its # HELP), or 0.
long MetricValue(const std::string& metrics, const std::string& series)
{
    const size_t at = ("\n" + metrics).find("\n" + series + " ");
    return at == std::string::npos ? 0 : std::stol(metrics.substr(at + series.size() + 1));
}

// A short run stored on a seed board of its own: its replay's path.
std::string StoredReplayPath(BoardServer& server, uint32_t seed)
{
    httplib::Client client = server.Client();
    const std::string t = StartToken(client, seed);
    const Replay run = IdleRun(seed);
    WaitFlown(IssuedMs(t), run.steps.size());
    auto res = Submit(client, SubmissionBody(t, "CACHED", PlayerKey("cached"), EncodeReplay(run)), NextAddress());
    if (!res || res->status != 201) return "";
    return Parse(res)["replay"];
}

// A read and then the same with its ETag: the two statuses, the Cache-Control and
// whether the second had no body.
std::string CachedRead(BoardServer& server, const std::string& path, const httplib::Headers& extra = {})
{
    httplib::Client client = server.Client();
    auto first = client.Get(path.c_str(), extra);
    if (!first) return "no answer";
    const std::string etag = first->get_header_value("ETag");
    httplib::Headers again = extra;
    again.emplace("If-None-Match", etag);
    auto second = client.Get(path.c_str(), again);
    if (!second) return "no second answer";
    const bool strong = etag.size() > 2 && etag.front() == '"' && etag.rfind("W/", 0) != 0;
    return std::to_string(first->status) + " " + first->get_header_value("Cache-Control") +
           (strong ? ", strong ETag" : ", no strong ETag") + ", then " + std::to_string(second->status) +
           (second->body.empty() ? " empty" : " with a body");
}

// One table: each row a request or connection pattern, what the server must answer,
// and the bound on its peak memory afterwards. One server serves them all (the
// browser build's files, a metrics listener, shortened deadlines, 127.0.0.1 and
// 192.0.2.1 as trusted proxies), so a row also shows the server outlived the rows
// before it.
TEST(BoardServer, HoldsItsEdgeAgainstEachRequestAndConnectionPattern)
{
    const std::string root = WorkDir() + "/edge";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root + "/web/sub");
    std::ofstream(root + "/web/index.html") << "<!doctype html><title>Dazo</title>";
    constexpr size_t wasmBytes = 4 * 1024 * 1024;
    {
        std::ofstream wasm(root + "/web/dazo.wasm", std::ios::binary);
        std::string block(1024 * 1024, '\x2a');
        for (size_t i = 0; i < wasmBytes / block.size(); i++) wasm << block;
    }
    std::ofstream(root + "/outside.txt") << "outside the site";
    std::filesystem::create_symlink(root + "/outside.txt", root + "/web/out.txt");
    std::filesystem::create_symlink("../index.html", root + "/web/sub/in.html");

    // Long enough that opening 200 connections on a busy machine never takes it all.
    constexpr int requestTimeoutMs = 5000;
    constexpr int idleTimeoutMs = 2000;
    const int metricsPort = FreeLoopbackPort();
    auto server = NewServer("edge", {"--web", root + "/web", "--metrics", "127.0.0.1:" + std::to_string(metricsPort),
                                     "--request-timeout-ms", std::to_string(requestTimeoutMs), "--idle-timeout-ms",
                                     std::to_string(idleTimeoutMs), "--trust-proxy", "192.0.2.1"});
    server->Start();
    const int port = server->Port();
    const std::string get = "GET /api/v1/health HTTP/1.1\r\nHost: board\r\n";
    constexpr long memoryBoundKiB = 64 * 1024;

    std::vector<std::string> manyAddresses;
    for (int i = 10; i < 210; i++) manyAddresses.push_back("127.0.0." + std::to_string(i));

    struct Row {
        const char* pattern;
        std::function<std::string()> run;
        std::string expected;
        long memoryKiB;
    } rows[] = {
        {"2,000 Range parts on a file",
         [&] {
             std::string range = "bytes=0-";
             for (int i = 1; i < 2000; i++) range += ",0-";
             httplib::Client client = server->Client();
             auto res = client.Get("/dazo.wasm", httplib::Headers{{"Range", range}});
             if (!res) return std::string("no answer");
             return std::to_string(res->status) + (res->body.size() == wasmBytes ? " whole" : " in part");
         },
         "200 whole", memoryBoundKiB},
        {"one Range part",
         [&] {
             httplib::Client client = server->Client();
             auto res = client.Get("/dazo.wasm", httplib::Headers{{"Range", "bytes=10-19"}});
             if (!res) return std::string("no answer");
             return std::to_string(res->status) + " " + std::to_string(res->body.size()) + " " +
                    res->get_header_value("Content-Range");
         },
         "206 10 bytes 10-19/4194304", memoryBoundKiB},
        {"a Range past the end",
         [&] { return RawStatus(port, "GET /dazo.wasm HTTP/1.1\r\nHost: b\r\nRange: bytes=99999999-\r\n\r\n"); }, "416",
         memoryBoundKiB},
        {"a chunked body of 256 MiB",
         [&] {
             const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
             return StatusWhileSending(port,
                                       "POST /api/v1/runs HTTP/1.1\r\nHost: b\r\nTransfer-Encoding: chunked\r\n\r\n",
                                       chunk, 256ull << 20, "0\r\n\r\n");
         },
         "413, cut off", memoryBoundKiB},
        {"a Content-Length of 256 MiB",
         [&] {
             return StatusWhileSending(port,
                                       "POST /api/v1/runs HTTP/1.1\r\nHost: b\r\nContent-Length: 268435456\r\n\r\n",
                                       std::string(0x10000, 'x'), 256ull << 20);
         },
         "413, cut off", memoryBoundKiB},
        {"2,000,000 headers (80 MiB)",
         [&] {
             return StatusWhileSending(port, get, std::string("X-Many: 0123456789abcdefghijklmnopqrstuvwxyz\r\n"),
                                       2000000ull * 44, "\r\n");
         },
         "431, cut off", memoryBoundKiB},
        {"101 headers",
         [&] {
             std::string request = get;
             for (int i = 0; i < headersMaxCount + 1; i++) request += "X-H" + std::to_string(i) + ": 1\r\n";
             return RawStatus(port, request + "\r\n");
         },
         "431", memoryBoundKiB},
        {"a header line over 8 KiB",
         [&] { return RawStatus(port, get + "X-Long: " + std::string(headerLineMaxBytes, 'a') + "\r\n\r\n"); }, "431",
         memoryBoundKiB},
        {"a request line over 8 KiB",
         [&] {
             return RawStatus(port, "GET /api/v1/replays/" + std::string(requestLineMaxBytes, '1') +
                                        " HTTP/1.1\r\nHost: b\r\n\r\n");
         },
         "414", memoryBoundKiB},
        {"a request line over the whole header's limit",
         [&] { return RawStatus(port, "GET /" + std::string(headersMaxBytes + 1, 'a') + " HTTP/1.1\r\n\r\n"); }, "414",
         memoryBoundKiB},
        {"a request that is not HTTP", [&] { return RawStatus(port, "HELLO\r\n\r\n"); }, "400", memoryBoundKiB},
        {"a wrong method on a route", [&] { return RawStatus(port, "DELETE /api/v1/health HTTP/1.1\r\n\r\n"); }, "405",
         memoryBoundKiB},
        {"/metrics on the public port", [&] { return RawStatus(port, "GET /metrics HTTP/1.1\r\n\r\n"); }, "404",
         memoryBoundKiB},
        {"200 slow connections from one address while probes run",
         [&] { return SlowClients(port, {"127.0.0.2"}, 200, [&] { return HealthProbes(*server, 10); }); },
         "held " + std::to_string(connectionsPerAddressMax) + ", refused " +
             std::to_string(200 - connectionsPerAddressMax) + ", open 0, probes 10/10",
         memoryBoundKiB},
        {"200 slow connections from 200 addresses while probes run",
         [&] { return SlowClients(port, manyAddresses, 200, [&] { return HealthProbes(*server, 10); }); },
         "held 200, refused 0, open 0, probes 10/10", memoryBoundKiB},
        {"a request that never ends, a byte a second",
         [&] {
             RawConnection connection(port, "127.0.0.3");
             connection.Send("GET /api/v1/health HTTP/1.1\r\nHost: b\r\nX-Trickle: ");
             int sent = 0;
             for (; sent < 30; sent++) {
                 if (connection.ClosedWithin(1000)) break;
                 connection.Send("x");
             }
             // Bytes kept coming, a second apart, and it was closed all the same: a time-out
             // that each byte moved on would never close it.
             if (sent < 2 || sent >= 30) return "closed after " + std::to_string(sent) + " bytes";
             return StatusOf(connection.Received()) + ", closed at the deadline";
         },
         "408, closed at the deadline", memoryBoundKiB},
        {"an idle keep-alive connection",
         [&] {
             RawConnection connection(port, "127.0.0.4");
             connection.Send(get + "\r\n");
             bool closed = false;
             const std::string status = StatusOf(connection.ReadAnswer(30000, closed));
             if (closed) return status + ", closed at once";
             return status + (connection.ClosedWithin(30000) ? ", then closed while idle" : ", still open");
         },
         "200, then closed while idle", memoryBoundKiB},
        {"two X-Forwarded-For lines behind a trusted proxy: a spoofed first line",
         [&] {
             return ClientNamed(*server, {"198.51.100.1", "203.0.113.5"}, {"198.51.100.1", "203.0.113.5"});
         },
         "203.0.113.5", memoryBoundKiB},
        {"nginx's shape: the client's claim and the proxy's addition on one line",
         [&] {
             return ClientNamed(*server, {"198.51.100.2, 203.0.113.6"}, {"198.51.100.2", "203.0.113.6"});
         },
         "203.0.113.6", memoryBoundKiB},
        {"two trusted proxies in a row",
         [&] {
             return ClientNamed(*server, {"198.51.100.3, 203.0.113.7", "192.0.2.1"},
                                {"198.51.100.3", "203.0.113.7", "192.0.2.1"});
         },
         "203.0.113.7", memoryBoundKiB},
        {"an untrusted peer naming another client",
         [&] {
             return ClientNamed(*server, {"203.0.113.8"}, {"203.0.113.8", "127.0.0.5"}, "127.0.0.5");
         },
         // The candidates are named through the trusted 127.0.0.1, so the peer's own
         // address is what its request must match.
         "127.0.0.5", memoryBoundKiB},
        {"HAProxy's shape: 31 submissions, each with a new spoofed first line",
         [&] {
             std::string statuses;
             for (int i = 0; i <= submissionsPerMinute; i++) {
                 const std::string body = "{}";
                 const std::string s =
                     RawStatus(port, "POST /api/v1/runs HTTP/1.1\r\nHost: b\r\nX-Forwarded-For: " + NextAddress() +
                                         "\r\nX-Forwarded-For: 203.0.113.99\r\n"
                                         "Content-Length: 2\r\n\r\n" +
                                         body);
                 if (i == submissionsPerMinute || s != "400") statuses += (statuses.empty() ? "" : " ") + s;
             }
             return statuses;
         },
         "429", memoryBoundKiB},
        {"a symbolic link out of --web", [&] { return RawStatus(port, "GET /out.txt HTTP/1.1\r\n\r\n"); }, "404",
         memoryBoundKiB},
        {"a symbolic link inside --web", [&] { return RawStatus(port, "GET /sub/in.html HTTP/1.1\r\n\r\n"); }, "200",
         memoryBoundKiB},
        {"a board read, then again with its ETag",
         [&] { return CachedRead(*server, "/api/v1/boards/seed/9090?limit=10"); },
         "200 public, max-age=1, strong ETag, then 304 empty", memoryBoundKiB},
        {"a board read with a player key, then again with its ETag",
         [&] {
             return CachedRead(*server, "/api/v1/boards/seed/9090", {{"X-Player-Key", PlayerKey("own")}});
         },
         "200 private, max-age=1, strong ETag, then 304 empty", memoryBoundKiB},
        {"a replay, then again with its ETag",
         [&] {
             const std::string path = StoredReplayPath(*server, 9091);
             return path.empty() ? std::string("no replay stored") : CachedRead(*server, path);
         },
         "200 public, max-age=31536000, immutable, strong ETag, then 304 empty", memoryBoundKiB},
        {"/metrics on its own listener, counting five health reads",
         [&] {
             httplib::Client metrics("127.0.0.1", metricsPort);
             const std::string series = "dazo_board_requests_total{route=\"/api/v1/health\",status=\"200\"}";
             auto before = metrics.Get("/metrics");
             if (!before) return std::string("no metrics");
             httplib::Client client = server->Client();
             for (int i = 0; i < 5; i++) client.Get("/api/v1/health");
             auto after = metrics.Get("/metrics");
             if (!after) return std::string("no metrics");
             return std::to_string(before->status) + " " + after->get_header_value("Content-Type") + ", +" +
                    std::to_string(MetricValue(after->body, series) - MetricValue(before->body, series));
         },
         "200 text/plain; version=0.0.4, +5", memoryBoundKiB},
        {"a second instance on the same port",
         [&] {
             const std::string log = WorkDir() + "/edge_second.log";
             std::filesystem::remove(log);
             const pid_t pid = fork();
             if (pid == 0) {
                 int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                 dup2(fd, 2);
                 const std::string binary = Env("DAZO_BOARD_BIN"), listen = "127.0.0.1:" + std::to_string(port),
                                   db = WorkDir() + "/edge_second.sqlite";
                 execl(binary.c_str(), binary.c_str(), "--listen", listen.c_str(), "--db", db.c_str(), nullptr);
                 _exit(127);
             }
             int status = 0;
             waitpid(pid, &status, 0);
             const std::string text = ReadWholeFile(log);
             const long lines = std::count(text.begin(), text.end(), '\n');
             return "exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ", " +
                    std::to_string(lines) + " line" +
                    (text.find("cannot listen on 127.0.0.1:" + std::to_string(port)) != std::string::npos
                         ? ", cannot listen"
                         : ": " + text);
         },
         "exit 1, 1 line, cannot listen", memoryBoundKiB},
    };
    for (const Row& row : rows) {
        const std::string answer = row.run();
        const long peak = server->PeakResidentKiB();
        EXPECT_EQ(answer, row.expected) << row.pattern;
        EXPECT_LE(peak, row.memoryKiB) << row.pattern;
        printf("  %-75s %-50s peak %ld KiB\n", row.pattern, answer.c_str(), peak);
    }
    EXPECT_TRUE(server->Running()) << server->Log();
    EXPECT_EQ(server->Stop(), 0) << server->Log();
}

// With the default deadlines: the connections in all are bounded too. 127.0.0.1 is
// a trusted proxy here, exempt from the limit per address, so one address can fill
// the server; the one past the limit is turned away, and service comes back when
// they close.
TEST(BoardServer, TurnsAwayConnectionsPastItsLimitInAll)
{
    auto server = NewServer("connections_in_all");
    server->Start();
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < connectionsMax; i++) {
        held.push_back(std::make_unique<RawConnection>(server->Port()));
        ASSERT_TRUE(held.back()->Connected()) << i;
    }
    // Each of them answered once, and so accepted and kept alive, before the one past
    // the limit: the I/O threads accept side by side, so connecting in order is not
    // enough to have every one of them open on the server's side.
    for (auto& connection : held) ASSERT_TRUE(connection->Send("GET /api/v1/health HTTP/1.1\r\n\r\n"));
    for (auto& connection : held) {
        bool closed = false;
        ASSERT_EQ(StatusOf(connection->ReadAnswer(30000, closed)), "200");
    }
    EXPECT_EQ(RawStatus(server->Port(), "GET /api/v1/health HTTP/1.1\r\n\r\n"), "503");
    const long peak = server->PeakResidentKiB();
    printf("  %d connections open: peak %ld KiB\n", connectionsMax, peak);
    EXPECT_LE(peak, 64 * 1024);
    held.clear();
    bool back = false;
    for (int i = 0; i < 300 && !back; i++) {
        back = RawStatus(server->Port(), "GET /api/v1/health HTTP/1.1\r\nConnection: close\r\n\r\n") == "200";
        if (!back) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(back);
    EXPECT_EQ(server->Stop(), 0) << server->Log();
}

// SIGTERM while an answer is under way: the answer is still sent, then the server
// exits cleanly. The submission is held in the database by a write transaction of
// the test's own (SQLite takes one writer at a time), which ends after the signal.
TEST(BoardServer, SendsTheAnswersUnderWayWhenStopped)
{
    if (IsPostgres()) GTEST_SKIP() << "the hold is SQLite's one writer";
    const int metricsPort = FreeLoopbackPort();
    auto server = NewServer("drain", {"--metrics", "127.0.0.1:" + std::to_string(metricsPort)});
    server->Start();
    const uint32_t seed = 880101;
    const Replay run = IdleRun(seed);
    const int64_t now = HarnessNowMs();
    const std::string token = MintToken(BoardSecret(BoardDatabase()), BoardKind::SEED, seed, UtcDateOf(now),
                                        now - static_cast<int64_t>(run.steps.size()) * 1000 / 60 - 1000);
    const std::string body = SubmissionBody(token, "DRAIN", PlayerKey("drain"), EncodeReplay(run)).dump();

    std::atomic<bool> release{false}, holding{false};
    std::thread hold([&] {
        auto database = OpenDatabase(BoardDatabase(), 1);
        database->Transaction([&](SqlConnection&) {
            holding = true;
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
    });
    while (!holding) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    RawConnection connection(server->Port());
    connection.Send("POST /api/v1/runs HTTP/1.1\r\nHost: b\r\nX-Forwarded-For: " + NextAddress() +
                    "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    // Read whole and waiting on the database: the server counts it as under way, beside
    // the scrape that asks.
    httplib::Client metrics("127.0.0.1", metricsPort);
    bool underWay = false;
    for (int i = 0; i < 500 && !underWay; i++) {
        auto res = metrics.Get("/metrics");
        underWay = res && MetricValue(res->body, "dazo_board_requests_answering") == 2;
        if (!underWay) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(server->Pid(), SIGTERM);
    release = true;
    hold.join();
    ASSERT_TRUE(underWay) << server->Log();
    bool closed = false;
    const std::string answer = connection.ReadAnswer(30000, closed);
    EXPECT_EQ(StatusOf(answer), "201") << answer << server->Log();
    EXPECT_EQ(server->Stop(), 0) << server->Log();
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The connection tests hold thousands of sockets.
    rlimit files = {};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    if (Env("DAZO_BOARD_BIN").empty()) {
        fprintf(stderr, "set DAZO_BOARD_BIN to the dazo-board to test\n");
        return 2;
    }
    printf("database: %s\n", IsPostgres() ? "postgresql" : BoardDatabase().c_str());
    return RUN_ALL_TESTS();
}
