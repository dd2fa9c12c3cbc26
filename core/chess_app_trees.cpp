// The application's shared position and game-tree operations, on its GameTrees.
#include <cstring>

#include "core/chess_app.h"
#include "core/game_flow.h"
#include "core/install_paths.h"
#include "platform/afx/file_dialog.h"
#include "platform/afx/msgbox.h"
#include "platform/win/paths.h"

void CChessApp::ProbeMemory() {
    if (m_installFolder)
        m_trees.SetInstallFolder(m_installFolder);
    m_physicalMemory = int(m_trees.ProbeMemory());
    m_trees.Activate();
}

void CChessApp::ResetSharedBoard() {
    m_sharedBoard.Reset();
}

void CChessApp::ResetSharedBoardToEmpty() {
    m_sharedBoard.Set(EmptyBoard());
}

void CChessApp::CreateWorkingTree() {
    m_trees.CreateWorkingTree("unnamed.tre");
}

BOOL CChessApp::IsTreeNamed() const {
    return m_trees.IsTreeNamed();
}

void CChessApp::FlushTreeView() {
    m_trees.Tree().Flush();
}

BOOL CChessApp::WriteTreeFile(LPCSTR path) {
    m_trees.SetTreeName(path);
    return m_trees.WriteTreeFile();
}

void CChessApp::SaveGame() {
    if (IsTreeNamed()) {
        m_trees.SaveTree();
    } else {
        SaveGameAs();
    }
}

namespace {

// The game-file dialog of Open and Save As, from the install folder; the data folder is the
// current folder afterwards, as after every file dialog.
bool AskGameFile(CChessApp& app, bool open, UINT title, CString* path) {
    if (app.m_installFolder)
        SetCurrentDirectory(app.m_installFolder);
    CString ext, filter, caption;
    ext.LoadString(kTextGameFileExtension);
    filter.LoadString(kTextGameFileFilter);
    caption.LoadString(title);
    CString initial;
    initial.Format("*.%s", LPCSTR(ext));
    CFileDialog dialog(open ? TRUE : FALSE, ext, initial, OFN_HIDEREADONLY | OFN_NOREADONLYRETURN,
                       filter, app.m_pMainWnd);
    dialog.m_ofn.lpstrTitle = caption;
    bool ok = dialog.DoModal() == IDOK;
    core::ChdirDataDir(app.m_paths);
    if (ok)
        *path = dialog.GetPathName();
    return ok;
}

}  // namespace

void CChessApp::SaveGameAs() {
    CString path;
    if (!AskGameFile(*this, false, kTextSaveGameTitle, &path))
        return;
    FlushTreeView();
    WriteTreeFile(path);
}

void CChessApp::OpenGame() {
    if (m_installFolder)
        SetCurrentDirectory(m_installFolder);
    if (IsTreeNamed())
        SaveGame();
    CString path;
    if (!AskGameFile(*this, true, kTextOpenGameTitle, &path))
        return;
    if (path.Find(".gam") < 0 && path.Find(".jeu") < 0 && path.Find(".spl") < 0) {
        AfxMessageBox(kTextNotAGameFile);
        return;
    }
    // The root is shown and a new game started before the load, so that nothing of the game
    // on the board plays on; the loaded game is then shown a few moves in.
    JumpToNode(GetLineNode(0));
    ::StartDefaultGame();
    OpenGameFileInLoop(path);
    const int ply = ClampPlyIndex();
    JumpToNode(GetLineNode(ply));
    // A jump to the root leaves the game halted: a game opened without moves plays on from it.
    if (ply == 0)
        PostGameCommand(kCmdGo);
}
