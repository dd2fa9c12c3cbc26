#include "frames/main_frame.h"

#include <QWidget>
#include <cstring>

#include "core/chess_app.h"

IMPLEMENT_DYNCREATE(CMainFrame, CMDIFrameWnd)

CMainFrame::CMainFrame() = default;
CMainFrame::~CMainFrame() = default;

int CMainFrame::OnCreate(CREATESTRUCT* cs) {
    if (CMDIFrameWnd::OnCreate(cs) == -1)
        return -1;
    // The class name each engine companion is given (its window is titled after it).
    std::strncpy(TheApp().m_mainWndClassName, "KestrixMainFrame",
                 sizeof TheApp().m_mainWndClassName - 1);
    m_pWidget->resize(1024, 768);
    return 0;
}
