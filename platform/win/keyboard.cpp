/*
 * Keeps one atomic flag per key code, so threads read and set keys without a lock; codes outside 1
 * to 255 are ignored and read as released.
 */
#include "platform/win/keyboard.h"

#include <array>
#include <atomic>

namespace {

std::array<std::atomic<bool>, 256> g_held{};

}  // namespace

SHORT GetAsyncKeyState(int virtualKey) {
    if (virtualKey <= 0 || virtualKey > 255)
        return 0;
    return g_held[virtualKey].load() ? SHORT(0x8000) : SHORT(0);
}

namespace win {

void SetKeyHeld(UINT virtualKey, bool held) {
    if (virtualKey > 0 && virtualKey < 256)
        g_held[virtualKey] = held;
}

void ReleaseAllKeys() {
    for (auto& key : g_held)
        key = false;
}

}  // namespace win
