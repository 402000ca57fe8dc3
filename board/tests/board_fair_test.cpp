// Fair play and the operator's tools, on the database named by BOARD_DB (an SQLite
// file or a postgresql:// URL; board_fair_test.sh runs it on both): copies, borrowed
// names, bans, days not begun, format 1 and runs held for review against the real
// dazo-board on loopback; every `dazo-board admin` command against a live server;
// and the order of a submission's checks, through the API in-process, where the
// count of flights can be read.

#include "api.h"
#include "board_harness.h"
#include "copy_check.h"
#include "sim/seed.h"
#include "verify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>

using nlohmann::json;

namespace {

std::unique_ptr<BoardServer> NewServer(const std::string& name, std::vector<std::string> extra = {},
                                       const std::string& database = "")
{
    return std::make_unique<BoardServer>(Env("DAZO_BOARD_BIN"), database.empty() ? BoardDatabase() : database,
                                         WorkDir() + "/" + name + ".log", std::move(extra));
}

json Parse(const std::string& body)
{
    json parsed = json::parse(body, nullptr, false);
    return parsed.is_discarded() ? json() : parsed;
}

// Distinct addresses, so the limits per address stay out of the tests not about them.
std::string NextAddress()
{
    static std::atomic<int> n{0};
    int i = n++;
    return "10.77." + std::to_string(i / 256 % 256) + "." + std::to_string(i % 256);
}

// A run flown again from its steps, ending at its detection as a recorded run does;
// a run that is no longer detected within its steps flies on without input.
Replay Refly(Replay replay)
{
    RunSimulation run(replay.seed, replay.invertY, replay.sensitivity);
    std::vector<StepInput> steps;
    for (size_t i = 0; !run.Detected() && static_cast<int>(steps.size()) < replayMaxSteps; i++) {
        steps.push_back(i < replay.steps.size() ? replay.steps[i] : StepInput());
        run.Step(steps.back());
    }
    replay.steps = steps;
    replay.sectors = run.Sectors();
    return replay;
}

// The first `kept` steps of a run, then a hand of its own flying a few sectors more.
Replay PrefixThenHand(const Replay& original, size_t kept, uint32_t hand)
{
    Replay replay;
    replay.seed = original.seed;
    RunSimulation run(original.seed, false, 1.0f);
    RunPilot pilot;
    RunRandom random(hand);
    for (size_t i = 0; i < kept && !run.Detected(); i++) {
        replay.steps.push_back(original.steps[i]);
        run.Step(replay.steps.back());
    }
    const int goal = run.Sectors() + 3;
    while (!run.Detected() && static_cast<int>(replay.steps.size()) < replayMaxSteps) {
        replay.steps.push_back(run.Sectors() < goal ? pilot.ChooseMouse(run, &random) : StepInput());
        run.Step(replay.steps.back());
    }
    replay.sectors = run.Sectors();
    return replay;
}

// The mouse moved a pixel further in the chosen steps.
Replay Edited(const Replay& original, const std::function<bool(size_t)>& edit)
{
    Replay replay = original;
    for (size_t i = 0; i + 1 < replay.steps.size(); i++) {
        if (edit(i)) replay.steps[i].mouseX += mouseUnitsPerPixel;
    }
    return Refly(replay);
}

// A client of one server, submitting with tokens of its board's own secret, dated as
// if asked for when each run began.
class Player {
public:
    explicit Player(const BoardServer& server) : client(server.Client()), secret(BoardSecret(BoardDatabase())) {}

    httplib::Result Submit(const std::string& who, const std::string& name, const std::string& text, int steps,
                           uint32_t seed, const std::string& address = "")
    {
        const int64_t now = HarnessNowMs();
        const std::string token = MintToken(secret, BoardKind::SEED, seed, UtcDateOf(now),
                                            now - static_cast<int64_t>(steps) * 1000 / stepsPerSecond - 1000);
        return client.Post("/api/v1/runs", {{"X-Forwarded-For", address.empty() ? NextAddress() : address}},
                           SubmissionBody(token, name, PlayerKey(who), text).dump(), "application/json");
    }
    httplib::Result Submit(const std::string& who, const std::string& name, const Replay& run)
    {
        return Submit(who, name, EncodeReplay(run), static_cast<int>(run.steps.size()), run.seed);
    }
    // The board as the database holds it now. The instance keeps a public read for a
    // second, keyed by its whole target, so each read here asks for a target of its own.
    std::string BoardTarget(uint32_t seed)
    {
        return "/api/v1/boards/seed/" + std::to_string(seed) + "?limit=100&read=" + std::to_string(++reads);
    }
    // The board's entries as "NAME SECTORS", in order.
    std::vector<std::string> Board(uint32_t seed)
    {
        auto res = client.Get(BoardTarget(seed).c_str());
        std::vector<std::string> rows;
        if (!res || res->status != 200) return {"(no board: " + (res ? res->body : std::string("no answer")) + ")"};
        const json page = Parse(res->body);
        for (const json& e : page["entries"])
            rows.push_back(e["player"].get<std::string>() + " " + std::to_string(e["sectors"].get<int>()));
        return rows;
    }
    json BoardJson(uint32_t seed)
    {
        auto res = client.Get(BoardTarget(seed).c_str());
        return res ? Parse(res->body) : json();
    }
    int ReplayStatus(const std::string& path)
    {
        auto res = client.Get(path.c_str());
        return res ? res->status : 0;
    }

