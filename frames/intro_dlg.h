// The program's presentation dialogs: the start-up intro (a movie, or still pictures with
// music, then the talking queen's greeting and a fade-out), the scrolling credits with music,
// and a plain movie dialog that nothing opens.
#pragma once

#include "media/osb_dlg.h"
#include "media/presenter_dlg.h"
#include "media/video_player.h"
#include "platform/afx/dialog.h"

class CIntroDlg : public CPresenterDlg {
  public:
    static constexpr UINT kTemplate = 360;
    // Intro choices: the movie, or the still pictures (2 and 3 show no intro).
    static constexpr int kMovie = 0;
    static constexpr int kStills = 1;

    CIntroDlg();
    ~CIntroDlg() override;

    // Where the intro stands, for the automation: "movie", "stills", "greeting", "waiting",
    // "pause", "fade".
    const char* Stage() const { return m_stage; }
    // The intro that is showing, or null.
    static CIntroDlg* Current();

  protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnTimer(UINT_PTR id) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnDestroy() override;
    void PostNcDestroy() override;

  private:
    void OnMovieEnded();
    // Music and the two pictures of the still path, then timer 4 leads to the greeting.
    void StartStills();
    void Greeting();
    void StartTimer(int n, UINT ms);
    void StopTimer(int n);
    bool MusicOn() const;

    VideoPlayer m_player;
    UINT_PTR m_timers[6] = {};  // timers 1 to 5
    DWORD m_waitStart = 0;
    DWORD m_lastReading = 0;
    int m_fadeSteps = 0;
    BOOL m_movieEnded = FALSE;
    BOOL m_busy = FALSE;
    const char* m_stage = "";
};

class CCreditsDlg : public COSBDlg {
  public:
    static constexpr UINT kScrollBarId = 1203;
    static constexpr int kScrollRange = 440;
    static constexpr int kLineStep = 4;

    explicit CCreditsDlg(UINT templateId);
    ~CCreditsDlg() override;
    // The credits that are showing, or null.
    static CCreditsDlg* Current();

  protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
    void OnDestroy() override;
    void OnLButtonDown(UINT, POINT) override {}
};

// A movie in a dialog of its own (template 202): the sound gives the device up while it plays;
// a key or click ends it, and the sound comes back when it closes.
class CIntroVideoDlg : public CDialog {
  public:
    static constexpr UINT kTemplate = 202;
    CIntroVideoDlg();
    ~CIntroVideoDlg() override;
    BOOL IsPlaying() const { return m_player.IsPlaying(); }

  protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnDestroy() override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnRButtonDown(UINT flags, POINT point) override;

  private:
    VideoPlayer m_player;
};

// Runs the intro for choice 0 or 1 (the application's start-up calls it).
void RunIntro(int choice);
// The automation's verbs "clips", "intro" and "credits".
void RegisterIntroAutomation();
