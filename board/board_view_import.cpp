// The board's part of bringing games in and trees out: the PGN replay's messages, through which
// the main frame feeds an imported game's moves to the game thread as if they had been entered;
// import scripts, which build a game tree with comments, values and node scripts; and the
// export of the move tree as a script of "DEFINE" and "TAKEBACK" lines.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/board_view.h"
#include "core/chess_app.h"
#include "core/game_flow.h"
#include "core/game_tree_file.h"
#include "core/game_trees.h"
#include "core/install_paths.h"
#include "core/move_record.h"
#include "core/view_handles.h"
#include "platform/afx/file_dialog.h"
#include "platform/afx/msgbox.h"
#include "platform/afx/win_app.h"
#include "platform/win/crt.h"
#include "platform/win/kernel.h"
#include "platform/win/paths.h"

void CChessBdView::OnImportBegin() {
    StartDefaultGame();
    m_pgnBusy = TRUE;
}

LRESULT CChessBdView::OnImportMove(const char* text) {
    return text && SubmitMoveText(text) ? 0 : -1;
}

bool CChessBdView::SubmitMoveText(const char* text) {
    CChessApp& app = TheApp();
    app.m_userHasMoved = 1;
    CChessDoc::SendMove(text);
    EnterCriticalSection(&app.m_commandLock);
    const WORD status = app.m_moveReply[0];
    LeaveCriticalSection(&app.m_commandLock);
    // An engine that has ended refuses every move (it has said so in a box).
    return status != kMoveRefused && status != kMoveEngineStopped;
}

void CChessBdView::OnImportEnd() {
    if (MoveRecord* node = GetCurrentNode()) {
        SyncPieces(node->board);
        FlushDirtyRects();
    }
    PostToView(g_hMoveListView, UM_MOVELIST_REFILL);
    PostToView(g_hVarListView, UM_VARLIST_REBUILD);
    m_pgnBusy = FALSE;
}

// ---- Import scripts -----------------------------------------------------------------------------

namespace {

constexpr int kScriptLineChars = 79;
constexpr int kMaxScriptVars = 1000;
constexpr int kSpeechChannel = 5;

enum ScriptLine : int {
    kLineMove = 0,
    kLineText = 2,
    kLineBlob = 3,
    kLineValues = 4,
    kLineTakeBack = 5,
    kLineNothing = 6,
    kLineEnd = 7,
};

// Sends a game command with its second byte and waits for the game thread's reply.
void ScriptGameCommand(int code, int byte1 = 0) {
    CChessApp& app = TheApp();
    EnterCriticalSection(&app.m_commandLock);
    app.m_commandBlock[0] = BYTE(code);
    app.m_commandBlock[1] = BYTE(byte1);
    LeaveCriticalSection(&app.m_commandLock);
    SetEvent(app.m_fanMailEvent);
    WaitForGameReply(code);
}

std::string ProgramFile(const char* name) {
    return win::MapPath(std::string(TheApp().m_installFolder ? TheApp().m_installFolder : "") +
                        name);
}

// An open dialog for "*.<ext>" from the install folder; the chosen path without its extension,
// or "" for Cancel.
std::string AskScriptName(const char* ext, const char* filter) {
    CChessApp& app = TheApp();
    if (app.m_installFolder)
        SetCurrentDirectory(app.m_installFolder);
    const std::string pattern = std::string("*.") + ext;
    CFileDialog dialog(TRUE, ext, pattern.c_str(), OFN_HIDEREADONLY, filter, app.m_pMainWnd);
    const bool ok = dialog.DoModal() == IDOK;
    core::ChdirDataDir(app.m_paths);
    if (!ok)
        return "";
    std::string path = LPCSTR(dialog.GetPathName());
    const std::string dotted = std::string(".") + ext;
    if (path.size() > dotted.size()) {
        std::string tail = path.substr(path.size() - dotted.size());
        for (char& ch : tail)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        if (tail == dotted)
            path.resize(path.size() - dotted.size());
    }
    return path;
}

void RefuseLine(int number) {
    CString text, message;
    text.LoadString(kTextScriptBadLine);
    message.Format("%s %d", LPCSTR(text), number);
    AfxMessageBox(message);
}

}  // namespace