    httplib::Client client;
    std::string secret;
    int reads = 0;
};

std::string Row(const std::string& name, const Replay& run)
{
    return name + " " + std::to_string(run.sectors);
}

// A run as the board orders it; `submitted` counts the submissions before it.
RankedRun Ranking(const Replay& run, int64_t submitted)
{
    return {run.sectors, static_cast<int>(run.steps.size()), submitted};
}

// The board the entries make, as Player::Board reads it: in the board's order, the
// earlier submitted first among equals. The entries are in the order of submission.
std::vector<std::string> Ranked(const std::vector<std::pair<std::string, Replay>>& entries)
{
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); i++) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return RanksAbove(Ranking(entries[a].second, static_cast<int64_t>(a)),
                          Ranking(entries[b].second, static_cast<int64_t>(b)));
    });
    std::vector<std::string> rows;
    for (size_t i : order) rows.push_back(Row(entries[i].first, entries[i].second));
    return rows;
}

// The better of two runs of one player, the earlier among equals.
const Replay& BestOf(const Replay& earlier, const Replay& later)
{
    return RanksAbove(Ranking(later, 1), Ranking(earlier, 0)) ? later : earlier;
}

// The nonce of a token: its sixth field.
std::string NonceOf(const std::string& token)
{
    size_t at = 0;
    for (int i = 0; i < 5; i++) at = token.find('.', at) + 1;
    return token.substr(at, token.find('.', at) - at);
}

// `dazo-board admin ...` on the test's database: its status and what it printed.
struct AdminRun {
    int status = -1;
    std::string out, err;
    int OutLines() const
    {
        int n = 0;
        for (char c : out) n += c == '\n';
        return n;
    }
};

AdminRun Admin(const std::vector<std::string>& words, const std::string& database = "")
{
    static int n = 0;
    const std::string out = WorkDir() + "/admin" + std::to_string(++n) + ".out";
    const std::string err = WorkDir() + "/admin" + std::to_string(n) + ".err";
    auto quoted = [](const std::string& word) {
        std::string q = "'";
        for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    };
    std::string command =
        quoted(Env("DAZO_BOARD_BIN")) + " admin --db " + quoted(database.empty() ? BoardDatabase() : database);
    for (const std::string& w : words) command += " " + quoted(w);
    command += " >" + quoted(out) + " 2>" + quoted(err);
    AdminRun run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadWholeFile(out);
    run.err = ReadWholeFile(err);
    return run;
}

std::string Describe(const AdminRun& run)
{
    return "status " + std::to_string(run.status) + ", out: " + run.out + ", err: " + run.err;
}

// A command that did what it says: status 0, one line.
void ExpectDone(const AdminRun& run, const std::string& says)
{
    EXPECT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(run.OutLines(), 1) << Describe(run);
    EXPECT_TRUE(run.err.empty()) << Describe(run);
    EXPECT_NE(run.out.find(says), std::string::npos) << Describe(run);
}

// A command that did nothing: a non-zero status and one line on stderr.
void ExpectRefused(const AdminRun& run, int status)
{
    EXPECT_EQ(run.status, status) << Describe(run);
    EXPECT_TRUE(run.out.empty()) << Describe(run);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << Describe(run);
}

std::string ReplayIdOf(const httplib::Result& res)
{
    const std::string path = res ? Parse(res->body).value("replay", "") : "";
    return path.substr(path.rfind('/') + 1);
}

