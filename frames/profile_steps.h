// The player-profile steps the new-game wizard and the Player Record command call: the profile
// chooser, the new-player pages, the game length page, the King's opening scene and the
// record dialog, the splash pictures around the King's scenes. Each makes the player it settles on
// the application's current profile (SetCurrentHistory).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/osb_dlg.h"
#include "platform/afx/controls.h"
#include "platform/afx/dialog.h"

class PlayerHistory;

constexpr UINT IDD_NEW_PLAYER_NAME = 192;
constexpr UINT IDD_GAME_LENGTH = 194;
constexpr UINT IDD_NEW_PLAYER_RATING = 195;
constexpr UINT IDD_BEGINNER_NOTICE = 196;
constexpr UINT IDD_HIGH_RATING_CONFIRM = 198;
constexpr UINT IDD_LOW_RATING_NOTICE = 199;
constexpr UINT IDD_PLAYER_PROFILE = 250;
constexpr UINT IDD_PLAYER_RECORD = 298;

constexpr UINT IDC_PROFILE_NEW = 1258;
constexpr UINT IDC_PROFILE_LIST = 1259;
constexpr UINT IDC_PROFILE_DELETE = 1282;
constexpr UINT IDC_NEW_PLAYER_NAME = 1037;
constexpr UINT IDC_NEW_PLAYER_LEVEL = 1046;  // the first of eight
constexpr UINT IDC_RATING_SCALE = 1090;      // the first of six
constexpr UINT IDC_RATING_VALUE = 1045;
constexpr UINT IDC_GAME_LENGTH = 1033;  // the first of four
constexpr UINT IDC_GAME_LENGTH_TEXT = 1221;
constexpr UINT IDC_RECORD_GAMES = 1273;
constexpr UINT IDC_RECORD_WINS = 1274;
constexpr UINT IDC_RECORD_LOSSES = 1275;
constexpr UINT IDC_RECORD_DRAWS = 1276;
constexpr UINT IDC_RECORD_MORE = 1277;
constexpr UINT IDC_RECORD_RATING = 1283;
constexpr UINT IDC_RECORD_NEXT = 1305;

// Shows `name`'s refusal when it cannot be a profile's file stem (IsAcceptablePlayerName);
// whether it was acceptable.
bool CheckPlayerName(const char* name);

// Lists the profiles of the install folder and makes the chosen one current (record mode: the
// player whose record is shown). New player ends it with IsExistingPlayer() false.
class CPlayerProfileDlg : public CDialog {
  public:
    enum Mode { kFirstRun, kChoose, kRecord };
    CPlayerProfileDlg(Mode mode, bool showNewPlayer, CWnd* parent = nullptr);

    bool IsExistingPlayer() const { return m_existing; }
    const std::string& PlayerName() const { return m_name; }
    Mode GetMode() const { return m_mode; }
    bool ShowsNewPlayer() const { return m_showNewPlayer; }
    CWnd* Parent() const { return m_parent; }
    int ListedCount() const { return m_listed; }

    BOOL OnInitDialog() override;
    void OnOK() override;

  protected:
    BOOL OnCommandTable(UINT id, int code, CCmdUI* cmdUI) override;

  private:
    void FillList();
    void OnNewPlayer();
    void OnDoubleClick();
    void OnDelete();
    std::string Selected();

    Mode m_mode;
    bool m_showNewPlayer;
    CWnd* m_parent;
    bool m_existing = true;
    int m_listed = 0;
    std::string m_name;
};

// Name and level of a new player; a name that cannot name a file is refused on the page.
class CNewPlayerNameDlg : public CDialog {
  public:
    explicit CNewPlayerNameDlg(CWnd* parent = nullptr) : CDialog(IDD_NEW_PLAYER_NAME, parent) {}
    // The account's full name, cleaned to a name a file can carry ("" when none is).
    static std::string ReadDefaultName();
    BOOL OnInitDialog() override;
    void OnOK() override;

    CString m_name;
    int m_level = 2;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// The rating a level-7 player enters, in one of six scales.
class CNewPlayerRatingDlg : public CDialog {
  public:
    explicit CNewPlayerRatingDlg(CWnd* parent = nullptr) : CDialog(IDD_NEW_PLAYER_RATING, parent) {}
    // The rating the scale and value make.
    int Rating() const;

