// The player-profile steps the new-game wizard and the Player Record command call: the profile
// chooser, the new-player pages, the King's opening scene and the record dialog. Until the
// profiles come, each answers as a returning player with nothing to show would: the chooser
// picks the existing player of the player's name, and the pages, the scene and the record do
// nothing. Their callers are written against these names, so the profile work replaces only
// what is in here.
#pragma once

#include <string>

#include "platform/afx/dialog.h"

class PlayerHistory;

// Shows `name`'s refusal when it cannot be a profile's file stem (IsAcceptablePlayerName);
// whether it was acceptable.
bool CheckPlayerName(const char* name);

class CPlayerProfileDlg {
  public:
    enum Mode { kFirstRun, kChoose, kRecord };
    CPlayerProfileDlg(Mode mode, bool showNewPlayer, CWnd* parent = nullptr);

    // IDOK with the player of the application's player's name chosen; IDCANCEL when that
    // name cannot name a profile (it is refused with a message).
    INT_PTR DoModal();
    bool IsExistingPlayer() const { return m_existing; }
    const std::string& PlayerName() const { return m_name; }
    Mode GetMode() const { return m_mode; }
    bool ShowsNewPlayer() const { return m_showNewPlayer; }
    CWnd* Parent() const { return m_parent; }

  private:
    Mode m_mode;
    bool m_showNewPlayer;
    CWnd* m_parent;
    bool m_existing = true;
    std::string m_name;
};

// The new-player pages, the welcome splash and the game length page; TRUE when finished.
BOOL RunWelcome(CWnd* parent);

// The King's cut-scene (template 360); scene kind 0 is the opening scene.
class CKingSceneDlg {
  public:
    CKingSceneDlg(int sceneKind, PlayerHistory* history, CWnd* parent = nullptr);
    INT_PTR DoModal();
    int SceneKind() const { return m_kind; }
    PlayerHistory* History() const { return m_history; }

  private:
    int m_kind;
    PlayerHistory* m_history;
};

// The chosen player's record of games.
class CPlayerRecordDlg {
  public:
    explicit CPlayerRecordDlg(const std::string& player, CWnd* parent = nullptr);
    INT_PTR DoModal();

  private:
    std::string m_player;
};

// Makes the profile copy's history current for a Princess (choice 2) or Prince (choice 3)
// game: the profile extension becomes "tmp" and the copy's history replaces the current one,
// with its opponent rating 5000 (the Princess) or the last game's (the Prince).
void UseProfileCopyHistory(int choice);
