// The King's cut-scene speech: the step list, the three builders over scripted rolls (a row per
// welcome record, per ending case and per rating change), the facts read from a real profile
// and game line, and a walk over every branch that compares what the builders say with the
// clips they declare.
#include "commentary/scene_script.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/real_resources.h"
#include "common/temp_tree.h"
#include "core/chess_app.h"
#include "core/commentary_state.h"
#include "core/game_flow.h"
#include "core/game_tree_file.h"
#include "core/move_record.h"
#include "core/player.h"
#include "core/player_history.h"
#include "core/spoken_numbers.h"
#include "core/weighted_pick.h"
#include "platform/afx/msgbox.h"
#include "platform/win/crt.h"

namespace {

// A script as text: "Q5344 Q3086" (the queen), "K9206" (the King), "O3:500" (other ops).
std::string Text(const SceneScript& script) {
    // A step whose argument is -1 prints its op alone, so a step added without an argument and one
    // given -1 look the same here. The queen's and King's steps print their argument whatever it
    // is. Single spaces separate the steps and none trails, which lets CheckRows compare whole
    // strings.
    std::ostringstream out;
    for (int i = 0; i < script.Count(); ++i) {
        const SceneStep s = script.At(i);
        out << (i ? " " : "");
        if (s.op == kSceneOpQueenSays)
            out << 'Q' << s.arg;
        else if (s.op == kSceneOpKingSays)
            out << 'K' << s.arg;
        else if (s.arg == -1)
            out << 'O' << s.op;
        else
            out << 'O' << s.op << ':' << s.arg;
    }
    return out.str();
}

// The expected steps written with N<v> for a spoken number, expanded by the list itself.
std::string Expected(const std::string& text) {
    // The text is not compared as written: it is rebuilt as a real script and printed by Text, so
    // both sides of a comparison share one format. "N2345" goes through AddStepArg and comes back
    // as "Q3130 Q3113 Q3105 Q3088"; "N0" adds no step at all.
    SceneScript script;
    std::istringstream in(text);
    for (std::string token; in >> token;) {
        // This is read before the letter is known. For "O3:500" std::stoi stops at the colon and
        // gives 3, which the default case leaves unused, since it parses the op and the argument
        // itself.
        const int value = std::stoi(token.substr(1));
        switch (token[0]) {
            case 'Q':
                script.AddStepArg(kSceneOpQueenSays, value);
                break;
            case 'K':
                script.AddStepArg(kSceneOpKingSays, value);
                break;
            case 'N':
                script.AddStepArg(kSceneOpNumber, value);
                break;
            default: {
                const auto colon = token.find(':');
                // Without a colon, find gives npos: the first substr then takes the rest of the
                // token and the argument becomes -1, as in "O16". With one, the first substr still
                // includes the colon, because its count starts after the letter, and std::stoi
                // stops there: "O3:500" gives op 3 and argument 500.
                script.AddStepArg(
                    std::stoi(token.substr(1, colon)),
                    colon == std::string::npos ? -1 : std::stoi(token.substr(colon + 1)));
            }
        }
    }
    return Text(script);
}

// A record of games "WDL..." (oldest first); the last game lasted `lastMoves` moves.
SceneFacts Record(const std::string& games, int change = 1, int lastMoves = 20) {
    // Games are numbered from 1, so results and moves start with a placeholder at index 0, and
    // game k sits at index k. "WDL" gives results {0, 1, 0, -1} with one win, one draw and one
    // loss. Any letter other than W or D counts as a loss.
    SceneFacts f;
    f.n = int(games.size());
    f.change = change;
    f.results = {0};
    f.moves = {0};
    for (char g : games) {
        const int r = g == 'W' ? 1 : g == 'D' ? 0 : -1;
        f.results.push_back(r);
        f.moves.push_back(20);
        (r == 1 ? f.wins : r == 0 ? f.draws : f.losses) += 1;
    }
    // For an empty record the last element is the placeholder at index 0, so no game receives the
    // length.
    f.moves.back() = lastMoves;
    return f;
}

// The game just ended: its masked flags, who moved last, m, t and the last score.
SceneFacts Ended(SceneFacts f, int flags, bool userLast, int m, int t = 10, float score = 0) {
    // The facts come in by value, so a shared record such as `failed` can be reused without
    // change. Only the fields about the ended game are set; the history and counts stay as Record
    // built them, which lets a row pair an ending with a history that disagrees with it.
    f.flags = flags;
    f.userMovedLast = userLast;
    f.m = m;
    f.t = t;
    f.lastScore = score;
    return f;
}

using Builder = void (*)(SceneScript&, const SceneFacts&, SceneRolls*);

// One case of a table: the facts given to a builder, the percent rolls its picks take in order,
// and the expected speech in the notation Expected reads.
struct Row {
    const char* name;
    SceneFacts facts;
    std::vector<int> rolls;
    std::string said;
};

// Each row's speech, and that it used exactly its scripted rolls.
void CheckRows(Builder build, const std::vector<Row>& rows) {
    // Comparing the speech alone is not enough. A pick that rolls but says nothing, or one skipped
    // by mistake, can leave the text equal while shifting the rolls of later picks, so the number
    // of rolls used must match too.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SceneScript script;
        SceneRolls rolls(row.rolls);
        build(script, row.facts, &rolls);
        EXPECT_EQ(Text(script), Expected(row.said));
        EXPECT_EQ(rolls.Used(), int(row.rolls.size())) << "picks rolled";
    }
}

