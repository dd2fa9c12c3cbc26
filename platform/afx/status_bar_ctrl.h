// CStatusBarCtrl: a status line control inside a window (not a frame's bar), on QStatusBar.
// Its parts show texts set by part index; a control with one part is a one-line status.
#pragma once

#include <vector>

#include "platform/afx/wnd.h"

class QLabel;
class QStatusBar;

constexpr DWORD SBARS_SIZEGRIP = 0x0100;
constexpr int SBT_POPOUT = 0x0200;  // a raised text; drawn as the plain one here

class CStatusBarCtrl : public CWnd {
    DECLARE_DYNAMIC(CStatusBarCtrl)

  public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Splits the line at the right edges given (-1: to the end). FALSE for no parts.
    BOOL SetParts(int count, const int* rightEdges);
    int GetParts() const { return int(m_parts.size()); }
    BOOL SetText(LPCSTR text, int part, int type = 0);
    CString GetText(int part) const;
    QStatusBar* StatusBarWidget() const;

  protected:
    QWidget* CreateWidget(QWidget* parent) override;
    std::vector<QLabel*> m_parts;
};
