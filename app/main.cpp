// The program's entry point: the one application object and the framework's main.
#include "core/chess_app.h"

static CChessApp theApp;

int main(int argc, char** argv) {
    return win::RunApplication(theApp, argc, argv);
}
