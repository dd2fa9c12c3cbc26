/*
 * Runs a tabbed dialog whose pages are separate dialogs placed in holder widgets, one per tab.
 * Build creates the sheet's window, adds the tabs and activates the start page; after that, tab
 * clicks, SetActivePage and removal of the shown page go through Activate, which creates a page's
 * window on first showing. Buttons, PressButton and the close box all become WM_COMMAND messages,
 * so they share the same handlers. m_nActive is the page the sheet regards as shown, and
 * m_bSwitching marks tab changes made by the code itself, which must not start another activation.
 */
#include "platform/afx/prop_sheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/afx/dialog_widget.h"
#include "platform/afx/qt_bridge.h"

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

// ---- CPropertyPage -----------------------------------------------------------------------------

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId)
    : CDialog(templateId, nullptr), m_nIDCaption(captionId) {}

CPropertyPage::~CPropertyPage() {
    // Takes the page off the sheet's list, which holds plain pointers and would otherwise keep one
    // to a dead page.
    if (m_pSheet)
        m_pSheet->RemovePage(this);
}

QWidget* CPropertyPage::CreateWidget(QWidget*) {
    return new win::BridgeWidget<QWidget>(this, m_pHost);
}

CString CPropertyPage::GetCaption() const {
    CString caption;
    // A string that cannot be loaded falls back to the template's caption, just as id 0 does.
    if (m_nIDCaption && caption.LoadString(m_nIDCaption))
        return caption;
    return CString(win::DialogTemplateCaption(m_nIDTemplate));
}

BOOL CPropertyPage::OnSetActive() {
    if (m_bFirstSetActive)
        m_bFirstSetActive = false;  // OnInitDialog has just loaded the controls
    else
        UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnKillActive() {
    return UpdateData(TRUE);
}

BOOL CPropertyPage::OnApply() {
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset() {
    OnCancel();
}

BOOL CPropertyPage::OnQueryCancel() {
    return TRUE;
}

void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}

void CPropertyPage::SetModified(BOOL changed) {
    m_bModified = changed != FALSE;
    if (m_pSheet)
        m_pSheet->PageModified();
}

// ---- CPropertySheet ----------------------------------------------------------------------------

CPropertySheet::CPropertySheet() = default;

CPropertySheet::CPropertySheet(LPCSTR caption, CWnd* parent, UINT selectPage)
    : m_strCaption(caption), m_pParentWnd(parent), m_nStartPage(selectPage) {}

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT selectPage)
    : m_pParentWnd(parent), m_nStartPage(selectPage) {
    m_strCaption.LoadString(captionId);
}

CPropertySheet::~CPropertySheet() {
    // Done while this is still a CPropertySheet: from a base destructor, virtual calls would no
    // longer reach this class's OnDestroy.
    if (m_hWnd)
        DestroyWindow();
    // The pages are not owned and may outlive the sheet. Without this their destructors would call
    // RemovePage on a sheet that is gone.
    for (CPropertyPage* p : m_pages)
        p->m_pSheet = nullptr;
}

QWidget* CPropertySheet::CreateWidget(QWidget*) {
    auto* dlg = new win::DialogWidget(this, m_pHost);
    auto* layout = new QVBoxLayout(dlg);
    m_pTabs = new QTabWidget(dlg);
    layout->addWidget(m_pTabs);
    auto* buttons = new QDialogButtonBox(dlg);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    m_pApply = buttons->addButton(QDialogButtonBox::Apply);
    m_pApply->setEnabled(false);
    ok->setDefault(true);
    layout->addWidget(buttons);
    // The handle is attached after this returns: read it when a button is clicked.
    auto send = [this](UINT id) { ::SendMessage(m_hWnd, WM_COMMAND, id, 0); };
    QObject::connect(ok, &QPushButton::clicked, dlg, [send] { send(IDOK); });
    QObject::connect(cancel, &QPushButton::clicked, dlg, [send] { send(IDCANCEL); });
    QObject::connect(m_pApply, &QPushButton::clicked, dlg, [send] { send(ID_APPLY_NOW); });
    // Qt emits this for changes made in code as well as for clicks, hence the m_bSwitching test.
    QObject::connect(m_pTabs, &QTabWidget::currentChanged, dlg, [this](int index) {
        if (!m_bSwitching)
            Activate(index);
    });
    return dlg;
}

