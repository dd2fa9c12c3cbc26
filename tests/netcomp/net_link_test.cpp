// The network component's connection: two links in one process on 127.0.0.1, and a raw socket
// peer that speaks the wire format wrongly.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/temp_tree.h"
#include "netcomp/net_ini.h"
#include "netcomp/net_link.h"
#include "netcomp/wire.h"

using namespace netcomp;

namespace {

// Exercises the connection at three levels: NetLink objects that talk over loopback, the
// WireReader fed directly with bytes, and the C entry points of the staged library. A link does
// its work in the background after Start, so the tests poll with WaitFor and do not expect a state
// at once. A host starts first, since its guest or RawPeer needs the port that LocalPort reports.
// Pair gives two connected links, and RawPeer sends bytes that a real link would not produce. The
// settings file that supplies the player's name is checked as well.
bool WaitFor(const std::function<bool()>& done, int ms = 15000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One more check after the deadline, so that a condition met during the last sleep still
    // counts.
    return done();
}

// Port 0 lets the system choose a free port, so tests do not collide on a fixed one. The real
// number has to be read with LocalPort after Start.
LinkConfig Host(const std::string& name = "Hannah") {
    LinkConfig c;
    c.address = "127.0.0.1";
    c.port = 0;
    c.role = 0;
    c.name = name;
    return c;
}

LinkConfig Guest(int port, const std::string& name = "Gustav") {
    LinkConfig c;
    c.address = "127.0.0.1";
    c.port = port;
    c.role = 1;
    c.name = name;
    return c;
}

// Byte i holds n + i modulo 256, so Numbered(250) runs 250 to 255 and goes on with 0. Records with
// different n below 256 differ in every byte, which exposes a lost, swapped or shifted record.
Record Numbered(int n) {
    Record r{};
    for (std::size_t i = 0; i < r.size(); ++i)
        r[i] = std::uint8_t(n + i);
    return r;
}

// A peer that writes whatever bytes a test gives it.
struct RawPeer {
    int fd = -1;
    // The host must already be listening, as there is no retry. After a failed connect fd is -1,
    // and the next Write reports the failure.
    explicit RawPeer(int port) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(std::uint16_t(port));
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~RawPeer() {
        if (fd >= 0)
            ::close(fd);
    }
    void Write(const void* p, std::size_t n) const {
        // MSG_NOSIGNAL turns a write to a closed connection into an error result; otherwise
        // SIGPIPE would end the whole test process.
        ASSERT_EQ(::send(fd, p, n, MSG_NOSIGNAL), ssize_t(n));
    }
    template <std::size_t N>
    void Write(const std::array<std::uint8_t, N>& a) const {
        Write(a.data(), N);
    }
    // True once the other end has closed the connection.
    bool Closed() const {
        // Bytes the other end sent before closing, such as its hello, come out ahead of the end of
        // the stream, so they are read and dropped first. An open connection with nothing waiting
        // gives -1 under MSG_DONTWAIT, and the answer is false without blocking.
        char b[4096];
        for (;;) {
            const ssize_t n = ::recv(fd, b, sizeof b, MSG_DONTWAIT);
            if (n == 0)
                return true;
            if (n < 0)
                return false;
        }
    }
};

// The constructor returns once both sides report status 1, or after the wait has failed the test.
// The host is started first because the guest's configuration needs its port.
struct Pair {
    NetLink host, guest;
    Pair() {
        EXPECT_TRUE(host.Start(Host()));
        EXPECT_TRUE(guest.Start(Guest(host.LocalPort())));
        EXPECT_TRUE(WaitFor([&] { return host.Status() == 1 && guest.Status() == 1; }));
    }
};

}  // namespace

TEST(NetLink, ConnectsWithTheSameNamesOnBothSides) {
    NetLink host;
    EXPECT_FALSE(host.Start(Host("Hannah the Host")));  // 15 characters: refused
    ASSERT_TRUE(host.Start(Host("Hannah")));
    EXPECT_EQ(host.Status(), kConnecting);
    char name[16] = "untouched";
    // Before the connection stands, even the host's own name is not given out.
    EXPECT_EQ(host.PlayerName(0, name), -1);
    NetLink guest;
    ASSERT_TRUE(guest.Start(Guest(host.LocalPort(), "Gustav G.")));
    ASSERT_TRUE(WaitFor([&] { return host.Status() == 1 && guest.Status() == 1; }));
    EXPECT_EQ(host.MyNumber(), 0);
    EXPECT_EQ(guest.MyNumber(), 1);
    // Both sides must number the players alike, host 0 and guest 1. The result is the length of
    // the name: 6 for Hannah, 9 for Gustav G.
    for (NetLink* side : {&host, &guest}) {
        char a[16], b[16];
        EXPECT_EQ(side->PlayerName(0, a), 6);
        EXPECT_STREQ(a, "Hannah");
        EXPECT_EQ(side->PlayerName(1, b), 9);
        EXPECT_STREQ(b, "Gustav G.");
    }
}

