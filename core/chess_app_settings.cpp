// The application's settings, install paths, discs, font and sound state.
#include "core/chess_app.h"

void CChessApp::ReadIniPaths() {}
BOOL CChessApp::EnsureDisc(int) {
    return TRUE;
}
void CChessApp::CopyDefaultOpponents() {}
void CChessApp::LoadSettings() {}
void CChessApp::SaveSettings() {}
void CChessApp::AddFont() {}
void CChessApp::RemoveFont() {}
void CChessApp::ResetSoundState() {}
