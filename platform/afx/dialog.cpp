/*
 * Runs dialogs built from form templates and moves values between their controls and program
 * variables. CreateFromTemplate makes the window, has LoadTemplate fill it and wrap its numbered
 * widgets, then sends WM_INITDIALOG, whose default handler loads the controls through UpdateData.
 * DoModal adds a nested event loop to this, while Create just shows the window; EndDialog closes
 * either kind. During an exchange the DDX_ and DDV_ functions share one CDataExchange, which holds
 * the direction and the last prepared control, so a range or length check belongs directly after
 * the transfer of its value. A refusal unwinds to UpdateData as an exception.
 */
#include "platform/afx/dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QUiLoader>
#include <QXmlStreamReader>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "platform/afx/dialog_widget.h"
#include "platform/afx/qt_bridge.h"
#include "platform/afx/resource.h"
#include "platform/afx/win_app.h"
#include "platform/win/debug.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

namespace {

// Guards `templateFolder`, which is both written and read under this lock.
std::mutex folderLock;
std::string templateFolder;

// Thrown by CDataExchange::Fail, caught by UpdateData.
struct DataExchangeFailure {};

// Loads a form into a widget that exists already (the dialog's own).
class TemplateLoader : public QUiLoader {
  public:
    explicit TemplateLoader(QWidget* root) : m_root(root) {}
    // The first request without a parent is for the form's top widget and gets the dialog's own
    // window, whatever class the form names. `m_root` is then cleared, so later requests build new
    // widgets as usual.
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override {
        if (!parent && m_root) {
            QWidget* root = m_root;
            m_root = nullptr;
            root->setObjectName(name);
            return root;
        }
        return QUiLoader::createWidget(className, parent, name);
    }

  private:
    QWidget* m_root;
};

// Text made only of blanks gives "", which both number parsers reject.
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// The platform's standard refusals.
void Refuse(CDataExchange* dx, const std::string& text) {
    // The box comes first because Fail throws: the user reads the message, and only then does the
    // focus move to the control. Code after a call to Refuse does not run.
    AfxMessageBox(text.c_str(), MB_ICONEXCLAMATION);
    dx->Fail();
}

CString ControlText(CWnd* control) {
    return control ? control->GetWindowText() : CString();
}

}  // namespace

namespace win {

void SetDialogTemplateFolder(const std::string& folder) {
    std::lock_guard<std::mutex> g(folderLock);
    templateFolder = folder;
}

// The override folder is tried first: with folder "forms" and id 130 the candidate is
// "forms/130.ui". If that does not exist, the resource library is asked, after the lock is
// released.
std::string DialogTemplatePath(UINT id) {
    {
        std::lock_guard<std::mutex> g(folderLock);
        if (!templateFolder.empty()) {
            std::string path = templateFolder + "/" + std::to_string(id) + ".ui";
            if (QFileInfo::exists(QString::fromStdString(path)))
                return path;
        }
    }
    return ResourcePath("dialogs", id, ".ui");
}

std::string DialogTemplateCaption(UINT id) {
    std::string path = DialogTemplatePath(id);
    QFile f(QString::fromStdString(path));
    if (path.empty() || !f.open(QIODevice::ReadOnly))
        return "";
    // The form is read as a stream, without building any widgets, so a caption can be had without
    // creating the dialog.
    QXmlStreamReader xml(&f);
    // The first windowTitle property in the form belongs to its top widget.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("property") ||
            xml.attributes().value(QLatin1String("name")) != QLatin1String("windowTitle"))
            continue;
        while (xml.readNextStartElement())
            if (xml.name() == QLatin1String("string"))
                return FromQString(xml.readElementText());
        // Ends the search even when the property holds no string, so that a child widget's title
        // is not taken for the dialog's.
        return "";
    }
    return "";
}

// Accepts an optional sign followed by decimal digits, so " +12 " gives 12 while "-", "1 2" and
// "12a" fail. `out` is written only on success.
bool ParseInt(const std::string& text, long long minValue, long long maxValue, long long* out) {
    std::string t = Trim(text);
    if (t.empty())
        return false;
    size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    if (i == t.size() || t.find_first_not_of("0123456789", i) != std::string::npos)
        return false;
    // strtoll reports overflow through errno but does not reset it on success, so a stale ERANGE
    // would refuse a good number.
    errno = 0;
    long long v = std::strtoll(t.c_str(), nullptr, 10);
    if (errno == ERANGE || v < minValue || v > maxValue)
        return false;
    *out = v;
    return true;
}