    int m_scale = 0;
    int m_value = 0;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
};

class CBeginnerNoticeDlg : public CDialog {
  public:
    explicit CBeginnerNoticeDlg(CWnd* parent = nullptr) : CDialog(IDD_BEGINNER_NOTICE, parent) {}
};
class CLowRatingNoticeDlg : public CDialog {
  public:
    explicit CLowRatingNoticeDlg(CWnd* parent = nullptr) : CDialog(IDD_LOW_RATING_NOTICE, parent) {}
};
class CHighRatingConfirmDlg : public CDialog {
  public:
    explicit CHighRatingConfirmDlg(CWnd* parent = nullptr)
        : CDialog(IDD_HIGH_RATING_CONFIRM, parent) {}
};

// The game length of the profile games (into the application's m_profileGameMinutes).
class CGameLengthDlg : public CDialog {
  public:
    explicit CGameLengthDlg(CWnd* parent = nullptr) : CDialog(IDD_GAME_LENGTH, parent) {}
    BOOL OnInitDialog() override;
    void OnOK() override;

    int m_choice = 1;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// The starting rating of levels 2..6 (0 for the others).
int LevelToRating(int level);

// The new-player pages: name and level, then a notice, a rating or a confirmation; TRUE when a
// new profile was made current.
bool RunNewPlayerPages(CWnd* parent);

// The new-player pages, the welcome splash and the game length page; TRUE when finished.
BOOL RunWelcome(CWnd* parent);

// The King's cut-scenes (kind 0 the welcome, 1 and 2 a recorded game's result, 3 the rating
// change), run modally about the current profile; the commentary installs them, and until it
// does no scene is shown.
struct ProfileSceneHooks {
    void (*runKingScene)(int kind, CWnd* parent) = nullptr;
};
ProfileSceneHooks& ProfileScenes();

// A full-screen splash picture from "kinginfo.bag" in the data folder, without a caption and
// centred; any key or left click ends it with OK.
class CSplashDlg : public CPictureDlg {
  public:
    static constexpr UINT kTemplate = 202;
    CSplashDlg(UINT templateId, const char* picture, CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

  protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnLButtonDown(UINT flags, POINT point) override;

  private:
    const char* m_picture;
};
// The welcome splash ("kingin.bmp") and the farewell after the review ("kingout.bmp").
class CKingInDlg : public CSplashDlg {
  public:
    explicit CKingInDlg(CWnd* parent = nullptr);
};
class CKingOutDlg : public CSplashDlg {
  public:
    explicit CKingOutDlg(CWnd* parent = nullptr);
};

// The current player's record: the counts, the rating, and a chart of the rating after each
// game, ten games to a page.
class CPlayerRecordDlg : public CDialog {
  public:
    explicit CPlayerRecordDlg(const std::string& player, CWnd* parent = nullptr);

    // The page's records first..end-1 and the records in all (games + 1).
    int PageFirst() const { return m_first; }
    int PageEnd() const { return m_end; }
    int Records() const { return m_records; }
    void NextPage();

    BOOL OnInitDialog() override;

  protected:
    void OnShowWindow(BOOL show, UINT status) override;
    void OnPaint() override;
    void OnDestroy() override;
    BOOL OnCommandTable(UINT id, int code, CCmdUI* cmdUI) override;

  private:
    void OnNext();
    void OnMore();

    std::string m_player;
    std::vector<std::int16_t> m_index, m_rating;
    int m_first = 0;
    int m_end = -1;
    int m_records = 0;
};

// Makes the profile copy's history current for a Princess (choice 2) or Prince (choice 3)
// game: the profile extension becomes "tmp" and the copy's history replaces the current one,
// with its opponent rating 5000 (the Princess) or the last game's (the Prince).
void UseProfileCopyHistory(int choice);

// Installs the profile's hooks: the game flow's recording and colour alternation, the
// opponents' ratings and variables, the board's game count and file removal.
void InstallPlayerProfiles();
