// Choosing whom to play on the real program, as a person does it with the mouse and keys: the
// New Game chooser, the characters' picture, a card, the category pages and the questions the
// wizard asks, against the real engine; the custom opponent editor and its saved file.
// Screenshots of the screens go to the e2e output folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/dialog_automation.h"
#include "common/real_resources.h"
#include "resources/string_ids.h"
#include "support/clock_sheet.h"
#include "support/play.h"
#include "support/staged_program.h"

namespace {

using e2e::At;
using e2e::kStart;
using e2e::Poll;
using e2e::Squares;
using e2e::WaitUntil;
using testing_support::DialogState;
using testing_support::ParseDialog;

// The screens' template ids (small dialog fonts in the offscreen platform or not).
bool IsTree(unsigned id) {
    return id == 279 || id == 365;
}
bool IsCard(unsigned id) {
    return id == 361 || id == 364;
}

class Session {
  public:
    explicit Session(const std::vector<std::string>& args = {}) {
        pid = program.Start(args);
        started = program.WaitForMainWindow();
    }
    std::string Cmd(const std::string& line) { return program.Command(line); }
    // The template id of the modal dialog up, once `ready` holds of it; 0 when none came.
    unsigned WaitDialog(const std::function<bool(unsigned)>& ready, double seconds = 30) {
        unsigned id = 0;
        WaitUntil(
            [&] {
                auto state = ParseDialog(Cmd("dialog"));
                id = state ? state->templateId : 0;
                return state && ready(id);
            },
            seconds);
        return id;
    }
    bool WaitNoDialog(double seconds = 30) {
        return WaitUntil([&] { return Cmd("dialog") == "error no dialog"; }, seconds);
    }
    std::string Click(int x, int y) {
        return Cmd("dialogmouse click " + std::to_string(x) + " " + std::to_string(y));
    }
    void Shot(const std::string& name) {
        EXPECT_EQ(
            Cmd("grabdialog " + e2e::StagedProgram::OutputFolder() + "/wizard_" + name + ".png"),
            "ok")
            << name;
    }
    // The chooser up from New Game.
    bool OpenChooser() {
        EXPECT_EQ(Cmd("command 32772"), "ok");
        return WaitDialog([](unsigned id) { return id == 226; }) == 226;
    }
    // From the chooser to the card at tree point (x, y), the picture scrolled by `scroll`.
    bool OpenCard(int x, int y, int scroll = 0) {
        Click(300, 100);
        if (!IsTree(WaitDialog(IsTree)))
            return false;
        if (scroll) {
            EXPECT_EQ(Cmd("dialogscroll 1203 " + std::to_string(scroll)), "ok");
        }
        Click(x, y - scroll);
        return IsCard(WaitDialog(IsCard));
    }
    // The card's choose button.
    void Choose() { Click(160, 366); }
    std::string Game() { return Cmd("game"); }
    std::string WaitGame(const std::function<bool(const std::string&)>& done, double seconds = 60) {
        return Poll([&] { return Game(); }, done, seconds);
    }
    std::string Board() { return Squares(Cmd("board")); }
    std::string WaitBoard(const std::function<bool(const std::string&)>& done,
                          double seconds = 60) {
        return Poll([&] { return Board(); }, done, seconds);
    }
    bool ViewShown(const char* cls) { return Cmd(std::string("frame ") + cls).rfind("error", 0); }
    bool WaitViewShown(const char* cls, bool shown = true) {
        return WaitUntil([&] { return ViewShown(cls) == shown; });
    }
    bool Box(const std::string& text, double seconds = 20) {
        return e2e::WaitForBox(program, text, seconds);
    }

