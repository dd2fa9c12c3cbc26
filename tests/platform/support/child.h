// Shared helpers of the platform tests that start child programs.
#pragma once

#include <functional>
#include <string>

#include "platform/win/process.h"

namespace testing_support {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

// The folder of the running test program (the install folder CreateProcess falls back to).
std::string TestProgramFolder();

// A started child with a pipe on its standard input and one on its standard output (standard
// error goes to /dev/null). Our copies of the child's ends are closed at once.
struct Child {
    PROCESS_INFORMATION pi{};
    HANDLE input = nullptr;   // we write here
    HANDLE output = nullptr;  // we read here
    bool started = false;
    ~Child();
    // Reads until end of file.
    std::string ReadAll();
    // Waits for the child to end; its exit code, or STILL_ACTIVE after the time-out.
    DWORD Wait(DWORD timeoutMs = 10000);
};
bool Start(Child* child, const std::string& commandLine, const char* folder);

// Polls `done` every 10 ms until it holds or `timeoutMs` passes.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000);

// True when `pid` is neither running nor a zombie of ours.
bool Reaped(DWORD pid);

}  // namespace testing_support
