// The custom opponent's dialogs: the personality editor (six levels and two opening trees, saved
// by the Custom Opponent command as an opponent file), the opponent file chooser the new-game
// wizard runs for the Nobles, and an opening-book list that nothing opens.
#pragma once

#include <string>

#include "core/opponent_record.h"
#include "platform/afx/controls.h"
#include "platform/afx/dialog.h"

constexpr UINT IDD_PERSONALITY_EDIT = 216;
constexpr UINT IDD_PERSONALITY = 247;
constexpr UINT IDD_OPENING_BOOK = 248;

// The editor's controls (template 216).
constexpr UINT IDC_PERS_TEMPO = 1019;
constexpr UINT IDC_PERS_STYLE = 1022;
constexpr UINT IDC_PERS_ILEVEL = 1024;
constexpr UINT IDC_PERS_VLEVEL = 1025;
constexpr UINT IDC_PERS_ZLEVEL = 1026;
constexpr UINT IDC_PERS_BOOK_DEPTH = 1027;
constexpr UINT IDC_PERS_HELP = 1196;
constexpr UINT IDC_PERS_DEFAULTS = 1244;
constexpr UINT IDC_PERS_WHITE_TREE = 1248;
constexpr UINT IDC_PERS_BLACK_TREE = 1249;
// The lists of templates 247 and 248.
constexpr UINT IDC_PERS_LIST = 1250;
constexpr UINT IDC_BOOK_LIST = 1245;

class CPersonalityEditDlg : public CDialog {
  public:
    explicit CPersonalityEditDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    // All six levels 5, both trees the default trees of the install folder, the scroll bars
    // set to match.
    void InitControls();
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;

    int Tempo() const { return m_tempo; }
    int Style() const { return m_style; }
    int ILevel() const { return m_iLevel; }
    int VLevel() const { return m_vLevel; }
    int ZLevel() const { return m_zLevel; }
    int BookDepth() const { return m_bookDepth; }
    // The position of scroll bar `id`, 0 when there is none.
    int ScrollPosition(UINT id) const;

    // The record the dialog's values make (the trees as zero-ended strings).
    OpponentRecord Record() const;

    int m_tempo = 5;
    int m_style = 5;
    int m_iLevel = 5;
    int m_vLevel = 5;
    int m_zLevel = 5;
    int m_bookDepth = 5;
    char m_whiteTree[255] = {};
    char m_blackTree[257] = {};

  protected:
    BOOL OnCommandTable(UINT id, int code, CCmdUI* cmdUI) override;
    void OnDefaults();
    void OnChooseWhiteTree();
    void OnChooseBlackTree();
    void OnHelp();
    // Runs the file chooser for one tree and stores the answer in `field` (`size` bytes).
    void ChooseTree(UINT title, char* field, size_t size);
};

// The opponent file chooser: its modal run is a file-open dialog in the install folder. On OK
// the opponent file field is the chosen path and the opponent's name the file's title.
class CPersonalityDlg : public CDialog {
  public:
    explicit CPersonalityDlg(CWnd* parent = nullptr) : CDialog(IDD_PERSONALITY, parent) {}

    INT_PTR DoModal() override;

    // The template's own part, reached only when the template is shown.
    BOOL OnInitDialog() override;
    void OnOK() override;

  protected:
    BOOL OnCommandTable(UINT id, int code, CCmdUI* cmdUI) override;
    void OnEditPersonality();
};

// A list of opening books. Nothing creates it.
class COpeningBookDlg : public CDialog {
  public:
    explicit COpeningBookDlg(CWnd* parent = nullptr) : CDialog(IDD_OPENING_BOOK, parent) {}

    BOOL OnInitDialog() override;
    void OnOK() override;
    const char* GetBookName() const { return m_bookName; }

    char m_bookName[255] = {};
};

// Whether `path` fits a tree field of `size` bytes with its zero; a path that does not is
// refused with a message naming it.
bool TreePathFits(const std::string& path, size_t size);

// The Custom Opponent command: the editor, then a Save As dialog; on OK the record is written
// to the chosen file. False when nothing was written (cancelled or the write failed).
bool SaveCustomOpponent(CWnd* parent);