bool ParseDouble(const std::string& text, double* out) {
    std::string t = Trim(text);
    if (t.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(t.c_str(), &end);
    // The whole text must be consumed: "1.5x" stops after three of four characters and fails. The
    // finite test is needed because strtod also accepts words such as "inf" and "nan".
    if (errno == ERANGE || end != t.c_str() + t.size() || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

}  // namespace win

// ---- CDataExchange -----------------------------------------------------------------------------

CDataExchange::CDataExchange(CDialog* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

// Records the control for Fail and for the DDV_ functions. When the control is missing the earlier
// record stays as it was, so callers return at once on null.
CWnd* CDataExchange::PrepareCtrl(int id) {
    CWnd* c = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(UINT(id)) : nullptr;
    if (!c) {
        win::DebugPrintf("dialog %u has no control %d", m_pDlgWnd ? m_pDlgWnd->GetTemplateId() : 0,
                         id);
        return nullptr;
    }
    m_idLastControl = UINT(id);
    // Cleared on each call, so a check box or list prepared after an edit field is not treated as
    // an edit by Fail.
    m_bEditLastControl = FALSE;
    return c;
}

// The flag is set after PrepareCtrl, which clears it.
CWnd* CDataExchange::PrepareEditCtrl(int id) {
    CWnd* c = PrepareCtrl(id);
    if (c)
        m_bEditLastControl = TRUE;
    return c;
}

// Focus moves only when saving, and an edit field also gets its whole text selected so that typing
// replaces the refused entry. The throw skips the rest of DoDataExchange, which must therefore run
// under UpdateData, where the exception is caught.
void CDataExchange::Fail() {
    if (m_bSaveAndValidate && m_pDlgWnd && m_idLastControl) {
        if (CWnd* c = m_pDlgWnd->GetDlgItem(m_idLastControl)) {
            c->SetFocus();
            if (m_bEditLastControl)
                if (auto* e = dynamic_cast<CEdit*>(c))
                    e->SetSel(0, -1);
        }
    }
    throw DataExchangeFailure{};
}

// ---- CDialog -----------------------------------------------------------------------------------

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

// The window has to go while this is still a CDialog, because its WindowProc does the cleanup of
// the controls. Overrides in derived classes no longer take part at this point.
CDialog::~CDialog() {
    if (m_hWnd)
        DestroyWindow();
}

// The parent argument is ignored. The owner comes from `m_pHost`, which CreateFromTemplate sets
// before it calls CWnd::Create.
QWidget* CDialog::CreateWidget(QWidget*) {
    return new win::DialogWidget(this, m_pHost);
}

// Goes up to the top-level window, so a parent that is itself a control inside a window still
// yields that window. The result is null when there is neither a parent nor a main window.
QWidget* CDialog::HostFor(CWnd* parent) {
    if (!parent)
        parent = AfxGetMainWnd();
    QWidget* w = parent ? parent->GetWidget() : nullptr;
    return w ? w->window() : nullptr;
}

bool CDialog::LoadTemplate(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    TemplateLoader loader(m_pWidget);
    // With a null parent the loader hands back the dialog's own widget as the root. Any other
    // result, null included, means that the form did not load into it.
    QWidget* root = loader.load(&file, nullptr);
    if (root != m_pWidget) {
        win::DebugPrintf("dialog template %s: %s", path.c_str(),
                         loader.errorString().toLocal8Bit().constData());
        delete root;
        return false;
    }
    QPushButton* okButton = nullptr;
    bool hasDefault = false;
    for (QWidget* w : m_pWidget->findChildren<QWidget*>()) {
        QVariant v = w->property("ctrlId");
        bool ok = false;
        UINT id = v.isValid() ? v.toUInt(&ok) : 0;
        // Skips widgets without a numeric "ctrlId", and those that already have a CWnd, so no
        // widget is wrapped twice.
        if (!ok || CWnd::FromWidget(w))
            continue;
        std::unique_ptr<CWnd> control(win::NewControlFor(w));
        control->AttachWidget(w, id);
        win::WireNotifications(w, id, m_hWnd);
        // The dialog owns these wrappers until WM_NCDESTROY, so a pointer from GetDlgItem must not
        // be kept beyond the window's life.
        m_controls.push_back(std::move(control));
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            hasDefault = hasDefault || b->isDefault();
            if (id == UINT(IDOK))
                okButton = b;
        }
    }
    // Enter presses the default button; on the platform that is OK unless a template says.
    if (okButton && !hasDefault && qobject_cast<QDialog*>(m_pWidget))
        okButton->setDefault(true);
    return true;
}

// Finds the template before making a window, so a missing one leaves nothing to undo. The controls
// are wrapped before WM_INITDIALOG is sent, which lets OnInitDialog reach them by id.
BOOL CDialog::CreateFromTemplate(QWidget* host) {
    if (m_hWnd)
        return FALSE;
    std::string path = win::DialogTemplatePath(m_nIDTemplate);
    if (path.empty()) {
        win::DebugPrintf("dialog template %u is missing", m_nIDTemplate);
        return FALSE;
    }
    m_pHost = host;
    // Reset before WM_INITDIALOG, since OnInitDialog may already call EndDialog and the callers
    // test this flag afterwards.
    m_bEnded = false;
    if (!CWnd::Create(nullptr, nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU, RECT{}, nullptr, 0))
        return FALSE;
    if (!LoadTemplate(path)) {
        DestroyWindow();
        return FALSE;
    }
    ::SendMessage(m_hWnd, WM_INITDIALOG, 0, 0);
    // The handler may have destroyed the window, so success is judged by whether it still exists.
    return m_hWnd != nullptr;
}

// Returns -1 when the dialog already has a window or cannot be created. Otherwise the loop runs
// until EndDialog, and the window is destroyed before returning, so the same object can be run
// again.
INT_PTR CDialog::DoModal() {
    if (m_hWnd)
        return -1;
    m_bModal = true;
    m_nModalResult = -1;
    if (!CreateFromTemplate(HostFor(m_pParentWnd))) {
        m_bModal = false;
        return -1;
    }
    // A dialog ended from within OnInitDialog is never shown, and its result is still returned.
    if (!m_bEnded) {
        if (auto* dlg = qobject_cast<QDialog*>(m_pWidget)) {
            win::ModalLoop loop([this] { EndDialog(IDCANCEL); });
            dlg->setWindowModality(Qt::ApplicationModal);
            dlg->exec();
            // Hiding a dialog ends Qt's loop, but on the platform a hidden modal dialog runs on
            // until it is ended: one that hid while it ran another and is shown again goes on.
            while (!m_bEnded && m_pWidget == dlg && dlg->isVisible())
                dlg->exec();
        }
    }
    // Kept in a local because destroying the window runs handlers that may change the member or
    // delete the object.
    int result = m_nModalResult;
    m_bModal = false;
    if (m_hWnd)
        DestroyWindow();
    return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    m_nIDTemplate = templateId;
    m_pParentWnd = parent;
    m_bModal = false;
    if (!CreateFromTemplate(HostFor(parent)))
        return FALSE;
    // A dialog that ended itself during initialisation stays hidden, yet Create still reports
    // success because the window exists.
    if (m_pWidget && !m_bEnded)
        m_pWidget->show();
    return TRUE;
}

// Only records the result and closes or hides the window; it does not destroy it. DoModal destroys
// its window once the loop is over, while a modeless dialog keeps its window, hidden, until
// DestroyWindow is called.
void CDialog::EndDialog(int result) {
    m_nModalResult = result;
    m_bEnded = true;
    if (!m_pWidget)
        return;
    auto* dlg = dynamic_cast<win::DialogWidget*>(m_pWidget);
    if (m_bModal && dlg) {
        dlg->Finish(result);
    } else {
        m_pWidget->hide();
    }
}

// Values transferred before a refusal keep their new contents, because nothing is rolled back.
// Only the exchange's own exception is caught, and others pass through.
BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const DataExchangeFailure&) {
        return FALSE;
    }
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

// An override that does not call this version must call UpdateData(FALSE) itself, or the controls
// do not receive the variables' values.
BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE))
        return;  // refused: the dialog stays open
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::OnClose() {
    // The close box is Cancel, as the platform's dialog procedure has it.
    ::SendMessage(m_hWnd, WM_COMMAND, WPARAM(IDCANCEL), 0);
}

