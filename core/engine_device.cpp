#include "core/engine_device.h"

#include "platform/win/kernel.h"
#include "platform/win/pipe.h"
#include "platform/win/process.h"
#include "platform/win/time.h"

bool PipeEngineDevice::Write(const void* bytes, DWORD count) {
    DWORD written = 0;
    return WriteFile(inputWrite_, bytes, count, &written, nullptr) && written == count;
}

DWORD PipeEngineDevice::Peek(char* buffer, DWORD size) {
    // The pipe's total count may already include bytes that arrived after the copy; only the
    // copied ones are in `buffer`.
    DWORD copied = 0;
    if (!PeekNamedPipe(outputRead_, buffer, size, &copied, nullptr, nullptr))
        return 0;
    return copied;
}

DWORD PipeEngineDevice::Waiting() const {
    DWORD waiting = 0;
    if (!PeekNamedPipe(outputRead_, nullptr, 0, nullptr, &waiting, nullptr))
        return 0;
    return waiting;
}

DWORD PipeEngineDevice::Read(char* buffer, DWORD size, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        DWORD waiting = Waiting();
        if (waiting > 0) {
            DWORD got = 0;
            if (!ReadFile(outputRead_, buffer, waiting < size ? waiting : size, &got, nullptr))
                return 0;
            return got;
        }
        if (HasEnded())
            return 0;
        if (timeoutMs != INFINITE && GetTickCount() - start >= timeoutMs)
            return 0;
        // Sleeps one step, or less when the process ends meanwhile.
        WaitForSingleObject(process_, kReadPollStepMs);
    }
}

bool PipeEngineDevice::ProcessEnded() const {
    return WaitForSingleObject(process_, 0) == WAIT_OBJECT_0;
}

bool PipeEngineDevice::HasEnded() {
    if (!PeekNamedPipe(outputRead_, nullptr, 0, nullptr, nullptr, nullptr))
        return true;        // no writer left and nothing waiting, or the handle is gone
    return ProcessEnded();  // only the engine writes its output
}

bool PipeEngineDevice::WaitForExit(DWORD timeoutMs) {
    return WaitForSingleObject(process_, timeoutMs) == WAIT_OBJECT_0;
}

void PipeEngineDevice::Kill() {
    if (!ProcessEnded())
        TerminateProcess(process_, 0);
}