// The fair-play cases, in order on one board: each a submission, the answer and what
// the public board shows after it.
TEST(FairPlay, RefusesCopiesBorrowedNamesAndWhatIsNotYetOpen)
{
    auto server = NewServer("fair_cases");
    server->Start();
    Player player(*server);
    const uint32_t seed = 606001;

    const Replay original = HandRun(seed, 4, 1);
    const Replay keysRun = PilotRun(seed, 10);
    // Enough steering of their own to be told from others' runs, and so to be copied.
    ASSERT_FALSE(CopyKeys(original).empty());
    ASSERT_FALSE(CopyKeys(keysRun).empty());
    Replay otherHeader = keysRun;  // a keys-only run: the mouse's settings change nothing
    otherHeader.invertY = true;
    otherHeader.sensitivity = 1.5f;
    otherHeader = Refly(otherHeader);
    ASSERT_EQ(otherHeader.steps, keysRun.steps);
    const Replay oneStep = Edited(original, [&](size_t i) { return i == original.steps.size() / 2; });
    const Replay everyHundredth = Edited(original, [](size_t i) { return i % 100 == 99; });
    const Replay prefix = PrefixThenHand(original, original.steps.size() * 2 / 3, 77);
    ASSERT_NE(oneStep.steps, original.steps);
    ASSERT_NE(prefix.steps, original.steps);
    const Replay dave = HandRun(seed, 3, 20), daveAgain = HandRun(seed, 2, 21), bobsOther = HandRun(seed, 1, 14);
    Replay formatOne = HandRun(seed, 1, 30);
    formatOne.format = 1;  // the first format, under this version's name

    const int tomorrow = UtcDateOf(HarnessNowMs() + 86400000LL);
    const uint32_t tomorrowsSeed = DailySeedOf(tomorrow);
    const std::string copySentence = "This run copies one already on the board.";
    const std::string nameSentence = "This name belongs to another player.";
    const std::vector<std::string> both = Ranked({{"ALICE", original}, {"BOB", keysRun}});
    const std::vector<std::string> withDave = Ranked({{"ALICE", original}, {"BOB", keysRun}, {"DAVE", dave}});
    // Bob's second run does not beat his first, so his entry keeps its name.
    ASSERT_EQ(&BestOf(keysRun, bobsOther), &keysRun);
    struct Case {
        const char* what;
        std::function<httplib::Result()> send;
        int status;
        std::string sentence;  // empty for an accepted run
        std::vector<std::string> board;
        std::function<void()> after = nullptr;
    } cases[] = {
        {"the original", [&] { return player.Submit("alice", "ALICE", original); }, 201, "", {Row("ALICE", original)}},
        {"another pilot's run", [&] { return player.Submit("bob", "BOB", keysRun); }, 201, "", both},
        {"the exact copy", [&] { return player.Submit("mallory", "MALLORY", original); }, 409, copySentence, both},
        {"the copy with one step changed", [&] { return player.Submit("mallory", "MALLORY", oneStep); }, 409,
         copySentence, both},
        {"the copy with every hundredth step changed",
         [&] { return player.Submit("mallory", "MALLORY", everyHundredth); }, 409, copySentence, both},
        {"the prefix with another ending", [&] { return player.Submit("mallory", "MALLORY", prefix); }, 409,
         copySentence, both},
        {"the copy with other header fields", [&] { return player.Submit("carol", "CAROL", otherHeader); }, 409,
         copySentence, both},
        {"the same key twice", [&] { return player.Submit("alice", "ALICE", original); }, 409, copySentence, both},
        {"a borrowed name, spaced", [&] { return player.Submit("mallory", "A L I C E", HandRun(seed, 2, 11)); }, 409,
         nameSentence, both},
        {"a borrowed name, dashed", [&] { return player.Submit("mallory", "A-LI-CE", HandRun(seed, 2, 12)); }, 409,
         nameSentence, both},
        {"a borrowed name, underscored", [&] { return player.Submit("mallory", "_ALICE_", HandRun(seed, 2, 13)); }, 409,
         nameSentence, both},
        {"the owner's own name, spelled otherwise", [&] { return player.Submit("bob", "B O-B", bobsOther); }, 201, "",
         both},
        {"a player about to be banned", [&] { return player.Submit("dave", "DAVE", dave); }, 201, "", withDave,
         [&] {
             ExpectDone(Admin({"ban", Sha256Hex(PlayerKey("dave"))}), "banned");
         }},
        {"a banned key", [&] { return player.Submit("dave", "DAVE", daveAgain); }, 403, "This player is banned.", both},
        {"a start on the seed of tomorrow's daily board",
         [&] {
             return player.client.Post("/api/v1/runs/start", json{{"board", "seed"}, {"seed", tomorrowsSeed}}.dump(),
                                       "application/json");
         },
         403, "This seed is the daily seed of " + FormatDate(tomorrow) + ", whose board has not opened yet.", both},
        {"a run on the seed of tomorrow's daily board",
         [&] {
             const Replay idle = IdleRun(tomorrowsSeed);
             return player.Submit("erin", "ERIN", EncodeReplay(idle), static_cast<int>(idle.steps.size()),
                                  tomorrowsSeed);
         },
         403, "This seed is the daily seed of " + FormatDate(tomorrow) + ", whose board has not opened yet.", both},
        {"a format-1 file under this version's name", [&] { return player.Submit("frank", "FRANK", formatOne); }, 422,
         "The replay is in format 1; this board takes format 2.", both},
    };
    for (const Case& c : cases) {
        httplib::Result res = c.send();
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, c.status) << c.what << ": " << res->body;
        if (!c.sentence.empty()) {
            EXPECT_EQ(Parse(res->body), (json{{"error", c.sentence}})) << c.what;
        }
        EXPECT_EQ(player.Board(seed), c.board) << c.what;
        if (c.after) c.after();
    }
    // Tomorrow's board has nothing, and the refused runs stored nothing.
    EXPECT_EQ(player.Board(tomorrowsSeed), std::vector<std::string>{});
    const std::string log = server->Log();
    EXPECT_NE(log.find("refused 409 copy from "), std::string::npos) << log;
    EXPECT_NE(log.find("refused 403 banned from "), std::string::npos) << log;
    EXPECT_EQ(server->Stop(), 0) << server->Log();
}

