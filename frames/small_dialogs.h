// The main frame's small dialogs: the general options, the about box, a two-choice dialog, the
// player's script variables and the engine options. Each is a plain dialog on its template;
// only the options dialog is opened by a command (the rest have no caller in the program).
#pragma once

#include <array>

#include "platform/afx/controls.h"
#include "platform/afx/dialog.h"

namespace core {
class UserSettings;
}

constexpr UINT IDD_ABOUT = 100;
constexpr UINT IDD_TWO_RADIO = 159;
constexpr UINT IDD_PLAYER_VARS = 201;
constexpr UINT IDD_OPTIONS = 249;
constexpr UINT IDD_ENGINE_OPTIONS = 300;

// Options (template 249).
constexpr UINT IDC_OPT_SPEECH = 1014;
constexpr UINT IDC_OPT_INTRO = 1033;  // first radio button of the intro choice
constexpr UINT IDC_OPT_SOUND_EFFECTS = 1251;
constexpr UINT IDC_OPT_CHECK_NOTICE = 1255;
constexpr UINT IDC_OPT_EXPLANATIONS = 1256;
constexpr UINT IDC_OPT_PALETTE_WARNING = 1257;
constexpr UINT IDC_OPT_MUSIC = 1261;
constexpr UINT IDC_OPT_ANIMATION = 1262;
// Two choices (template 159): the first radio buttons of its two groups.
constexpr UINT IDC_TWO_RADIO_FIRST = 1016;
constexpr UINT IDC_TWO_RADIO_SECOND = 1029;
// Script variables (template 201).
constexpr UINT IDC_VARS_REFILL = 1092;
constexpr UINT IDC_VARS_LIST = 1093;
// Engine options (template 300).
constexpr UINT IDC_ENGINE_FIRST_OPTION = 1160;
constexpr UINT IDC_ENGINE_SECOND_OPTION = 1212;

// Eight of the user's settings: sound effects, music, piece animation, check notice,
// explanation boxes, speech, the 256-colour warning and the intro choice. Copied from the
// settings when made; OK writes them back (in memory: the settings file is written at exit),
// Cancel leaves the settings alone.
class COptionsDlg : public CDialog {
  public:
    // Copies the application's settings.
    explicit COptionsDlg(CWnd* parent = nullptr);

    void OnOK() override;

    int m_soundEffects = 0;
    int m_music = 0;
    int m_animation = 0;
    int m_checkNotice = 0;
    int m_explanations = 0;
    int m_speech = 0;
    int m_paletteWarning = 0;
    int m_introChoice = 0;  // 0 the movie, 1 the still pictures, 2 and 3 no intro

  protected:
    void DoDataExchange(CDataExchange* dx) override;

  private:
    core::UserSettings& m_settings;
};

// The program's about box.
class CAboutDlg : public CDialog {
  public:
    explicit CAboutDlg(CWnd* parent = nullptr) : CDialog(IDD_ABOUT, parent) {}
};

// Two radio groups whose choices hold after OK; both start on their first button.
class CTwoRadioDlg : public CDialog {
  public:
    explicit CTwoRadioDlg(CWnd* parent = nullptr) : CDialog(IDD_TWO_RADIO, parent) {}

    int m_first = 0;
    int m_second = 0;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// The current player's script variables, one line each: its name from "vars.txt" in the
// install folder, dots, and "= value". Without a player the list says so. The refill button
// reads the file and the player's values again.
class CPlayerVarsDlg : public CDialog {
  public:
    static constexpr int kNameCount = 1000;  // the names a profile's variables can have
    static constexpr int kNameChars = 50;    // a name's room, its terminating zero included

    explicit CPlayerVarsDlg(CWnd* parent = nullptr) : CDialog(IDD_PLAYER_VARS, parent) {}

    // Reads the names again and lists the current player's variables with them.
    void FillList();
    // Name `index` as last read ("" when the file had no such line).
    const char* Name(int index) const { return m_names[size_t(index)].data(); }

    CListBox m_list;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL OnCommandTable(UINT id, int code, CCmdUI* cmdUI) override;

  private:
    // Reads the names, one a line, into the table from its start; what is left of the table
    // is cleared. A missing file leaves it all empty.
    void ReadNames();

    std::array<std::array<char, kNameChars>, kNameCount> m_names{};
};

// The two engine-option words of the application: edit 1160 the first (the play strength the
// engine start, the move timing and the computer players read), edit 1212 the second (the
// commentary's analysis level). Copied from the application when made; OK writes them back,
// Cancel leaves them alone.
class CEngineOptionsDlg : public CDialog {
  public:
    // Copies the application's two words.
    explicit CEngineOptionsDlg(CWnd* parent = nullptr);

    void OnOK() override;

    int m_firstOption = 0;
    int m_secondOption = 0;

  protected:
    void DoDataExchange(CDataExchange* dx) override;

  private:
    core::UserSettings& m_settings;
};