void CChessBdView::OnImportScript() {
    if (!OpenImportScript())
        return;
    EnsureScriptVars();
    TheApp().m_importRunning = 1;
    TheApp().ResetSharedBoard();
    OnOpenAnnotations();
}

bool CChessBdView::OpenImportScript() {
    const std::string name = AskScriptName("imp", "Import scripts (*.imp)|*.imp||");
    if (name.empty())
        return false;
    if (!ReadScriptMemory((name + ".tok").c_str())) {
        AfxMessageBox(kTextScriptOpenFailed);
        return false;
    }
    m_scriptFile = std::fopen(win::MapPath(name + ".imp").c_str(), "rb");
    if (!m_scriptFile) {
        AfxMessageBox(kTextScriptOpenFailed);
        return false;
    }
    m_scriptHasTokens = true;
    RewindScript();
    return true;
}

LRESULT CChessBdView::OnOpenAnnotations() {
    CChessApp& app = TheApp();
    SyncPieces(StartingBoard());
    FlushDirtyRects();
    ClearCapturedStack();
    if (!app.m_importRunning) {
        // By the message alone: an annotation script, which has no token file.
        app.ResetSharedBoard();
        const std::string name = AskScriptName("ano", "Annotation scripts (*.ano)|*.ano||");
        if (name.empty())
            return 0;
        m_scriptFile = std::fopen(win::MapPath(name + ".ano").c_str(), "rb");
        if (!m_scriptFile) {
            AfxMessageBox(kTextScriptOpenFailed);
            return 0;
        }
        m_scriptHasTokens = false;
        m_scriptMemory.clear();
        RewindScript();
        app.m_importRunning = 1;
    }
    ScriptGameCommand(kCmdBookStart, 1);
    m_scriptLineCount = 0;
    m_importRunning = TRUE;
    StartStepTimer();
    return 0;
}

void CChessBdView::StepImportScript() {
    switch (ReadScriptLine()) {
        case kLineMove:
            PlayScriptMove(m_lineText);
            break;
        case kLineText:
            ScriptAttachText(m_lineText);
            break;
        case kLineBlob:
            ScriptAttachBlob(m_blobCount);
            break;
        case kLineValues:
            ScriptSetValues(m_lineText);
            break;
        case kLineTakeBack:
            ScriptTakeBack();
            break;
        case kLineEnd:
            AfxMessageBox(kTextScriptEnded);
            break;
        default:
            break;
    }
}