// On WM_DESTROY the base class runs first and the controls' windows follow. The wrappers
// themselves live on until WM_NCDESTROY, so they still exist while their windows are being
// destroyed.
LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog();
        case WM_DESTROY: {
            LRESULT r = CWnd::WindowProc(message, wParam, lParam);
            // The controls' windows go with the dialog's, also those bound to members, so a
            // member is free to be bound again by the next run.
            if (m_pWidget)
                for (QWidget* w : m_pWidget->findChildren<QWidget*>())
                    if (CWnd* c = CWnd::FromWidget(w); c && !dynamic_cast<win::BridgeBase*>(w))
                        c->DestroyWindow();
            return r;
        }
        case WM_NCDESTROY:
            m_controls.clear();  // PostNcDestroy may delete this
            return CWnd::WindowProc(message, wParam, lParam);
        default:
            return CWnd::WindowProc(message, wParam, lParam);
    }
}

// The entries point at virtual methods, so an OnOK or OnCancel overridden in a derived dialog is
// the one called. Ids not in the table go on to CWnd.
BOOL CDialog::OnCommandTable(UINT id, int code, CCmdUI* cmdUI) {
    static const win::CommandEntry<CDialog> table[] = {
        win::OnCommand<CDialog>(IDOK, &CDialog::OnOK),
        win::OnCommand<CDialog>(IDCANCEL, &CDialog::OnCancel),
    };
    return win::DispatchCommand<CDialog>(this, table, id, code, cmdUI) ||
           CWnd::OnCommandTable(id, code, cmdUI);
}

