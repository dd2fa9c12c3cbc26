// One network connection of the component: a host that accepts one peer, or a guest that
// connects to it, and an I/O thread that carries the hellos and the records. Every public
// function is safe from any thread; two links can run in one process (the tests do).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "netcomp/wire.h"

namespace netcomp {

// Connection status, of the game and of the peer's colour.
enum LinkStatus : int {
    kConnecting = 0,
    kConnected = 1,
    kClosed = -1,     // closed or broken
    kTimedOut = -2,   // no peer in time
    kCancelled = -3,  // the user cancelled the wait
    kProtocol = -4,   // the peer broke the wire format
    kLocalFail = -5,  // a socket error here, or too many unsent records
};

struct LinkConfig {
    std::string address;  // dotted IPv4: where a host listens, the host for a guest
    int port = 0;         // a host may give 0 for any free port (see LocalPort)
    int role = 0;         // 0 host (player 0, White), 1 guest (player 1)
    std::string name;     // this side's player name
    int hostWaitMs = 300000;
    int connectWaitMs = 30000;
    int retryMs = 250;
    int helloWaitMs = 10000;
};

// Unsent records past this count make the link fail (kLocalFail).
constexpr std::size_t kMaxUnsentRecords = 64;

class NetLink {
  public:
    NetLink();
    ~NetLink();
    NetLink(const NetLink&) = delete;
    NetLink& operator=(const NetLink&) = delete;

    // Checks the configuration and starts the connection in the background: false for a bad
    // address, port, role or name, or when the host cannot listen. Ends a previous connection.
    bool Start(const LinkConfig& config);
    // The port a host listens on (the one given, or the free one chosen for 0).
    int LocalPort() const;

    // The status; a failure shows only once every received record has been taken.
    int Status() const;
    int MyNumber() const;
    // Player `player`'s name into `buffer` (at most 15 bytes with the zero); its length, or
    // -1 while the names are not known.
    int PlayerName(int player, char* buffer) const;

    // Queues one record; never blocks. 1 queued, -1 the link is not up.
    int Send(const void* record, int size);
    // kRecordSize when a record waits, -2 when none does, -1 when the link is down and nothing
    // is left or `size` is wrong.
    int Peek(int size) const;
    // Takes the oldest record: kRecordSize, or -1 when none waits (the buffer is left alone).
    int Recv(void* record);

    // The user gave up waiting: the status becomes kCancelled.
    void Cancel();
    // Sends what is queued (for up to two seconds), then shuts the socket down. Harmless twice.
    void GameClose();
    // GameClose and the end of the I/O thread.
    void Close();

  private:
    void Run();
    void Fail(int status);  // under m_lock
    void Wake();
    bool PumpSocket(int fd);  // false when the link ended

    mutable std::mutex m_lock;
    std::condition_variable m_flushed;
    LinkConfig m_config;
    std::thread m_thread;
    int m_wake[2] = {-1, -1};
    int m_listen = -1;
    int m_port = 0;
    int m_status = kConnecting;  // the link's own status
    int m_failure = 0;           // the failure waiting to show, 0 none
    bool m_running = false;
    bool m_closing = false;
    bool m_sentHello = false;
    std::string m_names[2];
    std::unique_ptr<WireReader> m_reader;
    std::deque<std::vector<std::uint8_t>> m_out;  // frames not yet written
    std::size_t m_outPos = 0;                     // bytes of m_out.front() written
};

}  // namespace netcomp