// A run that would lead its board, held for a reviewer: 202, off the board until
// approved, and a rejected one never on it.
TEST(FairPlay, HoldsALeaderForReview)
{
    auto server = NewServer("fair_review", {"--review-leaders"});
    server->Start();
    Player player(*server);
    const uint32_t seed = 606002;
    const Replay first = HandRun(seed, 3, 40), better = HandRun(seed, 6, 41), lower = HandRun(seed, 1, 42);
    ASSERT_GT(better.sectors, first.sectors);
    ASSERT_LT(lower.sectors, first.sectors);

    auto held = player.Submit("erin", "ERIN", first);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->status, 202) << held->body;
    json answer = Parse(held->body);
    EXPECT_EQ(answer["pending"], true);
    EXPECT_EQ(answer["sectors"], first.sectors);
    EXPECT_EQ(player.Board(seed), std::vector<std::string>{});
    // The reviewer watches it by its link, as anyone watches a run.
    EXPECT_EQ(player.ReplayStatus(answer["replay"]), 200);
    ExpectDone(Admin({"approve", ReplayIdOf(held)}), "approved");
    EXPECT_EQ(player.Board(seed), (std::vector<std::string>{Row("ERIN", first)}));

    auto second = player.Submit("frank", "FRANK", better);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, 202) << second->body;
    auto below = player.Submit("gina", "GINA", lower);  // not a leader: shown at once
    ASSERT_TRUE(below);
    EXPECT_EQ(below->status, 201) << below->body;
    const std::vector<std::string> shown = Ranked({{"ERIN", first}, {"GINA", lower}});
    EXPECT_EQ(player.Board(seed), shown);
    ExpectDone(Admin({"reject", ReplayIdOf(second)}), "rejected");
    EXPECT_EQ(player.Board(seed), shown);
    ExpectRefused(Admin({"approve", ReplayIdOf(second)}), 1);  // rejected is final
    EXPECT_EQ(server->Stop(), 0) << server->Log();
}

// Keys that claim one new name at the same moment: one of them gets it.
TEST(FairPlay, ANameClaimedAtOnceGoesToOneKey)
{
    auto server = NewServer("fair_name_race");
    server->Start();
    const uint32_t seed = 606004;
    constexpr int keys = 8;
    std::vector<Replay> runs;
    for (int k = 0; k < keys; k++) runs.push_back(HandRun(seed, 2, 800u + static_cast<uint32_t>(k)));
    std::vector<int> statuses(keys, 0);
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    for (int k = 0; k < keys; k++) {
        threads.emplace_back([&, k] {
            Player player(*server);
            ready++;
            while (ready < keys) std::this_thread::yield();
            auto res = player.Submit("race " + std::to_string(k), k % 2 == 0 ? "RA CE" : "RACE", runs[k]);
            statuses[k] = res ? res->status : 0;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 201), 1);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 409), keys - 1);
    Player player(*server);
    EXPECT_EQ(player.Board(seed).size(), 1u);
    EXPECT_EQ(server->Stop(), 0) << server->Log();
}

// Distinct runs on one board must all be taken: hands of their own, the keys pilot,
// the game's hand-played reference runs, and the pilot on perturbed seeds.
TEST(FairPlay, TakesEveryDistinctRun)
{
    auto server = NewServer("fair_distinct");
    server->Start();
    Player player(*server);
    struct Distinct {
        std::string what;
        std::string text;
        int steps;
        uint32_t seed;
    };
    std::vector<Distinct> runs;
    const uint32_t seed = 14452;  // the seed the reference runs were played on
    const std::string dir = Env("DAZO_SOURCE_DIR", DAZO_SOURCE_DIR) + "/tests/replays/";
    for (const char* file : {"live_native_keys.replay", "live_native_mouse.replay", "live_wine_keys_mouse.replay",
                             "live_browser_keys_mouse.replay"}) {
        Replay run;
        std::string error, text = ReadWholeFile(dir + file);
        if (DecodeReplay(text, run, error)) runs.push_back({file, text, static_cast<int>(run.steps.size()), run.seed});
    }
    for (uint32_t hand = 1; hand <= 10; hand++) {
        const Replay run = HandRun(seed, static_cast<int>(hand % 5) + 1, 500 + hand);
        runs.push_back({"hand " + std::to_string(hand), EncodeReplay(run), static_cast<int>(run.steps.size()), seed});
    }
    const Replay keys = PilotRun(seed, 5);
    runs.push_back({"the keys pilot", EncodeReplay(keys), static_cast<int>(keys.steps.size()), seed});
    for (uint32_t s = seed + 1; s <= seed + 4; s++) {
        const Replay run = PilotRun(s, 5);
        runs.push_back(
            {"the keys pilot on seed " + std::to_string(s), EncodeReplay(run), static_cast<int>(run.steps.size()), s});
    }
    int taken = 0;
    for (size_t i = 0; i < runs.size(); i++) {
        const Distinct& d = runs[i];
        auto res = player.Submit("distinct " + std::to_string(i), "D" + std::to_string(i), d.text, d.steps, d.seed);
        ASSERT_TRUE(res) << d.what;
        EXPECT_EQ(res->status, 201) << d.what << ": " << res->body;
        taken += res->status == 201;
    }
    printf("distinct runs: %d of %zu taken (%zu on one board)\n", taken, runs.size(), runs.size() - 4);
    EXPECT_EQ(player.BoardJson(seed)["total"], static_cast<int>(runs.size()) - 4);
    EXPECT_EQ(server->Stop(), 0) << server->Log();
}

