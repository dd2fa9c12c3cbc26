/*
 * Lets the user set six levels and two opening trees, packs them into an OpponentRecord and saves
 * that as a file, and picks an opponent file for a game. The editor keeps its values in plain
 * fields that the scroll bars and tree choosers update, so Record still works once the window has
 * closed. The file choosers run with the install folder as the current directory and go back to
 * the data folder afterwards, on cancel too. A picked opponent is handed on through
 * ChosenOpponentName() and the application's m_opponentName.
 */
#include "frames/opponent_dialogs.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/chess_app.h"
#include "core/computer_player.h"
#include "core/file_utils.h"
#include "core/install_paths.h"
#include "platform/afx/file_dialog.h"
#include "platform/afx/win_app.h"
#include "platform/win/files.h"
#include "resources/string_ids.h"

namespace {

CString LoadText(UINT id) {
    CString text;
    text.LoadString(id);
    return text;
}

void PostHelpIndex() {
    // Posted rather than sent, so the click handler that asked for help returns before the main
    // window acts on the command. Without a main window the request is dropped.
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, ID_HELP_INDEX, 0);
}

// The install folder as the dialogs start their file choosers in it ("" when unset).
std::string InstallFolder() {
    return TheApp().m_paths.installFolder;
}

}  // namespace

bool TreePathFits(const std::string& path, size_t size) {
    // Strictly less, because the closing zero needs a byte too: a field of 255 bytes takes a path
    // of 254 characters and refuses one of 255.
    if (path.size() < size)
        return true;
    std::string text = LoadText(kTextTreePathTooLong).str();
    text += "\n" + path;
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// ---- CPersonalityEditDlg ------------------------------------------------------------------------

CPersonalityEditDlg::CPersonalityEditDlg(CWnd* parent) : CDialog(IDD_PERSONALITY_EDIT, parent) {}

BOOL CPersonalityEditDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Resets the fields as well as the bars, so values from an earlier run of the same object do
    // not survive a reopening.
    InitControls();
    return TRUE;
}

void CPersonalityEditDlg::InitControls() {
    // Has to come before the `bars` table below, which copies the field values when it is built.
    m_tempo = m_style = m_iLevel = m_vLevel = m_zLevel = m_bookDepth = 5;
    const std::string install = InstallFolder();
    const CString ext = LoadText(kTextGameFileExtension);
    // The folder is joined to the stem with nothing between them, so it must bring its own
    // trailing separator. With an unset folder the tree becomes a bare file name.
    std::snprintf(m_blackTree, sizeof m_blackTree, "%s%s.%s", install.c_str(),
                  LoadText(kTextBlackTreeStem).str().c_str(), LPCSTR(ext));
    std::snprintf(m_whiteTree, sizeof m_whiteTree, "%s%s.%s", install.c_str(),
                  LoadText(kTextWhiteTreeStem).str().c_str(), LPCSTR(ext));
    const struct {
        UINT id;
        int value;
    } bars[] = {{IDC_PERS_TEMPO, m_tempo},   {IDC_PERS_STYLE, m_style},
                {IDC_PERS_ILEVEL, m_iLevel}, {IDC_PERS_VLEVEL, m_vLevel},
                {IDC_PERS_ZLEVEL, m_zLevel}, {IDC_PERS_BOOK_DEPTH, m_bookDepth}};
    for (const auto& b : bars) {
        // The cast gives null both for a missing control and for one of another class, so a
        // template without a bar just skips it.
        if (auto* bar = dynamic_cast<CScrollBar*>(GetDlgItem(b.id))) {
            bar->SetScrollRange(1, 9, FALSE);
            bar->SetScrollPos(b.value, TRUE);
        }
    }
    UpdateData(FALSE);
}

// A scroll bar control does not move its own thumb. The new position is worked out here from the
// scroll code, set on the bar and stored in the matching field, so the two stay equal.
void CPersonalityEditDlg::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    if (!bar)
        return;
    int position = bar->GetScrollPos();
    switch (code) {
        case SB_LINELEFT:
            position -= 1;
            break;
        case SB_LINERIGHT:
            position += 1;
            break;
        case SB_PAGELEFT:
            position -= 2;
            break;
        case SB_PAGERIGHT:
            position += 2;
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            // `pos` carries a position only with the two thumb codes, which is why the other cases
            // step from the bar's current one.
            position = int(pos);
            break;
        default:
            break;
    }
    // Keeps the level within the bar's range of 1 to 9: a page right from 8 gives 10 and is stored
    // as 9. A code not handled above, such as the end of a scroll, writes the old position again.
    position = position < 1 ? 1 : position > 9 ? 9 : position;
    bar->SetScrollPos(position, TRUE);
    switch (bar->GetDlgCtrlID()) {
        case IDC_PERS_TEMPO:
            m_tempo = position;
            break;
        case IDC_PERS_STYLE:
            m_style = position;
            break;
        case IDC_PERS_ILEVEL:
            m_iLevel = position;
            break;
        case IDC_PERS_VLEVEL:
            m_vLevel = position;
            break;
        case IDC_PERS_ZLEVEL:
            m_zLevel = position;
            break;
        case IDC_PERS_BOOK_DEPTH:
            m_bookDepth = position;
            break;
        default:
            break;
    }
}

