// The state of the keys held now, as GetAsyncKeyState reports it: the high bit set while the
// key is down. The window bridge records presses and releases as they arrive (and the Shift
// and Ctrl state carried by every mouse event); nothing here polls the keyboard.
#pragma once

#include "platform/win/types.h"

SHORT GetAsyncKeyState(int virtualKey);

namespace win {

// Records `virtualKey` (1..255) as held or released.
void SetKeyHeld(UINT virtualKey, bool held);
// Forgets every held key (focus lost, tests).
void ReleaseAllKeys();

}  // namespace win
