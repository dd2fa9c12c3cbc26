// Two staged programs play one game over TCP on 127.0.0.1, each with its own installation,
// Windows folder and runtime folder, driven as two people would: the lobby dialog, the board
// with the mouse, the chat dialog, and a resignation.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/real_resources.h"
#include "resources/string_ids.h"
#include "support/clock_sheet.h"
#include "support/play.h"
#include "support/staged_program.h"

namespace {

// Whether `text` reads as `pattern`, where '#' stands for any digit and '%' for 4 or 5.
bool Like(const std::string& text, const std::string& pattern) {
    if (text.size() != pattern.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char p = pattern[i], t = text[i];
        if (p == '#'   ? !std::isdigit(static_cast<unsigned char>(t))
            : p == '%' ? (t != '4' && t != '5')
                       : t != p)
            return false;
    }
    return true;
}

// Whether a `game` answer ends in "|clock 2 <seconds> 3" (Fischer with a 3 s increment).
bool FischerThree(const std::string& game) {
    const size_t at = game.rfind("|clock 2 ");
    if (at == std::string::npos || game.size() < at + 11 || game.substr(game.size() - 2) != " 3")
        return false;
    const std::string seconds = game.substr(at + 9, game.size() - 2 - (at + 9));
    return !seconds.empty() && seconds.find_first_not_of("0123456789") == std::string::npos;
}

using e2e::At;
using e2e::Poll;
using e2e::StagedProgram;

int FreePort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len);
    ::close(s);
    return ntohs(sa.sin_port);
}

struct Player {
    StagedProgram program;
    pid_t pid = 0;

    void Prepare(const std::string& name, const char* role, int port,
                 const std::vector<std::string>& args = {}) {
        std::ofstream(program.Root() + "/windows/orvane.ini")
            << "[Kestrix]\nInstallPath=" << program.Root() << "/kestrix\nCDPath=" << program.Root()
            << "/disc1\nCD2Path=" << program.Root() << "/disc2\nInternetReady=1\n";
        std::ofstream(program.Root() + "/windows/network.ini")
            << "[Network]\nName=" << name << "\nRole=" << role
            << "\nAddress=127.0.0.1\nPort=" << port << "\n";
        pid = program.Start(args);
    }
    std::string Command(const std::string& line) { return program.Command(line); }
    std::string WaitFor(const std::string& command, const std::string& part, double s = 60) {
        return Poll([&] { return Command(command); },
                    [&](const std::string& a) { return a.find(part) != std::string::npos; }, s);
    }
    // Presses Enter in the lobby's "Network game" dialog once it is up.
    bool EnterLobby() {
        if (WaitFor("dialog", "Network game").find("Network game") == std::string::npos)
            return false;
        return Command("dialogkey Return") == "ok";
    }
    // New Game, the chooser's Internet area, then the page's start button: the lobby comes up.
    bool StartFromWizard() {
        const auto chooserUp = [&] {
            return e2e::WaitUntil([&] { return Command("dialog").rfind("226,", 0) == 0; });
        };
        if (Command("command 32772") != "ok" || !chooserUp())
            return false;
        Command("dialogmouse click 300 320");  // Internet
        if (!chooserUp())
            return false;
        return Command("dialogmouse click 170 450") == "ok";
    }
    std::string Board() { return Command("board"); }
    // The answers of the boxes at a game's end: the result (OK), then the save question (No).
    void AnswerGameEnd() {
        Command("answer 1");
        Command("answer 7");
    }
    // Ends what a person would still have open before quitting: a file dialog by Escape, any
    // other dialog but the chat by its Cancel. How many of them were the clock settings sheet.
    int DismissDialogs() {
        int sheets = 0;
        int quiet = 0;
        for (int i = 0; i < 40 && quiet < 4; ++i) {
            const std::string d = Command("dialog");
            // The chat (template 295) is modeless and stays open; it ends with the program.
            if (d.rfind("error", 0) == 0 || d.rfind("295,", 0) == 0) {
                ++quiet;  // a dialog may still be on its way (the clock settings are posted)
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                continue;
            }
            quiet = 0;
            if (d.find("Clock Settings") != std::string::npos)
                ++sheets;
            Command(d.find("Save Game As") != std::string::npos ? "dialogkey Esc" : "dialogcancel");
            e2e::WaitUntil([&] { return Command("dialog") != d; }, 10);
        }
        return sheets;
    }
    void Grab(const std::string& name) {
        Command("grab " + StagedProgram::OutputFolder() + "/network-" + name + ".png");
    }
    // A picture of the dialog up (the modeless chat when no modal one is).
    std::string GrabDialog(const std::string& name) {
        return Command("grabdialog " + StagedProgram::OutputFolder() + "/network-" + name + ".png");
    }
};

