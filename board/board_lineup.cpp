/*
 * Lets the user look through the 3-D piece sets one at a time; a second, separate dialog shows up
 * to twelve piece pictures standing in two rows. The lineup is told its opening set before it is
 * created: SelectPieceSet stores the picture source, row and name that the creation steps then
 * use. Each click is turned into a row, and ShowRow changes picture, text, title and clip
 * together. The selected row stays in the object after the window closes, so the caller reads the
 * answer there. The second dialog likewise needs its folder, archive and names before creation.
 */
#include "board/board_lineup.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "board/board_sets.h"
#include "core/chess_app.h"
#include "core/user_settings.h"
#include "media/sprite.h"
#include "platform/afx/msgbox.h"
#include "platform/win/paths.h"

namespace {

constexpr int kClipChannel = 6;
constexpr int kFirstClip = 8060;

std::string Lower(const std::string& s) {
    std::string out = s;
    // The cast keeps bytes above 127 from reaching tolower as negative values, for which its
    // behaviour is undefined.
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool MusicOn() {
    return TheApp().m_settings.values[core::kSetMusic] != 0;
}

// Cuts text that does not fit without telling the caller: a 14-byte field keeps 13 characters.
// Null stores an empty string.
template <std::size_t N>
void Put(char (&field)[N], const char* text) {
    std::snprintf(field, N, "%s", text ? text : "");
}

}  // namespace

// ---- The lineup -----------------------------------------------------------------------------

CLineupDlg::CLineupDlg(UINT templateId) : CPictureDlg(templateId) {}
CLineupDlg::~CLineupDlg() = default;

// Only the first two characters of the code count. A code without a row leaves row and name as
// they were, which in a new dialog is row 0 and an empty name.
void CLineupDlg::SelectPieceSet(const char* code) {
    m_setCode = code ? std::string(code).substr(0, 2) : "";
    const std::string picture = Lower(m_setCode) + "lineup.bmp";
    SetImageSource(TheApp().m_dataFolder, "lineup.bag", picture.c_str());
    const int row = board_sets::LineupRowOfCode(m_setCode);
    if (row >= 0) {
        m_setName = board_sets::kLineupRows[std::size_t(row)].name;
        m_selectedRow = row;
    }
}

int CLineupDlg::GetSetIndex() const {
    return board_sets::PieceIndexOfRow(m_selectedRow);
}

CEdit* CLineupDlg::Description() const {
    return dynamic_cast<CEdit*>(GetDlgItem(kDescriptionBox));
}

int CLineupDlg::OnCreate(CREATESTRUCT* cs) {
    if (CPictureDlg::OnCreate(cs) == -1)
        return -1;
    SetWindowText(m_setName.c_str());
    return 0;
}

BOOL CLineupDlg::OnInitDialog() {
    CPictureDlg::OnInitDialog();
    // The template's title and box exist from here: the opening set's name and description.
    SetWindowText(m_setName.c_str());
    LoadDescription(Lower(m_setCode) + ".txt");
    return TRUE;
}

void CLineupDlg::OnShowWindow(BOOL show, UINT status) {
    CPictureDlg::OnShowWindow(show, status);
    // A start of -1 removes the selection, so the description is not left highlighted.
    if (CEdit* box = Description())
        box->SetSel(-1, 0);
}

// Empty on purpose of the click order: the press does not reach the base class, and the set
// changes on release.
void CLineupDlg::OnLButtonDown(UINT, POINT) {}

void CLineupDlg::OnLButtonUp(UINT, POINT point) {
    const int row = board_sets::LineupRowAt(point.x, point.y);
    if (row >= 0)
        ShowRow(row);
}

void CLineupDlg::ShowRow(int row) {
    if (row < 0 || row >= int(board_sets::kLineupRows.size()))
        return;
    const board_sets::LineupRow& set = board_sets::kLineupRows[std::size_t(row)];
    m_selectedRow = row;
    const std::string code = Lower(set.code);
    SetBackgroundName((code + "lineup.bmp").c_str());
    LoadBackground();
    LoadDescription(code + ".txt");
    m_setName = set.name;
    SetWindowText(m_setName.c_str());
    if (MusicOn()) {
        char id[16];
        // Clip names are numbers written as text: an offset of 3 gives "8063".
        std::snprintf(id, sizeof id, "%d", kFirstClip + set.clipOffset);
        TheApp().PlayClip(kClipChannel, id, 0, 0);
    }
}

void CLineupDlg::LoadDescription(const std::string& name) {
    const std::string path = std::string(TheApp().m_dataFolder) + name;
    std::FILE* in = std::fopen(win::MapPath(path).c_str(), "rb");
    if (!in) {
        MessageBox("Unable to open file", "Error", MB_OK);
        return;
    }
    CEdit* box = Description();
    if (!box) {
        std::fclose(in);
        return;
    }
    box->SetRedraw(FALSE);
    box->SetMargins(10, 10);
    std::string text;
    char line[1024];
    // fgets hands over at most 1023 characters at a time. A line of 1500 comes as 1023, appended
    // without a break, then the remaining 477 with one, so it stays a single line in the box.
    while (std::fgets(line, sizeof line, in)) {
        std::size_t n = std::strlen(line);
        const bool ended = n > 0 && line[n - 1] == '\n';
        if (!ended) {  // a line that fills the buffer, or the last one
            if (n == sizeof line - 1) {
                text.append(line, n);
                continue;
            }
        }
        // The file is opened in binary, so a "\r" can still be there; both endings are stripped
        // before the uniform "\r\n" is added.
        while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
            --n;
        text.append(line, n);
        text += "\r\n";
    }
    std::fclose(in);
    box->SetWindowText(text.c_str());
    box->SetRedraw(TRUE);
}

void CLineupDlg::OnDestroy() {
    // ShowRow starts clips only under the same setting; stopping the channel keeps the speech from
    // outlasting the window.
    if (MusicOn())
        TheApp().StopChannel(kClipChannel);
    CPictureDlg::OnDestroy();
}

BOOL CLineupDlg::OnCommandTable(UINT id, int code, CCmdUI* cmdUI) {
    static const win::CommandEntry<CLineupDlg> table[] = {
        win::OnCommand<CLineupDlg>(1163, &CLineupDlg::OnNothing),
        win::OnCommand<CLineupDlg>(1164, &CLineupDlg::OnNothing),
    };
    return win::DispatchCommand<CLineupDlg>(this, table, id, code, cmdUI) ||
           CPictureDlg::OnCommandTable(id, code, cmdUI);
}

// ---- Twelve pieces in two rows ----------------------------------------------------------------

CPieceSetPictureDlg::CPieceSetPictureDlg(UINT templateId) : CPictureDlg(templateId) {}
CPieceSetPictureDlg::~CPieceSetPictureDlg() = default;

void CPieceSetPictureDlg::SetTitle(const char* title) {
    m_title = title ? title : "";
}
void CPieceSetPictureDlg::SetFolder(const char* folder) {
    Put(m_folder, folder);
}
void CPieceSetPictureDlg::SetArchive(const char* archive) {
    Put(m_archive, archive);
}
void CPieceSetPictureDlg::SetName(int index, const char* name) {
    if (index >= 0 && index < 3)
        Put(m_names[index], name);
}
void CPieceSetPictureDlg::SetPicture(int row, int index, const char* name) {
    if (row >= 0 && row < 2 && index >= 0 && index < 6)
        Put(m_pictures[row][index], name);
}

BOOL CPieceSetPictureDlg::OnInitDialog() {
    CPictureDlg::OnInitDialog();
    SetWindowText(m_title.c_str());
    return TRUE;
}

int CPieceSetPictureDlg::OnCreate(CREATESTRUCT* cs) {
    SetImageSource(m_folder, m_archive, m_names[0]);
    if (CPictureDlg::OnCreate(cs) == -1)
        return -1;
    // The y of each row's base line. Pieces of different heights stand on it: one 60 high in the
    // first row gets its top at 150 - 60 = 90.
    static const int kBottoms[2] = {150, 260};
    for (int row = 0; row < 2; ++row) {
        int x = 100;
        for (int i = 0; i < 6; ++i) {
            if (!m_pictures[row][i][0])
                continue;
            auto* sprite = new CSprite;
            // A sprite that fails to load was never inserted, so it is freed here. Like an empty
            // name, it does not move x, and the next piece closes the gap.
            if (!sprite->Load(m_folder, m_archive, m_pictures[row][i])) {
                delete sprite;
                continue;
            }
            sprite->SetPosition(x, kBottoms[row] - sprite->GetHeight());
            GetSpriteList().Insert(sprite);
            MatchSpriteAndRedraw(sprite);
            InvalidateSprite(sprite);
            FlushDirtyRects();
            // Half a width is left between pieces: a sprite 40 wide at x = 100 puts the next one
            // at 160.
            x += sprite->GetWidth() * 3 / 2;
        }
    }
    SetWindowText(m_title.c_str());
    return 0;
}