// The ending flags are separate bits, so 0x90 in a later row means both at once. kUser and
// kComputer fill userMovedLast, whose meaning depends on the ending: with a mate the last mover is
// the winner, while in the resignation rows it is the side that resigned. In the 0x2000 rows
// kComputer means the user's clock fell.
constexpr int kResigned = 0x80, kMated = 0x10;
constexpr bool kUser = true, kComputer = false;

// ---- The step list ------------------------------------------------------------------------------

TEST(SceneSpeech, SpokenNumbersBecomeTheQueensPartClipsInOrder) {
    // A number is split into the largest parts that have a clip: 2345 is 2000, 300, 40 and 5,
    // while 1800 is a single clip and not 1000 plus 800. Zero, negative and too large values have
    // no parts.
    const struct {
        int number;
        std::vector<int> clips;
    } rows[] = {
        {0, {}},
        {15, {3098}},
        {40, {3105}},
        {1800, {3128}},
        {2345, {3130, 3113, 3105, 3088}},
        {3000, {3131}},
        {7000, {}},  // past the spoken numbers
        {-5, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.number);
        SceneScript script;
        // The add must succeed even for the rows without clips: a number with nothing to say is
        // accepted and simply leaves the list empty. False is kept for a list without room, as the
        // next test shows.
        ASSERT_TRUE(script.AddStepArg(kSceneOpNumber, r.number));
        ASSERT_EQ(script.Count(), int(r.clips.size()));
        for (int i = 0; i < script.Count(); ++i) {
            EXPECT_EQ(script.At(i).op, kSceneOpQueenSays);
            EXPECT_EQ(script.At(i).arg, r.clips[std::size_t(i)]);
        }
    }
}

// A number is stored whole or not at all, so that a full list never leaves the queen saying half
// of it. The test fills the list to two free places, then tries a number of four parts and one of
// two.
TEST(SceneSpeech, TheListHoldsFiveHundredStepsAndANumberWhole) {
    SceneScript& script = TheSceneScript();
    // TheSceneScript returns a shared list, so it may hold steps from earlier use. It is cleared
    // here to start from a known count, and again at the end so nothing is left for later users.
    script.Clear();
    for (int i = 0; i < SceneScript::kMaxSteps - 2; ++i)
        ASSERT_TRUE(script.AddStepArg(2));
    EXPECT_FALSE(script.AddStepArg(kSceneOpNumber, 2345)) << "four parts, two places";
    EXPECT_EQ(script.Count(), SceneScript::kMaxSteps - 2);
    // 2005 is 2000 and 5, clips 3130 and 3088, which exactly fill the two free places. That is why
    // the last step is checked for 3088 below.
    EXPECT_TRUE(script.AddStepArg(kSceneOpNumber, 2005));
    EXPECT_EQ(script.Count(), SceneScript::kMaxSteps);
    EXPECT_FALSE(script.AddStepArg(20));
    EXPECT_EQ(script.At(SceneScript::kMaxSteps - 1).arg, 3088);
    // Reading outside the list is allowed and gives an empty step: op 0 is expected just past the
    // end, and argument -1 before the start.
    EXPECT_EQ(script.At(SceneScript::kMaxSteps).op, 0);
    EXPECT_EQ(script.At(-1).arg, -1);
    // A builder on a full list stores nothing more.
    BuildWelcomeSpeech(script, Record(""));
    EXPECT_EQ(script.Count(), SceneScript::kMaxSteps);
    script.Clear();
    EXPECT_EQ(script.Count(), 0);
    EXPECT_EQ(script.At(0).op, 0);
}

// ---- The welcome --------------------------------------------------------------------------------