// Starts a network game on both as two people would (the host first, from New Game's Internet
// area; the guest the same way, unless it was started with "-startnet" and its lobby is up
// already) and answers the host's clock settings: Fischer `fischer` minutes + 3 seconds, or
// dismissed when 0; whether both boards name both players.
bool Connect(Player& host, Player& guest, bool guestStartedNet = false, int fischer = 0) {
    if (!host.StartFromWizard() || !host.EnterLobby()) {
        ADD_FAILURE() << "the host's lobby: " << host.Command("dialog");
        return false;
    }
    if ((!guestStartedNet && !guest.StartFromWizard()) || !guest.EnterLobby()) {
        ADD_FAILURE() << "the guest's lobby: " << guest.Command("dialog");
        return false;
    }
    const std::string hostTitle = host.WaitFor("boardtitle", "Gustav");
    const std::string guestTitle = guest.WaitFor("boardtitle", "Hannah");
    if (hostTitle.find("Hannah") == std::string::npos ||
        guestTitle.find("Gustav") == std::string::npos) {
        ADD_FAILURE() << "titles: " << hostTitle << " / " << guestTitle;
        return false;
    }
    const std::string sheet = Poll([&] { return host.Command("dialog"); },
                                   [](const std::string& d) { return d.rfind("error", 0) != 0; });
    if (sheet.rfind("error", 0) == 0) {
        ADD_FAILURE() << "no clock settings: " << host.Command("windows");
        return false;
    }
    if (fischer && !e2e::FillFischer(host.program, fischer, 3)) {
        ADD_FAILURE() << "Fischer not set: " << host.Command("dialog");
        return false;
    }
    // One start, one sheet: the one filled in above, or the one dismissed here.
    EXPECT_EQ(host.DismissDialogs(), fischer ? 0 : 1) << "the clock settings at the game's start";
    return host.Command("dialog").rfind("error", 0) == 0;
}

// Plays `moves` ("e2e4" ...) alternately on the host's (White's) and the guest's board, each
// waiting until the other board shows it.
bool PlayMoves(Player& host, Player& guest, const std::vector<std::string>& moves) {
    for (std::size_t i = 0; i < moves.size(); ++i) {
        Player& mover = i % 2 == 0 ? host : guest;
        Player& other = i % 2 == 0 ? guest : host;
        if (moves[i].empty())
            continue;  // the other side's move, played before
        const std::string from = moves[i].substr(0, 2), to = moves[i].substr(2, 2);
        const char piece = At(mover.Board(), from);
        if (!e2e::Play(mover.program, from, to, piece)) {
            ADD_FAILURE() << moves[i] << " not played: " << mover.Board() << " "
                          << mover.Command("dialog").substr(0, 60);
            return false;
        }
        if (!e2e::WaitUntil([&] { return At(other.Board(), to) == piece; }, 60)) {
            ADD_FAILURE() << moves[i] << " not seen: " << other.Board();
            return false;
        }
    }
    return true;
}