int CChessBdView::ReadScriptLine() {
    if (!m_scriptFile)
        return kLineNothing;
    // One whole line of the file; a line longer than a script line is refused, not split.
    std::string line;
    int c = 0;
    bool any = false;
    while ((c = std::fgetc(m_scriptFile)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        if (c != '\r' && line.size() <= std::size_t(kScriptLineChars))
            line += char(c);
    }
    if (!any) {
        EndImportScript();
        return kLineEnd;
    }
    const int number = ++m_scriptLineCount;
    if (line.size() > std::size_t(kScriptLineChars)) {
        RefuseLine(number);
        return kLineNothing;
    }
    // The line text: after the first blank that follows the keyword, up to the first ';'.
    std::string text;
    if (const std::size_t blank = line.find(' ', 1); blank != std::string::npos)
        text = line.substr(blank + 1);
    if (const std::size_t semicolon = text.find(';'); semicolon != std::string::npos)
        text.resize(semicolon);
    std::snprintf(m_lineText, sizeof m_lineText, "%s", text.c_str());
    if (line.empty())
        return kLineNothing;
    switch (std::tolower(static_cast<unsigned char>(line[0]))) {
        case ';':
            if (line.find("total bytes") != std::string::npos) {
                EndImportScript();
                return kLineEnd;
            }
            return kLineNothing;
        case 'a':
            return kLineText;
        case 'd': {
            // Four move characters: file, rank, file, rank.
            const bool move = text.size() >= 4 && text[0] >= 'a' && text[0] <= 'h' &&
                              text[1] >= '1' && text[1] <= '8' && text[2] >= 'a' &&
                              text[2] <= 'h' && text[3] >= '1' && text[3] <= '8';
            if (!move) {
                RefuseLine(number);
                return kLineNothing;
            }
            m_lineText[4] = '\0';
            return kLineMove;
        }
        case 'e':
            EndImportScript();
            return kLineEnd;
        case 's': {
            char* end = nullptr;
            const long count = std::strtol(text.c_str(), &end, 10);
            // Token bytes come only from a token file, and never from beyond its end.
            if (!m_scriptHasTokens || end == text.c_str() || count < 0 || count > 0xFFFF ||
                m_scriptPosition + std::size_t(count) > m_scriptMemory.size()) {
                RefuseLine(number);
                return kLineNothing;
            }
            m_blobCount = WORD(count);
            return kLineBlob;
        }
        case 't':
            return kLineTakeBack;
        case 'w':
            // Code at [2], a number at [3], and after it a second number, all in the line.
            if (text.size() < 4 || !std::isdigit(static_cast<unsigned char>(text[3]))) {
                RefuseLine(number);
                return kLineNothing;
            }
            return kLineValues;
        default:
            return kLineNothing;
    }
}

void CChessBdView::EndImportScript() {
    CChessApp& app = TheApp();
    m_importRunning = FALSE;
    StopStepTimer();
    if (m_scriptFile) {
        std::fclose(m_scriptFile);
        m_scriptFile = nullptr;
    }
    FreeVarsFile();
    if (app.m_importRunning) {
        ScriptGameCommand(kCmdBookEnd);
        app.m_importRunning = 0;
    }
}

void CChessBdView::ScriptTakeBack() {
    m_takeBackPending = TRUE;
    const int before = TheApp().m_trees.Line().line.Count();
    ScriptGameCommand(kCmdTakeBack);
    // Nothing was taken back: no take-back will come to clear the flag.
    if (TheApp().m_trees.Line().line.Count() >= before)
        m_takeBackPending = FALSE;
}

void CChessBdView::ScriptSetValues(const char* text) {
    MoveRecord* node = GetCurrentNode();
    const std::size_t length = std::strlen(text);
    if (!node || length < 4)
        return;
    // "x W12 300": code W, variable 12, value 300.
    const char* p = text + 3;
    const long variable = std::strtol(p, nullptr, 10);
    while (*p && std::isdigit(static_cast<unsigned char>(*p)))
        ++p;
    if (*p)
        ++p;
    while (*p == ' ')
        ++p;
    node->conditionCode = std::int16_t(text[2]);
    node->conditionVar = std::int16_t(variable);
    node->conditionValue = std::int16_t(std::strtol(p, nullptr, 10));
}

void CChessBdView::ScriptAttachBlob(int count) {
    MoveRecord* node = GetCurrentNode();
    if (!node || count < 0 || m_scriptPosition + std::size_t(count) > m_scriptMemory.size())
        return;
    auto* block = static_cast<BYTE*>(TreeAlloc(std::size_t(count) + 3));
    if (!block)
        return;
    block[0] = BYTE(count >> 8);
    block[1] = BYTE(count & 0xFF);
    std::memcpy(block + 2, m_scriptMemory.data() + m_scriptPosition, std::size_t(count));
    block[count + 2] = 0;
    m_scriptPosition += std::size_t(count);
    node->SetComment(reinterpret_cast<const char*>(block));
}

void CChessBdView::ScriptAttachText(const char* text) {
    MoveRecord* node = GetCurrentNode();
    if (!node)
        return;
    if (node->GetComment()) {
        CString lead, message;
        lead.LoadString(kTextScriptSecondComment);
        message.Format("%s\n%s", LPCSTR(lead), node->GetMoveText());
        AfxMessageBox(message);
        return;
    }
    const std::size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(TreeAlloc(length + 1));
    if (!copy)
        return;
    std::memcpy(copy, text, length + 1);
    node->SetComment(copy);
}

bool CChessBdView::LoadVarsFile() {
    std::FILE* f = std::fopen(ProgramFile("vars.txt").c_str(), "r");
    if (!f) {
        std::fputs("problem opening var file.\n", stderr);
        return false;
    }
    m_scriptVars.clear();
    char line[128];
    while (std::fgets(line, sizeof line, f) && int(m_scriptVars.size()) < kMaxScriptVars) {
        char* end = nullptr;
        const long value = std::strtol(line, &end, 10);
        if (end != line)
            m_scriptVars.push_back(short(value));
        // The rest of an over-long line is not another entry.
        while (!std::strchr(line, '\n') && std::fgets(line, sizeof line, f))
            ;
    }
    std::fclose(f);
    m_scriptVarsLoaded = true;
    return true;
}

void CChessBdView::FreeVarsFile() {
    m_scriptVars.clear();
    m_scriptVarsLoaded = false;
}

void CChessBdView::EnsureScriptVars() {
    if (!m_scriptVarsLoaded)
        LoadVarsFile();
}

// ---- The tree export ----------------------------------------------------------------------------

void CChessBdView::OnExportMoveTree() {
    CChessApp& app = TheApp();
    if (app.m_installFolder)
        SetCurrentDirectory(app.m_installFolder);
    CFileDialog dialog(FALSE, "txt", "*.txt", OFN_HIDEREADONLY, "Text files (*.txt)|*.txt||",
                       app.m_pMainWnd);
    const bool ok = dialog.DoModal() == IDOK;
    core::ChdirDataDir(app.m_paths);
    if (!ok)
        return;
    // Text mode: each line ends in CR LF.
    m_exportFile = std::fopen(win::MapPath(LPCSTR(dialog.GetPathName())).c_str(), "wb");
    if (!m_exportFile) {
        AfxMessageBox(kTextTreeExportFailed);
        return;
    }
    if (MoveRecord* root = GetLineNode(0))
        ExportMoveTreeScript(root);
    if (std::fclose(m_exportFile) != 0)
        AfxMessageBox(kTextTreeExportFailed);
    m_exportFile = nullptr;
}

void CChessBdView::ExportMoveTreeScript(MoveRecord* record) {
    WriteMoveTreeScript(m_exportFile, record);
}

void WriteMoveTreeScript(std::FILE* file, MoveRecord* record) {
    // Depth first, children before later siblings, on a stack of its own: a book's sibling
    // chains are long, and the lines they give are the same as a recursive walk's.
    auto put = [file](const std::string& line) {
        std::fputs(line.c_str(), file);
        std::fputs(";\r\n", file);
    };
    auto close = [&] {
        put("TAKEBACK");
        put("/***********/");
    };
    // Each entry: a record still to write, or (null) the closing lines of a chain.
    std::vector<MoveRecord*> stack{record};
    while (!stack.empty()) {
        MoveRecord* r = stack.back();
        stack.pop_back();
        if (!r) {
            close();
            continue;
        }
        put(std::string("DEFINE ") + std::string(r->GetMoveText(), strnlen(r->GetMoveText(), 5)));
        if (const char* comment = r->GetComment())
            put(comment);
        // After R's subtree: its next sibling, or the close of its chain.
        stack.push_back(r->GetNextSibling());
        if (MoveRecord* child = r->GetFirstChild())
            stack.push_back(child);
        else
            close();
    }
}