TEST(SceneSpeech, WelcomeByGamesAndRecord) {
    // For two and three games the record is looked up by a code, 100 for each win, 10 for each
    // draw and 1 for each loss: "LW" is 101 and "WWD" is 210. With the win taken away, "WL" gives
    // code 1, which no two-game record has, so the speech falls back to counting the losses: N1
    // Q5354.
    SceneFacts inconsistent = Record("WL");
    inconsistent.wins = 0;  // a record that failed: the counts lag behind
    SceneFacts threeOdd = Record("WLL");
    threeOdd.wins = 0;
    // Rolls sit on the edges of the picks. In the two-game rows 0 and 39 end with Q5221, 40 and 64
    // with Q5281, and 65 and 99 with neither. In the three-game rows the first roll picks Q3052 up
    // to 49 and Q5392 from 50, and it is used even when the tally leaves that line out. From four
    // games on, last games of 2 and 7 moves have their length spoken, while those of 1, 10, 66 and
    // 67 do not.
    CheckRows(
        BuildWelcomeSpeech,
        {
            {"no games yet", Record(""), {}, "Q5337 Q5754 Q2963 Q5221"},
            {"first game lost by 12", Record("L", -12), {}, "Q3015 Q2889 Q2969 N12 Q2910 Q2980"},
            {"first game drawn, 3 down", Record("D", -3), {}, "Q3015 Q2889 Q5389 Q5782 N3 Q5363"},
            {"first game drawn, 5 up", Record("D", 5), {}, "Q3015 Q2889 Q5389 Q5783 N5 Q5363"},
            {"first game won by 25",
             Record("W", 25),
             {},
             "Q3015 Q2889 Q2970 N25 Q2910 Q2701 Q2411 Q2507 Q2980"},
            {"code 2", Record("LL"), {0}, "Q3016 Q2889 Q5392 Q5366 Q2650 Q3028 Q5221"},
            {"code 11", Record("DL"), {40}, "Q3016 Q2889 Q5392 Q5276 Q3028 Q5281"},
            {"code 20", Record("DD"), {65}, "Q3016 Q2889 Q5392 Q5365 Q3028"},
            {"code 101", Record("LW"), {99}, "Q3016 Q2889 Q5392 Q5356 Q3028"},
            {"code 110", Record("DW"), {39}, "Q3016 Q2889 Q5392 Q5277 Q3028 Q5221"},
            {"code 200", Record("WW"), {64}, "Q3016 Q2889 Q5392 Q5367 Q3028 Q5281"},
            {"two games, counts lagging: the tally",
             inconsistent,
             {100},
             "Q3016 Q2889 Q5392 N1 Q5354 Q3028 Q5221"},
            {"code 3", Record("LLL"), {0, 99}, "Q5344 N3 Q5350 Q3052 Q2900"},
            {"code 12", Record("DLL"), {50, 0}, "Q5344 N3 Q5350 Q5392 Q2864 Q5221"},
            {"code 21", Record("LDD"), {49, 0}, "Q5344 N3 Q5350 Q3052 Q2917 Q5221"},
            {"code 30", Record("DDD"), {0, 40}, "Q5344 N3 Q5350 Q3052 Q2914 Q5281"},
            {"code 102", Record("LWL"), {99, 70}, "Q5344 N3 Q5350 Q5392 Q2902"},
            {"code 111", Record("WDL"), {0, 0}, "Q5344 N3 Q5350 Q3052 Q2904 Q5221"},
            {"code 120", Record("DWD"), {0, 0}, "Q5344 N3 Q5350 Q3052 Q2903 Q5221"},
            {"code 201", Record("WLW"), {0, 0}, "Q5344 N3 Q5350 Q3052 Q2919 Q5221"},
            {"code 210", Record("WWD"), {50, 0}, "Q5344 N3 Q5350 Q5392 Q2918 Q2925 Q5221"},
            {"code 300", Record("WWW"), {0, 0}, "Q5344 N3 Q5350 Q3052 Q2915 Q5221"},
            {"three games, counts lagging: the tally without p",
             threeOdd,
             {0, 0},
             "Q5344 N3 Q5350 N2 Q5781 Q5221"},
            {"four games, even",
             Record("WWDL"),
             {0, 50, 25, 40},
             "Q5344 N4 Q5350 Q5392 N2 Q5295 N1 Q5292 Q2507 N1 Q5354 Q3028 Q5281"},
            {"five games lost, a long last game, odd",
             Record("LLLLL", -4, 67),
             {66, 49, 50, 65},
             "Q5344 N5 Q5294 Q3052 N5 Q5781 Q3043 Q3027"},
            {"six games, a short last game",
             Record("WDWDWD", 2, 7),
             {0, 0, 34, 75, 64},
             "Q5344 N6 Q5350 Q3052 N3 Q5295 Q2507 N3 Q5293 Q3045 N7 Q2898 Q5321 Q5281"},
            {"a one-move game says no length",
             Record("WDWWW", 2, 1),
             {0, 0, 0, 99},
             "Q5344 N5 Q5350 Q3052 N4 Q5295 Q2507 N1 Q5292 Q2980"},
            {"two moves",
             Record("DDDD", 2, 2),
             {0, 0, 0, 0, 0},
             "Q5344 N4 Q5350 Q3052 N4 Q5293 Q3042 N2 Q2898 Q2979 Q5221"},
            {"ten moves and 66 say nothing",
             Record("LLLD", 2, 10),
             {0, 0, 0, 0},
             "Q5344 N4 Q5350 Q3052 N1 Q5292 Q2507 N3 Q5781 Q2979 Q5221"},
            {"winning streak",
             Record("WWWW", 2, 66),
             {0, 0, 0, 0},
             "Q5344 N4 Q5350 Q3052 N4 Q5295 Q2979 Q5221"},
            {"wins and losses",
             Record("WLWL"),
             {0, 0, 50, 99},
             "Q5344 N4 Q5350 Q3052 N2 Q5295 Q2507 N2 Q5781 Q5322"},
        });
}

// ---- The result ---------------------------------------------------------------------------------