// The const_cast is there only to call GetDlgItem from a const method. The 0 for a missing bar
// cannot be mistaken for a level, since the bars start at 1.
int CPersonalityEditDlg::ScrollPosition(UINT id) const {
    auto* bar = dynamic_cast<CScrollBar*>(const_cast<CPersonalityEditDlg*>(this)->GetDlgItem(id));
    return bar ? bar->GetScrollPos() : 0;
}

// Reads the fields and not the bars, so it can be called after DoModal has returned and the
// controls are gone.
OpponentRecord CPersonalityEditDlg::Record() const {
    OpponentRecord r;
    r.vLevel = m_vLevel;
    r.style = m_style;
    r.tempo = m_tempo;
    r.iLevel = m_iLevel;
    r.bookDepth = m_bookDepth;
    r.zLevel = m_zLevel;
    // Bounded by the record's own arrays, whose sizes need not match the dialog's 255 and 257
    // bytes.
    std::snprintf(r.whiteTree, sizeof r.whiteTree, "%s", m_whiteTree);
    std::snprintf(r.blackTree, sizeof r.blackTree, "%s", m_blackTree);
    return r;
}

BOOL CPersonalityEditDlg::OnCommandTable(UINT id, int code, CCmdUI* cmdUI) {
    using D = CPersonalityEditDlg;
    static const win::CommandEntry<D> table[] = {
        win::OnCommand<D>(IDC_PERS_DEFAULTS, &D::OnDefaults),
        win::OnCommand<D>(IDC_PERS_BLACK_TREE, &D::OnChooseBlackTree),
        win::OnCommand<D>(IDC_PERS_WHITE_TREE, &D::OnChooseWhiteTree),
        win::OnCommand<D>(IDC_PERS_HELP, &D::OnHelp),
    };
    // The base class sees a command only when the table did not handle it, so OK and Cancel still
    // reach CDialog.
    return win::DispatchCommand<D>(this, table, id, code, cmdUI) ||
           CDialog::OnCommandTable(id, code, cmdUI);
}

void CPersonalityEditDlg::OnDefaults() {
    InitControls();
}

void CPersonalityEditDlg::OnChooseWhiteTree() {
    ChooseTree(kTextWhiteTreeTitle, m_whiteTree, sizeof m_whiteTree);
}

void CPersonalityEditDlg::OnChooseBlackTree() {
    ChooseTree(kTextBlackTreeTitle, m_blackTree, sizeof m_blackTree);
}

void CPersonalityEditDlg::OnHelp() {
    PostHelpIndex();
}

// A read-only tree is copied into the install folder and used from there (also when the copy
// fails: the copy reports that itself).
void CPersonalityEditDlg::ChooseTree(UINT title, char* field, size_t size) {
    CChessApp& app = TheApp();
    // The dialog is given no starting folder of its own, so the current directory is set for it
    // first.
    core::ChdirInstallDir(app.m_paths);
    const CString ext = LoadText(kTextGameFileExtension);
    const CString filter = LoadText(kTextTreeFilter);
    const CString caption = LoadText(title);
    CFileDialog dialog(TRUE, ext, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter, this);
    dialog.m_ofn.lpstrTitle = caption;
    if (dialog.DoModal() == IDOK) {
        const std::string chosen = dialog.GetPathName().str();
        const std::string name = dialog.GetFileName().str();
        std::string path = chosen;
        const DWORD attributes = GetFileAttributes(chosen.c_str());
        // The failure value has every bit set, so without the first test a file whose attributes
        // cannot be read would pass for a read-only one and be copied.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
            core::CopyIntoInstallDir(app.m_paths, chosen.c_str(), name.c_str());
            path = InstallFolder() + name;
        }
        // Measured on the final path, which for a copied tree is the one in the install folder.
        // When it is refused, the field keeps the tree it had.
        if (TreePathFits(path, size))
            std::snprintf(field, size, "%s", path.c_str());
    }
    // Reached after a choice, a refusal and a cancel alike; an early return above would leave the
    // install folder current.
    core::ChdirDataDir(app.m_paths);
}

// ---- CPersonalityDlg ----------------------------------------------------------------------------

