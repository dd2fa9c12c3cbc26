/*
 * Brings up Qt, the GUI thread and the app object in that order, then makes the library loaded
 * from the staged tree the resource handle. Text looks its strings up through that handle, so
 * tests call it after StartGuiApp.
 */
#include "support/gui_start.h"

#include <QApplication>
#include <cstdlib>

#include "core/chess_app.h"
#include "platform/afx/cstring.h"
#include "platform/afx/resource.h"
#include "platform/win/library.h"
#include "platform/win/window.h"

namespace frames_test {

std::string Stage() {
    const char* s = std::getenv("KESTRIX_STAGE");
    return s ? s : "";
}

std::string Text(UINT id) {
    CString text;
    text.LoadString(id);
    return std::string(LPCSTR(text));
}

void StartGuiApp(const char* name, QApplication*& qapp, CChessApp*& app, HINSTANCE& library) {
    // QApplication keeps argc and argv for its lifetime: they live as long as the program.
    static int argc = 1;
    // A writable copy of the name: argv needs char*, while the caller's text is const.
    static std::string program;
    static char* argv[] = {nullptr, nullptr};
    program = name;
    argv[0] = program.data();
    qapp = new QApplication(argc, argv);
    win::AttachGuiThread();
    app = new CChessApp;
    library = LoadLibrary((Stage() + "/kestrix/kestrix.so").c_str());
    AfxSetResourceHandle(library);
}

}  // namespace frames_test