TEST(SceneSpeech, ResultByEndingCase) {
    // The flags will say the user mated while the last stored result is a draw and no win is
    // counted. The row that uses it expects the speech for a win, so the ending has to come from
    // the flags and the last mover, not from the results.
    SceneFacts failed = Record("LD");  // the user mated, the record failed: counts before
    // The number opening a row's name is its ending case. A negative last score means the user
    // stands better, which separates case 0 from case 2 and, at -1 and 1 but not at 0.5, picks the
    // line in case 7. The last two rows match no single ending, so just the closing line is left:
    // Q2704 without a roll after a first game, Q2773 on a roll of 80 after a second.
    CheckRows(
        BuildResultSpeech,
        {
            {"0: the user resigned ahead, first loss",
             Ended(Record("L"), kResigned, kUser, 5, 10, -0.5f),
             {},
             "Q5376 Q5358 Q2704"},
            {"0: the user resigned ahead",
             Ended(Record("WLL"), kResigned, kUser, 5, 10, -2),
             {30},
             "Q4978 Q2704"},
            {"2: resigned behind, one loss, a long game",
             Ended(Record("WL"), kResigned, kUser, 31, 10, 1.5f),
             {0, 80},
             "Q5339 Q5376 Q5358 Q5282 Q2773"},
            {"2: resigned behind again",
             Ended(Record("LL"), kResigned, kUser, 30, 10, 0.5f),
             {0},
             "Q5379 Q2702"},
            {"3: the King resigned, the first win",
             Ended(Record("W"), kResigned, kComputer, 20),
             {},
             "Q5346 Q2729 Q2704"},
            {"3: the King resigned in a long game",
             Ended(Record("WLW"), kResigned, kComputer, 20),
             {60},
             "Q5346 Q2703"},
            {"3: the King resigned early",
             Ended(Record("WW"), kResigned, kComputer, 10),
             {70},
             "Q5346 Q2986"},
            {"4, k 1: the first win after a loss",
             Ended(Record("LW"), kMated, kUser, 20),
             {},
             "Q2794 Q5574 Q2729 Q2704"},
            {"4, k 1: the first win after three losses",
             Ended(Record("LLLW"), kMated, kUser, 20),
             {},
             "Q2794 Q2729 Q2704"},
            {"4, k 2: a win after a win",
             Ended(Record("LWW"), kMated, kUser, 20),
             {60},
             "Q5382 Q2986"},
            {"4, k 3: a long game",
             Ended(Record("WLW"), kMated, kUser, 66),
             {20, 99, 0},
             "Q5340 Q5325 Q2703"},
            {"4, k 4: under seven moves",
             Ended(Record("WWW"), kMated, kUser, 5),
             {0, 40},
             "Q2188 Q5310 Q5349"},
            {"4, k 5: under four moves",
             Ended(Record("WLLW"), kMated, kUser, 3),
             {99, 99},
             "Q3629 Q4296 Q5373 Q2986"},
            {"4, k 5: counts lagging, under three games",
             Ended(failed, kMated, kUser, 3),
             {9, 85},
             "Q2649 Q5695 Q5373 Q5883 Q2986"},
            {"4, k 6", Ended(Record("WLLW"), kMated, kUser, 30), {16, 80, 0}, "Q2794 Q5663 Q2703"},
            {"5: a second-game loss after two wins",
             Ended(Record("WWL"), kMated, kComputer, 20),
             {40},
             "Q5630 Q2704"},
            {"5: the first loss after a win",
             Ended(Record("WDL"), kMated, kComputer, 8),
             {75},
             "Q5339 Q5376 Q2773"},
            {"6: three losses in a row",
             Ended(Record("WLLL"), kMated, kComputer, 20),
             {75},
             "Q5376 Q5334 Q2773"},
            {"6: a quick loss, played fast",
             Ended(Record("LL"), kMated, kComputer, 7, 5),
             {},
             "Q5338"},
            {"6: fast, x 5309",
             Ended(Record("WLL"), kMated, kComputer, 12, 4),
             {60, 50, 0},
             "Q5345 Q5309 Q2443 Q2702"},
            {"6: fast, x 5329, few wins",
             Ended(Record("LL"), kMated, kComputer, 12, 8),
             {0, 50, 40, 30},
             "Q5329 Q3032 Q5386 Q2702"},
            {"6: slow, short, x 5386 then no second 5386",
             Ended(Record("LLLL"), kMated, kComputer, 20, 10),
             {0, 75, 10, 50},
             "Q5377 Q5386 Q5315 Q2704"},
            {"6: slow, short, twelve games",
             Ended(Record("WDWDWDWDWDLL"), kMated, kComputer, 20, 12),
             {99, 10, 99},
             "Q5339 Q5351 Q2773"},
            {"6: slow, long, no wins",
             Ended(Record("DLL"), kMated, kComputer, 26, 9),
             {14, 0, 0},
             "Q5376 Q2926 Q5324 Q2702"},
            {"6: no loss counted is not below 0.25",
             Ended(Record("DD"), kMated, kComputer, 26, 9),
             {0, 50, 0},
             "Q5377 Q3000 Q5324 Q2702"},
            {"7: the King behind",
             Ended(Record("WD"), 0x100, kUser, 20, 10, -1),
             {0},
             "Q4975 Q2702"},
            {"7: the King ahead", Ended(Record("WD"), 0x100, kUser, 20, 10, 1), {0}, "Q4986 Q2702"},
            {"7: level", Ended(Record("WD"), 0x100, kUser, 20, 10, 0.5f), {0}, "Q2702"},
            {"8", Ended(Record("D"), 0x200, kUser, 20), {50}, "Q5288 Q2704"},
            {"9", Ended(Record("WD"), 0x400, kUser, 20), {0}, "Q5326 Q2702"},
            {"10", Ended(Record("D"), 0x1000, kUser, 20), {}, "Q5284 Q2704"},
            {"11", Ended(Record("D"), 0x800, kComputer, 20), {0}, "Q2850 Q2704"},
            {"13: the user's clock fell",
             Ended(Record("L"), 0x2000, kComputer, 20),
             {},
             "Q5784 Q2704"},
            {"13: the King's clock fell",
             Ended(Record("W"), 0x2000, kUser, 20),
             {45},
             "Q5771 Q2704"},
            {"no ending flags", Ended(Record("D"), 0, kUser, 20), {}, "Q2704"},
            {"two ending flags", Ended(Record("WD"), 0x90, kUser, 20), {80}, "Q2773"},
        });
}

