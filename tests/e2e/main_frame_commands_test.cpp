// The main window's game commands as a person uses them, on the real program against the real
// engine: each menu item greyed or renamed by its rule, and the commands doing what they say.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "common/real_resources.h"
#include "resources/string_ids.h"
#include "support/play.h"
#include "support/staged_program.h"

namespace {

using e2e::At;
using e2e::kStart;
using e2e::Poll;
using e2e::Squares;

class Session {
  public:
    Session() {
        pid = program.Start();
        started = program.WaitForMainWindow();
    }

    std::string Menu(UINT id) { return program.Command("menu " + std::to_string(id)); }
    // Whether menu item `id` is enabled, once its state has settled on `expected`.
    bool WaitEnabled(UINT id, bool expected) {
        const std::string want = expected ? "1" : "0";
        return Poll([&] { return Menu(id); },
                    [&](const std::string& m) { return m.substr(0, 1) == want; })
                   .substr(0, 1) == "1";
    }
    std::string Board() { return program.Command("board"); }
    template <typename Pred>
    std::string WaitBoard(Pred done, double seconds = 60) {
        return Squares(Poll(
            [&] { return Board(); },
            [&](const std::string& b) { return b.size() >= 64 && done(Squares(b)); }, seconds));
    }
    std::string Line() { return program.Command("line"); }
    std::string WaitLine(const std::string& line, double seconds = 60) {
        return Poll([&] { return Line(); }, [&](const std::string& l) { return l == line; },
                    seconds);
    }

    void Drag(const std::string& from, const std::string& to) {
        EXPECT_TRUE(e2e::Drag(program, from, to)) << from << to;
    }

    bool BoxShown(const std::string& text) { return e2e::BoxWithText(program, text); }
    bool WaitForBox(const std::string& text, double seconds = 20) {
        return e2e::WaitForBox(program, text, seconds);
    }

