// The application's settings, install paths, discs and font, on the settings code's functions.
#include <cstdlib>
#include <cstring>

#include "core/chess_app.h"
#include "core/discs.h"
#include "core/settings_hooks.h"
#include "core/ui_hooks.h"
#include "platform/afx/msgbox.h"

namespace {

int SettingsBox(const char* text, unsigned type) {
    return AfxMessageBox(text, type);
}
void CoreMessage(const char* text) {
    AfxMessageBox(text, MB_OK);
}

// Holds at most 259 characters and cuts a longer path: strncpy writes no terminator when the
// source fills the count, so the last byte is set by hand.
void CopyField(char (&field)[260], const std::string& value) {
    std::strncpy(field, value.c_str(), sizeof field - 1);
    field[sizeof field - 1] = '\0';
}

}  // namespace

void CChessApp::InstallCoreHooks() {
    core::SetSettingsBoxHandler(SettingsBox);
    core::SetMessageHandler(CoreMessage);
}

namespace {
CChessApp::FoldersHook foldersHook = nullptr;
}

void CChessApp::SetFoldersHook(FoldersHook hook) {
    foldersHook = hook;
}

// Copies m_paths into the plain fields, so it must run after each change to m_paths, as
// ReadIniPaths and EnsureDisc do. The hook comes last and finds the fields already filled.
void CChessApp::SyncPathFields() {
    // The old string is freed here, so a pointer taken from m_installFolder is no longer valid
    // after a sync.
    std::free(m_installFolder);
    m_installFolder = strdup(m_paths.installFolder.c_str());
    CopyField(m_dataFolder, m_paths.dataFolder);
    CopyField(m_disc1Folder, m_paths.disc1Folder);
    CopyField(m_disc2Folder, m_paths.disc2Folder);
    m_internetReady = m_paths.internetReady;
    if (foldersHook)
        foldersHook(*this);
}

void CChessApp::ReadIniPaths() {
    core::ReadIniPaths(&m_paths);
    SyncPathFields();
}

BOOL CChessApp::EnsureDisc(int disc) {
    // The result is kept until the fields are synced, so they follow m_paths on failure as well.
    BOOL ok = core::EnsureDisc(&m_paths, disc);
    SyncPathFields();
    return ok;
}

void CChessApp::CopyDefaultOpponents() {
    core::CopyDefaultOpponents(m_paths);
}

void CChessApp::LoadSettings() {
    m_settings.Load(m_paths.installFolder);
}

void CChessApp::SaveSettings() {
    m_settings.Save(m_paths.installFolder);
}

void CChessApp::AddFont() {
    core::AddFont(m_paths);
}

void CChessApp::RemoveFont() {
    if (core::FontAdded())
        core::RemoveFont();
}
