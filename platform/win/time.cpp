#include "platform/win/time.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// Taken during static initialisation, before any caller can read the clock.
const Clock::time_point processStart = Clock::now();

DWORD MillisecondsSinceStart() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - processStart);
    return static_cast<DWORD>(static_cast<std::uint64_t>(ms.count()));
}

}  // namespace

DWORD GetTickCount() {
    return MillisecondsSinceStart();
}

DWORD timeGetTime() {
    return MillisecondsSinceStart();
}