// Every admin command on the database of a running server, whose public board then
// shows the change.
TEST(FairAdmin, EveryCommandChangesTheLiveBoard)
{
    auto server = NewServer("fair_admin", {"--review-above", "12"});
    server->Start();
    Player player(*server);
    const uint32_t seed = 606003;
    const Replay adaBest = HandRun(seed, 6, 60), adaWorse = HandRun(seed, 2, 61), adaLeast = HandRun(seed, 1, 62);
    const Replay bens = HandRun(seed, 4, 63), big = HandRun(seed, 16, 64), bigger = HandRun(seed, 18, 65);
    const Replay mals = HandRun(seed, 2, 67);
    for (const Replay* run : {&adaBest, &adaWorse, &adaLeast, &bens, &mals}) ASSERT_LE(run->sectors, 12);
    ASSERT_GT(big.sectors, 12);
    ASSERT_GT(bigger.sectors, 12);
    // Ada's best is her last run, and it leads.
    ASSERT_EQ(&BestOf(BestOf(adaWorse, adaLeast), adaBest), &adaBest);
    ASSERT_GT(adaBest.sectors, bens.sectors);
    const Replay& adaNext = BestOf(adaWorse, adaLeast);

    ExpectDone(Admin({"pending"}), "no runs pending");
    auto worse = player.Submit("ada", "ADA", adaWorse);
    auto least = player.Submit("ada", "ADA", adaLeast);
    auto best = player.Submit("ada", "ADA", adaBest);
    auto bob = player.Submit("ben", "BEN", bens);
    for (auto* res : {&worse, &least, &best, &bob}) ASSERT_TRUE(*res && (*res)->status == 201) << (*res)->body;
    const std::vector<std::string> plain = Ranked({{"ADA", adaBest}, {"BEN", bens}});
    EXPECT_EQ(player.Board(seed), plain);

    // pending, approve, reject.
    auto held = player.Submit("cy", "CY", big);
    auto held2 = player.Submit("dot", "DOT", bigger);
    ASSERT_TRUE(held && held->status == 202) << held->body;
    ASSERT_TRUE(held2 && held2->status == 202) << held2->body;
    AdminRun pending = Admin({"pending"});
    EXPECT_EQ(pending.status, 0) << Describe(pending);
    EXPECT_EQ(pending.OutLines(), 2) << Describe(pending);  // one line each
    EXPECT_NE(pending.out.find(ReplayIdOf(held)), std::string::npos) << pending.out;
    EXPECT_NE(pending.out.find(Sha256Hex(PlayerKey("dot"))), std::string::npos) << pending.out;
    ExpectDone(Admin({"approve", ReplayIdOf(held)}), "approved " + ReplayIdOf(held));
    EXPECT_EQ(player.Board(seed), Ranked({{"CY", big}, {"ADA", adaBest}, {"BEN", bens}}));
    ExpectDone(Admin({"reject", ReplayIdOf(held2)}), "rejected " + ReplayIdOf(held2));
    ExpectDone(Admin({"pending"}), "no runs pending");
    ExpectDone(Admin({"hide", ReplayIdOf(held)}), "hid");
    EXPECT_EQ(player.Board(seed), plain);

    // hide: the player's best before it comes back; unhide.
    ExpectDone(Admin({"hide", ReplayIdOf(best)}), "hid " + ReplayIdOf(best));
    EXPECT_EQ(player.Board(seed), Ranked({{"ADA", adaNext}, {"BEN", bens}}));
    ExpectRefused(Admin({"hide", ReplayIdOf(best)}), 1);  // hidden already
    ExpectDone(Admin({"unhide", ReplayIdOf(best)}), "unhid " + ReplayIdOf(best));
    EXPECT_EQ(player.Board(seed), plain);

    // ban, unban.
    const std::string benHash = Sha256Hex(PlayerKey("ben"));
    ExpectDone(Admin({"ban", benHash}), "banned " + benHash + ": 1 entries");
    EXPECT_EQ(player.Board(seed), (std::vector<std::string>{Row("ADA", adaBest)}));
    ExpectRefused(Admin({"ban", benHash}), 1);
    ExpectDone(Admin({"unban", benHash}), "unbanned " + benHash + ": 1 entries");
    EXPECT_EQ(player.Board(seed), plain);

    // names, free-name, reserve-name.
    AdminRun names = Admin({"names"});
    EXPECT_EQ(names.status, 0) << Describe(names);
    EXPECT_NE(names.out.find("ADA \"ADA\" key " + Sha256Hex(PlayerKey("ada"))), std::string::npos) << names.out;
    auto taken = player.Submit("mal", "A D A", HandRun(seed, 2, 66));
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->status, 409) << taken->body;
    ExpectDone(Admin({"free-name", "A-DA"}), "freed ADA, held by key " + Sha256Hex(PlayerKey("ada")));
    ExpectRefused(Admin({"free-name", "ADA"}), 1);
    auto freed = player.Submit("mal", "A D A", mals);
    ASSERT_TRUE(freed);
    EXPECT_EQ(freed->status, 201) << freed->body;
    ExpectDone(Admin({"reserve-name", "ZED"}), "reserved ZED");
    ExpectRefused(Admin({"reserve-name", "Z E D"}), 1);
    auto reserved = player.Submit("zed", "Z-ED", HandRun(seed, 2, 68));
    ASSERT_TRUE(reserved);
    EXPECT_EQ(reserved->status, 409) << reserved->body;
    EXPECT_EQ(Parse(reserved->body)["error"], "This name belongs to another player.");
    EXPECT_NE(Admin({"names"}).out.find("ZED \"ZED\" reserved"), std::string::npos);

    // purge: Ada's entry is her last run; the two before it go.
    ExpectDone(Admin({"purge", "--keep", "1"}), "purged");
    EXPECT_EQ(player.ReplayStatus(Parse(best->body)["replay"]), 200);   // the entry
    EXPECT_EQ(player.ReplayStatus(Parse(least->body)["replay"]), 404);  // neither
    EXPECT_EQ(player.ReplayStatus(Parse(worse->body)["replay"]), 404);
    EXPECT_EQ(player.Board(seed), Ranked({{"ADA", adaBest}, {"BEN", bens}, {"A D A", mals}}));

    // What the commands refuse, each in one line.
    ExpectRefused(Admin({"approve", std::string(replayIdHexDigits, '0')}), 1);  // no such run
    ExpectRefused(Admin({"approve", "12"}), 2);                                 // not an ID
    ExpectRefused(Admin({"ban", "ben"}), 2);                                    // not a key's hash
    ExpectRefused(Admin({"purge"}), 2);                                         // no --keep
    ExpectRefused(Admin({"launch"}), 2);
    EXPECT_EQ(server->Stop(), 0) << server->Log();
}