// Leaves the network game that ended (32896): the board goes back to the start and two moves
// are played on it by the mouse.
void LeaveAndPlayOn(Player& p) {
    p.Command("command 32896");
    EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::Squares(p.Board()) == e2e::kStart; }, 30))
        << p.Board();
    p.DismissDialogs();
    EXPECT_TRUE(e2e::WaitUntil([&] { return p.Command("line") == "0 w"; }, 30))
        << p.Command("line");
    for (const char* move : {"e2e4", "e7e5"}) {
        const std::string m = move, from = m.substr(0, 2), to = m.substr(2);
        const char piece = At(p.Board(), from);
        // The new game's start may still be on its way ("line" shows the fresh tree before the
        // game runs): a first move dropped before is refused and put back, and is tried again.
        // The reply comes after a played move, so the loop waits for it: it is played at once.
        const int attempts = m == "e2e4" ? 3 : 1;
        bool played = false;
        for (int attempt = 0; attempt < attempts && !played; ++attempt) {
            played = e2e::Play(p.program, from, to, piece, 15);
            if (!played && !e2e::WaitUntil([&] { return At(p.Board(), from) == piece; }, 10))
                break;
        }
        ASSERT_TRUE(played) << m << " " << p.Board() << " | " << p.Command("game") << " | "
                            << p.Command("dialog") << " | " << p.Command("status") << " | "
                            << p.Command("line") << " | " << p.Command("boardtitle") << "\n"
                            << p.program.ErrorOutput(p.pid);
    }
}

TEST(NetworkGame, ScholarsMateThenTheGuestIsKilledOnItsTurn) {
    const int port = FreePort();
    Player host, guest;
    host.Prepare("Hannah", "host", port);
    guest.Prepare("Gustav", "join", port);
    ASSERT_TRUE(host.program.WaitForMainWindow());
    ASSERT_TRUE(guest.program.WaitForMainWindow());
    ASSERT_TRUE(Connect(host, guest));
    testing_support::RealResources library;
    const std::string over = library.Text(kTextNetworkSave);

    ASSERT_TRUE(PlayMoves(host, guest, {"e2e4", "e7e5", "f1c4", "b8c6", "d1h5", "g8f6"}));
    host.AnswerGameEnd();
    guest.AnswerGameEnd();
    // The mate ends the game at once: both boards go back to the start after the boxes.
    ASSERT_TRUE(e2e::Drag(host.program, "h5", "f7"));
    EXPECT_TRUE(e2e::WaitForBox(host.program, over, 60));
    EXPECT_TRUE(e2e::WaitForBox(guest.program, over, 60));
    EXPECT_EQ(host.DismissDialogs(), 0) << "the clock settings opened after the game";
    guest.DismissDialogs();

    // A new game over a new connection; the guest dies while it is to move.
    ASSERT_TRUE(Connect(host, guest));
    ASSERT_TRUE(PlayMoves(host, guest, {"d2d4"}));
    host.AnswerGameEnd();
    ::kill(guest.pid, SIGKILL);
    EXPECT_TRUE(e2e::WaitForBox(host.program, over, 60));
    EXPECT_EQ(host.DismissDialogs(), 0) << "the clock settings opened after the lost link";

    // The survivor leaves the network game and plays on at its own board.
    LeaveAndPlayOn(host);
    e2e::CloseProgram(host.program, host.pid);
    EXPECT_TRUE(host.program.ProcessesFromInstall().empty());
    EXPECT_TRUE(e2e::WaitUntil([&] { return guest.program.ProcessesFromInstall().empty(); }, 30))
        << "the killed guest left processes";
}