    e2e::StagedProgram program;
    pid_t pid = 0;
    bool started = false;
};

// Any black piece has moved between `before` and `after`.
bool BlackMoved(const std::string& before, const std::string& after) {
    for (int i = 0; i < 64; ++i)
        if (std::islower(static_cast<unsigned char>(before[i])) && after[i] != before[i])
            return true;
    return false;
}

bool WhiteMoved(const std::string& before, const std::string& after) {
    for (int i = 0; i < 64; ++i)
        if (std::isupper(static_cast<unsigned char>(before[i])) && after[i] != before[i])
            return true;
    return false;
}

// The default game: the engine White, the user Black. Take Back follows the user's moves,
// Hint thinks and shows, pause holds the game, Switch Sides hands the user's colour to the
// engine, Resign ends the game, and Exit asks before it ends the program.
TEST(MainFrameCommands, AGameAgainstTheEngineFromFirstMoveToExit) {
    testing_support::RealResources library;
    ASSERT_TRUE(library.Loaded());
    Session s;
    ASSERT_TRUE(s.started) << s.program.ErrorOutput(s.pid);
    const std::string afterFirst = s.WaitBoard([](const std::string& b) { return b != kStart; });
    ASSERT_NE(afterFirst, kStart) << "the engine's first move never showed";
    ASSERT_EQ(s.WaitLine("1 b"), "1 b");

    EXPECT_FALSE(s.WaitEnabled(32775, false)) << "Take Back before the user has moved";
    EXPECT_FALSE(s.WaitEnabled(32773, false)) << "Switch Sides in the first ply";
    EXPECT_EQ(s.Menu(32778), "1 - &Pause");

    // Hint: the board's title says the engine thinks, then the hint is shown and the title
    // comes back; no "no hint" box.
    const std::string title = s.program.Command("boardtitle");
    const std::string thinking = library.Text(kTextThinking) + "...";
    ASSERT_EQ(s.program.Command("boardtitles"), title);  // the record starts
    ASSERT_EQ(s.program.Command("command 32900"), "ok");
    EXPECT_EQ(Poll([&] { return s.program.Command("boardtitle"); },
                   [&](const std::string& t) { return t == title; }, 60),
              title);
    EXPECT_EQ(s.program.Command("boardtitles"), thinking + "|" + title)
        << "the title did not say that the engine thinks, then come back";
    EXPECT_FALSE(s.BoxShown(library.Text(kTextNoHint)));
    EXPECT_EQ(Squares(s.Board()), afterFirst) << "the hint moved a piece";

    // A user move, then pause at once: the engine's answer holds until the game resumes.
    s.Drag("b8", "c6");
    ASSERT_EQ(s.program.Command("command 32778"), "ok");
    EXPECT_EQ(Poll([&] { return s.Menu(32778); },
                   [](const std::string& m) { return m == "1 - &Resume"; }, 20),
              "1 - &Resume");
    EXPECT_NE(s.program.Command("boardtitle").find(library.Text(kTextPaused)), std::string::npos);
    const std::string pausedLine = s.Line();
    const std::string pausedBoard = Squares(s.Board());
    std::this_thread::sleep_for(std::chrono::seconds(4));
    EXPECT_EQ(s.Line(), pausedLine) << "the game went on while paused";
    EXPECT_EQ(Squares(s.Board()), pausedBoard);
    ASSERT_EQ(s.program.Command("command 32778"), "ok");
    EXPECT_EQ(Poll([&] { return s.Menu(32778); },
                   [](const std::string& m) { return m == "1 - &Pause"; }, 20),
              "1 - &Pause");
    std::string answered = s.WaitBoard(
        [&](const std::string& b) { return At(b, "c6") == 'n' && WhiteMoved(afterFirst, b); });
    ASSERT_TRUE(WhiteMoved(afterFirst, answered)) << "the engine did not answer after resuming";
    ASSERT_EQ(s.WaitLine("3 b"), "3 b");

    // Take Back, now enabled, by its key: the user's move and the answer go; the board is the
    // one after the engine's first move.
    EXPECT_TRUE(s.WaitEnabled(32775, true));
    ASSERT_EQ(s.program.Command("key Ctrl+Z"), "ok");
    EXPECT_EQ(s.WaitBoard([&](const std::string& b) { return b == afterFirst; }), afterFirst);
    EXPECT_EQ(s.WaitLine("1 b"), "1 b");

    // Over one ply with the user to move: Switch Sides gives Black to the engine, which moves.
    s.Drag("b8", "c6");
    answered = s.WaitBoard(
        [&](const std::string& b) { return At(b, "c6") == 'n' && WhiteMoved(afterFirst, b); });
    ASSERT_EQ(s.WaitLine("3 b"), "3 b");
    ASSERT_TRUE(s.WaitEnabled(32773, true)) << s.Menu(32773);
    ASSERT_EQ(s.program.Command("command 32773"), "ok");
    const std::string switched =
        s.WaitBoard([&](const std::string& b) { return BlackMoved(answered, b); });
    EXPECT_TRUE(BlackMoved(answered, switched)) << "the engine did not play Black";
    EXPECT_EQ(s.WaitLine("4 w"), "4 w");

    // Resign: the game ends with its message and the question of a new game. Answered No, the
    // position stays for two players at the machine: Hint greys, and asked all the same (as
    // code may) it is refused with its message.
    ASSERT_TRUE(s.WaitEnabled(32777, true));
    ASSERT_EQ(s.program.Command("answer 1"), "ok");  // the end's message
    ASSERT_EQ(s.program.Command("answer 7"), "ok");  // no new game
    ASSERT_EQ(s.program.Command("command 32777"), "ok");
    EXPECT_TRUE(s.WaitForBox(library.Text(kTextResigned)));
    EXPECT_TRUE(s.WaitForBox(library.Text(kTextNewGameQuestion)));
    EXPECT_FALSE(s.WaitEnabled(32900, false)) << "Hint without a game against the engine";
    ASSERT_EQ(s.program.Command("command 32900"), "ok");
    EXPECT_TRUE(s.WaitForBox(library.Text(kTextHintUnavailable)));

    // Exit asks; No keeps the program, Yes ends it with code 0 and nothing left running.
    const std::string quit = library.Text(kTextConfirmQuit);
    ASSERT_EQ(s.program.Command("answer 7"), "ok");
    ASSERT_EQ(s.program.Command("command 57665"), "ok");
    EXPECT_TRUE(s.WaitForBox(quit));
    EXPECT_EQ(s.program.Command("ping"), "pong") << "No ended the program";
    ASSERT_EQ(s.program.Command("answer 6"), "ok");
    ASSERT_EQ(s.program.Command("command 57665"), "ok");
    auto code = s.program.WaitExit(s.pid, 30);
    ASSERT_TRUE(code) << s.program.ErrorOutput(s.pid);
    EXPECT_EQ(*code, 0) << s.program.ErrorOutput(s.pid);
    EXPECT_TRUE(s.program.ProcessesFromInstall().empty()) << "a process outlived the program";
}

// A two-player game greys what needs the engine and renames Restart; once the game has ended,
// Take Back's key does nothing; Restart starts it again, and the computer game gives the user
// White against the engine.
TEST(MainFrameCommands, TwoPlayersAndAGreyedKey) {
    testing_support::RealResources library;
    ASSERT_TRUE(library.Loaded());
    Session s;
    ASSERT_TRUE(s.started) << s.program.ErrorOutput(s.pid);
    EXPECT_EQ(s.Menu(32771), "1 - " + library.Text(kTextRestartGame));
    ASSERT_EQ(s.program.Command("command 61466"), "ok");
    ASSERT_EQ(s.WaitBoard([](const std::string& b) { return b == kStart; }), kStart);
    EXPECT_EQ(Poll([&] { return s.Menu(32771); },
                   [&](const std::string& m) {
                       return m == "1 - " + library.Text(kTextRestartTwoPlayer);
                   }),
              "1 - " + library.Text(kTextRestartTwoPlayer));
    EXPECT_FALSE(s.WaitEnabled(32900, false)) << "Hint without the engine";

    // 1. f3 e5 2. g4: the second player to move, over one ply, still cannot switch sides.
    const struct {
        const char* from;
        const char* to;
        char piece;
    } moves[] = {{"f2", "f3", 'P'}, {"e7", "e5", 'p'}, {"g2", "g4", 'P'}, {"d8", "h4", 'q'}};
    for (const auto& m : moves) {
        s.Drag(m.from, m.to);
        ASSERT_EQ(
            At(s.WaitBoard([&](const std::string& b) { return At(b, m.to) == m.piece; }), m.to),
            m.piece)
            << m.from << m.to;
        if (m.piece == 'P' && std::string(m.from) == "g2") {
            EXPECT_TRUE(s.WaitEnabled(32775, true)) << "Take Back after a user move";
            EXPECT_FALSE(s.WaitEnabled(32773, false)) << "Switch Sides between two players";
        }
    }
    ASSERT_TRUE(s.WaitForBox(library.Text(kTextCheckmate), 30)) << "no mate";
    const std::string mate = Squares(s.Board());
    const std::string mateLine = s.Line();
    EXPECT_FALSE(s.WaitEnabled(32775, false)) << "Take Back after the mate";
    ASSERT_EQ(s.program.Command("key Ctrl+Z"), "ok");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(Squares(s.Board()), mate) << "the greyed key took the mate back";
    EXPECT_EQ(s.Line(), mateLine);

    // Restart: the same two players from the start, Take Back greyed again.
    ASSERT_EQ(s.program.Command("command 32771"), "ok");
    EXPECT_EQ(s.WaitBoard([](const std::string& b) { return b == kStart; }), kStart);
    EXPECT_FALSE(s.WaitEnabled(32775, false)) << "Take Back on a fresh board";
    EXPECT_EQ(s.Menu(32771), "1 - " + library.Text(kTextRestartTwoPlayer));

    // A game against the computer: the user White at the bottom, Hint offered, the old name
    // of Restart back.
    ASSERT_EQ(s.program.Command("command 61467"), "ok");
    EXPECT_TRUE(s.WaitEnabled(32900, true)) << "Hint against the engine";
    EXPECT_EQ(s.Menu(32771), "1 - " + library.Text(kTextRestartGame));
    EXPECT_EQ(s.Board(), kStart) << "White, the user, is at the bottom and moves first";
    ASSERT_EQ(s.program.Command("answer 6"), "ok");
    ASSERT_EQ(s.program.Command("close"), "ok");
    auto code = s.program.WaitExit(s.pid, 30);
    ASSERT_TRUE(code) << s.program.ErrorOutput(s.pid);
    EXPECT_EQ(*code, 0);
}

// The little-endian 32-bit value `index` of the installed "user.cfg".
int UserValue(const std::string& path, int index) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(index * 4);
    unsigned char b[4] = {};
    in.read(reinterpret_cast<char*>(b), 4);
    return in ? int(b[0] | b[1] << 8 | b[2] << 16 | unsigned(b[3]) << 24) : -1;
}

