// The program's entry point: the one application object, the media engine's share of it (the
// two archive readers, the sound channels, the folders), and the framework's main.
#include "app/automation_commands.h"
#include "board/board_view.h"
#include "commentary/chooser_dlgs.h"
#include "commentary/commentary_thread.h"
#include "commentary/king_scene_dlg.h"
#include "commentary/replay_dlg.h"
#include "commentary/spool_queue.h"
#include "core/chess_app.h"
#include "core/network_play.h"
#include "frames/intro_dlg.h"
#include "frames/profile_steps.h"
#include "media/bag_archive.h"
#include "media/media_host.h"
#include "media/sound_archive.h"
#include "media/sound_system.h"
#include "platform/afx/msgbox.h"

static CChessApp theApp;

// The few texts the media engine shows ("Failed to create WinG bitmap. ..." and the like).
static void ShowMediaMessage(LPCSTR text) {
    AfxMessageBox(text, MB_OK);
}

static void TellMediaTheFolders(CChessApp& app) {
    media::SetInstallFolder(app.m_paths.installFolder);
    media::SetDataFolder(app.m_paths.dataFolder);
}

int main(int argc, char** argv) {
    BagArchive pictures, waves;
    theApp.m_pPictureArchive = &pictures;
    theApp.m_pWaveArchive = &waves;
    media::SetPictureArchive(&pictures);
    media::SetSoundArchive(&waves);
    media::SetMessageBox(ShowMediaMessage);
    CChessApp::SetSoundMaker(MakeSoundSystem);
    CChessApp::SetFoldersHook(TellMediaTheFolders);
    CChessApp::SetIntroHook(RunIntro);
    RegisterProgramAutomation();
    InstallSpoolQueueHooks();
    InstallCommentaryHooks();
    InstallPlayerProfiles();
    InstallKingSceneHooks();
    PlayHooks().networkGameClose = NetGameClose;  // the board's end of a network game
    InstallReplayDialogHooks();
    InstallChooserHooks();
    int code = win::RunApplication(theApp, argc, argv);
    media::SetPictureArchive(nullptr);
    media::SetSoundArchive(nullptr);
    media::SetMessageBox(nullptr);
    return code;
}