// The remark depends on t, the user's seconds per move, and needs at least ten moves: t 1 gives
// Q5290 at m 10 and nothing at m 9. Only t 5 rolls for being said at all, with 49 saying it and 50
// not, so those rows carry an extra roll. A first game has its own line, Q5328, said at t 6 but
// not at t 7. A won game gets none, however fast it was.
TEST(SceneSpeech, SpeedRemarksOnLosses) {
    // Resigned by the user on an even score: no ending speech, so only the remark shows.
    auto resigned = [](const std::string& games, int m, int t) {
        return Ended(Record(games), kResigned, kUser, m, t, 0);
    };
    CheckRows(BuildResultSpeech, {
                                     {"t 1", resigned("WL", 10, 1), {0}, "Q5290 Q2702"},
                                     {"t 2", resigned("WL", 10, 2), {0}, "Q5290 Q2702"},
                                     {"t 3", resigned("WL", 10, 3), {0}, "Q2974 Q2702"},
                                     {"t 4", resigned("WL", 10, 4), {0}, "Q5345 Q2702"},
                                     {"t 5, said", resigned("WL", 10, 5), {49, 0}, "Q5283 Q2702"},
                                     {"t 5, unsaid", resigned("WL", 10, 5), {50, 0}, "Q2702"},
                                     {"t 6", resigned("WL", 10, 6), {0}, "Q2702"},
                                     {"nine moves", resigned("WL", 9, 1), {0}, "Q2702"},
                                     {"first game, t 6", resigned("L", 10, 6), {}, "Q5328 Q2704"},
                                     {"first game, t 7", resigned("L", 10, 7), {}, "Q2704"},
                                     {"a won game",
                                      Ended(Record("LW"), kMated, kUser, 20, 1),
                                      {},
                                      "Q2794 Q5574 Q2729 Q2704"},
                                     {"mated",
                                      Ended(Record("WL"), kMated, kComputer, 12, 3),
                                      {0},
                                      "Q2974 Q5339 Q5376 Q2702"},
                                 });
}

// These rows cross rules that the other tables check apart. In the first, t 3 would give Q2974 in
// a later game, but a first loss gives Q5328, and the remark comes before the mate lines. A
// resignation on a score of exactly 0 is neither ahead nor behind, so just the closing line is
// said.
TEST(SceneSpeech, TheEdgeCases) {
    // A first game lost by mate after 12 moves, the computer at 3 s a move.
    CheckRows(BuildResultSpeech, {{"first loss by mate",
                                   Ended(Record("L"), kMated, kComputer, 12, 3),
                                   {},
                                   "Q5328 Q5339 Q5376 Q2704"},
                                  {"resigned on a score of 0",
                                   Ended(Record("WLL"), kResigned, kUser, 5, 10, 0),
                                   {45},
                                   "Q2704"}});
    // A third game, all three drawn: p, 2914, then perhaps 5221 or 5281.
    CheckRows(BuildWelcomeSpeech,
              {{"three draws, 5221", Record("DDD"), {0, 0}, "Q5344 N3 Q5350 Q3052 Q2914 Q5221"},
               {"three draws, 5281", Record("DDD"), {99, 40}, "Q5344 N3 Q5350 Q5392 Q2914 Q5281"},
               {"three draws, nothing", Record("DDD"), {50, 65}, "Q5344 N3 Q5350 Q5392 Q2914"}});
    // A rating drop of 12 after the first game.
    CheckRows(BuildRatingChangeSpeech,
              {{"first game, 12 down",
                Record("L", -12),
                {},
                "O16 O8 O3:500 O4 Q5311 Q5296 O9 N12 Q5363 O10 K9206 O3:1500 O5 O3:1500 K5882 "
                "O17"}});
}

// ---- The rating change --------------------------------------------------------------------------

