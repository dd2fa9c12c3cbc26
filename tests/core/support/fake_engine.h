// A stand-in engine program for the tests that need an engine to behave in one set way: answer
// a command with bytes of the test's choosing, end at a given point, or keep a log of what it was
// sent. It is a real process, started by the engine driver as "king" or "queen" is: the program
// in the install folder is a script that runs this test program again with KESTRIX_FAKE_ENGINE
// naming the fake's rules, and a static initializer of this file then runs the fake instead of
// the tests.
//
// The fake writes the prompt ')' at its start. It reads commands that end in a zero byte (a CR LF
// before it is dropped), appends each to its log, one a line, and answers it by the first rule
// for that command, else with the prompt. "q" ends it; so does the end of its input.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct FakeEngineRule {
    std::string command;  // the command as sent, without CR LF ("t", "e2e4")
    std::string reply;    // the bytes written in answer (zero bytes allowed)
    int repeat = 1;       // how many times the reply is written, each in a write of its own
    bool end = false;     // the fake ends after answering
};

// Puts the fake in `folder` as `program` ("king" or "queen"); every start of that program there
// runs the fake with these rules.
void InstallFakeEngine(const std::string& folder, const std::string& program,
                       const std::vector<FakeEngineRule>& rules);
// The commands the fake `program` in `folder` was sent so far, in order, over all its starts.
std::vector<std::string> FakeEngineLog(const std::string& folder, const std::string& program);

// Guards a call that must return: when the guard is still alive after `ms`, the test program says
// what hung and ends at once (failing), instead of hanging until the test runner's time-out.
class HangGuard {
  public:
    HangGuard(long long ms, std::string what);
    ~HangGuard();
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

  private:
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_returned = false;
    std::thread m_watch;
};