INT_PTR CPersonalityDlg::DoModal() {
    // Replaces the template's modal run with a file dialog, whose result is passed on so that the
    // caller sees an ordinary IDOK or cancel.
    CChessApp& app = TheApp();
    core::ChdirInstallDir(app.m_paths);
    const CString ext = LoadText(kTextOpponentFileExtension);
    const CString filter = LoadText(kTextOpponentFileFilter);
    CString title;
    title.Format("%s:", LoadText(kTextChooseOpponentTitle).str().c_str());
    CString initial;
    initial.Format("*.%s", LPCSTR(ext));
    CFileDialog dialog(TRUE, ext, initial, OFN_HIDEREADONLY, filter, m_pParentWnd);
    dialog.m_ofn.lpstrTitle = title;
    const INT_PTR result = dialog.DoModal();
    if (result == IDOK) {
        // Both values are written only on IDOK, so a cancel leaves the previously chosen opponent
        // in place.
        ChosenOpponentName() = dialog.GetPathName().str();
        std::snprintf(app.m_opponentName, sizeof app.m_opponentName, "%s",
                      dialog.GetFileTitle().str().c_str());
    }
    core::ChdirDataDir(app.m_paths);
    return result;
}

BOOL CPersonalityDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_PERS_LIST))) {
        // Starting from -1 searches the whole list. When the entry is not there nothing is
        // selected, and OnOK then falls back to the default name.
        const int found = list->FindStringExact(-1, "Super Noble");
        if (found != LB_ERR)
            list->SetCurSel(found);
    }
    return TRUE;
}

BOOL CPersonalityDlg::OnCommandTable(UINT id, int code, CCmdUI* cmdUI) {
    using D = CPersonalityDlg;
    static const win::CommandEntry<D> table[] = {
        win::OnCommand<D>(IDC_PERS_BLACK_TREE, &D::OnEditPersonality),
    };
    return win::DispatchCommand<D>(this, table, id, code, cmdUI) ||
           CDialog::OnCommandTable(id, code, cmdUI);
}

void CPersonalityDlg::OnEditPersonality() {
    CPersonalityEditDlg editor(this);
    if (editor.DoModal() == IDOK)
        if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_PERS_LIST)))
            list->FindStringExact(-1, "Custom Noble");
}

void CPersonalityDlg::OnOK() {
    CChessApp& app = TheApp();
    CString text;
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_PERS_LIST));
    // LB_ERR stands for a missing list as well as for no selection, so the branch that uses `list`
    // needs no null test of its own.
    const int selected = list ? list->GetCurSel() : LB_ERR;
    if (selected != LB_ERR)
        list->GetText(selected, text);
    else
        text.Format("%s", LoadText(kTextDefaultNobleName).str().c_str());
    std::snprintf(app.m_opponentName, sizeof app.m_opponentName, "%s", LPCSTR(text));
    CDialog::OnOK();
}

// ---- COpeningBookDlg ----------------------------------------------------------------------------

BOOL COpeningBookDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_BOOK_LIST))) {
        const int found = list->FindStringExact(-1, "Kestrix Opening Book");
        if (found != LB_ERR)
            list->SetCurSel(found);
    }
    return TRUE;
}

void COpeningBookDlg::OnOK() {
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_BOOK_LIST));
    const int selected = list ? list->GetCurSel() : LB_ERR;
    CString text;
    // An entry is taken only if it fits with its zero, so at most 254 characters. A longer one is
    // replaced by the default white tree's file name instead of being cut.
    if (selected != LB_ERR && list->GetTextLen(selected) < int(sizeof m_bookName))
        list->GetText(selected, text);
    else
        text.Format("%s.%s", LoadText(kTextWhiteTreeStem).str().c_str(),
                    LoadText(kTextGameFileExtension).str().c_str());
    std::snprintf(m_bookName, sizeof m_bookName, "%s", LPCSTR(text));
    EndDialog(IDOK);
}

// ---- The Custom Opponent command ----------------------------------------------------------------

bool SaveCustomOpponent(CWnd* parent) {
    // Lives until the end of the function, because its record is read only after the Save As
    // dialog has been answered.
    CPersonalityEditDlg editor(parent);
    if (editor.DoModal() != IDOK)
        return false;
    CChessApp& app = TheApp();
    core::ChdirInstallDir(app.m_paths);
    const CString ext = LoadText(kTextOpponentFileExtension);
    const CString filter = LoadText(kTextOpponentFileFilter);
    CString title;
    title.Format("%s:", LoadText(kTextSaveOpponentTitle).str().c_str());
    CString name;
    name.Format("Noble1.%s", LPCSTR(ext));
    CFileDialog dialog(FALSE, ext, name, OFN_HIDEREADONLY, filter, parent);
    dialog.m_ofn.lpstrTitle = title;
    bool written = false;
    if (dialog.DoModal() == IDOK)
        written = WriteOpponentFile(dialog.GetPathName().str(), editor.Record());
    core::ChdirDataDir(app.m_paths);
    return written;
}
