// Network play through the real game flow: the real game-loop thread and referee engine, the
// staged network component over 127.0.0.1, and a raw socket peer on the test's side that speaks
// the wire format (and sends what a careless or hostile peer would).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/free_port.h"
#include "common/peer_garbage.h"
#include "core/chess_app.h"
#include "core/engine.h"
#include "core/game_flow.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/net_message.h"
#include "core/network_play.h"
#include "core/player.h"
#include "core/ui_hooks.h"
#include "core/view_handles.h"
#include "platform/win/window.h"
#include "support/engine_support.h"

void CChessApp::ResetSoundState() {}
void CChessApp::DeleteSound() {}

namespace {

constexpr long long kWaitMs = 20000;

long long NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::vector<std::string> g_messages;  // what the flow showed the user
void Collect(const char* text) {
    g_messages.push_back(text);
}

// ---- A hand-made record -------------------------------------------------------------------------

TEST(NetMessage, ReadsAndWritesTheRecordByteForByte) {
    std::uint8_t bytes[1084] = {};
    bytes[0] = 0x14;  // type 20: a comment
    bytes[4] = 3;     // on ply 3
    const std::int32_t clock[10] = {300, -1, 60, 120, 180, 5, 2, 40, 20, 10};
    for (int i = 0; i < 10; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[8 + 4 * i + b] = std::uint8_t(std::uint32_t(clock[i]) >> (8 * b));
    std::memcpy(bytes + 48, "e7e8", 5);
    bytes[53] = 'q';
    std::memset(bytes + 58, 'x', 1026);  // no zero: the reader cuts the last byte
    NetMessage m;
    m.Read(bytes);
    EXPECT_EQ(m.type, 20);
    EXPECT_EQ(m.argument, 3);
    EXPECT_EQ(m.whiteTime, 300);
    EXPECT_EQ(m.blackTime, -1);
    EXPECT_EQ(m.period1, 60);
    EXPECT_EQ(m.period3, 180);
    EXPECT_EQ(m.increment, 5);
    EXPECT_EQ(m.mode, 2);
    EXPECT_EQ(m.moves1, 40);
    EXPECT_EQ(m.moves3, 10);
    EXPECT_STREQ(m.move, "e7e8");
    EXPECT_EQ(m.promotion[0], 'q');
    EXPECT_EQ(std::strlen(m.text), 1025u);
    std::uint8_t back[1084];
    m.Write(back);
    bytes[1083] = 0;
    EXPECT_EQ(std::memcmp(back, bytes, sizeof back), 0);
}

TEST(NetMessage, WellFormedMoves) {
    const struct {
        const char move[5];
        bool good;
    } rows[] = {{"e2e4", true},    {"a1h8", true},  {"e9e4", false}, {"i2e4", false},
                {"e2\r\n", false}, {"E2E4", false}, {"e2e", false}};
    for (const auto& row : rows) {
        char m[5];
        std::memcpy(m, row.move, 5);
        EXPECT_EQ(IsWellFormedMove(m), row.good) << row.move;
    }
    char unterminated[5] = {'e', '2', 'e', '4', 'x'};
    EXPECT_FALSE(IsWellFormedMove(unterminated));
}

// ---- The peer
// ------------------------------------------------------------------------------------

// The other program, as its bytes on the socket: a guest that connects to the program or a host
// that it connects to.
class Peer {
  public:
    ~Peer() { Close(); }
    static int FreePort() { return test_support::FreePort(); }
    // Connects in the background (the program is still setting up), then says hello.
    void ConnectLater(int port, int number) {
        m_thread = std::thread([this, port, number] {
            const long long until = NowMs() + kWaitMs;
            while (NowMs() < until) {
                int s = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in sa = Address(port);
                if (::connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
                    m_fd = s;
                    Hello(number);
                    return;
                }
                ::close(s);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    // Connects in the background and writes `bytes` as they stand (nothing when empty).
    void ConnectAndWrite(int port, const peer_garbage::Bytes& bytes) {
        m_thread = std::thread([this, port, bytes] {
            const long long until = NowMs() + kWaitMs;
            while (NowMs() < until) {
                int s = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in sa = Address(port);
                if (::connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
                    if (!bytes.empty())
                        ::send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL);
                    m_fd = s;
                    return;
                }
                ::close(s);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    // Whether the program has closed the connection (what it sent before is skipped).
    bool ClosedByProgram() {
        Join();
        const long long until = NowMs() + kWaitMs;
        while (m_fd >= 0 && NowMs() < until) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) < 0)
                return false;
            std::uint8_t b[4096];
            const ssize_t n = ::recv(m_fd, b, sizeof b, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno == ECONNRESET))
                return true;
        }
        return false;
    }
    void SendBytes(const peer_garbage::Bytes& bytes) {
        ASSERT_EQ(::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    // Listens; the program connects to it.
    void HostLater(int port) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in sa = Address(port);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        ::listen(m_listen, 1);
        m_thread = std::thread([this] {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, int(kWaitMs)) == 1) {
                m_fd = ::accept(m_listen, nullptr, nullptr);
                Hello(0);
            }
        });
    }
    void Join() {
        if (m_thread.joinable())
            m_thread.join();
    }
    void Close() {
        Join();
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_listen >= 0)
            ::close(m_listen);
        m_fd = m_listen = -1;
    }
    void Send(const NetMessage& m) {
        std::uint8_t frame[4 + 1084] = {0x3c, 0x04, 0, 0};
        m.Write(frame + 4);
        ASSERT_EQ(::send(m_fd, frame, sizeof frame, MSG_NOSIGNAL), ssize_t(sizeof frame));
    }
    // The program's next record (its hello first taken): false after the time-out.
    bool Next(NetMessage* m, int ms = int(kWaitMs)) {
        const long long until = NowMs() + ms;
        const std::size_t want = (m_helloTaken ? 0 : 24) + 4 + 1084;
        while (m_in.size() < want) {
            pollfd p{m_fd, POLLIN, 0};
            if (NowMs() > until || ::poll(&p, 1, 50) < 0)
                return false;
            std::uint8_t b[4096];
            const ssize_t n = ::recv(m_fd, b, sizeof b, MSG_DONTWAIT);
            if (n > 0)
                m_in.insert(m_in.end(), b, b + n);
            else if (n == 0)
                return false;
        }
        if (!m_helloTaken) {
            m_in.erase(m_in.begin(), m_in.begin() + 24);
            m_helloTaken = true;
        }
        m->Read(m_in.data() + 4);
        m_in.erase(m_in.begin(), m_in.begin() + 4 + 1084);
        return true;
    }
    // The next record of a type other than chat and comments.
    bool NextOfType(int type, NetMessage* m) {
        while (Next(m))
            if (m->type == type)
                return true;
        return false;
    }
    bool Connected() const { return m_fd >= 0; }

  private:
    static sockaddr_in Address(int port) {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(std::uint16_t(port));
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return sa;
    }
    void Hello(int number) {
        std::uint8_t h[24] = {'K', 'X', 'N', 'W', 1, 0, std::uint8_t(number), 0};
        std::memcpy(h + 8, "Remote", 6);
        ::send(m_fd, h, sizeof h, MSG_NOSIGNAL);
    }
    std::thread m_thread;
    std::atomic<int> m_fd{-1};
    int m_listen = -1;
    bool m_helloTaken = false;
    std::vector<std::uint8_t> m_in;
};

NetMessage Record(int type, const char* move = "", const char* text = "", int argument = 0) {
    NetMessage m;
    m.type = std::uint16_t(type);
    std::snprintf(m.move, sizeof m.move, "%s", move);
    std::snprintf(m.text, sizeof m.text, "%s", text);
    m.argument = argument;
    m.mode = 0;
    m.whiteTime = m.blackTime = 0;
    return m;
}

class BoardDriver : public win::WindowObject {
  public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        std::lock_guard<std::mutex> hold(lock);
        messages.push_back({message, wParam});
        if (message == UM_OPPONENT_MOVE)
            opponentMoves.push_back(std::string(reinterpret_cast<const char*>(lParam), 4));
        if (message == 0x438 || message == 0x43b) {
            g_questionAnswer = answer;
            SetEvent(TheApp().m_fanMailEvent);
        }
        return 0;
    }
    int Count(UINT message) {
        std::lock_guard<std::mutex> hold(lock);
        int n = 0;
        for (auto& m : messages)
            n += m.first == message;
        return n;
    }
    WPARAM Last(UINT message) {
        std::lock_guard<std::mutex> hold(lock);
        for (auto it = messages.rbegin(); it != messages.rend(); ++it)
            if (it->first == message)
                return it->second;
        return WPARAM(-1);
    }
    std::mutex lock;
    std::vector<std::pair<UINT, WPARAM>> messages;
    std::vector<std::string> opponentMoves;
    int answer = 7;  // IDNO
};

// The program with its network components in a system folder of the test's own.
class NetworkFlow : public ::testing::Test {
  protected:
    void SetUp() override {
        g_messages.clear();
        core::SetMessageHandler(Collect);
        ::setenv("KESTRIX_RUNTIME_DIR", (run.Path() + "/run").c_str(), 1);
        ::setenv("KESTRIX_SYSTEM_DIR", system.Path().c_str(), 1);
        ::setenv("KESTRIX_WINDOWS_DIR", windows.Path().c_str(), 1);
        windows.Write("network.ini", "[Network]\nName=Local\n");
        LinkStagedPrograms(install.Path());
        EngineSettings s;
        s.installFolder = install.Path();
        s.mainWindowClass = "KestrixNetTest";
        s.physicalMemory = 0x40000000;
        Engine::SetSettings(s);

        InitializeCriticalSection(&app.m_commandLock);
        InitializeCriticalSection(&app.m_sideToMoveLock);
        InitializeCriticalSection(&app.m_clockLock);
        app.m_clockEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        app.m_clockChannel.Attach(&app.m_clockLock, app.m_clockEvent);
        app.m_sharedBoard.SetLock(&app.m_commandLock);
        app.m_fanMailEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        app.m_junkMailEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        app.m_ackEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        app.m_ack2Event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        app.m_trees.SetInstallFolder(install.Path() + "/");
        app.m_trees.Activate();
        app.m_trees.CreateWorkingTree("unnamed.tre");
        app.m_internetReady = 1;
        g_hBoardView = win::AttachWindow(&board);
        InstallNetworkHooks();
    }
    void TearDown() override {
        if (app.m_gameThread) {
            EnterCriticalSection(&app.m_commandLock);
            app.m_commandBlock[0] = kCmdClose;
            LeaveCriticalSection(&app.m_commandLock);
            SetEvent(app.m_fanMailEvent);
            const long long until = NowMs() + kWaitMs;
            while (WaitForSingleObject(app.m_gameThread, 10) == WAIT_TIMEOUT && NowMs() < until)
                Pump();
            CloseHandle(app.m_gameThread);
            app.m_gameThread = nullptr;
        }
        CloseNetworkLibrary();
        peer.Close();
        app.DeleteEngine(app.m_pEngine);
        g_hBoardView = nullptr;
        win::DetachWindow(board.Handle());
        app.m_trees.CloseTree();
        EXPECT_TRUE(NoChildLeft(3000)) << "left running: " << ChildProcesses();
        core::SetMessageHandler(nullptr);
        for (const char* e : {"KESTRIX_RUNTIME_DIR", "KESTRIX_SYSTEM_DIR", "KESTRIX_WINDOWS_DIR",
                              "KESTRIX_TEST_NET_PORT", "KESTRIX_TEST_NET_ROLE"})
            ::unsetenv(e);
    }
    // Links a test module (or the staged component) into the system folder under `as`.
    void Install(const std::string& module, const char* as) {
        const std::string from =
            module == "staged"
                ? std::string(std::getenv("KESTRIX_STAGE")) + "/system/OrvaneNW.so"
                : std::string(std::getenv("KESTRIX_BUILD")) + "/tests/netmods/" + module + ".so";
        std::filesystem::remove(system.Path() + "/" + as);
        std::filesystem::create_symlink(from, system.Path() + "/" + as);
    }
    static void Pump() {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }
    template <class Cond>
    bool PumpUntil(Cond cond) {
        const long long until = NowMs() + kWaitMs;
        while (!cond()) {
            if (NowMs() > until)
                return false;
            Pump();
            Sleep(10);
        }
        return true;
    }
    // A network game set up as the wizard does, with the peer as the other player: `localSide`
    // 0 makes this program the host (White).
    void StartGame(int localSide) {
        const int port = Peer::FreePort();
        ::setenv("KESTRIX_TEST_NET_PORT", std::to_string(port).c_str(), 1);
        ::setenv("KESTRIX_TEST_NET_ROLE", localSide == 0 ? "0" : "1", 1);
        Install("lobby_0", "ONWValid.so");
        Install("staged", "OrvaneNW.so");
        app.m_pWhite = new LocalPlayer(0);
        app.m_pBlack = new LocalPlayer(1);
        app.m_pEngine = new QueenEngine(4);
        ASSERT_TRUE(app.m_pEngine->IsStarted());
        app.StartGameLoopThread();
        if (localSide == 0)
            peer.ConnectLater(port, 1);
        else
            peer.HostLater(port);
        SetUpGame(3, 6, 5, 6, 1);
        ASSERT_TRUE(PumpUntil([&] { return board.Count(UM_GAME_STARTED) > 0; }));
        EXPECT_EQ(board.Last(UM_GAME_STARTED), WPARAM(localSide == 0 ? 1 : 0));
        ASSERT_TRUE(IsNetworkGame());
        ASSERT_TRUE(PumpUntil([&] { return app.m_gameLoopStop == 0; }));
    }
    int LineCount() { return app.m_trees.Line().line.Count(); }
    void Move(const char* m) {
        CChessDoc::SendMove(m);
        ASSERT_EQ(app.m_moveReply[0], kMovePlayed) << m;
    }
    // The peer's move, until the board has been sent it.
    void PeerMove(const char* m, NetMessage r = NetMessage()) {
        r.type = kNetMove;
        std::snprintf(r.move, sizeof r.move, "%s", m);
        const std::size_t before = board.opponentMoves.size();
        peer.Send(r);
        ASSERT_TRUE(PumpUntil([&] {
            std::lock_guard<std::mutex> hold(board.lock);
            return board.opponentMoves.size() > before;
        })) << m;
        EXPECT_EQ(board.opponentMoves.back(), m);
    }
    // The game ended from the peer's side: the flags and whether a new game was asked for.
    bool GameEnded() {
        return PumpUntil([&] { return board.Count(UM_GAME_OVER) > 0; });
    }

    TempFolder install, run, system, windows;
    CChessApp app;
    BoardDriver board;
    Peer peer;
};

TEST_F(NetworkFlow, StartsOnlyWhenLobbyAndComponentAgree) {
    const struct {
        const char* why;
        int internetReady;
        const char* lobby;
        const char* component;
        int result;
        unsigned message;  // 0: none
    } rows[] = {
        {"network play off", 0, "lobby_0", "staged", kNetUnavailable, 0},
        {"no lobby", 1, nullptr, "staged", kNetFailed, 0},
        {"lobby without its function", 1, "no_functions", "staged", kNetFailed, 0},
        {"lobby failed", 1, "lobby_m1", "staged", kNetFailed, kTextLobbyFailed},
        {"lobby left", 1, "lobby_1", "staged", kNetNothingMore, 0},
        {"lobby took over", 1, "lobby_m2", "staged", kNetLobbyTookOver, 0},
        {"no component", 1, "lobby_0", nullptr, kNetFailed, kTextNetComponentMissing},
        {"a function missing", 1, "lobby_0", "component_partial", kNetFailed,
         kTextNetComponentMissing},
        {"component refuses", 1, "lobby_0", "component_init0", kNetFailed, kTextNetComponentFailed},
        {"started", 1, "lobby_0", "staged", kNetStarted, 0},
    };
    ::setenv("KESTRIX_TEST_NET_PORT", std::to_string(Peer::FreePort()).c_str(), 1);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        std::filesystem::remove(system.Path() + "/ONWValid.so");
        std::filesystem::remove(system.Path() + "/OrvaneNW.so");
        if (row.lobby)
            Install(row.lobby, "ONWValid.so");
        if (row.component)
            Install(row.component, "OrvaneNW.so");
        g_messages.clear();
        app.m_internetReady = row.internetReady;
        app.m_networkGame = 1;
        app.m_netValidationRunning = 0;
        EXPECT_EQ(StartNetworkSession(), row.result);
        EXPECT_EQ(NetLibraryLoaded(), row.result == kNetStarted);
        EXPECT_EQ(app.m_net.send != nullptr, row.result == kNetStarted);
        EXPECT_EQ(app.m_netValidationRunning, row.result == kNetLobbyTookOver ? 1 : 0);
        if (row.result != kNetStarted && row.result != kNetLobbyTookOver) {
            EXPECT_EQ(app.m_networkGame, 0);
        }
        if (row.message) {
            ASSERT_EQ(g_messages.size(), 1u);
            EXPECT_EQ(g_messages[0], core::ResourceText(row.message));
        } else {
            EXPECT_TRUE(g_messages.empty()) << g_messages[0];
        }
    }
    // Nobody comes: the wait ends when the component gives up, and the library is freed.
    CloseNetworkLibrary();
}

TEST_F(NetworkFlow, AFailedConnectionGoesOnAsAFailedStart) {
    const int port = Peer::FreePort();
    ::setenv("KESTRIX_TEST_NET_PORT", std::to_string(port).c_str(), 1);
    ::setenv("KESTRIX_TEST_NET_ROLE", "1", 1);  // a guest with no host: refused for 30 s
    Install("lobby_0", "ONWValid.so");
    Install("component_init0", "OrvaneNW.so");
    app.m_pWhite = new LocalPlayer(0);
    app.m_pBlack = new LocalPlayer(1);
    app.m_pEngine = new QueenEngine(4);
    app.StartGameLoopThread();
    SetUpGame(3, 6, 5, 6, 1);  // the component does not start: 61556
    EXPECT_FALSE(IsNetworkGame());
    EXPECT_EQ(app.m_networkSession, 0);
    EXPECT_EQ(app.m_gameLoopStop, 0);  // two users play on
    ASSERT_FALSE(g_messages.empty());
    EXPECT_EQ(g_messages.back(), core::ResourceText(kTextNetComponentFailed));
    Move("e2e4");
}

TEST_F(NetworkFlow, ALobbyThatTakesTheGameOverMarksTheHandOff) {
    // The wizard reads the mark to end without showing anything; the game stays halted.
    ::setenv("KESTRIX_TEST_NET_PORT", std::to_string(Peer::FreePort()).c_str(), 1);
    Install("lobby_m2", "ONWValid.so");
    app.m_internetReady = 1;
    app.m_pWhite = new LocalPlayer(0);
    app.m_pBlack = new LocalPlayer(1);
    app.m_pEngine = new QueenEngine(4);
    app.StartGameLoopThread();
    SetUpGame(3, 6, 5, 6, 1);
    EXPECT_EQ(app.m_lobbyHandOff, 1);
    EXPECT_EQ(app.m_networkSession, 0);
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(NetworkFlow, HostPlaysTalksAndIsGuardedAgainstTheGuestsRecords) {
    StartGame(0);
    EXPECT_STREQ(app.m_whiteName, "Local");
    EXPECT_STREQ(app.m_blackName, "Remote");
    ASSERT_NE(app.m_pBlack, nullptr);
    EXPECT_EQ(app.m_pBlack->GetType(), kTypeNetwork);
    Move("e2e4");
    NetMessage r;
    ASSERT_TRUE(peer.NextOfType(kNetMove, &r));
    EXPECT_STREQ(r.move, "e2e4");

    // What the game goes on after: an unknown type, a comment off the line, a clock out of
    // range, a text without its zero; and one good comment.
    peer.Send(Record(77));
    peer.Send(Record(kNetComment, "", "far away", 5000));
    NetMessage bad = Record(kNetChat, "", "no dialog: dropped", 3);
    bad.mode = 9;
    bad.whiteTime = -5;
    peer.Send(bad);
    NetMessage longText = Record(kNetComment, "", "", 0);
    std::memset(longText.text, 'x', sizeof longText.text);
    std::uint8_t raw[1084];
    longText.Write(raw);
    peer.Send(longText);
    peer.Send(Record(kNetComment, "", "a sharp start", 1));
    PeerMove("e7e5");
    EXPECT_EQ(LineCount(), 3);
    ASSERT_TRUE(PumpUntil([&] {
        const char* c = GetLineNode(1)->GetComment();
        return c && std::strcmp(c, "a sharp start") == 0;
    }));
    const char* cut = GetLineNode(0)->GetComment();
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(std::string(cut), std::string(255, 'x'));
    EXPECT_EQ(GetLineNode(2)->GetComment(), nullptr);

    // A comment and a chat line of this side go to the peer during its turn too.
    Move("g1f3");
    EnterCriticalSection(&app.m_commandLock);
    std::snprintf(app.m_commentText, sizeof app.m_commentText, "%s", "hello there");
    app.m_commentIndex = 12;
    app.m_commandBlock[0] = kCmdChat;
    LeaveCriticalSection(&app.m_commandLock);
    SetEvent(app.m_fanMailEvent);
    ASSERT_TRUE(peer.NextOfType(kNetChat, &r));
    EXPECT_STREQ(r.text, "hello there");
    EXPECT_EQ(r.argument, 12);

    // Take-back while the peer is to move: not now (38), and the command is answered.
    PostGameCommand(kCmdTakeBack);
    EXPECT_EQ(LineCount(), 4);
    PeerMove("b8c6");

    // On this side's turn the peer is asked: no, then yes (two plies back).
    std::thread answer([&] {
        NetMessage q;
        if (peer.NextOfType(kNetTakeBack, &q))
            peer.Send(Record(kNetNo));
        if (peer.NextOfType(kNetTakeBack, &q))
            peer.Send(Record(kNetTakeBackYes));
    });
    PostGameCommand(kCmdTakeBack);
    ASSERT_TRUE(PumpUntil([&] { return board.Count(UM_NOTICE_A) == 1; }));
    EXPECT_EQ(board.Last(UM_NOTICE_A), WPARAM(0));
    EXPECT_EQ(LineCount(), 5);
    PostGameCommand(kCmdTakeBack);
    answer.join();
    ASSERT_TRUE(PumpUntil([&] { return board.Count(UM_NOTICE_A) == 2; }));
    EXPECT_EQ(board.Last(UM_NOTICE_A), WPARAM(1));
    EXPECT_EQ(LineCount(), 3);

    // The user resigns: the peer hears it.
    PostGameCommand(kCmdResign);
    ASSERT_TRUE(peer.NextOfType(kNetResign, &r));
    EXPECT_EQ(app.m_networkSession, 0);
}

TEST_F(NetworkFlow, GuestTakesTheHostsClockAndAnswersItsRequests) {
    StartGame(1);
    EXPECT_STREQ(app.m_whiteName, "Remote");
    EXPECT_STREQ(app.m_blackName, "Local");
    NetMessage first;
    first.mode = 2;  // Fischer 5 minutes + 3 s
    first.period1 = 300;
    first.increment = 3;
    first.whiteTime = 297;
    first.blackTime = 300;
    PeerMove("e2e4", first);
    EXPECT_EQ(TheClock().GetMode(), 2);
    EXPECT_EQ(TheClock().GetIncrement().GetTotalSeconds(), 3);
    // The times follow as clock commands.
    std::uint8_t block[ClockChannel::kBlockBytes];
    int setTimes = 0;
    while (app.m_clockChannel.Read(block))
        setTimes += block[0] == kClockCmdSetTime;
    EXPECT_EQ(setTimes, 2);

    Move("e7e5");
    NetMessage r;
    ASSERT_TRUE(peer.NextOfType(kNetMove, &r));
    EXPECT_EQ(r.mode, 2);
    NetMessage later;
    later.mode = 1;  // after ply 2 only the times are taken
    later.period1 = 60;
    later.whiteTime = 280;
    later.blackTime = -3;  // out of range: ignored
    PeerMove("d2d4", later);
    EXPECT_EQ(TheClock().GetMode(), 2);
    setTimes = 0;
    while (app.m_clockChannel.Read(block))
        setTimes += block[0] == kClockCmdSetTime;
    EXPECT_EQ(setTimes, 1);

    // The peer asks for a take-back on its turn: the user says yes.
    Move("d7d5");
    board.answer = 6;  // IDYES
    peer.Send(Record(kNetTakeBack));
    std::atomic<bool> agreed{false};
    std::thread reader([&] { agreed = peer.NextOfType(kNetTakeBackYes, &r); });
    EXPECT_TRUE(PumpUntil([&] { return agreed.load(); }));  // the question is on the board
    reader.join();
    EXPECT_EQ(board.Count(0x438), 1);
    ASSERT_TRUE(PumpUntil([&] { return LineCount() == 3; }));
}

// After a network game ended, the board starts a new game at once while the network player is
// still seated (its link is closed by the idle step afterwards): the new game must not run, or
// the local player's turn finds the closed link and ends the fresh game as a second resignation.
TEST_F(NetworkFlow, TheGameAfterTheEndWaitsUntilTheUserLeaves) {
    StartGame(0);
    Move("e2e4");
    peer.Send(Record(kNetResign));
    ASSERT_TRUE(GameEnded());
    // The board's end of a network game.
    NetGameClose();
    StartDefaultGame();
    EXPECT_EQ(app.m_gameLoopStop, 1) << "the ended game's new game runs";
    app.m_gameLoopStop = 1;
    app.m_networkSession = 1;
    ASSERT_TRUE(PumpUntil([&] { return !NetLibraryLoaded() && app.m_networkSession == 0; }));
    Pump();
    EXPECT_EQ(board.Count(UM_GAME_OVER), 1);
    EXPECT_EQ(GetLineNode(0)->GetFlags() & kGameOverMask, 0);
    EXPECT_EQ(LineCount(), 1);

    // The user leaves the network game and plays both sides.
    StartNewGame(4, 5, kRosterLocal, kRosterLocal);
    ASSERT_TRUE(IsTwoHumanGame());
    Move("e2e4");
    Move("e7e5");
    EXPECT_EQ(LineCount(), 3);
}

// A lost link asks for a two-player game at once; when that request is served while the game's
// end is still being shown, the end's step leaves the loop halted over two local players. Leaving
// the network game then must start the loop again, or Black's reply is refused.
TEST_F(NetworkFlow, LeavingAfterALostLinkPlaysBothSides) {
    StartGame(0);
    Move("e2e4");
    peer.Close();  // gone on its turn
    ASSERT_TRUE(GameEnded());
    ASSERT_TRUE(PumpUntil([&] { return board.Count(UM_REQUEST_NEW_GAME) > 0; }));
    StartTwoPlayerGame();  // the request, served during the end's save question
    NetGameClose();
    StartDefaultGame();
    app.m_gameLoopStop = 1;  // the end's step as it stood for a network game
    app.m_networkSession = 1;

    StartNewGame(4, 5, kRosterLocal, kRosterLocal);
    ASSERT_TRUE(IsTwoHumanGame());
    Move("e2e4");
    Move("e7e5");
    EXPECT_EQ(LineCount(), 3);
}

// What ends the game when the peer sends it on its turn: the end types as the peer's resignation,
// a malformed or illegal move, a lost link as a lost link with a new game asked for.
struct EndRow {
    const char* name;
    int type;
    const char* move;
    bool refused;  // "the other player's move was refused"
    bool close;    // the peer goes away instead
};

class NetworkEnd : public NetworkFlow, public ::testing::WithParamInterface<EndRow> {};

TEST_P(NetworkEnd, EndsTheGameWithoutABogusNode) {
    const EndRow& row = GetParam();
    StartGame(1);
    if (row.close)
        peer.Close();
    else
        peer.Send(Record(row.type, row.move));
    ASSERT_TRUE(GameEnded());
    EXPECT_TRUE(board.Last(UM_GAME_OVER) & kFlagResignation);
    const bool lost = row.refused || row.close;
    Pump();
    EXPECT_EQ(board.Count(UM_REQUEST_NEW_GAME) > 0, lost);
    EXPECT_EQ(LineCount(), 1);  // no bogus node
    EXPECT_EQ(app.m_networkSession, 0);
    const bool shown =
        !g_messages.empty() && g_messages.back() == core::ResourceText(kTextPeerMoveRefused);
    EXPECT_EQ(shown, row.refused);
}

INSTANTIATE_TEST_SUITE_P(Records, NetworkEnd,
                         ::testing::Values(EndRow{"Resignation", kNetResign, "", false, false},
                                           EndRow{"Type51", 51, "", false, false},
                                           EndRow{"Type52", 52, "", false, false},
                                           EndRow{"Type2", 2, "", false, false},
                                           EndRow{"OffTheBoard", kNetMove, "e9e4", true, false},
                                           EndRow{"LineBreak", kNetMove, "e2\r\n", true, false},
                                           EndRow{"Illegal", kNetMove, "e2e5", true, false},
                                           EndRow{"PeerGone", 0, "", false, true}),
                         [](const ::testing::TestParamInfo<EndRow>& info) {
                             return std::string(info.param.name);
                         });

// ---- What a broken or hostile guest sends a hosting program (the end-to-end run's table) -----

class NetworkGarbage : public NetworkFlow {
  protected:
    // The program as host with two users seated, as before any network game.
    void StartHost() {
        Install("lobby_0", "ONWValid.so");
        Install("staged", "OrvaneNW.so");
        ::setenv("KESTRIX_TEST_NET_ROLE", "0", 1);
        app.m_pWhite = new LocalPlayer(0);
        app.m_pBlack = new LocalPlayer(1);
        app.m_pEngine = new QueenEngine(4);
        ASSERT_TRUE(app.m_pEngine->IsStarted());
        app.StartGameLoopThread();
    }
};

TEST_F(NetworkGarbage, RefusedBeforeTheGameAndTheUsersPlayOn) {
    StartHost();
    for (const auto& row : peer_garbage::RefusedBeforeTheGame()) {
        SCOPED_TRACE(row.name);
        const int port = Peer::FreePort();
        ::setenv("KESTRIX_TEST_NET_PORT", std::to_string(port).c_str(), 1);
        g_messages.clear();
        Peer raw;
        raw.ConnectAndWrite(port, row.bytes);
        SetUpGame(3, 6, 5, 6, 1);  // returns once the connection has failed
        EXPECT_TRUE(raw.ClosedByProgram());
        EXPECT_FALSE(IsNetworkGame());
        EXPECT_FALSE(NetLibraryLoaded());
        EXPECT_EQ(app.m_networkSession, 0);
        ASSERT_EQ(g_messages.size(), 1u);
        EXPECT_EQ(g_messages[0], core::ResourceText(kTextNetConnectFailed));
        Move("e2e4");
        Move("e7e5");
        EXPECT_EQ(LineCount(), 3);
    }
}

TEST_F(NetworkGarbage, TheGameGoesOnPastWhatItDrops) {
    BoardDriver chat;
    g_hChatDialog = win::AttachWindow(&chat);
    StartGame(0);
    Move("e2e4");
    NetMessage r;
    ASSERT_TRUE(peer.NextOfType(kNetMove, &r));
    const int mode = TheClock().GetMode();
    std::uint8_t block[ClockChannel::kBlockBytes];
    while (app.m_clockChannel.Read(block)) {
    }
    for (const auto& row : peer_garbage::IgnoredDuringTheGame())
        peer.SendBytes(peer_garbage::Frame(row.fields));
    NetMessage reply;
    reply.whiteTime = reply.blackTime = -1;
    PeerMove("e7e5", reply);
    EXPECT_EQ(LineCount(), 3);  // no bogus node
    for (int ply = 0; ply < 3; ++ply)
        EXPECT_EQ(GetLineNode(ply)->GetComment(), nullptr) << ply;
    // The chat lines arrived whole but for the cut byte; their clock fields were not taken.
    ASSERT_TRUE(PumpUntil([&] { return chat.Count(UM_CHAT_LINE) == 2; }));
    const auto lines = peer_garbage::IgnoredChatLines();
    for (const std::string& line : lines) {
        std::string text;
        int remark = -1;
        ASSERT_TRUE(TakeReceivedChat(&text, &remark));
        EXPECT_EQ("Remote: " + text, line);
        EXPECT_EQ(remark, 0);
    }
    EXPECT_EQ(TheClock().GetMode(), mode);
    int setTimes = 0;
    while (app.m_clockChannel.Read(block))
        setTimes += block[0] == kClockCmdSetTime;
    EXPECT_EQ(setTimes, 0);
    Move("g1f3");
    g_hChatDialog = nullptr;
    win::DetachWindow(chat.Handle());
}

class NetworkGarbageEnd : public NetworkGarbage,
                          public ::testing::WithParamInterface<std::string> {};

TEST_P(NetworkGarbageEnd, TheHostEndsTheGameWithItsMessage) {
    StartGame(0);
    Move("e2e4");
    NetMessage r;
    ASSERT_TRUE(peer.NextOfType(kNetMove, &r));
    peer_garbage::Fields move;
    move.move = GetParam().c_str();
    peer.SendBytes(peer_garbage::Frame(move));
    ASSERT_TRUE(GameEnded());
    EXPECT_TRUE(board.Last(UM_GAME_OVER) & kFlagResignation);
    EXPECT_EQ(LineCount(), 2);  // no bogus node
    EXPECT_EQ(app.m_networkSession, 0);
    ASSERT_FALSE(g_messages.empty());
    EXPECT_EQ(g_messages.back(), core::ResourceText(kTextPeerMoveRefused));
}

std::string RefusedMoveName(const ::testing::TestParamInfo<std::string>& info) {
    static const char* const names[] = {"OffTheBoard", "LineBreak", "Illegal"};
    return names[info.index % 3];
}

INSTANTIATE_TEST_SUITE_P(Moves, NetworkGarbageEnd,
                         ::testing::ValuesIn(peer_garbage::RefusedMoves()), RefusedMoveName);

}  // namespace