// ---- Controls by id ----------------------------------------------------------------------------

void CDialog::SetDlgItemText(int id, LPCSTR text) {
    if (CWnd* c = GetDlgItem(UINT(id)))
        c->SetWindowText(text);
}

// A missing control yields an empty text and length 0, the same as an empty control.
int CDialog::GetDlgItemText(int id, CString& text) const {
    CWnd* c = GetDlgItem(UINT(id));
    text = ControlText(c);
    return text.GetLength();
}

// The flag decides how the same bits are read: 4294967295 is written as "-1" when signed and as
// "4294967295" otherwise.
void CDialog::SetDlgItemInt(int id, UINT value, BOOL isSigned) {
    std::string s = isSigned ? std::to_string(int(value)) : std::to_string(value);
    SetDlgItemText(id, s.c_str());
}

// Text that does not parse gives 0, so only `translated` tells it from a real 0. A signed "-5"
// comes back as 4294967291 and has to be cast to int by the caller.
UINT CDialog::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
    CString text;
    GetDlgItemText(id, text);
    long long v = 0;
    bool ok = isSigned ? win::ParseInt(text.str(), INT32_MIN, INT32_MAX, &v)
                       : win::ParseInt(text.str(), 0, UINT32_MAX, &v);
    if (translated)
        *translated = ok ? TRUE : FALSE;
    return ok ? UINT(v) : 0;
}

// Does nothing when the id is missing or is not a button.
void CDialog::CheckDlgButton(int id, UINT check) {
    if (auto* b = dynamic_cast<CButton*>(GetDlgItem(UINT(id))))
        b->SetCheck(int(check));
}

UINT CDialog::IsDlgButtonChecked(int id) const {
    auto* b = dynamic_cast<CButton*>(GetDlgItem(UINT(id)));
    return b ? UINT(b->GetCheck()) : 0;
}

// `check` is set even if it lies outside first..last. Ids in the range that have no button are
// passed over, so gaps in the numbering do no harm.
void CDialog::CheckRadioButton(int first, int last, int check) {
    // Clear first, so that Qt's exclusive groups accept the new check.
    for (int id = first; id <= last; ++id)
        if (id != check)
            CheckDlgButton(id, BST_UNCHECKED);
    CheckDlgButton(check, BST_CHECKED);
}

