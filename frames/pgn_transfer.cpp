// PGN import and export: the engine converts. An import copies the chosen file to
// "tempold.tmp" in the install folder, has the engine read it and write the game's moves in
// coordinate notation to "tempnew.tmp", and replays those on the board; an export has the
// engine write the game as PGN to "tempold.tmp" and copies it to the chosen file.
#include <cctype>
#include <cstdio>
#include <string>

#include "board/board_view.h"
#include "core/chess_app.h"
#include "core/engine.h"
#include "core/file_utils.h"
#include "core/game_flow.h"
#include "core/install_paths.h"
#include "core/view_handles.h"
#include "frames/main_frame.h"
#include "platform/afx/file_dialog.h"
#include "platform/afx/msgbox.h"
#include "platform/win/files.h"
#include "platform/win/paths.h"
#include "resources/string_ids.h"

namespace {

constexpr char kPgnFile[] = "tempold.tmp";
constexpr char kMovesFile[] = "tempnew.tmp";
// The engine's word for the move at which its reading of the game stopped.
constexpr char kUnreadableWord[] = "[unreadable]";

std::string InstallPath(const char* name) {
    return std::string(TheApp().m_installFolder ? TheApp().m_installFolder : "") + name;
}

void ToInstallFolder() {
    if (TheApp().m_installFolder)
        SetCurrentDirectory(TheApp().m_installFolder);
}

CString Formatted(UINT id, const char* format) {
    CString text, out;
    text.LoadString(id);
    out.Format(format, LPCSTR(text));
    return out;
}

// Deletes `target` when it is there and copies `source` over it; false when either fails, so
// that an older file is never taken for the new one.
bool ReplaceFile(const std::string& source, const std::string& target) {
    if (GetFileAttributes(target.c_str()) != INVALID_FILE_ATTRIBUTES && !DeleteFile(target.c_str()))
        return false;
    return CopyFile(source.c_str(), target.c_str(), FALSE) != FALSE;
}

LRESULT SendToBoard(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendToView(g_hBoardView, message, wParam, lParam);
}

}  // namespace

void CMainFrame::ImportPgn() {
    CChessApp& app = TheApp();
    ToInstallFolder();
    const CString filter = Formatted(kTextPgnFilter, "%s");
    const CString title = Formatted(kTextPgnImportTitle, "%s");
    if (AfxMessageBox(kTextPgnImportQuestion, MB_OKCANCEL) != IDOK)
        return;
    ToInstallFolder();
    CFileDialog dialog(TRUE, "pgn", nullptr,
                       OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST, filter, this);
    dialog.m_ofn.lpstrTitle = title;
    const bool chosen = dialog.DoModal() == IDOK;
    const std::string path = chosen ? std::string(LPCSTR(dialog.GetPathName())) : "";
    // A cancelled dialog has no path: it is told the same as a file with nothing in it.
    if (!core::FileExistsNonEmpty(path.c_str())) {
        AfxMessageBox(kTextPgnNoGame);
        return;
    }
    StartTwoPlayerGame();
    // The replay goes through the board: it must be there to take it.
    OnShowBoard();
    if (!g_hBoardView)
        return;
    if (!ReplaceFile(path, InstallPath(kPgnFile))) {
        AfxMessageBox(kTextPgnCopyFailed);
        return;
    }
    ToInstallFolder();
    Engine* engine = app.m_pEngine;
    DeleteFile(InstallPath(kMovesFile).c_str());
    // Each command is answered by the prompt once the engine has done it: the moves file is
    // complete when the second prompt comes. A prompt left in the pipe by an earlier reply is
    // drained first, so that it is not taken for these.
    if (engine)
        engine->Drain();
    const bool answered = engine && engine->SendCommandAwait("<tempold.tmp", ')') &&
                          engine->SendCommandAwait(">tempnew.tmp", ')');
    if (!answered) {
        AfxMessageBox(kTextPgnNoAnswer);
        return;
    }
    ReplayCoordinateMoves(InstallPath(kMovesFile).c_str());
}

int CMainFrame::ReplayCoordinateMoves(const char* path) {
    FlowWaitCursor wait;
    std::FILE* file = std::fopen(win::MapPath(path).c_str(), "r");
    if (!file) {
        AfxMessageBox(kTextPgnNoAnswer);
        return 1;
    }
    SendToBoard(UM_IMPORT_BEGIN);
    int played = 0;
    UINT message = 0;
    for (;;) {
        // The next word: up to a blank or a line end, at most 79 characters.
        std::string word;
        int c = 0;
        while ((c = std::fgetc(file)) != EOF && std::isspace(c))
            ;
        while (c != EOF && !std::isspace(c)) {
            if (word.size() < 79)
                word += char(c);
            c = std::fgetc(file);
        }
        if (word.empty() || word == "::")
            break;
        if (word == kUnreadableWord) {
            message = played ? kTextPgnPartial : kTextPgnNoGame;
            break;
        }
        if (word[0] == '[' || (word.size() != 4 && word.size() != 5) || word[0] < 'a' ||
            word[0] > 'h')
            continue;
        if (SendToBoard(UM_IMPORT_MOVE, 0, reinterpret_cast<LPARAM>(word.c_str())) == -1) {
            message = kTextPgnPartial;
            break;
        }
        ++played;
    }
    std::fclose(file);
    SendToBoard(UM_IMPORT_END);
    if (!message && !played)
        message = kTextPgnNoGame;
    if (message)
        AfxMessageBox(message);
    return 1;
}

void CMainFrame::ExportPgn() {
    CChessApp& app = TheApp();
    // While the engine thinks its reply is on the way: the game thread reads it, and the
    // export must not take it.
    if (!IsHumanToMove() && GetGameOverFlags() == 0) {
        AfxMessageBox(kTextPgnExportNotNow);
        return;
    }
    const CString filter = Formatted(kTextPgnFilter, "%s");
    const CString title = Formatted(kTextPgnExportTitle, "%s:");
    ToInstallFolder();
    CFileDialog dialog(FALSE, "pgn", "*.pgn", OFN_HIDEREADONLY, filter, this);
    dialog.m_ofn.lpstrTitle = title;
    if (dialog.DoModal() == IDOK) {
        const std::string target = LPCSTR(dialog.GetPathName());
        ToInstallFolder();
        DeleteFile(InstallPath(kPgnFile).c_str());
        Engine* engine = app.m_pEngine;
        if (engine)
            engine->Drain();
        const bool written = engine && engine->SendCommandAwait(">tempold.tmp", ')') &&
                             core::FileExistsNonEmpty(InstallPath(kPgnFile).c_str()) &&
                             ReplaceFile(InstallPath(kPgnFile), target);
        if (!written)
            AfxMessageBox(kTextPgnExportFailed);
    }
    core::ChdirDataDir(app.m_paths);
}
