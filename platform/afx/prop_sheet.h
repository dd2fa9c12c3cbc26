// Property sheets: a dialog of tabbed pages (CPropertySheet on a QDialog with a QTabWidget and
// OK, Cancel and Apply). Each page is a dialog from its own template, made the first time it is
// shown; pages may be added and removed while the sheet runs (a removed page's window goes).
//
// Leaving a page asks it (OnKillActive: its data are read and checked) and may be refused.
// OK and Apply ask the shown page the same, then call OnApply (by default OnOK) on every page
// whose window exists, in page order; Cancel calls OnReset (by default OnCancel) on them.
#pragma once

#include <vector>

#include "platform/afx/dialog.h"

class QTabWidget;
class QPushButton;
class CPropertySheet;

// The Apply button's command id; the sheet's buttons for PressButton.
constexpr UINT ID_APPLY_NOW = 0x3021;
constexpr int PSBTN_OK = 1;
constexpr int PSBTN_CANCEL = 2;
constexpr int PSBTN_APPLYNOW = 3;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)

  public:
    // `captionId` 0: the tab shows the template's caption.
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);
    ~CPropertyPage() override;

    // Shown: by default the controls are loaded from the data again (not the first time).
    virtual BOOL OnSetActive();
    // Left (another page, OK or Apply): by default the data are read; FALSE keeps the page.
    virtual BOOL OnKillActive();
    // OK or Apply: by default OnOK; FALSE keeps the sheet open on this page.
    virtual BOOL OnApply();
    // Cancel: by default OnCancel.
    virtual void OnReset();
    // Cancel asked: FALSE keeps the sheet open.
    virtual BOOL OnQueryCancel();
    // A page's OK and Cancel end nothing; the sheet does.
    void OnOK() override;
    void OnCancel() override;

    // Marks the page changed (enables Apply) or unchanged.
    void SetModified(BOOL changed = TRUE);
    BOOL IsModified() const { return m_bModified; }
    CPropertySheet* GetSheet() const { return m_pSheet; }
    CString GetCaption() const;

  protected:
    QWidget* CreateWidget(QWidget* parent) override;

  private:
    friend class CPropertySheet;
    CPropertySheet* m_pSheet = nullptr;
    UINT m_nIDCaption = 0;
    bool m_bFirstSetActive = true;
    bool m_bModified = false;
};

class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)

  public:
    CPropertySheet();
    explicit CPropertySheet(LPCSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);
    explicit CPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* page);
    void RemovePage(CPropertyPage* page);
    void RemovePage(int index);
    int GetPageCount() const { return int(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(const CPropertyPage* page) const;  // -1 when not in the sheet
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const { return m_nActive; }
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page);
    void SetTitle(LPCSTR caption);

    // IDOK or IDCANCEL; -1 when the sheet could not be made.
    virtual INT_PTR DoModal();
    using CWnd::Create;
    // A modeless sheet.
    virtual BOOL Create(CWnd* parent = nullptr, DWORD style = DWORD(-1), DWORD exStyle = 0);
    void EndDialog(int result);
    // Presses OK, Cancel or Apply as the user would.
    BOOL PressButton(int button);

    // Called by the pages.
    void PageModified();

  protected:
    QWidget* CreateWidget(QWidget* parent) override;
    BOOL OnCommandTable(UINT id, int code, CCmdUI* cmdUI) override;
    void OnClose() override;
    void OnDestroy() override;

    CString m_strCaption;
    CWnd* m_pParentWnd = nullptr;
    UINT m_nStartPage = 0;

  private:
    BOOL Build(QWidget* host);
    void AddTab(CPropertyPage* page);
    bool Activate(int index);
    bool ApplyAll();
    void OnSheetOK();
    void OnSheetCancel();
    void OnSheetApply();
    void UpdateApply();

    std::vector<CPropertyPage*> m_pages;
    int m_nActive = -1;
    QWidget* m_pHost = nullptr;
    QTabWidget* m_pTabs = nullptr;
    QPushButton* m_pApply = nullptr;
    bool m_bModal = false;
    bool m_bEnded = false;
    bool m_bSwitching = false;
    int m_nModalResult = -1;
};
