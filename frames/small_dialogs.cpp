#include "frames/small_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/chess_app.h"
#include "core/install_paths.h"
#include "core/player_vars.h"
#include "core/user_settings.h"
#include "platform/win/paths.h"

// ---- COptionsDlg -------------------------------------------------------------------------------

COptionsDlg::COptionsDlg(CWnd* parent)
    : CDialog(IDD_OPTIONS, parent), m_settings(TheApp().m_settings) {
    const core::UserSettings& settings = m_settings;
    m_soundEffects = settings[core::kSetSoundEffects];
    m_music = settings[core::kSetMusic];
    m_animation = settings[core::kSetAnimateMoves];
    m_checkNotice = settings[core::kSetCheckNotice];
    m_explanations = settings[core::kSetExplanations];
    m_speech = settings[core::kSetSpeech];
    m_paletteWarning = settings[core::kSetPaletteWarning];
    m_introChoice = settings[core::kSetIntroChoice];
}

void COptionsDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_OPT_SOUND_EFFECTS, m_soundEffects);
    DDX_Check(dx, IDC_OPT_MUSIC, m_music);
    DDX_Check(dx, IDC_OPT_ANIMATION, m_animation);
    DDX_Check(dx, IDC_OPT_CHECK_NOTICE, m_checkNotice);
    DDX_Check(dx, IDC_OPT_EXPLANATIONS, m_explanations);
    DDX_Check(dx, IDC_OPT_SPEECH, m_speech);
    DDX_Check(dx, IDC_OPT_PALETTE_WARNING, m_paletteWarning);
    DDX_Radio(dx, IDC_OPT_INTRO, m_introChoice);
}

// The words change in memory only; every game and the next start read them from there (the
// settings file is written at exit).
void COptionsDlg::OnOK() {
    if (!UpdateData(TRUE))
        return;
    m_settings[core::kSetSoundEffects] = m_soundEffects;
    m_settings[core::kSetMusic] = m_music;
    m_settings[core::kSetAnimateMoves] = m_animation;
    m_settings[core::kSetCheckNotice] = m_checkNotice;
    m_settings[core::kSetExplanations] = m_explanations;
    m_settings[core::kSetSpeech] = m_speech;
    m_settings[core::kSetPaletteWarning] = m_paletteWarning;
    m_settings[core::kSetIntroChoice] = m_introChoice;
    CDialog::OnOK();
}

// ---- CTwoRadioDlg ------------------------------------------------------------------------------

void CTwoRadioDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Radio(dx, IDC_TWO_RADIO_FIRST, m_first);
    DDX_Radio(dx, IDC_TWO_RADIO_SECOND, m_second);
}

// ---- CPlayerVarsDlg ----------------------------------------------------------------------------

namespace {

constexpr const char* kVarsFile = "vars.txt";
constexpr const char* kNoPlayer = "no player loaded";
constexpr size_t kDottedWidth = 60;  // a name is filled with dots up to here
constexpr size_t kValueBefore = 90;  // the value follows only a text shorter than this

}  // namespace

void CPlayerVarsDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_VARS_LIST, m_list);
}

BOOL CPlayerVarsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    FillList();
    return TRUE;
}

BOOL CPlayerVarsDlg::OnCommandTable(UINT id, int code, CCmdUI* cmdUI) {
    static const win::CommandEntry<CPlayerVarsDlg> table[] = {
        win::OnCommand<CPlayerVarsDlg>(IDC_VARS_REFILL, &CPlayerVarsDlg::FillList),
    };
    return win::DispatchCommand<CPlayerVarsDlg>(this, table, id, code, cmdUI) ||
           CDialog::OnCommandTable(id, code, cmdUI);
}

// One name a line, in the order of the variables. The table has room for kNameCount names of
// kNameChars - 1 characters: further lines are ignored, and a longer line keeps its start (the
// rest of it is skipped, so it does not become the next name and shift the ones after it).
void CPlayerVarsDlg::ReadNames() {
    for (auto& name : m_names)
        name.fill('\0');
    const core::AppPaths& paths = TheApp().m_paths;
    core::ChdirInstallDir(paths);
    if (std::FILE* file = std::fopen(win::MapPath(paths.installFolder + kVarsFile).c_str(), "r")) {
        char piece[kNameChars];
        for (size_t n = 0; n < m_names.size() && std::fgets(piece, sizeof piece, file); ++n) {
            size_t length = std::strlen(piece);
            if (length == 0 || piece[length - 1] != '\n') {
                int c;
                while ((c = std::fgetc(file)) != EOF && c != '\n') {
                }
            }
            while (length > 0 && (piece[length - 1] == '\n' || piece[length - 1] == '\r'))
                piece[--length] = '\0';
            std::memcpy(m_names[n].data(), piece, length + 1);
        }
        std::fclose(file);
    }
    core::ChdirDataDir(paths);
}

void CPlayerVarsDlg::FillList() {
    ReadNames();
    UpdateData(TRUE);
    m_list.ResetContent();
    if (const core::PlayerVars* vars = core::CurrentPlayerVars()) {
        // The count is the profile's own word: the table holds no more names, nor the profile
        // more values, than kNameCount. The list stops one short of it (the last variable is
        // not shown).
        const int count = std::min(vars->GetVarCount(), kNameCount);
        for (int i = 0; i < count - 1; ++i) {
            std::string line = Name(i);
            if (line.size() < kDottedWidth)
                line.resize(kDottedWidth, '.');
            if (line.size() < kValueBefore)
                line += "= " + std::to_string(vars->GetVar(i));
            m_list.AddString(line.c_str());
        }
    } else {
        m_list.AddString(kNoPlayer);
    }
    UpdateData(FALSE);
}

// ---- CEngineOptionsDlg -------------------------------------------------------------------------

CEngineOptionsDlg::CEngineOptionsDlg(CWnd* parent)
    : CDialog(IDD_ENGINE_OPTIONS, parent), m_settings(TheApp().m_settings) {
    m_firstOption = m_settings.engineOptions[0];
    m_secondOption = m_settings.engineOptions[1];
}

void CEngineOptionsDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_ENGINE_SECOND_OPTION, m_secondOption);
    DDX_Text(dx, IDC_ENGINE_FIRST_OPTION, m_firstOption);
}

void CEngineOptionsDlg::OnOK() {
    if (!UpdateData(TRUE))
        return;  // a value that is not a number: refused, the dialog stays open
    m_settings.engineOptions[0] = m_firstOption;
    m_settings.engineOptions[1] = m_secondOption;
    CDialog::OnOK();
}