TEST(NetLink, RefusesBadConfigurations) {
    const struct {
        const char* why;
        LinkConfig config;
    } rows[] = {
        {"address not dotted", {"localhost", 5180, 0, "A"}},
        {"address out of range", {"127.0.0.256", 5180, 0, "A"}},
        {"role 2", {"127.0.0.1", 5180, 2, "A"}},
        {"guest without a port", {"127.0.0.1", 0, 1, "A"}},
        {"port too high", {"127.0.0.1", 70000, 0, "A"}},
        {"empty name", {"127.0.0.1", 5180, 0, ""}},
        {"name of 15", {"127.0.0.1", 5180, 0, "abcdefghijklmno"}},
        {"name with a tab", {"127.0.0.1", 5180, 0, "a\tb"}},
    };
    // Each row is wrong in one point only. Port 0 is refused for the guest alone: a host may let
    // the system choose, but a guest has to know where to connect.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        NetLink link;
        EXPECT_FALSE(link.Start(row.config));
    }
    // A host cannot listen where another one does.
    NetLink first, second;
    ASSERT_TRUE(first.Start(Host()));
    LinkConfig busy = Host();
    busy.port = first.LocalPort();
    EXPECT_FALSE(second.Start(busy));
}

TEST(NetLink, CarriesRecordsWholeAndInOrderBothWays) {
    Pair p;
    constexpr int kCount = 200;  // back to back, more than fit one read
    int next = 0;
    // Empties the guest's queue and checks the order on the way. It returns true only when all 200
    // records have come, so it also serves as the condition for the final WaitFor.
    auto take = [&] {
        while (p.guest.Peek(kRecordSize) == kRecordSize) {
            Record r{};
            EXPECT_EQ(p.guest.Recv(r.data()), kRecordSize);
            EXPECT_EQ(r, Numbered(next)) << next;
            ++next;
        }
        return next == kCount;
    };
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(p.host.Send(Numbered(i).data(), kRecordSize), kRecordSize);
        // Every fourth send waits for the guest, so the sender cannot run far ahead of the reader.
        // Record i itself has not been taken yet, so the wait is certain to have something to see.
        if (i % 4 == 0) {
            ASSERT_TRUE(WaitFor([&] { return p.guest.Peek(kRecordSize) == kRecordSize; }));
        }
        take();
    }
    EXPECT_TRUE(WaitFor(take));
    ASSERT_EQ(p.guest.Send(Numbered(7).data(), kRecordSize), kRecordSize);
    ASSERT_TRUE(WaitFor([&] { return p.host.Peek(kRecordSize) == kRecordSize; }));
    Record r{};
    EXPECT_EQ(p.host.Recv(r.data()), kRecordSize);
    EXPECT_EQ(r, Numbered(7));
    // Nothing waits: peek says so, receive leaves the buffer alone.
    Record untouched = Numbered(99);
    // -2 means that the link is up but nothing waits. -1 is kept for a request that cannot be met,
    // such as the wrong size 100 below or a lost connection.
    EXPECT_EQ(p.host.Peek(kRecordSize), -2);
    EXPECT_EQ(p.host.Recv(untouched.data()), -1);
    EXPECT_EQ(untouched, Numbered(99));
    EXPECT_EQ(p.host.Peek(100), -1);
    EXPECT_EQ(p.host.Send(r.data(), 100), -1);
}

