// Two staged programs play one game over TCP on 127.0.0.1, each with its own installation,
// Windows folder and runtime folder, driven as two people would: the lobby dialog, the board
// with the mouse, the chat dialog, and a resignation.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/free_port.h"
#include "common/peer_garbage.h"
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

using test_support::FreePort;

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

// ---- A raw socket client against a hosting program --------------------------------------------

// A guest that is only its bytes on the socket: it writes what a test gives it and reads the
// host's records.
class RawGuest {
  public:
    ~RawGuest() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Connects once the host listens (its lobby is on its way).
    bool Connect(int port) {
        return e2e::WaitUntil([&] {
            m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in sa{};
            sa.sin_family = AF_INET;
            sa.sin_port = htons(std::uint16_t(port));
            sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0)
                return true;
            ::close(m_fd);
            m_fd = -1;
            return false;
        });
    }
    bool Write(const peer_garbage::Bytes& bytes) {
        return bytes.empty() ||
               ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    // The move of the host's next move record (its hello skipped), or "" after the time-out.
    std::string NextMove(double seconds = 60) {
        const auto until = Deadline(seconds);
        for (;;) {
            const std::size_t frame = 4 + peer_garbage::kRecordBytes;
            const std::size_t skip = m_helloTaken ? 0 : peer_garbage::kHelloBytes;
            while (m_in.size() >= skip + frame) {
                const std::uint8_t* record = m_in.data() + skip + 4;
                const int type = record[0] | record[1] << 8;
                const std::string move(reinterpret_cast<const char*>(record + 48), 4);
                m_in.erase(m_in.begin(), m_in.begin() + skip + frame);
                m_helloTaken = true;
                if (type == peer_garbage::kMove)
                    return move;
            }
            if (!Fill(until))
                return "";
        }
    }
    // Whether the host closes the connection.
    bool Closed(double seconds = 30) {
        const auto until = Deadline(seconds);
        while (Fill(until)) {
        }
        return m_closed;
    }

  private:
    static std::chrono::steady_clock::time_point Deadline(double seconds) {
        return std::chrono::steady_clock::now() +
               std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    }
    bool Fill(std::chrono::steady_clock::time_point until) {
        if (m_closed || std::chrono::steady_clock::now() > until)
            return false;
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            return true;
        std::uint8_t b[4096];
        const ssize_t n = ::recv(m_fd, b, sizeof b, 0);
        if (n <= 0) {
            m_closed = true;
            return false;
        }
        m_in.insert(m_in.end(), b, b + n);
        return true;
    }
    int m_fd = -1;
    bool m_helloTaken = false;
    bool m_closed = false;
    std::vector<std::uint8_t> m_in;
};

int BoxCount(const StagedProgram& program, const std::string& text) {
    int n = 0;
    for (const std::string& line : program.Boxes())
        n += line.substr(line.find(' ') + 1) == text;
    return n;
}

// The host's next network game with the raw guest connected and hello said: the board names
// "Remote" and the clock settings that White's start opens are dismissed.
bool HostRawGame(Player& host, RawGuest& guest, int port) {
    if (!host.StartFromWizard() || !host.EnterLobby() || !guest.Connect(port) ||
        !guest.Write(peer_garbage::Hello())) {
        ADD_FAILURE() << "not connected: " << host.Command("dialog");
        return false;
    }
    if (host.WaitFor("boardtitle", "Remote").find("Remote") == std::string::npos) {
        ADD_FAILURE() << "title: " << host.Command("boardtitle");
        return false;
    }
    Poll([&] { return host.Command("dialog"); },
         [](const std::string& d) { return d.rfind("error", 0) != 0; });
    host.DismissDialogs();
    return true;
}

// The host plays 1. e4 by the mouse; whether the guest hears it.
bool HostPlaysKingsPawn(Player& host, RawGuest& guest) {
    if (!e2e::Play(host.program, "e2", "e4", 'P')) {
        ADD_FAILURE() << "e2e4 not played: " << host.Board();
        return false;
    }
    const std::string heard = guest.NextMove();
    EXPECT_EQ(heard, "e2e4");
    return heard == "e2e4";
}

