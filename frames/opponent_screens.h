// The screens through which the user chooses whom to play: the chooser of the game's kind, the
// scrolled picture of the computer characters, one character's card and the category pages of
// the automatic, laboratory and Internet games. Each is an off-screen sprite dialog over a
// picture from the screens' archive (string 61653) in the data folder; buttons are sprites
// that show their pressed row while the mouse is down, and every hot area is tested in picture
// coordinates, so a scrolled picture keeps its hits.
#pragma once

#include <string>

#include "media/osb_dlg.h"
#include "media/phased_sprite.h"
#include "platform/afx/controls.h"

constexpr UINT IDD_OPPONENT_CHOOSER = 226;  // also the category pages
constexpr UINT IDD_OPPONENT_TREE_SMALL = 279;
constexpr UINT IDD_OPPONENT_TREE_LARGE = 365;
constexpr UINT IDD_OPPONENT_CARD_SMALL = 361;
constexpr UINT IDD_OPPONENT_CARD_LARGE = 364;
constexpr UINT IDC_SCREEN_SCROLL = 1203;
constexpr UINT IDC_CARD_TEXT = 61462;

// Button ids on the screens.
constexpr int kScreenBack = 100;
constexpr int kScreenChoose = 101;
constexpr int kScreenHelp = 102;
constexpr int kScreenOk = 103;

// One row of the opponent table: the display name, the bitmap stem, the hot rectangle in the
// tree picture (0 for the category rows), the voice clip offset from 8080 (-1: none) and the
// player type id that the row's pick returns.
struct OpponentRow {
    const char* name;
    const char* stem;
    int x, y, width, height;
    int voice;
    int type;
};
constexpr int kOpponentRows = 29;
extern const OpponentRow* const OpponentTable;  // kOpponentRows rows

// A point plus the scroll offsets hits (x, y, width, height), both ends inclusive.
bool HitsHotRect(int px, int py, int dx, int dy, int x, int y, int width, int height);
// The tree's row at window point (px, py) scrolled by (dx, dy): the royal rows 8 down to 4,
// then the characters 28 down to 9; -1 when none is hit.
int TreeRowAt(int px, int py, int dx, int dy);
// "bqueen" -> "tqueen.bmp": the card picture of a stem.
std::string CardPictureName(const char* stem);
// `picture` with its first letter replaced by `letter` ("tqueen.bmp", '1' -> "1queen.bmp").
std::string WithFirstLetter(const std::string& picture, char letter);
// What the card's text box shows of a text file's `content`: every line of at most 1022
// characters ended by "\r\n", a line's own line break (LF or CR LF) dropped, nothing else.
std::string CardEditText(const std::string& content);

// The data folder (with its separator) and the archive of the screens.
std::string ScreenFolder();
std::string ScreenArchive();

// The first screen of the new-game wizard: four hot areas (the characters, two engines, two
// players, the network) and a Cancel button. A key closes it as cancelled.
class COpponentChooserDlg : public CPictureDlg {
  public:
    explicit COpponentChooserDlg(UINT templateId = IDD_OPPONENT_CHOOSER);
    ~COpponentChooserDlg() override;

    INT_PTR DoModal() override;
    int GetKind() const;
    int GetChoice() const;
    void SetChoice(int choice);
    // Enter closes it as every other key does: cancelled.
    void OnOK() override;

  protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;

  private:
    // Runs `nested` hidden behind this screen; its result.
    INT_PTR RunNested(COSBDlg& nested, const char* picture);
    void PlayEnterSound();

    CButtonSprite* m_pPressed = nullptr;
    CButtonSprite* m_pCancel = nullptr;
};

// The characters' picture, scrolled by bar 1203 over 0..440.
class COpponentTreeDlg : public COSBDlg {
  public:
    explicit COpponentTreeDlg(UINT templateId);
    ~COpponentTreeDlg() override;

    BOOL OnInitDialog() override;
    // Only a card chooses: Enter does nothing here.
    void OnOK() override {}
    SIZE GetFrameSize() const { return m_frameSize; }

  protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;

  private:
    SIZE m_frameSize{0, 0};
};

// One character's card: back, choose and help buttons, and the character's voice.
class COpponentInfoDlg : public COSBDlg {
  public:
    COpponentInfoDlg(UINT templateId, int layoutMode);
    ~COpponentInfoDlg() override;

    void SetChoiceId(int typeId) { m_choiceId = typeId; }
    void SetVoiceClip(WORD clip) { m_voiceClip = clip; }
    void SetPlayVoice(int on) { m_playVoice = on; }
    WORD GetVoiceClip() const { return m_voiceClip; }
    int GetPlayVoice() const { return m_playVoice; }
    int GetPressedId() const { return m_pressedId; }
    // Fills the text box from the card's text file in the data folder ("x.bmp.txt" reads
    // "x.txt"); "Unable to open file" when it cannot be read.
    void LoadText(const char* fileName);

    BOOL OnInitDialog() override;
    // Only the choose button chooses: Enter does nothing here.
    void OnOK() override {}

  protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnDestroy() override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;

  private:
    void AddButtons();

    int m_choiceId = 0;
    CButtonSprite* m_pPressed = nullptr;
    CButtonSprite* m_buttons[3] = {};
    RECT m_rects[3] = {};
    int m_pressedId = -1;
    WORD m_voiceClip = 8080;
    int m_playVoice = 1;
    int m_layoutMode = 0;
    std::string m_opponentName;
    CEdit m_text;
};

// A category page: back, OK and help buttons over the explanation of the kind of game. Keys
// do nothing here.
class COpponentCategoryDlg : public CPictureDlg {
  public:
    explicit COpponentCategoryDlg(UINT templateId = IDD_OPPONENT_CHOOSER);
    ~COpponentCategoryDlg() override;

    void SetMode(int mode) { m_mode = mode; }  // 1 Internet, 2 Lab, 3 Auto
    int GetMode() const { return m_mode; }
    INT_PTR DoModal() override;
    // Keys do nothing here: Enter and Escape neither end the page; a page whose picture could
    // not be loaded still closes.
    void OnOK() override {}
    void OnCancel() override;

  protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;

  private:
    CButtonSprite* m_pPressed = nullptr;
    CButtonSprite* m_buttons[3] = {};
    int m_pressedId = -1;
    int m_mode = 2;
};