TEST(SceneSpeech, RatingChangeByChangeAndRecord) {
    // These frames fit the games after the first. A first game waits O3:500 instead of O3:1500
    // near the start, so its row is written out in full and does not use the helper below.
    const std::string head = "O16 O8 O3:1500 O4 ", tail = " O3:1500 O5 O3:1500 ";
    // The queen's first words, the number and its word, then the King's two lines.
    auto row = [&](const char* name, SceneFacts f, std::vector<int> rolls, const std::string& up,
                   const std::string& mid, const std::string& king) {
        // The King's two lines are passed as one string and split by position: "K9206 K4287" has
        // its space at index 5, so the first line is characters 0 to 4 and the second starts at 6.
        // This works only while the first line's clip id has four digits.
        return Row{name, f, std::move(rolls),
                   head + up + " O9 " + mid + " O10 " + king.substr(0, 5) + tail + king.substr(6) +
                       " O17"};
    };
    std::vector<Row> rows;
    rows.push_back({"first game, 30 up",
                    Record("W", 30),
                    {},
                    "O16 O8 O3:500 O4 Q5311 Q5297 O9 N30 Q5363 O10 K9205 O3:1500 O5 O3:1500 "
                    "K5882 O17"});
    // A drop is spoken by its size, so a change of -8 is written N8, and the King answers with
    // K9206. Gains and no change both get K9205.
    rows.push_back(row("third game, down, 2938", Record("WLL", -8), {0, 20, 0}, "Q2938", "N8 Q5361",
                       "K9206 K4287"));
    rows.push_back(row("third game, down, 5311", Record("WLL", -8), {50, 99, 99}, "Q5311 Q5296",
                       "N8 Q5363", "K9206 K5891"));
    rows.push_back(row("second game after a win", Record("WW", 9), {40, 60}, "Q5388", "N9 Q5363",
                       "K9205 K5885"));
    // In these two rows the third roll decides whether K5885 is said. At 0 it is, and three rolls
    // are enough; at 50 it is not, and a fourth roll picks another line, here K5886 on 35. The
    // second-game row above reaches K5885 without such a roll.
    rows.push_back(row("fourth game after a win, said", Record("LLWW", 11), {70, 0, 0},
                       "Q5311 Q5297", "N11 Q2910", "K9205 K5885"));
    rows.push_back(row("fourth game after a win, unsaid", Record("LLWW", 11), {0, 0, 50, 35},
                       "Q2939", "N11 Q2910", "K9205 K5886"));
    // With a change of 0 there is no number to say: the word Q5363 stands alone between O9 and
    // O10, where a spoken zero would have added no clip anyway.
    rows.push_back(row("no change", Record("LD", 0), {0, 60, 94}, "Q2939", "Q5363", "K9205 K5890"));
    rows.push_back(
        row("after a loss", Record("WLD", 3), {0, 0, 5}, "Q2939", "N3 Q2910", "K9205 K5314"));
    CheckRows(BuildRatingChangeSpeech, rows);
}

// The first roll chooses the branch: 49 still takes the first and 50 the second. The first branch
// then rolls for each of its two opening lines and, for this one-game record, closes on Q2704
// without rolling. The second has one opening pick, and its last roll, 70, closes on Q2773.
TEST(SceneSpeech, TheUnselectedResignationSpeech) {
    CheckRows(
        BuildResignationSpeech,
        {
            {"first branch", Record("L"), {0, 25, 30}, "Q4976 Q5347 Q5379 Q2704"},
            {"first branch, last entries", Record("L"), {49, 99, 99}, "Q5393 Q5348 Q5379 Q2704"},
            {"second branch", Record("WLL"), {50, 50, 70}, "Q4977 Q5379 Q2773"},
        });
}

// Without scripted rolls the picks roll the runtime generator, as WeightedPick does.
TEST(SceneSpeech, TheProductRollsTheRuntimeGenerator) {
    // A mate against the user after eight games is a case with several picks, so the comparison
    // covers a run of rolls and not just the first one.
    const SceneFacts facts = Ended(Record("WDWDWDLL"), kMated, kComputer, 20, 12);
    for (unsigned seed : {1u, 7u, 4905u}) {
        SCOPED_TRACE(seed);
        win::srand(seed);
        std::vector<int> rolls;
        // The generator's next values are read ahead for the scripted builder. Eight may be more
        // than the speech takes; the number used is not checked here, so leftovers do no harm.
        for (int i = 0; i < 8; ++i)
            rolls.push_back(RandomPercent());
        SceneScript scripted, product;
        SceneRolls given(rolls);
        BuildResultSpeech(scripted, facts, &given);
        // Reading ahead has moved the generator on, so it is seeded again. Only then does the
        // builder without scripted rolls draw the same values, and any difference in the number or
        // order of its draws shows up in the text.
        win::srand(seed);
        BuildResultSpeech(product, facts);
        EXPECT_EQ(Text(product), Text(scripted));
    }
}

// ---- What the builders read ---------------------------------------------------------------------

