// The base of the full-screen presenter dialogs: a picture dialog without a caption on which a
// talking queen with a crown comes in, speaks a queue of clips in lip-sync and leaves again,
// with the push buttons "view" (100) and "exit" (101) whose ids become the dialog's result.
// A click or key cuts her speech short (and still reaches the dialog). Unlike a picture
// dialog it does not close on a key or a click: derived dialogs handle clicks themselves.
//
// PlaySpeech runs a loop of its own inside the dialog's modal loop: Qt's events and the
// program's messages are handled there, the loop waits (never spins) between mouth steps, and
// a quit is left for the outer loop. GUI thread only.
#pragma once

#include "media/osb_dlg.h"

class CButtonSprite;
class CTalkingSprite;

class CPresenterDlg : public CPictureDlg {
  public:
    static constexpr int kViewId = 100;
    static constexpr int kExitId = 101;
    static constexpr int kQueenRows = 73;
    static constexpr POINT kQueenAt{496, 95};
    static constexpr POINT kCrownAt{484, 34};
    static constexpr POINT kViewAt{555, 336};
    static constexpr POINT kExitAt{555, 377};
    static constexpr POINT kOffScreen{4000, 4000};
    // The click channel that the queen's coming and going sound on.
    static constexpr int kEffectChannel = 8;

    explicit CPresenterDlg(UINT templateId);
    ~CPresenterDlg() override;

    // Brings in the queen (row 0 of her 73 mouth rows) and her crown, with "9202"; nothing
    // while she is shown or when her pictures cannot be read.
    void ShowQueen();
    // Queues the clip and its lip-sync record on the queen; nothing while she is not shown.
    void QueenSay(int clipId);
    // Runs the queued speech to its end or to the first click or key, then stops it and sends
    // the queen away.
    void PlaySpeech();
    // Stops the voice and the queue, re-renders; no longer speaking.
    void StopSpeech();
    // Takes the crown and the queen away, with "9202".
    void HideQueen();
    // One step of the speech loop: handles what waits, waiting up to one mouth step for it.
    // False when a click or key came (interrupted) or a quit is pending; true when idle.
    bool PumpMessages();
    // Inserts the sprite; with `redraw`, renders and blits the whole dialog.
    void AddSprite(CSprite* sprite, BOOL redraw);
    // The view button (off screen until SetButtonState) and the exit button, mapped and shown.
    void AddViewExitButtons();
    // The view button at its place (on) or off screen (off).
    void SetButtonState(BOOL on);
    int GetResult() const { return m_result; }
    void SetResult(int result) { m_result = result; }

    // ---- What derived dialogs and the tests read -------------------------------------------
    BOOL IsSpeaking() const { return m_speaking; }
    BOOL WasInterrupted() const { return m_interrupted; }
    CTalkingSprite* GetQueen() const { return m_pQueen; }
    CSprite* GetCrown() const { return m_pCrown; }
    CButtonSprite* GetViewButton() const { return m_pViewButton; }
    CButtonSprite* GetExitButton() const { return m_pExitButton; }

    // Kept for dialogs that never came: a single sprite from "great2.bag" at (0, 0) ("couldn't
    // load king sprite" when it cannot be read), and a timed event nothing waits for.
    CSprite* LoadKingSprite(LPCSTR member);
    void SetTimedEvent(WORD delayMs);

  protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnKeyDown(UINT, UINT, UINT) override {}
    void OnLButtonDown(UINT, POINT) override {}

    BOOL m_speaking = FALSE;
    BOOL m_interrupted = FALSE;
    BOOL m_timedEvent = FALSE;
    DWORD m_timedEventStart = 0;
    WORD m_timedEventDelay = 0;
    BOOL m_busy = FALSE;  // the great-games chooser's timer guard
    CTalkingSprite* m_pQueen = nullptr;
    int m_result = 0;
    int m_unused1 = 0;
    int m_unused2 = 0;
    CButtonSprite* m_pViewButton = nullptr;
    CSprite* m_pCrown = nullptr;

  private:
    CButtonSprite* m_pExitButton = nullptr;
};
