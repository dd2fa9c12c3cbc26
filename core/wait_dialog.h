// The waiting dialog: a modeless dialog (template 210) shown while a flag stays set. It looks at
// the flag every 250 ms and goes away by itself when the flag clears; its Cancel does nothing,
// since what it waits for cannot be cancelled from here.
#pragma once

#include <atomic>

#include "platform/afx/dialog.h"

constexpr UINT IDD_WAIT = 210;

class CWaitDialog : public CDialog {
  public:
    // Shows a dialog over `parent` that stays while `*flag` is non-zero; it deletes itself.
    // Null when the flag is clear already or the template cannot be made.
    static CWaitDialog* ShowWhile(const std::atomic<int>* flag, CWnd* parent = nullptr);

  protected:
    explicit CWaitDialog(const std::atomic<int>* flag) : CDialog(IDD_WAIT), m_flag(flag) {}
    BOOL OnInitDialog() override;
    void OnCancel() override {}
    void OnTimer(UINT_PTR id) override;
    // Once shown it owns itself; a window that failed before it was shown is deleted by the
    // caller that made it.
    void PostNcDestroy() override {
        if (m_shown)
            delete this;
    }

  private:
    static constexpr UINT_PTR kPollTimer = 1;
    static constexpr UINT kPollMs = 250;
    const std::atomic<int>* m_flag;
    bool m_shown = false;
};