class SceneFactsFromTheGame : public ::testing::Test {
  protected:
    // The app is pointed at a temporary folder, and message boxes are answered with OK so that
    // none can wait for a person. The working tree has to exist before PlayLine, which adds its
    // moves to it.
    void SetUp() override {
        app.m_paths.installFolder = tree.Root() + "/";
        std::snprintf(app.m_profileExtension, sizeof app.m_profileExtension, "krx");
        win::SetMessageBoxResponder([](const std::string&, UINT) { return IDOK; });
        app.m_trees.SetInstallFolder(tree.Root() + "/");
        app.m_trees.Activate();
        ASSERT_TRUE(app.m_trees.CreateWorkingTree("unnamed.tre"));
    }
    // The clock hook and the last score live outside the fixture, so they are reset or they would
    // leak into later tests. The players were created by the test with new and are freed here;
    // their pointers are nulled because the app itself is destroyed only after this runs.
    void TearDown() override {
        FlowHooks().readClock = nullptr;
        SetLastScore(0, 0.0f);
        delete app.m_pWhite;
        delete app.m_pBlack;
        app.m_pWhite = app.m_pBlack = nullptr;
        app.m_trees.CloseTree();
        win::SetMessageBoxResponder(nullptr);
    }
    // A line of `plies` plies whose last node carries `flags`.
    void PlayLine(int plies, std::uint16_t flags) {
        // Both sides move a knight out and back, so the position repeats every four plies and a
        // legal line of any length can be made. Odd plies are White's: a line of 36 ends on
        // Black's f6g8.
        const char* moves[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
        MoveRecord* node = app.m_trees.GetLineNode(0);
        for (int i = 0; i < plies; ++i) {
            node = FindOrAddChild(*node, moves[i % 4], 0);
            ASSERT_NE(node, nullptr);
            app.m_trees.PushLineNode(node);
        }
        // This replaces the last node's flags instead of adding to them, so the node carries
        // exactly what the test passed.
        node->flags = flags;
    }

    // The order matters: members are destroyed in reverse, so the app goes before the temporary
    // folder it works in.
    testing_support::RealResources resources;
    testing_support::TempTree tree;
    CChessApp app;
};

// The facts come from three places: the profile gives the counts, results and ratings, the game
// tree gives the flags, last mover and m, and the clock and the last score give the rest. The
// numbers are chosen so that reading the wrong source gives a different value.
TEST_F(SceneFactsFromTheGame, CountsRatingsAndTheGameJustEnded) {
    PlayerHistory h("Ann", 1200);
    SceneFacts f = ReadSceneFacts(h, false);
    EXPECT_EQ(f.n, 0);
    EXPECT_EQ(f.change, 1) << "the welcome before any game";
    // Losses by resignation on the user's move, a win by mate, a draw, then more losses.
    ASSERT_TRUE(h.RecordGame(kFlagResignation, true, 21));
    ASSERT_TRUE(h.RecordGame(kFlagMate, true, 41));
    ASSERT_TRUE(h.RecordGame(kFlagDraw, false, 60));
    // These games last 30, 32 and 34 plies, so game 6 is stored as 17 moves. The line played below
    // has 36 plies, or 18 moves, which shows that m is read from the tree and not from the
    // profile.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(h.RecordGame(kFlagMate, false, 30 + 2 * i));

    // The user (White) is mated at ply 36, having used 120 s of 1200; the last score is ply 36's.
    app.m_pWhite = new LocalPlayer(0);
    app.m_pBlack = new EngineOpponent(1);
    // The check and move bits are added on purpose: the facts must keep only the ending, so
    // f.flags is expected to be kFlagMate alone. Ply 36 is Black's, the engine's, so userMovedLast
    // must be false.
    PlayLine(36, kFlagMate | kFlagCheck | kFlagMove);
    // White has used 1200 - 1080 = 120 s and Black 100 s. Over 18 moves whole division gives 6 for
    // White and 5 for Black, so taking the wrong side's clock would be noticed.
    FlowHooks().readClock = [] {
        ClockReading c;
        c.mode = 1;
        c.whiteStart = c.blackStart = 1200;
        c.whiteSeconds = 1080;
        c.blackSeconds = 1100;
        return c;
    };
    SetLastScore(36, 7.5f);
    f = ReadSceneFacts(h, true);
    EXPECT_EQ(f.n, 6);
    EXPECT_EQ(f.wins, 1);
    EXPECT_EQ(f.draws, 1);
    EXPECT_EQ(f.losses, 4);
    EXPECT_EQ(f.change, h.GetRating(6) - h.GetRating(5));
    // Without this the check above could pass with both sides at 0 and prove nothing about the
    // change.
    EXPECT_NE(f.change, 0);
    EXPECT_EQ(f.Result(6), -1);
    EXPECT_EQ(f.Result(3), 0);
    EXPECT_EQ(f.Result(2), 1);
    EXPECT_EQ(f.Moves(6), 17);
    EXPECT_EQ(f.Moves(3), 30);
    EXPECT_EQ(f.Result(7), 0) << "past the record";
    EXPECT_EQ(f.flags, kFlagMate);
    EXPECT_FALSE(f.userMovedLast);
    EXPECT_EQ(f.m, 18);
    EXPECT_EQ(f.t, 120 / 18);
    EXPECT_EQ(f.lastScore, 7.5f);

    // A score of an earlier ply does not count; a loss on time keeps its flag; no clock: 1 s.
    SetLastScore(35, 7.5f);
    FlowHooks().readClock = nullptr;
    // The mate flag is overwritten here, so the second read must find the loss on time by itself,
    // again without the move bit.
    app.m_trees.GetCurrentNode()->flags = kFlagTimeLoss | kFlagMove;
    f = ReadSceneFacts(h, true);
    EXPECT_EQ(f.lastScore, 0.0f);
    EXPECT_EQ(f.flags, kFlagTimeLoss);
    EXPECT_EQ(f.t, 1);
}

// ---- Every clip the builders can say ------------------------------------------------------------

// Random records, endings and rolls over every branch's thresholds: what the builders say must
// be what they declare, and everything they declare must be said somewhere.
TEST(SceneSpeech, TheBuildersSayExactlyTheClipsTheyDeclare) {
    // The fixed seed makes a failure repeatable. The test also needs every declared clip to turn
    // up by chance, so the number of runs and the value lists below must stay wide enough to reach
    // the rare branches.
    std::mt19937 random(20261228);
    auto pick = [&](std::initializer_list<int> values) {
        std::uniform_int_distribution<std::size_t> d(0, values.size() - 1);
        return values.begin()[d(random)];
    };
    std::set<int> queen, king, numbers;
    // The game count is cycled and not drawn, so each of these ten values gets 20,000 of the
    // 200,000 runs. They cover the speeches for none to three games and both sides of twelve.
    const int games[] = {0, 1, 2, 3, 4, 5, 6, 11, 12, 13};
    for (int run = 0; run < 200000; ++run) {
        SceneFacts f;
        f.n = games[run % std::size(games)];
        f.results = {0};
        f.moves = {0};
        for (int k = 1; k <= f.n; ++k) {
            f.results.push_back(pick({-1, 0, 1}));
            f.moves.push_back(pick({1, 2, 5, 9, 10, 30, 66, 67, 80}));
        }
        // Counts usually agree with the records; now and then they lag (a failed record).
        for (int k = 1; k <= f.n; ++k) {
            const int r = f.results[std::size_t(k)];
            (r == 1 ? f.wins : r == 0 ? f.draws : f.losses) += 1;
        }
        // Seven shares no factor with the ten game counts, so the lagging counts meet every record
        // length. They reach the tally lines that a matching record of two or three games cannot.
        if (run % 7 == 0) {
            f.wins = pick({0, 1, 2});
            f.draws = pick({0, 1});
            f.losses = pick({0, 1, 2, 3});
        }
        f.change = pick({-12, 0, 7});
        f.flags = pick({0, 0x80, 0x10, 0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000, 0x90});
        f.userMovedLast = pick({0, 1});
        // The values lie on both sides of the limits on game length, such as 9 and 10 for the
        // speed remark. The lists for t and the score do the same, the score in halves from -1 to
        // 1.
        f.m = pick({0, 3, 4, 6, 7, 8, 9, 10, 15, 16, 25, 26, 30, 31, 65, 66});
        f.t = pick({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        f.lastScore = float(pick({-2, -1, 0, 1, 2})) / 2.0f;
        std::vector<int> rolls;
        // The range includes 100, as one welcome row does, so the top edge of each pick is tried
        // as well.
        for (int i = 0; i < 8; ++i)
            rolls.push_back(std::uniform_int_distribution<int>(0, 100)(random));
        for (Builder build : {&BuildWelcomeSpeech, &BuildResultSpeech, &BuildRatingChangeSpeech,
                              &BuildResignationSpeech}) {
            // Each builder starts with an empty script and its own SceneRolls over the same list,
            // so no builder's use of rolls affects the next one.
            SceneScript script;
            SceneRolls given(rolls);
            build(script, f, &given);
            for (int i = 0; i < script.Count(); ++i) {
                const SceneStep s = script.At(i);
                // Clips 3084 to 3131 are the parts of spoken numbers, which by now look like any
                // other queen's line. They go into their own set because SceneQueenClips does not
                // list them and the comparison below would fail.
                if (s.op == kSceneOpKingSays)
                    king.insert(s.arg);
                else if (s.op == kSceneOpQueenSays)
                    (s.arg >= 3084 && s.arg <= 3131 ? numbers : queen).insert(s.arg);
            }
        }
    }
    // Comparing whole sets checks both directions: a clip said but not declared fails, and so does
    // one declared but never reached by any run.
    EXPECT_EQ(queen, SceneQueenClips());
    EXPECT_EQ(king, SceneKingClips());
    // A declared clip inside the number range would have been sorted into the wrong set above.
    // This names the clip, where the set comparison would just report it missing.
    for (int clip : SceneQueenClips())
        EXPECT_FALSE(clip >= 3084 && clip <= 3131) << clip << " would read as a number's part";
    // An empty set would mean that no builder spoke a number, and the separation by range would
    // have been tested on nothing.
    EXPECT_FALSE(numbers.empty());
}

}  // namespace