void CPropertySheet::AddTab(CPropertyPage* page) {
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the first tab to an empty QTabWidget makes it current and emits currentChanged(0).
    // Unguarded, that would create and activate page 0 even when the sheet is to start on page 2.
    m_bSwitching = true;
    m_pTabs->addTab(holder, win::ToQString(page->GetCaption().str()));
    m_bSwitching = false;
}

BOOL CPropertySheet::Build(QWidget* host) {
    if (m_hWnd || m_pages.empty())
        return FALSE;
    m_pHost = host;
    m_bEnded = false;
    // With no page active, the Activate call below neither asks an old page for leave nor returns
    // early when the start index is 0.
    m_nActive = -1;
    if (!CWnd::Create(nullptr, m_strCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU, RECT{}, nullptr,
                      0))
        return FALSE;
    for (CPropertyPage* p : m_pages)
        AddTab(p);
    // An out-of-range start page falls back to the first: with 3 pages, 2 opens the last one and 3
    // opens page 0.
    int start = m_nStartPage < m_pages.size() ? int(m_nStartPage) : 0;
    if (!Activate(start)) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

// Makes page `index` the shown one, creating its window if needed. The order matters: the old page
// is asked first, and after a click Qt has already moved to the new tab, so a refusal has to move
// it back.
bool CPropertySheet::Activate(int index) {
    if (!m_pTabs || index < 0 || index >= GetPageCount())
        return false;
    if (index == m_nActive)
        return true;
    if (m_nActive >= 0) {
        CPropertyPage* old = m_pages[size_t(m_nActive)];
        if (old->GetSafeHwnd() && !old->OnKillActive()) {
            m_bSwitching = true;
            m_pTabs->setCurrentIndex(m_nActive);  // refused: the page stays
            m_bSwitching = false;
            return false;
        }
    }
    CPropertyPage* page = m_pages[size_t(index)];
    QWidget* holder = m_pTabs->widget(index);
    if (!page->GetSafeHwnd()) {
        // Set for each new window, not just once per page object, because a sheet that is shown
        // again creates its pages' windows anew. OnSetActive then skips one reload.
        page->m_bFirstSetActive = true;
        if (!page->CreateFromTemplate(holder))
            return false;
        holder->layout()->addWidget(page->GetWidget());
        page->GetWidget()->show();
    }
    // Set before OnSetActive, so that a page asking for the active page there gets itself.
    m_nActive = index;
    m_bSwitching = true;
    m_pTabs->setCurrentIndex(index);
    m_bSwitching = false;
    page->OnSetActive();
    return true;
}

void CPropertySheet::AddPage(CPropertyPage* page) {
    // Null pages and pages already in the sheet are ignored, so a page has a single index.
    if (!page || GetPageIndex(page) >= 0)
        return;
    page->m_pSheet = this;
    m_pages.push_back(page);
    // Before the window exists the page is only listed; Build adds its tab later.
    if (m_pTabs && m_hWnd)
        AddTab(page);
}

void CPropertySheet::RemovePage(CPropertyPage* page) {
    // A page not in the sheet gives index -1, which the overload below ignores.
    RemovePage(GetPageIndex(page));
}

void CPropertySheet::RemovePage(int index) {
    if (index < 0 || index >= GetPageCount())
        return;
    CPropertyPage* page = m_pages[size_t(index)];
    // The page's window goes before its holder, which contains it.
    if (page->GetSafeHwnd())
        page->DestroyWindow();
    page->m_pSheet = nullptr;
    page->m_bModified = false;
    m_pages.erase(m_pages.begin() + index);
    if (!m_pTabs || !m_hWnd)
        return;
    // Fetched now because removeTab takes the widget out of the tabs without deleting it, after
    // which the index no longer leads to it.
    QWidget* holder = m_pTabs->widget(index);
    m_bSwitching = true;
    m_pTabs->removeTab(index);
    m_bSwitching = false;
    // Deferred, since the removal may have been asked for by code still running inside an event of
    // a widget in this holder.
    holder->deleteLater();
    // The same page stays shown under a lower index: with page 2 active, removing page 0 makes it
    // page 1.
    if (index < m_nActive) {
        --m_nActive;
    } else if (index == m_nActive) {
        // The shown page went: show its neighbour, as the platform does.
        m_nActive = -1;
        // Removing shown page 2 activates page 1; removing shown page 0 activates the page that
        // has moved into its place.
        if (!m_pages.empty())
            Activate(index > 0 ? index - 1 : 0);
    }
    UpdateApply();
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? m_pages[size_t(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i] == page)
            return int(i);
    return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const {
    // Before the window exists, the answer is the page the sheet would start on, or null if that
    // index is out of range.
    if (m_hWnd)
        return GetPage(m_nActive);
    return GetPage(int(m_nStartPage));
}

BOOL CPropertySheet::SetActivePage(int index) {
    // Without a window this only picks the start page for the next Build.
    if (!m_hWnd) {
        if (index < 0 || index >= GetPageCount())
            return FALSE;
        m_nStartPage = UINT(index);
        return TRUE;
    }
    return Activate(index) ? TRUE : FALSE;
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page) {
    return SetActivePage(GetPageIndex(page));
}

void CPropertySheet::SetTitle(LPCSTR caption) {
    m_strCaption = caption;
    if (m_pWidget)
        m_pWidget->setWindowTitle(win::ToQString(m_strCaption.str()));
}

INT_PTR CPropertySheet::DoModal() {
    if (m_hWnd)
        return -1;
    // Set before Build because a page may already call EndDialog while it is being activated, and
    // EndDialog acts on this flag.
    m_bModal = true;
    m_nModalResult = -1;
    if (!Build(CDialog::HostFor(m_pParentWnd))) {
        m_bModal = false;
        return -1;
    }
    // If a page ended the sheet during Build, exec would wait for an end that has already come, so
    // the loop is skipped.
    if (!m_bEnded) {
        if (auto* dlg = qobject_cast<QDialog*>(m_pWidget)) {
            // This callback ends the sheet directly: the pages get neither OnQueryCancel nor
            // OnReset.
            win::ModalLoop loop([this] { EndDialog(IDCANCEL); });
            dlg->setWindowModality(Qt::ApplicationModal);
            dlg->exec();
        }
    }
    // Copied before the window is destroyed, so handlers that run during destruction cannot change
    // the answer.
    int result = m_nModalResult;
    m_bModal = false;
    if (m_hWnd)
        DestroyWindow();
    return result;
}

BOOL CPropertySheet::Create(CWnd* parent, DWORD, DWORD) {
    m_pParentWnd = parent;
    m_bModal = false;
    if (!Build(CDialog::HostFor(parent)))
        return FALSE;
    m_pWidget->show();
    return TRUE;
}

void CPropertySheet::EndDialog(int result) {
    m_nModalResult = result;
    m_bEnded = true;
    if (!m_pWidget)
        return;
    auto* dlg = dynamic_cast<win::DialogWidget*>(m_pWidget);
    // A modal sheet leaves its loop and DoModal destroys the window. A modeless one is only
    // hidden; its window stays until DestroyWindow.
    if (m_bModal && dlg)
        dlg->Finish(result);
    else
        m_pWidget->hide();
}

BOOL CPropertySheet::PressButton(int button) {
    UINT id = button == PSBTN_OK         ? UINT(IDOK)
              : button == PSBTN_CANCEL   ? UINT(IDCANCEL)
              : button == PSBTN_APPLYNOW ? ID_APPLY_NOW
                                         : 0;
    // An unknown button has mapped to 0, so nothing is sent.
    if (!id || !m_hWnd)
        return FALSE;
    ::SendMessage(m_hWnd, WM_COMMAND, id, 0);
    return TRUE;
}

bool CPropertySheet::ApplyAll() {
    // Only the shown page is asked here; the others were asked when the user left them.
    if (CPropertyPage* active = GetPage(m_nActive); active && active->GetSafeHwnd())
        if (!active->OnKillActive())
            return false;
    // A page's OnApply may add or remove pages: each page still in the sheet, with a window,
    // gets its turn in the original order.
    std::vector<CPropertyPage*> pages = m_pages;
    for (CPropertyPage* p : pages) {
        // The index test compares pointers without following them and comes first, so a page
        // deleted by an earlier OnApply is skipped untouched.
        if (GetPageIndex(p) < 0 || !p->GetSafeHwnd())
            continue;
        // With pages A, B and C, a refusal by B leaves A applied, brings B forward and never
        // reaches C; the sheet stays open.
        if (!p->OnApply()) {
            Activate(GetPageIndex(p));
            return false;
        }
        p->m_bModified = false;
    }
    UpdateApply();
    return true;
}

void CPropertySheet::OnSheetOK() {
    if (ApplyAll())
        EndDialog(IDOK);
}

void CPropertySheet::OnSheetCancel() {
    // Only the shown page can veto Cancel, and it does so before any page is reset.
    if (CPropertyPage* active = GetPage(m_nActive); active && active->GetSafeHwnd())
        if (!active->OnQueryCancel())
            return;
    // A copy, as in ApplyAll, because OnReset may change the list.
    std::vector<CPropertyPage*> pages = m_pages;
    for (CPropertyPage* p : pages)
        if (GetPageIndex(p) >= 0 && p->GetSafeHwnd())
            p->OnReset();
    EndDialog(IDCANCEL);
}

void CPropertySheet::OnSheetApply() {
    ApplyAll();
}

void CPropertySheet::PageModified() {
    UpdateApply();
}

void CPropertySheet::UpdateApply() {
    // There is no button before the window is made or after OnDestroy.
    if (!m_pApply)
        return;
    bool any = false;
    for (CPropertyPage* p : m_pages)
        any = any || p->m_bModified;
    m_pApply->setEnabled(any);
}

BOOL CPropertySheet::OnCommandTable(UINT id, int code, CCmdUI* cmdUI) {
    static const win::CommandEntry<CPropertySheet> table[] = {
        win::OnCommand<CPropertySheet>(IDOK, &CPropertySheet::OnSheetOK),
        win::OnCommand<CPropertySheet>(IDCANCEL, &CPropertySheet::OnSheetCancel),
        win::OnCommand<CPropertySheet>(ID_APPLY_NOW, &CPropertySheet::OnSheetApply),
    };
    return win::DispatchCommand<CPropertySheet>(this, table, id, code, cmdUI) ||
           CWnd::OnCommandTable(id, code, cmdUI);
}

// Closing takes the same route as Cancel, so the shown page can refuse it too.
void CPropertySheet::OnClose() {
    ::SendMessage(m_hWnd, WM_COMMAND, WPARAM(IDCANCEL), 0);
}

void CPropertySheet::OnDestroy() {
    // The pages' windows go first, while the sheet's widget still holds them.
    for (CPropertyPage* p : m_pages)
        if (p->GetSafeHwnd())
            p->DestroyWindow();
    // These widgets die with the sheet's widget. AddPage, RemovePage, Activate and UpdateApply
    // test the pointers, so they must not be left dangling.
    m_pTabs = nullptr;
    m_pApply = nullptr;
    m_nActive = -1;
    CWnd::OnDestroy();
}
