// The program's entry point: the one application object, its sound channels, and the
// framework's main.
#include "core/chess_app.h"
#include "media/sound_system.h"

static CChessApp theApp;

int main(int argc, char** argv) {
    CChessApp::SetSoundMaker(MakeSoundSystem);
    return win::RunApplication(theApp, argc, argv);
}