TEST(NetLink, LastRecordsArriveBeforeTheLossShows) {
    Pair p;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(p.guest.Send(Numbered(i).data(), kRecordSize), kRecordSize);
    p.guest.GameClose();
    p.guest.GameClose();  // harmless twice
    // The side that closes shows a negative status without regard to what the other side has still
    // to read.
    ASSERT_TRUE(WaitFor([&] { return p.guest.Status() < 0; }));
    // The host keeps status 1 while the three records wait, and shows the loss after them.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(WaitFor([&] { return p.host.Peek(kRecordSize) == kRecordSize; })) << i;
        EXPECT_EQ(p.host.Status(), 1);
        Record r{};
        ASSERT_EQ(p.host.Recv(r.data()), kRecordSize);
        EXPECT_EQ(r, Numbered(i));
    }
    // Only taking the third record lets the loss show. From here Peek answers -1 and no longer -2,
    // so a caller can tell an ended link from an idle one.
    ASSERT_TRUE(WaitFor([&] { return p.host.Status() == kClosed; }));
    EXPECT_EQ(p.host.Peek(kRecordSize), -1);
    EXPECT_EQ(p.host.Send(Numbered(0).data(), kRecordSize), -1);
    p.guest.Close();
    p.host.Close();
    // A closed link starts again.
    ASSERT_TRUE(p.host.Start(Host()));
    ASSERT_TRUE(p.guest.Start(Guest(p.host.LocalPort())));
    EXPECT_TRUE(WaitFor([&] { return p.host.Status() == 1 && p.guest.Status() == 1; }));
}

TEST(NetLink, TimesOutAndCancels) {
    // A guest with nobody listening retries and then gives up.
    int freePort;
    {
        // The probe takes a port from the system and gives it back at the end of the block, which
        // leaves a number on which nobody listens.
        NetLink probe;
        ASSERT_TRUE(probe.Start(Host()));
        freePort = probe.LocalPort();
    }
    LinkConfig lonely = Guest(freePort);
    // The short limits here and for the host below keep the test quick, and both cases have to end
    // in kTimedOut.
    lonely.connectWaitMs = 700;
    NetLink guest;
    ASSERT_TRUE(guest.Start(lonely));
    EXPECT_EQ(guest.Status(), kConnecting);
    EXPECT_TRUE(WaitFor([&] { return guest.Status() == kTimedOut; }));
    LinkConfig host = Host();
    host.hostWaitMs = 300;
    NetLink waiting;
    ASSERT_TRUE(waiting.Start(host));
    EXPECT_TRUE(WaitFor([&] { return waiting.Status() == kTimedOut; }));
    ASSERT_TRUE(waiting.Start(Host()));
    // Cancel only asks the link to stop. The status changes a little later, so it is polled.
    waiting.Cancel();
    EXPECT_TRUE(WaitFor([&] { return waiting.Status() == kCancelled; }));
    waiting.Close();  // joins the finished thread
    waiting.Close();
}

TEST(NetLink, HostTakesOnePeerOnly) {
    NetLink host;
    ASSERT_TRUE(host.Start(Host()));
    RawPeer first(host.LocalPort());
    first.Write(MakeHello(1, "First"));
    ASSERT_TRUE(WaitFor([&] { return host.Status() == 1; }));
    RawPeer second(host.LocalPort());
    // The second peer is turned away without having sent anything, and the first connection must
    // not notice.
    EXPECT_TRUE(WaitFor([&] { return second.Closed(); }));
    EXPECT_EQ(host.Status(), 1);
    char name[16];
    host.PlayerName(1, name);
    EXPECT_STREQ(name, "First");
}

