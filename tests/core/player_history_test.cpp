// The player profile file: its bytes, the backups and take-backs, damaged files, and that no
// cut write (a kill at any step, a full disk at any byte) loses the record.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "common/real_resources.h"
#include "common/temp_tree.h"
#include "core/chess_app.h"
#include "core/move_record.h"
#include "core/player_history.h"
#include "platform/afx/msgbox.h"
#include "platform/win/files.h"

using testing_support::TempTree;

namespace {

// Writes the low byte first, also for negative values: -7 is FFF9, stored as F9 FF.
std::string Le16(int v) {
    return {char(v & 0xFF), char((v >> 8) & 0xFF)};
}
// One game record of 16 bytes: four zero bytes, then six 16-bit values.
std::string Record(int rating, int moves, int result, int opponent) {
    return std::string(4, '\0') + Le16(rating) + Le16(moves) + Le16(result) + Le16(0) +
           Le16(opponent) + Le16(0);
}

// Runs the profile code on a player "Ann" in a temporary folder. Message boxes are collected in a
// list, so a test can count them and none waits for an answer.
class Profiles : public ::testing::Test {
  protected:
    void SetUp() override {
        app.m_paths.installFolder = tree.Root() + "/";
        std::snprintf(app.m_profileExtension, sizeof app.m_profileExtension, "krx");
        win::SetMessageBoxResponder([this](const std::string& text, UINT) {
            messages.push_back(text);
            return IDOK;
        });
    }
    // The responder holds a pointer to this fixture, and the byte limit and step hook are shared
    // by the whole process. Left in place, they would reach into the next test.
    void TearDown() override {
        win::SetMessageBoxResponder(nullptr);
        win::DurableWriteByteLimit() = -1;
        PlayerHistory::s_stepHook = nullptr;
        SetCurrentHistory(nullptr);
    }
    // Reading an absent file gives the text "<missing>", so files can be compared before and after
    // without first asking whether they exist.
    std::string File(const std::string& suffix) { return tree.Read("Ann" + suffix); }
    // A loss by resignation on the user's move at ply 21.
    static bool Lose(PlayerHistory& h) { return h.RecordGame(kFlagResignation, true, 21); }