// Options: music off and no intro, taken at OK and written at the exit; Help opens its window
// at the contents page and closes with the program.
TEST(MainFrameCommands, OptionsAreKeptAtTheExitAndHelpOpensItsWindow) {
    Session s;
    ASSERT_TRUE(s.started) << s.program.ErrorOutput(s.pid);
    const std::string cfg = s.program.InstallFolder() + "/user.cfg";
    ASSERT_EQ(UserValue(cfg, 3), 1) << "the shipped settings have music on";

    ASSERT_EQ(s.program.Command("command 32884"), "ok");
    const std::string dialog = Poll([&] { return s.program.Command("dialog"); },
                                    [](const std::string& d) { return d.rfind("249,", 0) == 0; });
    ASSERT_EQ(dialog.rfind("249,", 0), 0u) << dialog;
    ASSERT_EQ(s.program.Command("dialogcheck 1261 0"), "ok");
    ASSERT_EQ(s.program.Command("dialogradio 1035"), "ok");
    ASSERT_EQ(s.program.Command("dialogok"), "ok");
    ASSERT_EQ(Poll([&] { return s.program.Command("dialog"); },
                   [](const std::string& d) { return d == "error no dialog"; }),
              "error no dialog");

    ASSERT_TRUE(s.WaitEnabled(32783, true)) << s.Menu(32783);
    ASSERT_EQ(s.program.Command("command 32783"), "ok");
    const std::string windows =
        Poll([&] { return s.program.Command("windows"); },
             [](const std::string& w) { return w.find("Kestrix Help|") != std::string::npos; });
    EXPECT_NE(windows.find("Kestrix Help|"), std::string::npos) << windows;

    ASSERT_EQ(s.program.Command("answer 6"), "ok");
    ASSERT_EQ(s.program.Command("command 57665"), "ok");
    auto code = s.program.WaitExit(s.pid, 30);
    ASSERT_TRUE(code) << s.program.ErrorOutput(s.pid);
    EXPECT_EQ(*code, 0) << s.program.ErrorOutput(s.pid);
    EXPECT_EQ(UserValue(cfg, 3), 0) << "music";
    EXPECT_EQ(UserValue(cfg, 19), 2) << "the intro choice";
}

// Without its file, Help says so and opens nothing; the program goes on.
TEST(MainFrameCommands, HelpWithoutItsFileSaysSo) {
    testing_support::RealResources library;
    ASSERT_TRUE(library.Loaded());
    Session s;
    ASSERT_TRUE(s.started) << s.program.ErrorOutput(s.pid);
    for (const char* disc : {"/disc1/kestrix.hlp", "/disc2/kestrix.hlp"})
        std::filesystem::remove(s.program.Root() + disc);
    ASSERT_TRUE(s.WaitEnabled(32783, true)) << s.Menu(32783);
    ASSERT_EQ(s.program.Command("command 32783"), "ok");
    EXPECT_TRUE(s.WaitForBox(library.Text(kTextNoHelpFile)));
    EXPECT_EQ(s.program.Command("windows").find("Kestrix Help|"), std::string::npos);
    EXPECT_EQ(s.program.Command("ping"), "pong");
}

}  // namespace
