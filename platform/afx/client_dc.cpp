#include "platform/afx/client_dc.h"

#include <QImage>

#include "platform/afx/wnd.h"

CClientDC::CClientDC(CWnd* window) : m_pWnd(window) {
    if (QImage* screen = window ? window->ScreenImage() : nullptr)
        Attach(screen);
}

CClientDC::~CClientDC() {
    DeleteDC();  // finish drawing before the image is shown
    if (m_pWnd)
        m_pWnd->FlushScreen(nullptr);
}