// The peer's bad answer to 1. e4: the host says so, ends the game, adds no node, lives on.
void ExpectRefusedMove(Player& host, RawGuest& guest, const std::string& move) {
    testing_support::RealResources library;
    const std::string refused = library.Text(kTextPeerMoveRefused);
    const std::string over = library.Text(kTextNetworkSave);
    const int refusedBefore = BoxCount(host.program, refused);
    const int overBefore = BoxCount(host.program, over);
    host.Command("answer 1");  // the refusal
    host.AnswerGameEnd();
    peer_garbage::Fields f;
    f.move = move.c_str();
    ASSERT_TRUE(guest.Write(peer_garbage::Frame(f)));
    EXPECT_TRUE(e2e::WaitUntil([&] { return BoxCount(host.program, refused) > refusedBefore; }, 60))
        << "no refusal";
    EXPECT_TRUE(e2e::WaitUntil([&] { return BoxCount(host.program, over) > overBefore; }, 60))
        << "no end";
    EXPECT_TRUE(guest.Closed());
    EXPECT_EQ(host.Command("ping"), "pong");
    host.DismissDialogs();
}

// A hosting program and a client that speaks the frame format with bad contents: refused before
// the game, dropped or ignored in it, or ending it with its message; nothing lost, no crash.
TEST(NetworkGame, ARawClientsGarbageAgainstAHostingProgram) {
    const int port = FreePort();
    Player host;
    host.Prepare("Hannah", "host", port);
    ASSERT_TRUE(host.program.WaitForMainWindow());
    testing_support::RealResources library;
    const std::string failed = library.Text(kTextNetConnectFailed);

    for (const auto& row : peer_garbage::RefusedBeforeTheGame()) {
        SCOPED_TRACE(row.name);
        const int before = BoxCount(host.program, failed);
        host.Command("answer 1");
        ASSERT_TRUE(host.StartFromWizard());
        ASSERT_TRUE(host.EnterLobby());
        RawGuest guest;
        ASSERT_TRUE(guest.Connect(port));
        ASSERT_TRUE(guest.Write(row.bytes));
        EXPECT_TRUE(guest.Closed());
        EXPECT_TRUE(e2e::WaitUntil([&] { return BoxCount(host.program, failed) > before; }, 60))
            << host.Command("dialog");
        EXPECT_EQ(host.Command("ping"), "pong");
        EXPECT_EQ(host.Board().find("Remote"), std::string::npos);
        host.DismissDialogs();
    }

    // The game goes on past what it drops or ignores; the chat dialog shows the lines.
    {
        RawGuest guest;
        ASSERT_TRUE(HostRawGame(host, guest, port));
        if (host.Command("frame CMoveListView").rfind("error", 0) == 0)
            host.Command("command 32791");
        host.Command("command 32796");
        ASSERT_TRUE(e2e::WaitUntil([&] { return host.Command("chat").rfind("error", 0) != 0; }));
        const std::string clock = host.Command("clock");
        ASSERT_TRUE(HostPlaysKingsPawn(host, guest));
        for (const auto& row : peer_garbage::IgnoredDuringTheGame())
            ASSERT_TRUE(guest.Write(peer_garbage::Frame(row.fields))) << row.name;
        peer_garbage::Fields reply;
        reply.move = "e7e5";
        ASSERT_TRUE(guest.Write(peer_garbage::Frame(reply)));
        EXPECT_TRUE(e2e::WaitUntil([&] { return At(host.Board(), "e5") == 'p'; }, 60))
            << host.Board();
        const auto lines = peer_garbage::IgnoredChatLines();
        const std::string chat = lines[0] + " | " + lines[1];
        EXPECT_EQ(host.WaitFor("chat", lines[1]), chat);
        EXPECT_EQ(host.Command("line"), "2 w");
        const std::string moves = host.WaitFor("movelist", "1|e4|e5");
        EXPECT_NE(moves.find("1|e4|e5"), std::string::npos) << moves;
        EXPECT_EQ(moves.find("far away"), std::string::npos) << moves;
        EXPECT_EQ(host.Command("clock"), clock) << "a clock taken from the garbage";
        host.GrabDialog("garbage-chat");
        // The game's end: an illegal move after 2. Nf3.
        ASSERT_TRUE(e2e::Play(host.program, "g1", "f3", 'N'));
        ASSERT_EQ(guest.NextMove(), "g1f3");
        ExpectRefusedMove(host, guest, "e2e5");
        EXPECT_EQ(host.Command("line").substr(0, 2), "0 ") << "a new game follows the end";
    }

    // Each refused move in a new game of its own, answering 1. e4.
    for (const std::string& move : peer_garbage::RefusedMoves()) {
        SCOPED_TRACE(move);
        RawGuest guest;
        ASSERT_TRUE(HostRawGame(host, guest, port));
        ASSERT_TRUE(HostPlaysKingsPawn(host, guest));
        ExpectRefusedMove(host, guest, move);
    }

    // Nothing lost: the host leaves the network game and plays on.
    LeaveAndPlayOn(host);
    e2e::CloseProgram(host.program, host.pid);
    EXPECT_TRUE(host.program.ProcessesFromInstall().empty());
}

}  // namespace