// New network games between the same two programs: the host resigns on the guest's turn, then
// the guest is killed on the host's turn. Each ends the game on the other side, which leaves;
// the host plays on.
TEST(NetworkGame, TheHostResignsOnTheGuestsTurnThenTheGuestIsKilledOnTheHostsTurn) {
    const int port = FreePort();
    Player host, guest;
    host.Prepare("Hannah", "host", port);
    guest.Prepare("Gustav", "join", port);
    ASSERT_TRUE(host.program.WaitForMainWindow());
    ASSERT_TRUE(guest.program.WaitForMainWindow());
    testing_support::RealResources library;
    const std::string over = library.Text(kTextNetworkSave);

    ASSERT_TRUE(Connect(host, guest));
    ASSERT_TRUE(PlayMoves(host, guest, {"e2e4"}));
    host.AnswerGameEnd();
    guest.AnswerGameEnd();
    ASSERT_EQ(host.Command("command 32777"), "ok");
    EXPECT_TRUE(e2e::WaitForBox(host.program, over, 60));
    EXPECT_TRUE(e2e::WaitForBox(guest.program, over, 60));
    host.DismissDialogs();
    guest.DismissDialogs();
    // The guest leaves too; its next game is the new network game below.
    ASSERT_EQ(guest.Command("command 32896"), "ok");
    EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::Squares(guest.Board()) == e2e::kStart; }, 30))
        << guest.Board();
    guest.DismissDialogs();

    ASSERT_TRUE(Connect(host, guest));
    ASSERT_TRUE(PlayMoves(host, guest, {"e2e4", "e7e5"}));
    host.AnswerGameEnd();
    ::kill(guest.pid, SIGKILL);
    EXPECT_TRUE(e2e::WaitForBox(host.program, over, 60));
    host.DismissDialogs();
    LeaveAndPlayOn(host);
    e2e::CloseProgram(host.program, host.pid);
    EXPECT_TRUE(host.program.ProcessesFromInstall().empty());
    EXPECT_TRUE(e2e::WaitUntil([&] { return guest.program.ProcessesFromInstall().empty(); }, 30))
        << "the killed guest left processes";
}

