// Helpers of the engine-driver tests: a device that replays scripted engine output, a private
// install folder holding the staged engine programs, and a look at this process's children.
#pragma once

#include <functional>
#include <string>

#include "core/engine_device.h"

// Output is what the "engine" has written and not yet been taken; `onWrite` may answer each
// write by appending to it. `ended` says the engine can write no more (its output may still
// wait).
class ScriptDevice : public EngineDevice {
  public:
    struct State {
        std::string output;
        std::string written;
        bool ended = false;
        std::function<void(State&, const std::string& bytes)> onWrite;
    };
    explicit ScriptDevice(State* state) : s(state) {}

    bool Write(const void* bytes, DWORD count) override;
    DWORD Peek(char* buffer, DWORD size) override;
    DWORD Read(char* buffer, DWORD size, DWORD timeoutMs) override;
    bool HasEnded() override { return s->ended; }
    bool WaitForExit(DWORD) override { return s->ended; }
    void Kill() override { s->ended = true; }

  private:
    State* s;
};

// A temporary folder, removed with everything in it.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    const std::string& Path() const { return path; }
    void Write(const std::string& name, const std::string& text) const;
    std::string Read(const std::string& name) const;

  private:
    std::string path;
};

// The staged install folder ($KESTRIX_STAGE/kestrix).
std::string StagedInstallFolder();
// Links the staged engine programs (run386, king, queen, tavrel) into `folder`, so an engine
// started there reads and writes its files in that folder.
void LinkStagedPrograms(const std::string& folder);
// The ids of this process's live child processes.
std::string ChildProcesses();
// Waits up to `ms` until this process has no child left; true when none is.
bool NoChildLeft(int ms);
