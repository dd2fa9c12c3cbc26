// CView: a window that shows a document inside a frame.
#pragma once

#include "platform/afx/wnd.h"

class CDC;
class CDocument;
class CFrameWnd;
struct CPrintInfo;

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)

  public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    CFrameWnd* GetParentFrame() const;

    // Called once after the frame and view exist; the default calls OnUpdate.
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    // Draws the view; called from OnPaint with a DC on the widget.
    virtual void OnDraw(CDC* dc);
    virtual void OnActivateView(BOOL activate, CView* activated, CView* deactivated);

    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    // ---- Printing (platform/print) ----
    // The print job: preparation and dialog, then every page of the range chosen; FALSE when
    // it was cancelled or could not print.
    BOOL OnFilePrint();
    virtual BOOL OnPreparePrinting(CPrintInfo* info);
    virtual void OnBeginPrinting(CDC* dc, CPrintInfo* info);
    virtual void OnPrepareDC(CDC* dc, CPrintInfo* info);
    virtual void OnPrint(CDC* dc, CPrintInfo* info);
    virtual void OnEndPrinting(CDC* dc, CPrintInfo* info);
    // The print dialog for the job; FALSE when it was cancelled.
    BOOL DoPreparePrinting(CPrintInfo* info);

    CDocument* m_pDocument = nullptr;

  protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnPaint() override;
    void PostNcDestroy() override;
    void OnDestroy() override;
};