int CDialog::GetCheckedRadioButton(int first, int last) const {
    for (int id = first; id <= last; ++id)
        if (IsDlgButtonChecked(id) == BST_CHECKED)
            return id;
    return 0;
}

void CDialog::GotoDlgCtrl(CWnd* control) {
    if (control)
        control->SetFocus();
}

// Walks the radio buttons in the order of the widget tree, ignoring those before the first. With
// buttons 10 to 13 in one container and "group" true on 12, starting at 10 gives 10 and 11, and
// starting at 12 gives 12 and 13. The result is empty when `firstId` is not a radio button.
std::vector<CButton*> CDialog::RadioGroup(UINT firstId) const {
    std::vector<CButton*> group;
    CWnd* first = GetDlgItem(firstId);
    auto* firstRadio = first ? qobject_cast<QRadioButton*>(first->GetWidget()) : nullptr;
    if (!firstRadio || !m_pWidget)
        return group;
    QButtonGroup* buttonGroup = firstRadio->group();
    bool started = false;
    for (QRadioButton* r : m_pWidget->findChildren<QRadioButton*>()) {
        // The first button is taken before its "group" property is looked at, since there the
        // property marks the start of this group and not its end.
        if (r == firstRadio) {
            started = true;
        } else if (!started) {
            continue;
        } else if (buttonGroup ? r->group() != buttonGroup
                               : r->parentWidget() != firstRadio->parentWidget()) {
            continue;
        } else if (r->property("group").toBool()) {
            break;
        }
        // Buttons without a CButton wrapper are left out, so they do not count in the positions
        // DDX_Radio uses.
        if (auto* b = dynamic_cast<CButton*>(CWnd::FromWidget(r)))
            group.push_back(b);
    }
    return group;
}

// ---- DDX / DDV ---------------------------------------------------------------------------------

namespace {

// Shared by the integer versions of DDX_Text. Loading writes the value in decimal; saving parses
// it within lo..hi. Refuse throws, so a refused entry leaves `value` unchanged.
template <class T>
void ExchangeInteger(CDataExchange* dx, int id, T& value, long long lo, long long hi,
                     const char* prompt) {
    CWnd* c = dx->PrepareEditCtrl(id);
    if (!c)
        return;
    if (!dx->m_bSaveAndValidate) {
        c->SetWindowText(std::to_string(value).c_str());
        return;
    }
    long long v = 0;
    if (!win::ParseInt(c->GetWindowText().str(), lo, hi, &v))
        Refuse(dx, prompt);
    // The cast loses nothing as long as the caller's lo and hi fit in T.
    value = T(v);
}

}  // namespace

void DDX_Text(CDataExchange* dx, int id, int& value) {
    ExchangeInteger(dx, id, value, INT32_MIN, INT32_MAX, "Enter a whole number.");
}

void DDX_Text(CDataExchange* dx, int id, UINT& value) {
    ExchangeInteger(dx, id, value, 0, UINT32_MAX, "Enter a whole number of 0 or more.");
}

// Entries are held to the 32-bit range, the width of long on Windows, even where long is wider.
void DDX_Text(CDataExchange* dx, int id, long& value) {
    ExchangeInteger(dx, id, value, INT32_MIN, INT32_MAX, "Enter a whole number.");
}

void DDX_Text(CDataExchange* dx, int id, double& value) {
    CWnd* c = dx->PrepareEditCtrl(id);
    if (!c)
        return;
    if (!dx->m_bSaveAndValidate) {
        CString s;
        // Fifteen significant digits keep a typed decimal readable: 0.1 appears as "0.1", where
        // seventeen digits would give 0.10000000000000001.
        s.Format("%.15g", value);
        c->SetWindowText(s);
        return;
    }
    double v = 0;
    if (!win::ParseDouble(c->GetWindowText().str(), &v))
        Refuse(dx, "Enter a number.");
    value = v;
}

// Any text is accepted. The control is still prepared as an edit, so that a following DDV_MaxChars
// can find it and select its text on refusal.
void DDX_Text(CDataExchange* dx, int id, CString& value) {
    CWnd* c = dx->PrepareEditCtrl(id);
    if (!c)
        return;
    if (dx->m_bSaveAndValidate)
        value = c->GetWindowText();
    else
        c->SetWindowText(value);
}

