#include "frames/profile_steps.h"

#include <cstdio>
#include <string>

#include "core/chess_app.h"
#include "core/file_utils.h"
#include "platform/afx/cstring.h"
#include "platform/afx/msgbox.h"
#include "platform/win/debug.h"
#include "resources/string_ids.h"

bool CheckPlayerName(const char* name) {
    if (core::IsAcceptablePlayerName(name))
        return true;
    CString text;
    text.LoadString(kTextBadPlayerName);
    const std::string shown = text.str() + " " + (name ? name : "");
    AfxMessageBox(shown.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

CPlayerProfileDlg::CPlayerProfileDlg(Mode mode, bool showNewPlayer, CWnd* parent)
    : m_mode(mode), m_showNewPlayer(showNewPlayer), m_parent(parent) {}

INT_PTR CPlayerProfileDlg::DoModal() {
    const CChessApp& app = TheApp();
    if (!CheckPlayerName(app.m_userName))
        return IDCANCEL;
    m_name = app.m_userName;
    m_existing = true;
    win::DebugPrintf("profiles: the existing player \"%s\" is taken (mode %d)", m_name.c_str(),
                     int(m_mode));
    return IDOK;
}

BOOL RunWelcome(CWnd*) {
    return TRUE;
}

CKingSceneDlg::CKingSceneDlg(int sceneKind, PlayerHistory* history, CWnd*)
    : m_kind(sceneKind), m_history(history) {}

INT_PTR CKingSceneDlg::DoModal() {
    win::DebugPrintf("profiles: the King's scene %d is not shown", m_kind);
    return IDOK;
}

CPlayerRecordDlg::CPlayerRecordDlg(const std::string& player, CWnd*) : m_player(player) {}

INT_PTR CPlayerRecordDlg::DoModal() {
    win::DebugPrintf("profiles: the record of \"%s\" is not shown", m_player.c_str());
    return IDOK;
}

void UseProfileCopyHistory(int choice) {
    CChessApp& app = TheApp();
    std::snprintf(app.m_profileExtension, sizeof app.m_profileExtension, "%s", "tmp");
    win::DebugPrintf("profiles: no history is read from the copy (choice %d)", choice);
}
