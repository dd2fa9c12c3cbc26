// Start-up shared by the frames' GUI tests: the staged data tree, its strings and the
// application the views run in.
#pragma once

#include <string>

#include "platform/win/types.h"

class QApplication;
class CChessApp;

namespace frames_test {

// The staged data tree (KESTRIX_STAGE), empty when unset.
std::string Stage();

// String resource `id` from the current resource library.
std::string Text(UINT id);

// Makes the Qt application of test program `name` with this thread as the GUI thread, then the
// app object, and loads the staged resource library as the resource handle (`library` is null
// when the data tree is not staged).
void StartGuiApp(const char* name, QApplication*& qapp, CChessApp*& app, HINSTANCE& library);

}  // namespace frames_test