// A backup taken while 16 clients submit, then a server started on the copy serves
// the same board as the original had when the copy was made (SQLite; PostgreSQL is
// backed up with pg_dump, and the command says so).
TEST(FairAdmin, BacksUpWhileRunsArrive)
{
    if (IsPostgres()) {
        AdminRun run = Admin({"backup", WorkDir() + "/pg.backup"});
        ExpectRefused(run, 1);
        EXPECT_FALSE(std::filesystem::exists(WorkDir() + "/pg.backup"));
        return;
    }
    const std::string database = WorkDir() + "/backed_up.sqlite";
    auto server = NewServer("fair_backup", {}, database);
    server->Start();
    const std::string secret = BoardSecret(database);
    constexpr uint32_t firstSeed = 707000;
    constexpr int seeds = 4;
    std::vector<Replay> idle;
    for (int s = 0; s < seeds; s++) idle.push_back(IdleRun(firstSeed + s));
    std::atomic<bool> stop{false};
    std::atomic<int> accepted{0}, finished{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 16; c++) {
        clients.emplace_back([&, c] {
            httplib::Client client = server->Client();
            for (int n = 0; !stop && n < 400; n++) {
                const Replay& run = idle[static_cast<size_t>(c + n) % seeds];
                const int64_t now = HarnessNowMs();
                const std::string token = MintToken(secret, BoardKind::SEED, run.seed, UtcDateOf(now), now - 60000);
                auto res =
                    client.Post("/api/v1/runs", {{"X-Forwarded-For", NextAddress()}},
                                SubmissionBody(token, "B" + std::to_string(c) + "N" + std::to_string(n),
                                               PlayerKey("backup " + std::to_string(c) + " " + std::to_string(n)),
                                               EncodeReplay(run))
                                    .dump(),
                                "application/json");
                if (res && res->status == 201) accepted++;
            }
            finished++;
        });
    }
    // The backup starts with runs on the board and more arriving.
    while (accepted < 50 && finished == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string copy = WorkDir() + "/copy.sqlite";
    std::filesystem::remove(copy);
    const int acceptedAtBackup = accepted;  // answered 201, so committed, before the copy began
    AdminRun backup = Admin({"backup", copy}, database);
    stop = true;
    for (auto& t : clients) t.join();
    ExpectDone(backup, "backed up to " + copy);
    EXPECT_NE(backup.out.find("token secret"), std::string::npos) << backup.out;
    ASSERT_TRUE(std::filesystem::exists(copy));

    // A server on the copy serves the board as it was at one moment of the load: at
    // least the runs accepted before the backup began, each entry with its replay, and
    // every one of them an entry of the original too.
    auto restored = NewServer("fair_restored", {}, copy);
    restored->Start();
    Player onCopy(*restored), onOriginal(*server);
    int total = 0;
    for (int s = 0; s < seeds; s++) {
        json copied = onCopy.BoardJson(firstSeed + s), now = onOriginal.BoardJson(firstSeed + s);
        total += copied["total"].get<int>();
        size_t kept = 0;
        for (const json& c : copied["entries"]) {
            for (const json& e : now["entries"]) kept += c["replay"] == e["replay"] && c["player"] == e["player"];
            EXPECT_EQ(onCopy.ReplayStatus(c["replay"]), 200);
        }
        EXPECT_EQ(kept, std::min(copied["entries"].size(), now["entries"].size())) << s;
    }
    printf("backup: %d runs accepted when it began, %d on the copy, %d in all\n", acceptedAtBackup, total,
           accepted.load());
    EXPECT_GE(total, acceptedAtBackup);
    EXPECT_LE(total, accepted.load());
    EXPECT_EQ(BoardSecret(copy), secret);  // the copy holds the token secret
    EXPECT_EQ(restored->Stop(), 0);
    EXPECT_EQ(server->Stop(), 0) << server->Log();
}

// The order of a submission's checks, through the API itself (the HTTP layer adds
// nothing to it): what the token, the board and the replay's header refuse is
// refused without a flight, a flight spends the token, and an address's flights
// have a budget a minute.
class FairOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<Store>(OpenDatabase(BoardDatabase(), 2));
        store->Prepare();
        const std::string dir = Env("DAZO_SOURCE_DIR", DAZO_SOURCE_DIR) + "/tests/replays/";
        longText = ReadWholeFile(dir + "long_30min.replay");
        std::string error;
        ASSERT_TRUE(DecodeReplay(longText, longRun, error)) << error;
    }

    std::string Token(uint32_t seed, int64_t issuedMs)
    {
        return MintToken(store->Secret(), BoardKind::SEED, seed, UtcDateOf(issuedMs), issuedMs);
    }
    // A token issued as the long run began.
    std::string LongToken(uint32_t seed)
    {
        return Token(seed, HarnessNowMs() - static_cast<int64_t>(longRun.steps.size()) * 1000 / stepsPerSecond - 1000);
    }
    static std::string Body(const std::string& token, const std::string& player, const std::string& who,
                            const std::string& text)
    {
        return SubmissionBody(token, player, PlayerKey(who), text).dump();
    }

    std::unique_ptr<Store> store;
    std::string longText;
    Replay longRun;
};