// A record split into pieces of any size arrives whole.
TEST(NetLink, ReadsSplitFrames) {
    NetLink host;
    ASSERT_TRUE(host.Start(Host()));
    RawPeer peer(host.LocalPort());
    const auto hello = MakeHello(1, "Splitter");
    // One byte per send makes the host collect the hello over many reads.
    for (std::uint8_t b : hello)
        peer.Write(&b, 1);
    ASSERT_TRUE(WaitFor([&] { return host.Status() == 1; }));
    const auto frame = MakeFrame(Numbered(3).data());
    const auto frame2 = MakeFrame(Numbered(4).data());
    // The cuts fall in awkward places: 3 bytes end inside the 4-byte length, the next 500 end
    // inside the record at offset 503, and the last piece carries the rest together with the whole
    // second frame. The reader has to keep a partial frame between reads and find two records in
    // one stretch of bytes.
    peer.Write(frame.data(), 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    peer.Write(frame.data() + 3, 500);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::vector<std::uint8_t> rest(frame.begin() + 503, frame.end());
    rest.insert(rest.end(), frame2.begin(), frame2.end());
    peer.Write(rest.data(), rest.size());
    ASSERT_TRUE(WaitFor([&] { return host.Peek(kRecordSize) == kRecordSize; }));
    Record r{};
    host.Recv(r.data());
    EXPECT_EQ(r, Numbered(3));
    ASSERT_TRUE(WaitFor([&] { return host.Peek(kRecordSize) == kRecordSize; }));
    host.Recv(r.data());
    EXPECT_EQ(r, Numbered(4));
}

// What a peer sends wrongly before the game ends the connection with a protocol error.
TEST(NetLink, RefusesBrokenPeers) {
    // Starts from a valid hello and applies one change, so a refusal can only come from that
    // change.
    auto hello = [](auto change) {
        auto h = MakeHello(1, "Peer");
        change(h);
        return std::vector<std::uint8_t>(h.begin(), h.end());
    };
    // Appends a frame length to a valid hello, lowest byte first: 1083 is 0x43B and goes out as 3B
    // 04 00 00. The 64 zero bytes after it stand for the start of a body.
    auto withLength = [](std::uint32_t n) {
        auto h = MakeHello(1, "Peer");
        std::vector<std::uint8_t> out(h.begin(), h.end());
        for (int i = 0; i < 4; ++i)
            out.push_back(std::uint8_t(n >> (8 * i)));
        out.resize(out.size() + 64);
        return out;
    };
    // The changes show the layout of a hello: the magic starts at byte 0, the version is at 4, the
    // player number at 6, and 16 bytes of name start at 8. Filling all 16 with letters leaves no
    // room for the terminating zero.
    const struct {
        const char* why;
        std::vector<std::uint8_t> bytes;
    } rows[] = {
        {"bad magic", hello([](auto& h) { h[0] = 'X'; })},
        {"wrong version", hello([](auto& h) { h[4] = 2; })},
        {"the same player number", hello([](auto& h) { h[6] = 0; })},
        {"unterminated name", hello([](auto& h) { std::memset(h.data() + 8, 'a', 16); })},
        {"empty name", hello([](auto& h) { std::memset(h.data() + 8, 0, 16); })},
        {"unprintable name", hello([](auto& h) { h[9] = 7; })},
        {"length 1083", withLength(1083)},
        {"length 0", withLength(0)},
        {"length 4 GB", withLength(0xffffffffu)},
        {"no hello", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        LinkConfig config = Host();
        // The row that sends nothing ends through this limit. Silence after connecting counts as a
        // protocol error, not as kTimedOut.
        config.helloWaitMs = 400;
        NetLink host;
        ASSERT_TRUE(host.Start(config));
        RawPeer peer(host.LocalPort());
        if (!row.bytes.empty())
            peer.Write(row.bytes.data(), row.bytes.size());
        EXPECT_TRUE(WaitFor([&] { return host.Status() == kProtocol; }));
        EXPECT_EQ(host.Peek(kRecordSize), -1);
        EXPECT_TRUE(WaitFor([&] { return peer.Closed(); }));
    }
}

TEST(WireReader, RefusesAFloodOfRecords) {
    // The reader is made for the player number that the hello carries, 1.
    WireReader reader(1);
    const auto hello = MakeHello(1, "Flood");
    ASSERT_TRUE(reader.Feed(hello.data(), hello.size()));
    const auto frame = MakeFrame(Numbered(0).data());
    // Nothing takes records out, so the queue fills to exactly its limit. The next frame is
    // refused and leaves the reader broken, which bounds the memory a peer can claim.
    for (std::size_t i = 0; i < kMaxQueuedRecords; ++i)
        ASSERT_TRUE(reader.Feed(frame.data(), frame.size()));
    EXPECT_FALSE(reader.Feed(frame.data(), frame.size()));
    EXPECT_EQ(reader.state(), WireReader::kBroken);
}

TEST(NetIni, ReadsWritesAndChecksTheLobbyFields) {
    testing_support::TempTree tree;
    tree.Write("network.ini",
               "[Other]\nName=No\n[network]\nname = Ann\nROLE=Join\n"
               "Address=10.0.0.2\nPort=99999\n");
    // Section and key names match in any case, as does the value Join, and blanks around the
    // equals sign are dropped. Name=No belongs to another section and must not win.
    NetSettings s = ReadNetSettings(tree.Path("network.ini"));
    EXPECT_EQ(s.name, "Ann");
    EXPECT_EQ(s.role, 1);
    EXPECT_EQ(s.address, "10.0.0.2");
    EXPECT_EQ(s.port, 5180);  // out of range: the default stays
    s.port = 6000;
    ASSERT_TRUE(WriteNetSettings(tree.Path("network.ini"), s));
    const NetSettings back = ReadNetSettings(tree.Path("network.ini"));
    EXPECT_EQ(back.port, 6000);
    EXPECT_EQ(back.role, 1);
    EXPECT_EQ(ReadNetSettings(tree.Path("missing.ini")).port, 5180);
    // The checks return a complaint, empty when the text is fine. A port that is too low and one
    // that is no number get the same complaint; the next line rules out that both are merely
    // empty.
    EXPECT_EQ(CheckPort("1023"), CheckPort("x"));
    EXPECT_FALSE(CheckPort("1023").empty());
    EXPECT_TRUE(CheckPort("65535").empty());
    EXPECT_FALSE(CheckAddress("1.2.3").empty());
    EXPECT_TRUE(CheckAddress("192.168.100.200").empty());
    EXPECT_FALSE(CheckName("").empty());
}

// The component as the program loads it: its C entry points over one connection, with a raw
// peer as the guest.
TEST(OrvaneNW, EntryPointsOverTheStagedLibrary) {
    testing_support::TempTree tree;
    tree.Write("network.ini", "[Network]\nName=Hostess\n");
    // Has to be set before InitializeDLL, since the host's name Hostess is expected from this
    // directory's network.ini.
    setenv("KESTRIX_WINDOWS_DIR", tree.Root().c_str(), 1);
    const std::string path = std::string(std::getenv("KESTRIX_STAGE")) + "/system/OrvaneNW.so";
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto fn = [&](const char* name) { return dlsym(lib, name); };
    auto init = reinterpret_cast<int (*)(char*, int, int)>(fn("InitializeDLL"));
    auto status = reinterpret_cast<int (*)(int)>(fn("CheckGameConnectStatus"));
    auto player = reinterpret_cast<int (*)(int)>(fn("CheckPlayerConnectStatus"));
    auto number = reinterpret_cast<int (*)()>(fn("GetMyPlayerNumber"));
    auto name = reinterpret_cast<int (*)(int, char*)>(fn("GetPlayerXName"));
    auto send = reinterpret_cast<int (*)(const void*, int)>(fn("SendTCPMessage"));
    auto peek = reinterpret_cast<int (*)(void*, int, int)>(fn("PeekForTCPMessage"));
    auto recv = reinterpret_cast<int (*)(void*, int, int)>(fn("RecvTCPMessage"));
    auto close = reinterpret_cast<void (*)()>(fn("GameClose"));
    auto closeDll = reinterpret_cast<void (*)()>(fn("CloseDLL"));
    // ONWValidate belongs to the lobby library, so it must not be found here.
    ASSERT_TRUE(init && status && player && number && name && send && peek && recv && close &&
                closeDll && fn("ONWValidate") == nullptr);

    // Refused arguments give 0 and leave the library usable, as the later init on the same handle
    // shows.
    char bad[16] = "999.1.1.1";
    EXPECT_EQ(init(bad, 5180, 0), 0);
    char address[16] = "127.0.0.1";
    EXPECT_EQ(init(address, 1023, 0), 0);
    EXPECT_EQ(init(address, 5180, 3), 0);
    int port = 0;
    {
        NetLink probe;
        ASSERT_TRUE(probe.Start(Host()));
        port = probe.LocalPort();
    }
    ASSERT_EQ(init(address, port, 0), 1);
    EXPECT_EQ(status(0), 0);
    EXPECT_EQ(number(), 0);
    RawPeer peer(port);
    peer.Write(MakeHello(1, "Guest"));
    ASSERT_TRUE(WaitFor([&] { return status(0) == 1; }));
    char n0[16], n1[16];
    name(0, n0);
    name(1, n1);
    EXPECT_STREQ(n0, "Hostess");
    EXPECT_STREQ(n1, "Guest");
    peer.Write(MakeFrame(Numbered(5).data()));
    // A pattern other than the one sent shows whether the peek writes to the buffer; recv then has
    // to replace it with record 5.
    Record r = Numbered(1);
    ASSERT_TRUE(WaitFor([&] { return peek(r.data(), kRecordSize, 1) == kRecordSize; }));
    EXPECT_EQ(r, Numbered(1));  // the peek leaves the record alone
    EXPECT_EQ(recv(r.data(), kRecordSize, 1), kRecordSize);
    EXPECT_EQ(r, Numbered(5));
    EXPECT_EQ(send(r.data(), kRecordSize), kRecordSize);
    close();
    close();
    EXPECT_LT(player(1), 0);
    // CloseDLL comes before dlclose, because unloading the library while its connection still runs
    // would remove code in use. A second call is allowed, as with GameClose.
    closeDll();
    closeDll();
    // The record sent above may still lie unread at the peer; Closed drains it before it sees the
    // end.
    EXPECT_TRUE(WaitFor([&] { return peer.Closed(); }));
    dlclose(lib);
    unsetenv("KESTRIX_WINDOWS_DIR");
}
