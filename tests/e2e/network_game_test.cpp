// Two staged programs play one game over TCP on 127.0.0.1, each with its own installation,
// Windows folder and runtime folder, driven as two people would: the lobby dialog, the board
// with the mouse, the chat dialog, and a resignation.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/real_resources.h"
#include "resources/string_ids.h"
#include "support/play.h"
#include "support/staged_program.h"

namespace {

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

    void Prepare(const std::string& name, const char* role, int port) {
        std::ofstream(program.Root() + "/windows/orvane.ini")
            << "[Kestrix]\nInstallPath=" << program.Root() << "/kestrix\nCDPath=" << program.Root()
            << "/disc1\nCD2Path=" << program.Root() << "/disc2\nInternetReady=1\n";
        std::ofstream(program.Root() + "/windows/network.ini")
            << "[Network]\nName=" << name << "\nRole=" << role
            << "\nAddress=127.0.0.1\nPort=" << port << "\n";
        pid = program.Start();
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
};

// Starts a network game on both (the host first, as two people would) and dismisses the host's
// clock settings; whether both boards name both players.
bool Connect(Player& host, Player& guest) {
    if (host.Command("netgame") != "ok" || !host.EnterLobby()) {
        ADD_FAILURE() << "the host's lobby: " << host.Command("dialog");
        return false;
    }
    if (guest.Command("netgame") != "ok" || !guest.EnterLobby()) {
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
    // One start, one sheet.
    EXPECT_EQ(host.DismissDialogs(), 1) << "the clock settings at the game's start";
    return host.Command("dialog").rfind("error", 0) == 0;
}

// Plays `moves` ("e2e4" ...) alternately on the host's (White's) and the guest's board, each
// waiting until the other board shows it.
bool PlayMoves(Player& host, Player& guest, const std::vector<std::string>& moves) {
    for (std::size_t i = 0; i < moves.size(); ++i) {
        Player& mover = i % 2 == 0 ? host : guest;
        Player& other = i % 2 == 0 ? guest : host;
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
    host.Command("command 32896");
    EXPECT_TRUE(e2e::WaitUntil([&] { return At(host.Board(), "d4") == '.'; }, 30));
    host.DismissDialogs();
    ASSERT_TRUE(e2e::Play(host.program, "e2", "e4", 'P'));
    ASSERT_TRUE(e2e::Play(host.program, "e7", "e5", 'p'));
    e2e::CloseProgram(host.program, host.pid);
    EXPECT_TRUE(host.program.ProcessesFromInstall().empty());
}

TEST(NetworkGame, TwoProgramsPlayChatAndResign) {
    const int port = FreePort();
    Player host, guest;
    host.Prepare("Hannah", "host", port);
    guest.Prepare("Gustav", "join", port);
    ASSERT_TRUE(host.program.WaitForMainWindow());
    ASSERT_TRUE(guest.program.WaitForMainWindow());

    ASSERT_EQ(host.Command("netgame"), "ok");
    ASSERT_TRUE(host.EnterLobby());
    ASSERT_EQ(guest.Command("netgame"), "ok");
    ASSERT_TRUE(guest.EnterLobby());

    // The host has White at the bottom and is asked for the clock; the guest is flipped.
    const std::string hostTitle = host.WaitFor("boardtitle", "Gustav");
    EXPECT_NE(hostTitle.find("Hannah"), std::string::npos) << hostTitle;
    const std::string guestTitle = guest.WaitFor("boardtitle", "Hannah");
    EXPECT_NE(guestTitle.find("Gustav"), std::string::npos) << guestTitle;
    EXPECT_NE(guest.WaitFor("board", "flipped").find("flipped"), std::string::npos);
    EXPECT_EQ(host.Board().find("flipped"), std::string::npos);
    const std::string sheet = Poll([&] { return host.Command("dialog"); },
                                   [](const std::string& d) { return d.rfind("error", 0) != 0; });
    ASSERT_EQ(sheet.rfind("error", 0), std::string::npos) << "the clock settings did not open";
    EXPECT_NE(sheet.find("Clock Settings"), std::string::npos) << sheet;
    EXPECT_EQ(host.DismissDialogs(), 1) << "the clock settings opened more than once";

    // Moves with the mouse reach the other board.
    ASSERT_TRUE(e2e::Play(host.program, "e2", "e4", 'P'));
    EXPECT_TRUE(e2e::WaitUntil([&] { return At(guest.Board(), "e4") == 'P'; }, 60));
    ASSERT_TRUE(e2e::Play(guest.program, "e7", "e5", 'p'));
    EXPECT_TRUE(e2e::WaitUntil([&] { return At(host.Board(), "e5") == 'p'; }, 60));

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

    // The guest resigns on its turn: both sides end the game.
    ASSERT_TRUE(e2e::Play(host.program, "g1", "f3", 'N'));
    EXPECT_TRUE(e2e::WaitUntil([&] { return At(guest.Board(), "f3") == 'N'; }, 60));
    // At the end each side shows the result (OK) and asks whether to save the game (No).
    for (Player* p : {&host, &guest}) {
        p->Command("answer 1");
        p->Command("answer 7");
    }
    guest.Command("command 32777");
    testing_support::RealResources library;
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