TEST_F(FairOrder, RefusesALongReplayWithoutFlyingIt)
{
    BoardApi api(*store, HarnessNowMs);
    const uint32_t seed = longRun.seed;
    const int tomorrow = UtcDateOf(HarnessNowMs() + 86400000LL);
    std::string why;
    int entries = 0;
    store->BanKey(Sha256Hex(PlayerKey("order banned")), HarnessNowMs(), entries, why);
    // A name someone else ranked with (the store claims it with a run of its own).
    NewRun owner;
    owner.board = "seed-1";
    owner.keyHash = Sha256Hex(PlayerKey("order owner"));
    owner.player = "ORDER OWNER";
    owner.nonce = NewNonce();
    owner.replay = "x";
    store->Submit(owner);
    const std::string spent = LongToken(seed);
    ASSERT_TRUE(store->SpendToken(NonceOf(spent), HarnessNowMs()));

    Replay formatOne = longRun;
    formatOne.format = 1;
    struct Case {
        const char* what;
        std::string body;
        int status;
        const char* says;
    } cases[] = {
        {"the wrong seed", Body(LongToken(seed + 1), "ORDER", "order a", longText), 422, "seed"},
        {"too early", Body(Token(seed, HarnessNowMs()), "ORDER", "order b", longText), 422, "sooner"},
        {"another version",
         Body(LongToken(seed), "ORDER", "order c",
              Relabel(longText, std::string("game ") + AcceptedGameVersion(), "game 0.1.9")),
         422, "version"},
        {"format 1", Body(LongToken(seed), "ORDER", "order d", EncodeReplay(formatOne)), 422, "format"},
        {"another form", Body(LongToken(seed), "ORDER", "order e", Relabel(longText, "seed 7\n", "seed 07\n")), 422,
         "form"},
        {"a banned key", Body(LongToken(seed), "ORDER", "order banned", longText), 403, "banned"},
        {"a borrowed name", Body(LongToken(seed), "ORDER_OWNER", "order f", longText), 409, "name"},
        {"a spent token", Body(spent, "ORDER", "order g", longText), 409, "used"},
        {"tomorrow's seed", Body(Token(DailySeedOf(tomorrow), HarnessNowMs() - 3600000), "ORDER", "order h", longText),
         403, "opened"},
        {"an expired token", Body(Token(seed, HarnessNowMs() - tokenLifetimeMs - 60000), "ORDER", "order i", longText),
         403, "expired"},
    };
    for (const Case& c : cases) {
        const uint64_t flights = api.BoardMetrics().Verifications();
        const auto begin = std::chrono::steady_clock::now();
        ApiResponse answer = api.SubmitRun(c.body, "192.0.2.1");
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body;
        EXPECT_NE(Parse(answer.body).value("error", "").find(c.says), std::string::npos)
            << c.what << ": " << answer.body;
        EXPECT_EQ(api.BoardMetrics().Verifications(), flights) << c.what << " was flown";
        printf("refused without a flight: %-16s %6.2f ms\n", c.what, ms);
    }

    // The same replay, rightly sent, is flown once; a flight that refuses spends its token.
    const std::string claimsMore = Relabel(longText, "sectors " + std::to_string(longRun.sectors) + "\n",
                                           "sectors " + std::to_string(longRun.sectors + 1) + "\n");
    const std::string token = LongToken(seed);
    const auto begin = std::chrono::steady_clock::now();
    ApiResponse flown = api.SubmitRun(Body(token, "ORDER", "order j", claimsMore), "192.0.2.2");
    printf("refused after its flight: %.2f ms\n",
           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    EXPECT_EQ(flown.status, 422) << flown.body;
    EXPECT_EQ(api.BoardMetrics().Verifications(), 1u);
    ApiResponse again = api.SubmitRun(Body(token, "ORDER", "order j", longText), "192.0.2.2");
    EXPECT_EQ(again.status, 409) << again.body;
    EXPECT_EQ(api.BoardMetrics().Verifications(), 1u);
    ApiResponse accepted = api.SubmitRun(Body(LongToken(seed), "ORDER", "order j", longText), "192.0.2.2");
    EXPECT_EQ(accepted.status, 201) << accepted.body;
    EXPECT_EQ(api.BoardMetrics().Verifications(), 2u);

    // What the operator's metrics show of it.
    const std::string metrics = api.BoardMetrics().Render();
    for (const char* line :
         {"dazo_board_submissions_total{outcome=\"seed\"} 1", "dazo_board_submissions_total{outcome=\"early\"} 1",
          "dazo_board_submissions_total{outcome=\"used\"} 2", "dazo_board_submissions_total{outcome=\"replay\"} 1",
          "dazo_board_submissions_total{outcome=\"accepted\"} 1", "dazo_board_verification_seconds_count 2",
          "dazo_board_pending_runs "})
        EXPECT_NE(metrics.find(line), std::string::npos) << line << " in\n" << metrics;
}

TEST_F(FairOrder, BudgetsTheFlightsOfAnAddress)
{
    // A budget smaller than one flight: the second flight within the minute is refused.
    // The six-hour replay, on a board of its own (the API takes it whatever its size).
    longText = ReadWholeFile(Env("DAZO_SOURCE_DIR", DAZO_SOURCE_DIR) + "/tests/replays/long_capped_6h.replay");
    std::string error;
    ASSERT_TRUE(DecodeReplay(longText, longRun, error)) << error;
    BoardApi api(*store, HarnessNowMs, submissionsPerMinute, 1);
    const uint32_t seed = longRun.seed;
    ApiResponse first = api.SubmitRun(Body(LongToken(seed), "BUDGET", "budget a", longText), "192.0.2.3");
    EXPECT_EQ(first.status, 201) << first.body;
    ASSERT_EQ(api.BoardMetrics().Verifications(), 1u);
    ApiResponse second = api.SubmitRun(Body(LongToken(seed), "BUDGET", "budget a", longText), "192.0.2.3");
    EXPECT_EQ(second.status, 429) << second.body;
    EXPECT_EQ(api.BoardMetrics().Verifications(), 1u);
    // Another address has its own budget; the copy check, not the budget, refuses it.
    ApiResponse other = api.SubmitRun(Body(LongToken(seed), "BUDGET B", "budget b", longText), "192.0.2.4");
    EXPECT_EQ(other.status, 409) << other.body;
    EXPECT_EQ(api.BoardMetrics().Verifications(), 2u);
    EXPECT_NE(api.BoardMetrics().Render().find("dazo_board_submissions_total{outcome=\"budget\"} 1"),
              std::string::npos);
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (Env("DAZO_BOARD_BIN").empty()) {
        fprintf(stderr, "set DAZO_BOARD_BIN to the dazo-board to test\n");
        return 2;
    }
    printf("database: %s\n", IsPostgres() ? "postgresql" : BoardDatabase().c_str());
    return RUN_ALL_TESTS();
}