    e2e::StagedProgram program;
    pid_t pid = 0;
    bool started = false;
};

std::string Field(const std::string& game, int index) {
    std::vector<std::string> parts;
    std::stringstream in(game);
    for (std::string p; std::getline(in, p, '|');)
        parts.push_back(p);
    return index < int(parts.size()) ? parts[size_t(index)] : "";
}

bool BlackMovedFrom(const std::string& before, const std::string& after) {
    for (size_t i = 0; i < 64 && i < before.size() && i < after.size(); ++i)
        if (std::islower(static_cast<unsigned char>(before[i])) && after[i] != before[i])
            return true;
    return false;
}

// The Abbot: Virtual, the picture at 440, a click at (40, 206), choose, and White for the
// user. The Abbot then plays Black and the title names both players.
TEST(NewGameWizard, TheAbbotThroughThePictureAndHisCard) {
    testing_support::RealResources library;
    Session s;
    ASSERT_TRUE(s.started) << s.program.ErrorOutput(s.pid);
    ASSERT_TRUE(s.OpenChooser());
    s.Shot("chooser");
    s.Click(300, 100);
    ASSERT_TRUE(IsTree(s.WaitDialog(IsTree)));
    s.Shot("tree_0");
    ASSERT_EQ(s.Cmd("dialogscroll 1203 440"), "ok");
    WaitUntil([&] {
        auto d = ParseDialog(s.Cmd("dialog"));
        return d && d->Find(1203) && d->Find(1203)->value == 440;
    });
    s.Shot("tree_440");
    s.Click(40, 206);
    ASSERT_TRUE(IsCard(s.WaitDialog(IsCard)));
    s.Shot("card_abbot");
    ASSERT_EQ(s.Cmd("answer 6"), "ok");  // White
    s.Choose();
    ASSERT_TRUE(s.WaitNoDialog());
    EXPECT_TRUE(s.Box(library.Text(kTextPlayWhiteQuestion)));
    const std::string game =
        s.WaitGame([](const std::string& g) { return g.rfind("5 7", 0) == 0; });
    EXPECT_EQ(game.substr(0, 3), "5 7") << game;
    EXPECT_EQ(Field(game, 1), library.Text(kTextBlackName));
    EXPECT_EQ(Field(game, 2), "The Abbot");
    EXPECT_EQ(Field(game, 4), "babbot");
    const std::string title =
        Poll([&] { return s.Cmd("boardtitle"); },
             [](const std::string& t) { return t.find("The Abbot") != std::string::npos; });
    EXPECT_NE(title.find("The Abbot"), std::string::npos) << title;
    EXPECT_NE(title.find(library.Text(kTextBlackName)), std::string::npos) << title;
    ASSERT_EQ(s.Board(), kStart);
    ASSERT_TRUE(e2e::Play(s.program, "e2", "e4", 'P'));
    const std::string answered =
        s.WaitBoard([](const std::string& b) { return BlackMovedFrom(kStart, b); });
    EXPECT_TRUE(BlackMovedFrom(kStart, answered)) << "the Abbot did not answer: " << answered;
    e2e::CloseProgram(s.program, s.pid);
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return in ? std::string((std::istreambuf_iterator<char>(in)), {}) : "<missing>";
}
int Le16At(const std::string& bytes, size_t at) {
    return at + 1 < bytes.size()
               ? std::int16_t(std::uint8_t(bytes[at]) | (std::uint8_t(bytes[at + 1]) << 8))
               : -99999;
}

// The scene that is up, from the "scene" verb: its words in pairs ("kind" -> "0", ...); empty
// when none is.
std::map<std::string, std::string> Scene(Session& s) {
    std::map<std::string, std::string> fields;
    std::stringstream in(s.Cmd("scene"));
    for (std::string key, value; in >> key >> value;)
        fields[key] = value;
    return fields;
}
// Waits for the King's scene of `kind`; false when none came.
bool WaitScene(Session& s, int kind, double seconds = 60) {
    return WaitUntil([&] { return Scene(s)["kind"] == std::to_string(kind); }, seconds, 10);
}
// A click ends the scene that is up (cancelled, as a user would).
bool ClickSceneAway(Session& s) {
    s.Click(320, 240);
    return WaitUntil([&] { return s.Cmd("scene") == "none"; }, 30);
}
// The splash picture (template 202) comes; a click ends it.
bool ClickSplash(Session& s, const std::string& shot) {
    if (s.WaitDialog([](unsigned id) { return id == 202; }, 120) != 202)
        return false;
    s.Shot(shot);
    s.Click(100, 100);
    return WaitUntil([&] {
        auto d = ParseDialog(s.Cmd("dialog"));
        return !d || d->templateId != 202;
    });
}
// The clips started since the last call ("channel:id").
std::vector<std::string> TakeClips(Session& s) {
    std::vector<std::string> out;
    std::stringstream in(s.Cmd("clips"));
    for (std::string clip; in >> clip;)
        if (clip != "none")
            out.push_back(clip);
    return out;
}
bool PngDiffers(const std::string& a, const std::string& b) {
    return ReadFileBytes(a) != ReadFileBytes(b);
}

// The King for a new user: the chooser is empty (its OK hidden), New player, "Ann" at level 7
// with grade 150 (rating 1800), 45 minutes a side, then a rated game as White: a move by mouse,
// the King's answer, and a resignation. The profile holds the game with the new ratings and its
// backups the first state; after a restart the player's record reads it back, and the King
// plays White in the next game.
TEST(NewGameWizard, TheKingsRecordedGameForANewPlayer) {
    Session s;
    ASSERT_TRUE(s.started) << s.program.ErrorOutput(s.pid);
    const std::string install = s.program.InstallFolder() + "/";
    ASSERT_TRUE(s.OpenChooser());
    ASSERT_TRUE(s.OpenCard(133, 193));
    s.Choose();
    ASSERT_EQ(s.WaitDialog([](unsigned id) { return id == 250; }), 250u);
    auto chooser = ParseDialog(s.Cmd("dialog"));
    ASSERT_TRUE(chooser && chooser->Find(1258) && chooser->Find(1));
    EXPECT_EQ(chooser->Find(1)->flags.find('v'), std::string::npos) << "OK shown with no player";
    EXPECT_EQ(chooser->Find(1259)->value, -1);
    s.Shot("profile_chooser_empty");
    s.Click(chooser->Find(1258)->x + 10, chooser->Find(1258)->y + 10);

    ASSERT_EQ(s.WaitDialog([](unsigned id) { return id == 192; }), 192u);
    ASSERT_EQ(s.Cmd("dialogtext 1037 Ann"), "ok");
    ASSERT_EQ(s.Cmd("dialogradio 1053"), "ok");  // "I know my rating"
    s.Shot("new_player_name");
    ASSERT_EQ(s.Cmd("dialogok"), "ok");
    ASSERT_EQ(s.WaitDialog([](unsigned id) { return id == 195; }), 195u);
    ASSERT_EQ(s.Cmd("dialogradio 1092"), "ok");  // the grade: 8 x 150 + 600
    ASSERT_EQ(s.Cmd("dialogtext 1045 150"), "ok");
    s.Shot("new_player_rating");
    ASSERT_EQ(s.Cmd("dialogok"), "ok");
    // The King's welcome splash, then the game's length.
    ASSERT_TRUE(ClickSplash(s, "splash_welcome"));
    ASSERT_EQ(s.WaitDialog([](unsigned id) { return id == 194; }), 194u);
    const auto length = ParseDialog(s.Cmd("dialog"));
    ASSERT_TRUE(length && length->Find(1221));
    EXPECT_NE(length->Find(1221)->text.find("Fischer clock"), std::string::npos);
    ASSERT_EQ(s.Cmd("dialogradio 1035"), "ok");  // 45 minutes
    s.Shot("game_length");
    ASSERT_EQ(s.Cmd("dialogok"), "ok");

    // The welcome scene: the queen comes in and speaks (her mouth's rows change), then the
    // entrance's fade, whose steps show other colours, with the welcome's music on channel 6.
    ASSERT_TRUE(WaitScene(s, 0)) << s.Cmd("dialog");
    const auto welcome = ParseDialog(s.Cmd("dialog"));
    ASSERT_TRUE(welcome);
    EXPECT_EQ(welcome->templateId, 360u);
    EXPECT_EQ(welcome->title, "The King vs. Ann") << "Ann plays White";
    TakeClips(s);
    std::set<std::string> rows;
    WaitUntil(
        [&] {
            auto scene = Scene(s);
            if (scene["queen"] != "none" && !scene["queen"].empty())
                rows.insert(scene["queen"]);
            if (rows.size() == 2)
                s.Shot("scene_welcome_queen");
            return rows.size() >= 3 || scene["fade"] == "1" || scene.empty();
        },
        90, 5);
    EXPECT_GE(rows.size(), 3u) << "the queen's mouth did not move";
    ASSERT_TRUE(WaitUntil([&] { return Scene(s)["fade"] == "1"; }, 90, 2)) << s.Cmd("scene");
    const std::string out = e2e::StagedProgram::OutputFolder() + "/wizard_scene_welcome_fade";
    ASSERT_EQ(s.Cmd("grabdialog " + out + "_1.png"), "ok");
    const std::string weight1 = Scene(s)["weight"];
    // The second grab waits for the next fade step (a loaded machine grabs twice within one).
    ASSERT_TRUE(WaitUntil([&] { return Scene(s)["weight"] != weight1; }, 30, 20))
        << "no fade step after " << weight1 << ": " << s.Cmd("scene");
    ASSERT_EQ(s.Cmd("grabdialog " + out + "_2.png"), "ok");
    EXPECT_TRUE(PngDiffers(out + "_1.png", out + "_2.png")) << "two grabs across a fade step";
    const std::vector<std::string> welcomeClips = TakeClips(s);
    EXPECT_NE(std::find(welcomeClips.begin(), welcomeClips.end(), "6:8600"), welcomeClips.end())
        << "the welcome's music on channel 6";
    ASSERT_TRUE(ClickSceneAway(s)) << "the rest of the welcome, the music waited for";

    const std::string game = s.WaitGame([](const std::string& g) {
        return g.rfind("5 1", 0) == 0 && g.find("|profile 1|") != std::string::npos &&
               g.find("clock 2 2700 45") != std::string::npos;
    });
    EXPECT_NE(game.find("|profile 1|clock 2 2700 45"), std::string::npos) << game;
    EXPECT_EQ(Field(game, 2), "The Kestrix King");
    EXPECT_EQ(s.Cmd("profile"), "Ann krx 0 1800 2200");
    const std::string first = ReadFileBytes(install + "Ann.krx");
    ASSERT_EQ(first.size(), 2004u + 16u);
    EXPECT_TRUE(s.WaitViewShown("CClockView")) << "the clock view was not opened";
    ASSERT_TRUE(s.WaitNoDialog());
    ASSERT_TRUE(e2e::Play(s.program, "e2", "e4", 'P', 60));
    const std::string answered =
        s.WaitBoard([](const std::string& b) { return BlackMovedFrom(kStart, b); }, 120);
    ASSERT_TRUE(BlackMovedFrom(kStart, answered)) << answered;
    ASSERT_EQ(s.Cmd("answer 6"), "ok");
    ASSERT_EQ(s.Cmd("command 32777"), "ok");  // resign
    const std::string recorded =
        Poll([&] { return s.Cmd("profile"); },
             [](const std::string& p) { return p.rfind("Ann krx 1", 0) == 0; });
    ASSERT_EQ(recorded.rfind("Ann krx 1", 0), 0u) << recorded;

    // Records 0 and 1: a loss by resignation after 3 plies (moves (3 - 1) / 2 = 1) from 1800
    // against 2200 in the first game (F = 4, s = 0, a last gain of 300).
    const std::string profile = ReadFileBytes(install + "Ann.krx");
    ASSERT_EQ(profile.size(), 2004u + 32u);
    EXPECT_EQ(Le16At(profile, 0), 1);
    EXPECT_EQ(Le16At(profile, 2004 + 4), 1800);
    EXPECT_EQ(Le16At(profile, 2004 + 12), 2200);
    EXPECT_EQ(Le16At(profile, 2020 + 8), -1);
    EXPECT_EQ(Le16At(profile, 2020 + 6), 1);
    const int rating = Le16At(profile, 2020 + 4);
    EXPECT_LT(rating, 1800);
    EXPECT_LT(Le16At(profile, 2020 + 12), 2200);
    for (const char* backup : {"Ann.prb", "Ann.prw", "Ann.~kr"})
        EXPECT_EQ(ReadFileBytes(install + backup), first) << backup;

    // The result scene (the King has won) says what its builder made of the game: the queen's
    // lines on her voice channel (9), the King's on the speech channel (5), in the script's order.
    ASSERT_TRUE(WaitScene(s, 1, 120)) << s.Cmd("dialog");
    TakeClips(s);
    std::vector<std::string> scripted;
    {
        std::stringstream in(s.Cmd("scene steps"));
        for (std::string step; in >> step;) {
            const std::string op = step.substr(0, step.find(':'));
            const std::string arg = step.substr(step.find(':') + 1);
            if (op == "6")
                scripted.push_back("9:" + arg);
            else if (op == "1")
                scripted.push_back("5:" + arg);
        }
    }
    EXPECT_FALSE(scripted.empty()) << s.Cmd("scene steps");
    std::vector<std::string> said;
    bool shot = false;
    WaitUntil(
        [&] {
            for (const std::string& clip : TakeClips(s))
                if (clip.rfind("9:", 0) == 0 || clip.rfind("5:", 0) == 0)
                    said.push_back(clip);
            if (!shot && Scene(s)["queen"] != "none" && !Scene(s).empty()) {
                s.Shot("scene_result");
                shot = true;
            }
            return s.Cmd("scene") == "none";
        },
        240, 20);
    EXPECT_EQ(said, scripted) << "what the result scene said";

    // The review of the game plays under the replay dialog; at its end the rating scene shows
    // its chart, then the farewell splash.
    ASSERT_EQ(s.WaitDialog([](unsigned id) { return id == 252; }, 120), 252u);
    s.Shot("review");
    ASSERT_TRUE(WaitScene(s, 3, 300)) << s.Cmd("dialog");
    ASSERT_TRUE(WaitUntil(
        [&] {
            auto scene = Scene(s);
            return scene.empty() || scene["chart"] == "9" || scene["chart"] == "10";
        },
        120, 10))
        << s.Cmd("scene steps");
    EXPECT_NE(Scene(s)["chart"], "0") << "the chart of all points";
    s.Shot("scene_rating_chart");
    ASSERT_TRUE(ClickSceneAway(s));
    ASSERT_TRUE(ClickSplash(s, "splash_farewell"));
    ASSERT_TRUE(s.WaitNoDialog(60)) << s.Cmd("dialog");
    EXPECT_NE(s.Game().find("|profile 0|"), std::string::npos) << "the record-game mark cleared";

    // The second game: the King plays White; Ann resigns before her first move, which does not
    // count: the game is taken back (5758) and the profile is as it was, byte for byte.
    ASSERT_TRUE(s.OpenChooser());
    ASSERT_TRUE(s.OpenCard(133, 193));
    s.Choose();
    ASSERT_EQ(s.WaitDialog([](unsigned id) { return id == 250; }), 250u);
    chooser = ParseDialog(s.Cmd("dialog"));
    ASSERT_TRUE(chooser && chooser->Find(1259));
    EXPECT_EQ(chooser->Find(1259)->value, 0);
    EXPECT_NE(chooser->Find(1)->flags.find('v'), std::string::npos);
    ASSERT_EQ(s.Cmd("dialogok"), "ok");
    ASSERT_EQ(s.WaitDialog([](unsigned id) { return id == 194; }), 194u);
    ASSERT_EQ(s.Cmd("dialogok"), "ok");
    ASSERT_TRUE(WaitScene(s, 0)) << s.Cmd("dialog");
    ASSERT_TRUE(ClickSceneAway(s));
    const std::string second = s.WaitGame([](const std::string& g) {
        return g.rfind("1 5", 0) == 0 && g.find("|profile 1|") != std::string::npos;
    });
    ASSERT_EQ(second.rfind("1 5", 0), 0u) << second;
    s.WaitBoard([](const std::string& b) { return b != kStart; }, 120);
    ASSERT_EQ(s.Cmd("answer 6"), "ok");
    ASSERT_EQ(s.Cmd("command 32777"), "ok");
    EXPECT_TRUE(WaitUntil([&] { return ReadFileBytes(install + "Ann.~kr") == profile; }, 60))
        << "the second game was not recorded first";
    EXPECT_TRUE(WaitUntil([&] { return ReadFileBytes(install + "Ann.krx") == profile; }, 60))
        << "the second game was not taken back";
    EXPECT_EQ(ReadFileBytes(install + "Ann.prw"), first);
    // A free game next no longer counts for the record; the program then closes.
    ASSERT_TRUE(s.OpenChooser());
    s.Click(500, 200);  // Lab
    ASSERT_EQ(s.WaitDialog([](unsigned id) { return id == 226; }), 226u);
    s.Click(170, 450);
    s.WaitGame([](const std::string& g) { return g.find("|profile 0|") != std::string::npos; });
    e2e::CloseProgram(s.program, s.pid);

    // After a restart: the record (the chooser without New) reads the game back.
    s.pid = s.program.Start();
    ASSERT_TRUE(s.program.WaitForMainWindow());
    ASSERT_EQ(s.Cmd("command 32893"), "ok");
    ASSERT_EQ(s.WaitDialog([](unsigned id) { return id == 250; }), 250u);
    chooser = ParseDialog(s.Cmd("dialog"));
    ASSERT_TRUE(chooser && chooser->Find(1258) && chooser->Find(1259));
    EXPECT_EQ(chooser->Find(1258)->flags.find('v'), std::string::npos) << "New in record mode";
    EXPECT_EQ(chooser->Find(1259)->value, 0);
    s.Shot("profile_chooser_record");
    ASSERT_EQ(s.Cmd("dialogok"), "ok");
    ASSERT_EQ(s.WaitDialog([](unsigned id) { return id == 298; }), 298u);
    const auto record = ParseDialog(s.Cmd("dialog"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->title, "The record of Ann");
    const std::pair<unsigned, std::string> counts[] = {
        {1273, "1"}, {1274, "0"}, {1275, "1"}, {1276, "0"}, {1283, std::to_string(rating)}};
    for (const auto& [id, text] : counts) {
        ASSERT_TRUE(record->Find(id)) << id;
        EXPECT_EQ(record->Find(id)->text, text) << id;
    }
    ASSERT_TRUE(record->Find(1305));
    EXPECT_EQ(record->Find(1305)->flags.find('v'), std::string::npos) << "a next page of 1 game";
    s.Shot("player_record");
    ASSERT_EQ(s.Cmd("dialogok"), "ok");
    ASSERT_TRUE(s.WaitNoDialog());
    EXPECT_EQ(s.Cmd("profile"), "Ann krx 1 " + std::to_string(rating) + " " +
                                    std::to_string(Le16At(profile, 2020 + 12)));
    e2e::CloseProgram(s.program, s.pid);
}

// The King's game on a clock of five seconds, set through the clock settings sheet: the user's
// (White's) flag falls. A profile game has no "continue" choice: no time-expired notice comes,
// the clock shows the fallen flag, the game ends as lost on time with its message, and the board
// takes no further move.
// Makes a new player for the King's game on the profile pages: the name, a known rating, and
// the game's length (45 minutes).
void NewPlayerForTheKing(Session& s, const std::string& name) {
    ASSERT_EQ(s.WaitDialog([](unsigned id) { return id == 250; }), 250u);
    auto chooser = ParseDialog(s.Cmd("dialog"));
    ASSERT_TRUE(chooser && chooser->Find(1258));
    s.Click(chooser->Find(1258)->x + 10, chooser->Find(1258)->y + 10);
    ASSERT_EQ(s.WaitDialog([](unsigned id) { return id == 192; }), 192u);
    ASSERT_EQ(s.Cmd("dialogtext 1037 " + name), "ok");
    ASSERT_EQ(s.Cmd("dialogradio 1053"), "ok");
    ASSERT_EQ(s.Cmd("dialogok"), "ok");
    ASSERT_EQ(s.WaitDialog([](unsigned id) { return id == 195; }), 195u);
    ASSERT_EQ(s.Cmd("dialogradio 1092"), "ok");
    ASSERT_EQ(s.Cmd("dialogtext 1045 150"), "ok");
    ASSERT_EQ(s.Cmd("dialogok"), "ok");
    ASSERT_TRUE(ClickSplash(s, "splash_" + name));
    ASSERT_EQ(s.WaitDialog([](unsigned id) { return id == 194; }), 194u);
    ASSERT_EQ(s.Cmd("dialogradio 1035"), "ok");
    ASSERT_EQ(s.Cmd("dialogok"), "ok");
    ASSERT_TRUE(WaitScene(s, 0)) << s.Cmd("dialog");
    ASSERT_TRUE(ClickSceneAway(s)) << "the welcome";
}

TEST(NewGameWizard, TheKingsProfileGameIsLostOnTime) {
    testing_support::RealResources library;
    Session s;
    ASSERT_TRUE(s.started) << s.program.ErrorOutput(s.pid);
    ASSERT_TRUE(s.OpenChooser());
    ASSERT_TRUE(s.OpenCard(133, 193));
    s.Choose();
    NewPlayerForTheKing(s, "Bea");
    const std::string game = s.WaitGame([](const std::string& g) {
        return g.rfind("5 1", 0) == 0 && g.find("|profile 1|") != std::string::npos;
    });
    ASSERT_NE(game.find("|profile 1|"), std::string::npos) << game;
    ASSERT_TRUE(s.WaitViewShown("CClockView"));
    ASSERT_TRUE(s.WaitNoDialog());
    // The user moves (a game without a move of the user's does not count), the King answers.
    ASSERT_TRUE(e2e::Play(s.program, "e2", "e4", 'P', 60));
    const std::string answered =
        s.WaitBoard([](const std::string& b) { return BlackMovedFrom(kStart, b); }, 120);
    ASSERT_TRUE(BlackMovedFrom(kStart, answered)) << answered;
    ASSERT_TRUE(WaitUntil([&] { return s.Cmd("line") == "2 w"; })) << s.Cmd("line");
    e2e::SetSuddenDeath(s.program, 0, 0, 5,
                        e2e::StagedProgram::OutputFolder() + "/wizard_king_clock.png");

    const std::string lost = library.Text(kTextLostOnTime);
    EXPECT_TRUE(s.Box(lost, 60)) << s.Cmd("clock");
    EXPECT_EQ(s.Cmd("clock").rfind(library.Text(kTextClockFallen), 0), 0u) << s.Cmd("clock");
    // The loss on time is the game's last record; the game stays the King's profile game.
    EXPECT_EQ(s.Cmd("line"), "3 w");
    EXPECT_NE(s.Game().find("|profile 1|"), std::string::npos) << s.Game();
    EXPECT_EQ(s.Cmd("grab " + e2e::StagedProgram::OutputFolder() + "/wizard_king_lost_on_time.png"),
              "ok");
    // No time-expired notice with its choice to play on, now or later: what come are the King's
    // result scene, the review with the rating scene, and the farewell, each clicked away.
    auto noNotice = [&] {
        auto d = ParseDialog(s.Cmd("dialog"));
        return !d || d->templateId != 358;
    };
    EXPECT_TRUE(noNotice());
    ASSERT_TRUE(WaitScene(s, 1, 120)) << s.Cmd("dialog");
    ASSERT_TRUE(ClickSceneAway(s));
    ASSERT_TRUE(WaitScene(s, 3, 300)) << s.Cmd("dialog");
    ASSERT_TRUE(ClickSceneAway(s));
    ASSERT_TRUE(ClickSplash(s, "splash_farewell_lost_on_time"));
    EXPECT_TRUE(noNotice());
    ASSERT_TRUE(s.WaitNoDialog());
    // Back from the review on the game's end: the side that ran out of time is still to move.
    EXPECT_TRUE(WaitUntil([&] { return s.Cmd("line") == "3 w"; }, 30)) << s.Cmd("line");
    // A further move is refused: the game is over.
    ASSERT_TRUE(e2e::Drag(s.program, "d2", "d4"));
    const std::string after = s.WaitBoard(
        [](const std::string& b) { return At(b, "d2") == 'P' && At(b, "d4") == '.'; }, 20);
    EXPECT_EQ(At(after, "d4"), '.') << after;
    EXPECT_EQ(s.Cmd("line").substr(0, 2), "3 ") << "no move was added";
    for (const std::string& box : s.program.Boxes())
        EXPECT_EQ(box.find("run out"), std::string::npos) << box;

    // The ended game has nothing left to resign: the program closes without asking.
    e2e::CloseProgram(s.program, s.pid);
    for (const std::string& box : s.program.Boxes())
        EXPECT_EQ(box.find(library.Text(kTextResignOnClose)), std::string::npos) << box;
}

// The Queen after a two-player game with moves: OK on the continue question keeps the
// position, and the engine answers from it.
TEST(NewGameWizard, TheQueenPlaysOnFromATwoPlayerGame) {
    Session s;
    ASSERT_TRUE(s.started) << s.program.ErrorOutput(s.pid);
    ASSERT_EQ(s.Cmd("command 61466"), "ok");
    ASSERT_TRUE(WaitUntil([&] { return s.Cmd("line") == "0 w"; }));
    ASSERT_TRUE(e2e::Play(s.program, "e2", "e4", 'P'));
    ASSERT_TRUE(e2e::Play(s.program, "e7", "e5", 'p'));
    const std::string position = s.Board();
    ASSERT_TRUE(s.OpenChooser());
    ASSERT_TRUE(s.OpenCard(290, 190));
    ASSERT_EQ(s.Cmd("answer 6"), "ok");
    s.Choose();
    ASSERT_EQ(s.WaitDialog([](unsigned id) { return id == 370; }), 370u);
    s.Shot("continue");
    ASSERT_EQ(s.Cmd("dialogok"), "ok");
    const std::string game =
        s.WaitGame([](const std::string& g) { return g.rfind("5 0", 0) == 0; });
    EXPECT_EQ(game.substr(0, 3), "5 0") << game;
    EXPECT_EQ(s.Board(), position) << "the position was not kept";
    EXPECT_EQ(Poll([&] { return s.Cmd("line"); }, [](const std::string& l) { return l == "2 w"; }),
              "2 w");
    // The board shows the kept position as a record position until a click on it ends that.
    int x = 0, y = 0;
    ASSERT_TRUE(e2e::SquarePoint(s.program, "d5", &x, &y));
    EXPECT_TRUE(e2e::DragPoints(s.program, x, y, x, y, 0));
    EXPECT_TRUE(e2e::Play(s.program, "g1", "f3", 'N')) << s.Cmd("board") << " " << s.Game();
    const std::string answered =
        s.WaitBoard([&](const std::string& b) { return BlackMovedFrom(position, b); });
    EXPECT_TRUE(BlackMovedFrom(position, answered)) << answered;
    e2e::CloseProgram(s.program, s.pid);
}

// The Nobles from a file: the file's title names the opponent. Then a cancelled pick (the
// Abbot's card, back, cancel) puts the Nobles back, and Restart keeps them.
TEST(NewGameWizard, TheNoblesFromAFileAndACancelledPickKeepsThem) {
    Session s;
    ASSERT_TRUE(s.started) << s.program.ErrorOutput(s.pid);
    const std::string file = s.program.InstallFolder() + "/Sir Osric.opp";
    ASSERT_TRUE(std::filesystem::exists(file));
    ASSERT_TRUE(s.OpenChooser());
    ASSERT_TRUE(s.OpenCard(213, 357));
    s.Shot("card_nobles");
    ASSERT_EQ(s.Cmd("file " + file), "ok");
    ASSERT_EQ(s.Cmd("answer 7"), "ok");  // Black
    s.Choose();
    // The file's opponent is a personality player (type 7) of roster code 4.
    std::string game = s.WaitGame([](const std::string& g) { return g.rfind("7 5", 0) == 0; });
    ASSERT_EQ(game.substr(0, 3), "7 5") << game;
    EXPECT_EQ(Field(game, 1), "Sir Osric");
    EXPECT_EQ(Field(game, 3), "Sir Osric");
    EXPECT_NE(Field(game, 4).find("Sir Osric.opp"), std::string::npos) << game;
    const std::string nobles = game;
    // White (the Nobles) opens.
    s.WaitBoard([](const std::string& b) { return b != kStart; });

    ASSERT_TRUE(s.OpenChooser());
    ASSERT_TRUE(s.OpenCard(40, 646, 440));
    s.Click(60, 360);  // back
    ASSERT_TRUE(IsTree(s.WaitDialog(IsTree)));
    ASSERT_EQ(s.Cmd("dialogcancel"), "ok");
    ASSERT_EQ(s.WaitDialog([](unsigned id) { return id == 226; }), 226u);
    s.Click(540, 370);  // Cancel
    ASSERT_TRUE(s.WaitNoDialog());
    EXPECT_EQ(s.WaitGame([&](const std::string& g) { return g == nobles; }, 10), nobles);
    ASSERT_EQ(s.Cmd("command 32771"), "ok");  // Restart
    ASSERT_TRUE(s.WaitBoard([](const std::string& b) { return b != kStart; }).size() == 64);
    game = s.Game();
    EXPECT_EQ(game.substr(0, 3), "7 5") << game;
    EXPECT_EQ(Field(game, 3), "Sir Osric") << "Restart took the cancelled pick";
    EXPECT_NE(Field(game, 4).find("Sir Osric.opp"), std::string::npos) << game;
    e2e::CloseProgram(s.program, s.pid);
}

// The category pages: Auto plays two engines, Lab two players by the mouse, Internet without
// InternetReady says so and the views come back.
TEST(NewGameWizard, AutoLabAndInternet) {
    testing_support::RealResources library;
    Session s;
    ASSERT_TRUE(s.started) << s.program.ErrorOutput(s.pid);
    ASSERT_EQ(s.Cmd("command 32791"), "ok");
    ASSERT_TRUE(s.WaitViewShown("CMoveListView"));

    ASSERT_TRUE(s.OpenChooser());
    s.Click(300, 320);  // Internet
    ASSERT_TRUE(WaitUntil([&] { return s.Cmd("dialog").rfind("226,", 0) == 0; }));
    s.Shot("page_net");
    EXPECT_TRUE(s.WaitViewShown("CMoveListView", false)) << "the views stay up behind the pages";
    s.Click(170, 450);
    EXPECT_TRUE(s.Box(library.Text(kTextInternetNotReady)));
    EXPECT_TRUE(s.WaitViewShown("CMoveListView")) << "the views did not come back";
    EXPECT_TRUE(s.WaitViewShown("CChessBdView"));

    ASSERT_TRUE(s.OpenChooser());
    s.Click(500, 200);  // Lab
    ASSERT_TRUE(s.WaitDialog([](unsigned id) { return id == 226; }));
    s.Shot("page_lab");
    s.Click(170, 450);
    std::string game = s.WaitGame([](const std::string& g) { return g.rfind("5 5", 0) == 0; });
    ASSERT_EQ(game.substr(0, 3), "5 5") << game;
    ASSERT_TRUE(WaitUntil([&] { return s.Cmd("line") == "0 w"; }));
    ASSERT_TRUE(e2e::Play(s.program, "d2", "d4", 'P'));
    ASSERT_TRUE(e2e::Play(s.program, "d7", "d5", 'p'));

    ASSERT_TRUE(s.OpenChooser());
    s.Click(50, 200);  // Auto
    ASSERT_TRUE(s.WaitDialog([](unsigned id) { return id == 226; }));
    s.Shot("page_auto");
    s.Click(170, 450);
    game = s.WaitGame([](const std::string& g) { return g.rfind("0 0", 0) == 0; });
    ASSERT_EQ(game.substr(0, 3), "0 0") << game;
    EXPECT_TRUE(WaitUntil(
        [&] { return s.Cmd("line").rfind("2 ", 0) == 0 || std::atoi(s.Cmd("line").c_str()) >= 2; },
        120))
        << "the engines did not play: " << s.Cmd("line");
    e2e::CloseProgram(s.program, s.pid);
}

// A key on the chooser cancels it: the board, the views and the clock come back.
TEST(NewGameWizard, AKeyOnTheChooserCancels) {
    Session s;
    ASSERT_TRUE(s.started) << s.program.ErrorOutput(s.pid);
    ASSERT_EQ(s.Cmd("command 32791"), "ok");
    ASSERT_EQ(s.Cmd("command 32792"), "ok");
    ASSERT_TRUE(s.WaitViewShown("CClockView"));
    const std::string before = s.Game();
    ASSERT_TRUE(s.OpenChooser());
    EXPECT_TRUE(s.WaitViewShown("CChessBdView", false));
    ASSERT_EQ(s.Cmd("dialogkey x"), "ok");
    ASSERT_TRUE(s.WaitNoDialog());
    for (const char* view : {"CChessBdView", "CMoveListView", "CClockView"})
        EXPECT_TRUE(s.WaitViewShown(view)) << view;
    EXPECT_EQ(s.Game(), before);
    e2e::CloseProgram(s.program, s.pid);
}

// Started with -startnet while InternetReady is 0: 61596 at start, the default game goes on,
// and the next New Game shows the chooser.
TEST(NewGameWizard, StartNetOnceWithoutInternet) {
    testing_support::RealResources library;
    Session s({"-startnet"});
    ASSERT_TRUE(s.started) << s.program.ErrorOutput(s.pid);
    EXPECT_TRUE(s.Box(library.Text(kTextInternetNotReady)));
    EXPECT_TRUE(s.WaitViewShown("CChessBdView"));
    ASSERT_TRUE(s.OpenChooser()) << "New Game went to the network again";
    ASSERT_EQ(s.Cmd("dialogcancel"), "ok");
    ASSERT_TRUE(s.WaitNoDialog());
    e2e::CloseProgram(s.program, s.pid);
}

// The card's help button opens the help and the card stays up.
TEST(NewGameWizard, TheCardsHelp) {
    Session s;
    ASSERT_TRUE(s.started) << s.program.ErrorOutput(s.pid);
    ASSERT_TRUE(s.OpenChooser());
    ASSERT_TRUE(s.OpenCard(40, 646, 440));
    s.Click(255, 366);
    const std::string windows =
        Poll([&] { return s.Cmd("windows"); },
             [](const std::string& w) { return w.find("Kestrix Help|") != std::string::npos; });
    EXPECT_NE(windows.find("Kestrix Help|"), std::string::npos) << windows;
    EXPECT_TRUE(IsCard(s.WaitDialog(IsCard, 5))) << "the card did not stay";
    s.Click(60, 360);
    ASSERT_TRUE(IsTree(s.WaitDialog(IsTree))) << "the card's back did not return to the tree";
    ASSERT_EQ(s.Cmd("dialogcancel"), "ok");
    ASSERT_EQ(s.WaitDialog([](unsigned id) { return id == 226; }), 226u);
    ASSERT_EQ(s.Cmd("dialogkey Esc"), "ok");
    ASSERT_TRUE(s.WaitNoDialog());
    e2e::CloseProgram(s.program, s.pid);
}

// Custom Opponent: the editor on its defaults, a thumb dragged past both ends and paging, the
// defaults again, then Save As; the file equals the hand-made record of the defaults.
TEST(NewGameWizard, CustomOpponentSavesTheDefaultsRecord) {
    Session s;
    ASSERT_TRUE(s.started) << s.program.ErrorOutput(s.pid);
    ASSERT_EQ(s.Cmd("command 32887"), "ok");
    ASSERT_EQ(s.WaitDialog([](unsigned id) { return id == 216; }), 216u);
    s.Shot("custom_opponent");
    auto value = [&](unsigned id) {
        auto d = ParseDialog(s.Cmd("dialog"));
        const auto* c = d ? d->Find(id) : nullptr;
        return c ? c->value : -1;
    };
    for (unsigned id : {1019u, 1022u, 1024u, 1025u, 1026u, 1027u})
        EXPECT_EQ(value(id), 5) << id;
    struct Step {
        const char* how;
        int expected;
    } steps[] = {{"40", 9}, {"pageup", 7},   {"pageup", 5},  {"lineup", 4},
                 {"-7", 1}, {"pagedown", 3}, {"linedown", 4}};
    for (const Step& st : steps) {
        ASSERT_EQ(s.Cmd(std::string("dialogscroll 1025 ") + st.how), "ok");
        EXPECT_TRUE(WaitUntil([&] { return value(1025) == st.expected; }, 10))
            << st.how << ": " << value(1025);
    }
    EXPECT_EQ(value(1022), 5) << "another bar moved";
    ASSERT_EQ(s.Cmd("click 1244"), "ok");  // defaults
    EXPECT_TRUE(WaitUntil([&] { return value(1025) == 5; }, 10));
    const std::string saved = s.program.InstallFolder() + "/Mine.opp";
    ASSERT_EQ(s.Cmd("file " + saved), "ok");
    ASSERT_EQ(s.Cmd("dialogok"), "ok");
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(saved); }));
    ASSERT_TRUE(s.WaitNoDialog());

    const char* source = std::getenv("KESTRIX_SOURCE");
    std::ifstream in(
        std::string(source ? source : ".") + "/tests/e2e/fixtures/custom_opponent_defaults.opp",
        std::ios::binary);
    std::string expected((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(expected.size(), 536u);
    // '@' in the fixture's tree fields stands for the install folder as the program keeps it.
    const std::string install = s.program.InstallFolder() + "\\";
    for (size_t field : {24u, 279u}) {
        std::string name = expected.substr(field, expected.find('\0', field) - field);
        name.replace(0, 1, install);
        expected.replace(field, name.size(), name);
    }
    expected.resize(536);
    std::ifstream file(saved, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(bytes.size(), 536u);
    EXPECT_TRUE(bytes == expected) << "the saved record differs from the fixture";
    e2e::CloseProgram(s.program, s.pid);
}

// Without the screens' archive New Game says the screen cannot be shown and ends as cancelled:
// the game goes on with its board and views.
TEST(NewGameWizard, AMissingScreenArchiveEndsAsCancelled) {
    Session s;
    ASSERT_TRUE(s.started) << s.program.ErrorOutput(s.pid);
    ASSERT_TRUE(std::filesystem::remove(s.program.Root() + "/disc1/screens.bag"));
    ASSERT_EQ(s.Cmd("command 32791"), "ok");
    ASSERT_TRUE(s.WaitViewShown("CMoveListView"));
    const std::string before = s.Game();
    ASSERT_EQ(s.Cmd("command 32772"), "ok");
    EXPECT_TRUE(s.Box("Failed to load dialog's background."));
    ASSERT_TRUE(s.WaitNoDialog());
    EXPECT_TRUE(s.WaitViewShown("CChessBdView"));
    EXPECT_TRUE(s.WaitViewShown("CMoveListView"));
    EXPECT_EQ(s.Game(), before);
    // The default game goes on: the engine (White) has moved or moves.
    EXPECT_NE(s.WaitBoard([](const std::string& b) { return b != kStart; }), kStart);
    e2e::CloseProgram(s.program, s.pid);
}

// A profile of no games made for `rating` (opponent rating `opponent`).
std::string NewProfileBytes(int rating, int opponent) {
    std::string bytes(2004 + 16, '\0');
    bytes[2004 + 4] = char(rating & 0xFF);
    bytes[2004 + 5] = char(rating >> 8);
    bytes[2004 + 12] = char(opponent & 0xFF);
    bytes[2004 + 13] = char(opponent >> 8);
    return bytes;
}

// The Princess plays from a copy of the player's saved profile of the user's colour (a stale
// copy is replaced), with the opponent rating 5000, and the game counts as a game against a
// saved profile (flag 2). The player is chosen in the chooser, which has no New button here.
TEST(NewGameWizard, ThePrincessPlaysFromTheProfilesCopy) {
    testing_support::RealResources library;
    Session s;
    ASSERT_TRUE(s.started) << s.program.ErrorOutput(s.pid);
    const std::string player = library.Text(kTextBlackName);
    const std::string install = s.program.InstallFolder() + "/";
    const std::string saved = NewProfileBytes(1234, 1354);
    std::ofstream(install + player + ".krx", std::ios::binary) << NewProfileBytes(1500, 1700);
    std::ofstream(install + player + ".prb", std::ios::binary) << saved;
    std::ofstream(install + player + ".tmp") << "stale";
    ASSERT_TRUE(s.OpenChooser());
    ASSERT_TRUE(s.OpenCard(336, 356));
    ASSERT_EQ(s.Cmd("answer 6"), "ok");  // White
    s.Choose();
    ASSERT_EQ(s.WaitDialog([](unsigned id) { return id == 250; }), 250u);
    const auto chooser = ParseDialog(s.Cmd("dialog"));
    ASSERT_TRUE(chooser && chooser->Find(1258));
    EXPECT_EQ(chooser->Find(1258)->flags.find('v'), std::string::npos);
    ASSERT_EQ(s.Cmd("dialogok"), "ok");
    const std::string game =
        s.WaitGame([](const std::string& g) { return g.rfind("5 2", 0) == 0; });
    ASSERT_EQ(game.substr(0, 3), "5 2") << game;
    EXPECT_NE(game.find("|profile 2|"), std::string::npos) << game;
    EXPECT_EQ(Field(game, 2), "The Princess");
    std::ifstream copy(install + player + ".tmp", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(copy)), {}), saved);
    EXPECT_EQ(s.Cmd("profile"), player + " tmp 0 1234 5000");
    // Closing right after the start resigns the recorded game (Yes to the question), and the
    // program then ends by itself.
    ASSERT_EQ(s.Cmd("answer 6"), "ok");
    ASSERT_EQ(s.Cmd("close"), "ok");
    EXPECT_TRUE(s.Box("Resigned"));
    const auto code = s.program.WaitExit(s.pid, 60);
    ASSERT_TRUE(code) << "the program did not end";
    EXPECT_EQ(*code, 0) << s.program.ErrorOutput(s.pid);
}

}  // namespace
