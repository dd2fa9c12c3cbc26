// The channel between the engine driver and one engine program.
//
// `Engine` talks only to an EngineDevice: bytes out to the engine's input, bytes peeked and
// taken from its output, whether it is still there, and ending it. The real device wraps the
// engine's pipes and process (PipeEngineDevice); tests hand the driver a device that replays
// scripted output, so the reply parsers run without a process.
//
// "Ended" means the engine can write nothing more: its process is gone or its output pipe has
// no writer left. What it wrote before stays readable until it is taken, so a waiter that sees
// the end before a peek knows that the peek shows the engine's last word.
#pragma once

#include "platform/win/types.h"

class EngineDevice {
  public:
    virtual ~EngineDevice() = default;

    // Writes every byte to the engine's input. False when the engine no longer reads it.
    virtual bool Write(const void* bytes, DWORD count) = 0;
    // Copies up to `size` waiting bytes into `buffer` without taking them and returns how many
    // it copied: only those bytes of `buffer` are the engine's. A busy writer may have added
    // more meanwhile; they show at the next peek. 0 when nothing waits. Never blocks.
    virtual DWORD Peek(char* buffer, DWORD size) = 0;
    // Takes up to `size` bytes off the output. Blocks until at least one byte waits, the engine
    // has ended with nothing left waiting, or `timeoutMs` has passed (INFINITE: no deadline);
    // returns the count, 0 for the last two.
    virtual DWORD Read(char* buffer, DWORD size, DWORD timeoutMs) = 0;
    // True once the engine has ended (whether or not its last output still waits).
    virtual bool HasEnded() = 0;
    // Waits up to `timeoutMs` for the engine to end by itself; true when it has ended.
    virtual bool WaitForExit(DWORD timeoutMs) = 0;
    // Ends the engine at once (it gets no chance to answer).
    virtual void Kill() = 0;
};

// The real device over the engine's pipes and process. It does not own the handles: the
// engine driver creates and closes them (they are its fields) and outlives the device's use.
class PipeEngineDevice : public EngineDevice {
  public:
    PipeEngineDevice(HANDLE inputWrite, HANDLE outputRead, HANDLE process)
        : inputWrite_(inputWrite), outputRead_(outputRead), process_(process) {}

    bool Write(const void* bytes, DWORD count) override;
    DWORD Peek(char* buffer, DWORD size) override;
    DWORD Read(char* buffer, DWORD size, DWORD timeoutMs) override;
    bool HasEnded() override;
    bool WaitForExit(DWORD timeoutMs) override;
    void Kill() override;

  private:
    // How often a blocking read looks again while the engine is silent. Short: the start-up
    // and every prompt wait read through it.
    static constexpr DWORD kReadPollStepMs = 5;

    bool ProcessEnded() const;
    // Bytes waiting on the output in all.
    DWORD Waiting() const;

    HANDLE inputWrite_;
    HANDLE outputRead_;
    HANDLE process_;
};