    testing_support::RealResources resources;
    TempTree tree;
    CChessApp app;
    std::vector<std::string> messages;
};

// The pairs sit at the edges of the bands, where the offset jumps: 999 gets 150 less (849) but
// 1000 only 90 less (910), and 1608 gets 200 more while 1609 gets 300 more.
TEST_F(Profiles, StartingOpponentRatingsByBand) {
    const int cases[][2] = {{900, 750},   {999, 849},   {1000, 910},  {1200, 1200},
                            {1300, 1350}, {1400, 1520}, {1608, 1808}, {1609, 1909},
                            {1800, 2200}, {2000, 2550}, {2199, 2749}, {2200, 2900}};
    for (const auto& c : cases)
        EXPECT_EQ(StartingOpponentRating(c[0]), c[1]) << c[0];
}

TEST_F(Profiles, ANewProfileIsTheHandMadeFileWithTheSeededVariables) {
    // The text after a number is ignored, even on the long third line.
    tree.Write("vars.txt", "5 the first counter\n-7\n12 " + std::string(80, 'x') + "\n");
    PlayerHistory h("Ann", 1609);
    EXPECT_STREQ(app.m_userName, "Ann");
    // The header is the game count, the variable count and 1000 variables of two bytes each, 2004
    // bytes in all. The record that follows holds the starting ratings and no game.
    std::string expected = Le16(0) + Le16(3) + Le16(5) + Le16(-7) + Le16(12);
    expected += std::string(2 * 997, '\0');
    expected += Record(1609, 0, 0, 1909);
    EXPECT_EQ(File(".krx"), expected);
    EXPECT_EQ(h.GetVarCount(), 3);
    EXPECT_EQ(h.GetVar(1), -7);
    EXPECT_EQ(h.GetVar(3), 0);
    EXPECT_EQ(h.GetVar(1000), 0);
    h.SetVar(1000, 9);  // beyond the table: nothing
    EXPECT_EQ(h.GetVar(1000), 0);
    EXPECT_EQ(h.GetCurrentRating(), 1609);
    EXPECT_EQ(h.CurrentOpponentRating(), 1909);

    // Read back as it is.
    PlayerHistory again("Ann", 0);
    // The object was created with rating 0, so a value of 1609 proves that an existing file wins
    // over the argument.
    EXPECT_EQ(again.GetVar(0), 5);
    EXPECT_EQ(again.GetCurrentRating(), 1609);
}

TEST_F(Profiles, VarsFileMissingOrTooLong) {
    {
        PlayerHistory h("Ann", 900);
        EXPECT_EQ(h.GetVarCount(), 0);
    }
    // Without this the next object would load the profile just made, with its 0 variables, and not
    // seed a new one.
    DeletePlayerFiles("Ann");
    std::string lines;
    // One line more than the table holds; the last is dropped and the first 1000 are kept.
    for (int i = 0; i < 1001; ++i)
        lines += std::to_string(i) + "\n";
    tree.Write("vars.txt", lines);
    PlayerHistory h("Ann", 900);
    EXPECT_EQ(h.GetVarCount(), 1000);
    EXPECT_EQ(h.GetVar(999), 999);
}

// Results are seen from the user: 1 won, -1 lost, 0 drawn. Mate favours the side the flag names as
// last, while resignation and loss on time count against it, so the same userLast gives opposite
// results.
TEST_F(Profiles, ResultsFromTheEnding) {
    struct Case {
        std::uint16_t flags;
        bool userLast;
        int plies, result, moves;
    } cases[] = {
        {kFlagMate | kFlagCheck | kFlagMove, true, 41, 1, 20},
        {kFlagMate, false, 40, -1, 20},
        {kFlagResignation, true, 21, -1, 10},
        {kFlagResignation, false, 21, 1, 10},
        {kFlagTimeLoss, true, 31, -1, 15},
        {kFlagTimeLoss, false, 31, 1, 15},
        {kFlagStalemate | kFlagMove, true, 60, 0, 30},
        {kFlagDraw, false, 61, 0, 30},
        {kFlagFiftyMoves, true, 101, 0, 50},
        {kFlagInsufficient, true, 80, 0, 40},
        {kFlagDraw | kFlagStalemate, true, 80, 7, 7},  // not one ending: the old values stay
    };
    PlayerHistory h("Ann", 900);
    for (const Case& c : cases) {
        // Each case starts from result 7, moves 7 to show what changes.
        const_cast<HistoryRecord&>(h.CurrentRecord()).result = 7;
        const_cast<HistoryRecord&>(h.CurrentRecord()).moves = 7;
        // Moves are half the plies, rounded down: 41 plies make 20 moves.
        h.SetResultFromGame(c.flags, c.userLast, c.plies);
        EXPECT_EQ(h.CurrentRecord().result, c.result) << c.flags;
        EXPECT_EQ(h.CurrentRecord().moves, c.moves) << c.flags;
    }
}

// Each game first saves the old profile as ".~kr". The profile also goes into ".prb" before an odd
// game and into ".prw" before an even one, whose former content moves on to ".~pb" or ".~pw". That
// is how a take-back can restore both the profile and its backup.
TEST_F(Profiles, BackupsRotateOverFourGamesAndTakeBacksUndoThem) {
    PlayerHistory h("Ann", 900);
    std::vector<std::string> states{File(".krx")};  // states[k]: after game k
    for (int game = 1; game <= 4; ++game) {
        ASSERT_TRUE(Lose(h)) << game;
        states.push_back(File(".krx"));
        // The starting record comes before the games, so game 4 leaves five records: 2004 + 80 =
        // 2084 bytes.
        EXPECT_EQ(states.back().size(), 2004u + 16u * (game + 1));
        EXPECT_EQ(h.GetGameCount(), game);
        EXPECT_EQ(File(".~kr"), states[game - 1]) << game;
    }
    // The record after the first game: R 900, O 750, s 0, lastGain 300, a drop of 191.75.
    EXPECT_EQ(states[1].substr(2004 + 16), Record(708, 10, -1, 314));
    // The first 16-bit value counts the games without the starting record, which is why game 1
    // begins at 2004 + 16.
    EXPECT_EQ(states[1].substr(0, 2), Le16(1));
    EXPECT_EQ(h.GetResult(1), -1);
    EXPECT_EQ(h.GetMoveCount(1), 10);
    EXPECT_EQ(h.CountResults(-1), 4);
    // ".prb" holds the state before the last odd game (3), ".~pb" the one before (1);
    // ".prw" before game 4, ".~pw" before game 2.
    EXPECT_EQ(File(".prb"), states[2]);
    EXPECT_EQ(File(".~pb"), states[0]);
    EXPECT_EQ(File(".prw"), states[3]);
    EXPECT_EQ(File(".~pw"), states[1]);

    // Take back game 4, then 3, then 2 (each time from the files the game before left).
    SetCurrentHistory(new PlayerHistory("Ann", 0));
    // Works on the app's current history, which has to be set first. Game 4 is even, so ".prw"
    // falls back to what ".~pw" held, the state before game 2.
    RestoreLastGameFiles(4);
    EXPECT_EQ(File(".krx"), states[3]);
    EXPECT_EQ(File(".prw"), states[1]);
    EXPECT_EQ(app.m_pHistory->GetGameCount(), 3);
    RestoreLastGameFiles(3);  // ".~kr" still holds the state before game 4: refused by size
    // The profile and ".~kr" are now both 2068 bytes long, whereas the state before game 3 has
    // 2052, so nothing may be copied.
    EXPECT_EQ(File(".krx"), states[3]);
}

TEST_F(Profiles, TakeBacksAfterTheFirstSecondAndThirdGame) {
    for (int games = 1; games <= 3; ++games) {
        SetCurrentHistory(new PlayerHistory("Ann", 900));
        std::vector<std::string> states{File(".krx")};
        // The first entry only fills index 0. The loop adds one before each game, so prb[g] and
        // prw[g] are the backups as they stood before game g.
        std::vector<std::string> prb{File(".prb")}, prw{File(".prw")};
        for (int g = 1; g <= games; ++g) {
            prb.push_back(File(".prb"));
            prw.push_back(File(".prw"));
            ASSERT_TRUE(Lose(*app.m_pHistory));
            states.push_back(File(".krx"));
        }
        RestoreLastGameFiles(games);
        // With its only game taken back the player has no history left, so the profile goes
        // together with its backups.
        if (games == 1) {
            EXPECT_FALSE(tree.Exists("Ann.krx"));
            EXPECT_FALSE(tree.Exists("Ann.prb"));
            EXPECT_FALSE(tree.Exists("Ann.~kr"));
        } else {
            EXPECT_EQ(File(".krx"), states[games - 1]) << games;
            EXPECT_EQ(app.m_pHistory->GetGameCount(), games - 1);
            // Only the backup of the same parity was rotated by the last game, so only that one
            // has to come back.
            if (games % 2) {
                EXPECT_EQ(File(".prb"), prb[games]) << games;
            } else {
                EXPECT_EQ(File(".prw"), prw[games]) << games;
            }
        }
        SetCurrentHistory(nullptr);
        // Each pass must start without files, or the next object would load the old profile and
        // the counts would not begin at 0.
        DeletePlayerFiles("Ann");
    }
}

TEST_F(Profiles, DamagedFilesAreReadWithinTheirData) {
    struct Case {
        const char* what;
        std::string bytes;
        bool usable;
        int games;
    };
    // Builds a profile whose stated game count need not match its records. It also claims 2000
    // variables, twice what the table holds.
    auto profile = [](int games, int records) {
        std::string s = Le16(games) + Le16(2000) + std::string(2000, '\0');
        for (int k = 0; k < records; ++k)
            s += Record(1000 + k, k, 0, 900);
        return s;
    };
    const Case cases[] = {
        {"10 bytes", std::string(10, 'x'), false, 0},
        {"a header alone", profile(0, 0), false, 0},
        {"500 over 3 records", profile(500, 3), true, 2},
        {"a negative count", profile(-4, 3), true, 0},
    };
    // A wrong count is cut down to the data: 500 games over 3 records gives 2, as the first is the
    // starting record, and -4 gives 0. Such a profile loads without a message. One without a
    // single whole record is refused with exactly one message.
    for (const Case& c : cases) {
        tree.Write("Ann.krx", c.bytes);
        messages.clear();
        PlayerHistory h("Ann", 900);
        EXPECT_EQ(h.IsUsable(), c.usable) << c.what;
        EXPECT_EQ(messages.size(), c.usable ? 0u : 1u) << c.what;
        if (c.usable) {
            EXPECT_EQ(h.GetGameCount(), c.games) << c.what;
            EXPECT_EQ(h.GetVarCount(), 1000) << c.what;  // bounded
            // Record k carries the rating 1000 + k, so this shows which record was taken as the
            // current one.
            EXPECT_EQ(h.GetCurrentRating(), 1000 + c.games) << c.what;
        } else {
            EXPECT_FALSE(Lose(h)) << c.what;
            EXPECT_EQ(File(".krx"), c.bytes) << c.what << ": never made anew";
        }
    }
    // A profile that cannot be opened at all (a folder of that name) is kept too.
    std::remove(tree.Path("Ann.krx").c_str());
    tree.MakeFolder("Ann.krx");
    messages.clear();
    PlayerHistory h("Ann", 900);
    EXPECT_FALSE(h.IsUsable());
    EXPECT_EQ(messages.size(), 1u);
}

// Records a second game in a child process that ends abruptly at a chosen step, then loads what is
// left on disk. The old and the new profile are both acceptable, anything between them is not.
TEST_F(Profiles, AKillAtAnyStepLeavesTheOldRecordOrTheNew) {
    std::string before, after;
    {
        PlayerHistory h("Ann", 900);
        ASSERT_TRUE(Lose(h));
        before = File(".krx");
        ASSERT_TRUE(Lose(h));
        after = File(".krx");
    }
    for (int step = 1; step <= 8; ++step) {
        // Only the profile is put back. The backups stay as the last pass left them, so later
        // passes also start from the remains of an interrupted save.
        tree.Write("Ann.krx", before);
        const pid_t child = fork();
        if (child == 0) {
            // Static, so that the hook can read it without a capture.
            static int killAt;
            killAt = step;
            PlayerHistory::s_stepHook = [](int s) {
                if (s == killAt)
                    _exit(3);
            };
            PlayerHistory h("Ann", 900);
            Lose(h);
            // Leaves without unwinding, so the child never runs the fixture's clean-up on the
            // folder the parent still uses.
            _exit(0);
        }
        int status = 0;
        // The files may be read only after the child has ended.
        waitpid(child, &status, 0);
        const std::string now = File(".krx");
        EXPECT_TRUE(now == before || now == after) << "killed at step " << step;
        PlayerHistory reloaded("Ann", 0);
        EXPECT_TRUE(reloaded.IsUsable());
        EXPECT_GE(reloaded.GetGameCount(), 1);
        // Each backup is a whole profile or missing, never cut.
        for (const char* s : {".prb", ".prw", ".~kr", ".~pb", ".~pw"}) {
            const std::string b = tree.Read(std::string("Ann") + s);
            // A whole profile is the 2004-byte header plus full records of 16 bytes, so a
            // remainder means a cut file.
            EXPECT_TRUE(b == "<missing>" || (b.size() - 2004) % 16 == 0) << s << " " << step;
        }
    }
}

TEST_F(Profiles, AFullDiskAtAnyByteKeepsEveryFileAndSaysSo) {
    PlayerHistory first("Ann", 900);
    ASSERT_TRUE(Lose(first));
    const std::vector<std::string> suffixes{".krx", ".prb", ".prw", ".~kr", ".~pb", ".~pw"};
    std::vector<std::string> kept;
    for (const std::string& s : suffixes)
        kept.push_back(File(s));
    // Game 2 writes ".~pw" (2020 bytes), ".prw" (2036), ".~kr" (2036), the profile (2052).
    for (long limit = 0; limit < 2020 + 2 * 2036 + 2052; limit += 127) {
        // A new object for each pass reads the profile from disk, which also proves that the
        // failed save before it left a usable file.
        PlayerHistory h("Ann", 0);
        win::DurableWriteByteLimit() = limit;
        EXPECT_FALSE(Lose(h)) << limit;
        // Lifted before the checks, so that the limit covers the one save only.
        win::DurableWriteByteLimit() = -1;
        EXPECT_EQ(h.GetGameCount(), 1) << limit;
        // The game must be undone in memory too, or the next successful save would write a game
        // that was reported as failed.
        EXPECT_EQ(h.CurrentRecord().rating, h.GetRating(1)) << limit;
        // Writes that had already succeeded have to be undone as well: a limit of 4064 lies beyond
        // ".~pw" and ".prw" (4056 bytes together), yet both must hold their old content.
        for (size_t i = 0; i < suffixes.size(); ++i)
            EXPECT_EQ(File(suffixes[i]), kept[i]) << suffixes[i] << " at " << limit;
    }
    PlayerHistory h("Ann", 0);
    EXPECT_TRUE(Lose(h));
    EXPECT_EQ(h.GetGameCount(), 2);
}

TEST_F(Profiles, TheProfileCopyRotatesNoBackups) {
    { PlayerHistory h("Ann", 900); }
    tree.Write("Ann.tmp", File(".krx"));
    // The extension decides which file an object opens, so it is changed only after the ".krx"
    // profile has been made and copied.
    std::snprintf(app.m_profileExtension, sizeof app.m_profileExtension, "tmp");
    PlayerHistory copy("Ann", 0);
    ASSERT_TRUE(Lose(copy));
    // The copy grows by one record while the profile itself keeps only its starting record.
    EXPECT_EQ(tree.Read("Ann.tmp").size(), 2004u + 32u);
    EXPECT_FALSE(tree.Exists("Ann.prb"));
    EXPECT_FALSE(tree.Exists("Ann.~kr"));
    EXPECT_EQ(File(".krx").size(), 2004u + 16u);
}

TEST_F(Profiles, DeletingAPlayerLeavesPlayersWithLongerNames) {
    {
        PlayerHistory h("Ann", 900);
        ASSERT_TRUE(Lose(h));
    }
    for (const char* f :
         {"Ann-1.pre", "Ann-12.pre", "Ann.tmp", "Anna.krx", "Anna-1.pre", "Ann-x.pre", "Ann.txt"})
        tree.Write(f, "x");
    // Matching the name as a mere prefix would also delete Anna's files. After "Ann-" only digits
    // before ".pre" count, so "Ann-x.pre" stays, as does a file with a foreign extension.
    DeletePlayerFiles("Ann");
    for (const char* gone :
         {"Ann.krx", "Ann.prb", "Ann.prw", "Ann.~kr", "Ann-1.pre", "Ann-12.pre", "Ann.tmp"})
        EXPECT_FALSE(tree.Exists(gone)) << gone;
    for (const char* kept : {"Anna.krx", "Anna-1.pre", "Ann-x.pre", "Ann.txt"})
        EXPECT_TRUE(tree.Exists(kept)) << kept;
}

TEST_F(Profiles, LeftoversOfCutWritesGoAtLoad) {
    // The name is the profile's own with a suffix added, as an interrupted write leaves it.
    // Creating the object must clear it even though no "Ann.krx" exists yet.
    tree.Write("Ann.krx.kxnew-abc123", "half");
    PlayerHistory h("Ann", 900);
    EXPECT_FALSE(tree.Exists("Ann.krx.kxnew-abc123"));
}

}  // namespace