// The host starts from New Game's Internet area and sets Fischer 5 + 3, the guest starts with
// "-startnet". Moves with the mouse, the clock taken over, chat both ways, the guest's comment,
// take-back refused on the host's turn and asked on the guest's, and the guest's resignation.
TEST(NetworkGame, FromTheWizardPlayClockChatCommentTakeBackAndResign) {
    const int port = FreePort();
    Player host, guest;
    host.Prepare("Hannah", "host", port);
    guest.Prepare("Gustav", "join", port, {"-startnet"});
    ASSERT_TRUE(host.program.WaitForMainWindow());
    ASSERT_TRUE(guest.program.WaitForMainWindow());
    testing_support::RealResources library;
    ASSERT_TRUE(Connect(host, guest, true, 5));

    // The host has White at the bottom; the guest is flipped.
    EXPECT_NE(guest.WaitFor("board", "flipped").find("flipped"), std::string::npos);
    EXPECT_EQ(host.Board().find("flipped"), std::string::npos);
    for (Player* p : {&host, &guest}) {
        if (p->Command("frame CClockView").rfind("error", 0) == 0)
            p->Command("command 32792");
        if (p->Command("frame CMoveListView").rfind("error", 0) == 0)
            p->Command("command 32791");
    }
    const std::string fischer = "clock 2 300 3";
    EXPECT_NE(host.Command("game").find(fischer), std::string::npos) << host.Command("game");

    // The host's first move carries its clock: the guest runs Fischer 5 + 3 from then on.
    ASSERT_TRUE(PlayMoves(host, guest, {"e2e4"}));
    // The mode and the increment (the start field is the guest's own game start).
    const std::string taken = Poll([&] { return guest.Command("game"); }, FischerThree);
    EXPECT_TRUE(FischerThree(taken)) << taken;
    const std::string fiveMinutes = library.Text(kTextClockWhite) + "  00:0%:##    " +
                                    library.Text(kTextClockBlack) + "  00:0%:##";
    const std::string clock = Poll([&] { return guest.Command("clock"); },
                                   [&](const std::string& c) { return Like(c, fiveMinutes); });
    EXPECT_TRUE(Like(clock, fiveMinutes)) << clock;
    ASSERT_TRUE(PlayMoves(host, guest, {"", "e7e5"}));

    // Chat both ways, a remark and a text, in order on both sides.
    host.Command("command 32796");
    guest.Command("command 32796");
    ASSERT_TRUE(e2e::WaitUntil([&] { return host.Command("chat").rfind("error", 0) != 0; }));
    ASSERT_TRUE(e2e::WaitUntil([&] { return guest.Command("chat").rfind("error", 0) != 0; }));
    ASSERT_EQ(host.Command("chatsend 21 good game"), "ok");
    const std::string heard = guest.WaitFor("chat", "Hannah: good game");
    EXPECT_EQ(heard, "Hannah: <Good luck!> | Hannah: good game");
    ASSERT_EQ(guest.Command("chatsend 0 thanks"), "ok");
    EXPECT_EQ(host.WaitFor("chat", "Gustav: thanks"),
              "Hannah: <Good luck!> | Hannah: good game | Gustav: thanks");
    EXPECT_EQ(guest.Command("chat"), "Hannah: <Good luck!> | Hannah: good game | Gustav: thanks");
    host.Grab("host");
    guest.Grab("guest");
    EXPECT_EQ(host.GrabDialog("chat-host"), "ok");
    EXPECT_EQ(guest.GrabDialog("chat-guest"), "ok");

    // The guest comments ply 1 (1... e5) in the editor its move list opens; the host's list
    // shows it.
    ASSERT_EQ(guest.Command("movelist dblclick 0"), "ok");
    ASSERT_TRUE(e2e::WaitUntil([&] { return guest.Command("dialog").rfind("280,", 0) == 0; }))
        << guest.Command("dialog");
    ASSERT_EQ(guest.Command("dialogtext 1160 An open game"), "ok");
    ASSERT_EQ(guest.Command("dialogok"), "ok");
    const std::string commented = "1|e4|e5|( An open game )";
    EXPECT_NE(host.WaitFor("movelist", commented).find(commented), std::string::npos)
        << host.Command("movelist");

    // Take-back on the host's turn: the guest refuses, the host is told so.
    ASSERT_EQ(guest.Command("answer 7"), "ok");
    ASSERT_EQ(host.Command("command 32775"), "ok");
    EXPECT_TRUE(e2e::WaitForBox(guest.program, library.Text(kTextTakeBackAsked), 60));
    EXPECT_TRUE(e2e::WaitForBox(host.program, library.Text(kTextTakeBackRefused), 60));
    EXPECT_EQ(At(host.Board(), "e5"), 'p');
    EXPECT_EQ(At(guest.Board(), "e5"), 'p');

    // Take-back on the guest's turn: the host is asked to wait, and its window goes on answering.
    ASSERT_TRUE(PlayMoves(host, guest, {"g1f3"}));
    ASSERT_EQ(host.Command("command 32775"), "ok");
    EXPECT_TRUE(e2e::WaitForBox(host.program, library.Text(kTextNotYourTurn), 60));
    EXPECT_EQ(host.Command("ping"), "pong");
    EXPECT_EQ(At(host.Board(), "f3"), 'N');
    EXPECT_EQ(host.Command("dialog").rfind("295,", 0), 0u) << "only the chat is up";

    // The guest resigns on its turn: both sides end the game.
    // At the end each side shows the result (OK) and asks whether to save the game (No).
    host.AnswerGameEnd();
    guest.AnswerGameEnd();
    guest.Command("command 32777");
    const std::string over = library.Text(kTextNetworkSave);
    EXPECT_TRUE(e2e::WaitForBox(guest.program, over, 60));
    EXPECT_TRUE(e2e::WaitForBox(host.program, over, 60));

    // The game is over: nobody is asked for the clock again.
    EXPECT_EQ(guest.DismissDialogs(), 0);
    EXPECT_EQ(host.DismissDialogs(), 0) << "the clock settings opened after the game";
    e2e::CloseProgram(guest.program, guest.pid);
    e2e::CloseProgram(host.program, host.pid);
    EXPECT_TRUE(host.program.ProcessesFromInstall().empty());
    EXPECT_TRUE(guest.program.ProcessesFromInstall().empty());
}

}  // namespace