// A control that is not a button is skipped, leaving `value` as it was.
void DDX_Check(CDataExchange* dx, int id, int& value) {
    auto* b = dynamic_cast<CButton*>(dx->PrepareCtrl(id));
    if (!b)
        return;
    if (dx->m_bSaveAndValidate)
        value = b->GetCheck();
    else
        b->SetCheck(value);
}

// `value` is a position in the group, not a control id: with buttons 10, 11 and 12 and the last
// one checked, saving gives 2. A successful PrepareCtrl also guarantees that the dialog pointer
// used below is not null.
void DDX_Radio(CDataExchange* dx, int firstId, int& value) {
    if (!dx->PrepareCtrl(firstId))
        return;
    std::vector<CButton*> group = dx->m_pDlgWnd->RadioGroup(UINT(firstId));
    if (dx->m_bSaveAndValidate) {
        value = -1;
        for (size_t i = 0; i < group.size(); ++i)
            if (group[i]->GetCheck() == BST_CHECKED) {
                value = int(i);
                break;
            }
        return;
    }
    // The others are cleared before the chosen one is checked, in the same order as
    // CheckRadioButton. A value outside the group, such as -1, checks none.
    for (size_t i = 0; i < group.size(); ++i)
        if (int(i) != value)
            group[i]->SetCheck(BST_UNCHECKED);
    if (value >= 0 && size_t(value) < group.size())
        group[size_t(value)]->SetCheck(BST_CHECKED);
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
    auto* c = dynamic_cast<CComboBox*>(dx->PrepareCtrl(id));
    if (!c)
        return;
    if (dx->m_bSaveAndValidate)
        index = c->GetCurSel();
    else
        c->SetCurSel(index);
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index) {
    auto* l = dynamic_cast<CListBox*>(dx->PrepareCtrl(id));
    if (!l)
        return;
    if (dx->m_bSaveAndValidate)
        index = l->GetCurSel();
    else
        l->SetCurSel(index);
}

// Runs on every exchange, so the early return keeps a bound control from being attached again. It
// does not prepare the control, so a DDV_ call placed after it would refer to an earlier one.
void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    if (control.GetSafeHwnd())
        return;
    if (!control.SubclassDlgItem(UINT(id), dx->m_pDlgWnd))
        win::DebugPrintf("DDX_Control: no control %d", id);
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue) {
    DDV_MinMaxLong(dx, value, minValue, maxValue);
}

// Both limits are allowed values, and nothing is checked when loading. The variable already holds
// the entry by now, so after a refusal it can be out of range and the caller must heed
// UpdateData's FALSE.
void DDV_MinMaxLong(CDataExchange* dx, long value, long minValue, long maxValue) {
    if (!dx->m_bSaveAndValidate || (value >= minValue && value <= maxValue))
        return;
    CString text;
    text.Format("Enter a whole number between %ld and %ld.", minValue, maxValue);
    Refuse(dx, text.str());
}

void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue) {
    if (!dx->m_bSaveAndValidate || (value >= minValue && value <= maxValue))
        return;
    CString text;
    text.Format("Enter a whole number between %u and %u.", minValue, maxValue);
    Refuse(dx, text.str());
}

// A NaN fails both comparisons and is therefore refused.
void DDV_MinMaxDouble(CDataExchange* dx, double value, double minValue, double maxValue) {
    if (!dx->m_bSaveAndValidate || (value >= minValue && value <= maxValue))
        return;
    CString text;
    text.Format("Enter a number between %g and %g.", minValue, maxValue);
    Refuse(dx, text.str());
}

// Loading relies on the last prepared control being the edit field of `value`, whose typing limit
// is set here. Saving checks the length in bytes, which equals characters in the system's 8-bit
// text: with a limit of 20, a text of 20 passes and one of 21 is refused.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars) {
    if (!dx->m_bSaveAndValidate) {
        if (auto* e = dynamic_cast<CEdit*>(dx->m_pDlgWnd->GetDlgItem(dx->m_idLastControl)))
            e->LimitText(maxChars);
        return;
    }
    if (value.GetLength() <= maxChars)
        return;
    CString text;
    text.Format("Enter no more than %d characters.", maxChars);
    Refuse(dx, text.str());
}
