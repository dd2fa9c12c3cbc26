// Dynamic libraries. "X.dll" is the shared object "X.so"; a bare name is looked for in the
// folder of the running program, then in the Windows system folder (KESTRIX_SYSTEM_DIR), never
// through the loader's search path, so nothing outside the installation is ever loaded.
#pragma once

#include "platform/win/types.h"

using FARPROC = void (*)();

HINSTANCE LoadLibrary(LPCSTR name);
BOOL FreeLibrary(HINSTANCE module);
FARPROC GetProcAddress(HINSTANCE module, LPCSTR name);

namespace win {
// The folder of the running program, with no trailing slash.
const char* ProgramFolder();
}  // namespace win
