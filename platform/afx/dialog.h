// Dialogs from templates. A template is a Qt Designer form, dialogs/<id>.ui in the resource
// library; each widget with a "ctrlId" property is a control of that id, wrapped in the control
// class of its kind (controls.h) so that GetDlgItem finds it. Radio buttons form a group with
// the radio buttons after them that share their container (or their QButtonGroup); a radio
// button whose "group" property is true starts a new group.
//
// DoModal runs the dialog in a nested loop and returns EndDialog's value (IDOK, IDCANCEL, ...)
// or -1 when the template is missing; Create makes a modeless one. Controls report to the
// dialog as WM_COMMAND / WM_HSCROLL / WM_VSCROLL; the buttons IDOK and IDCANCEL, Enter, Escape
// and closing the window reach OnOK and OnCancel.
//
// Dialog data exchange: DoDataExchange lists DDX_ / DDV_ calls, UpdateData runs them in either
// direction. A value the user entered that does not parse or lies out of range is refused with
// a message box; the focus goes back to its control and UpdateData returns FALSE, so OnOK
// leaves the dialog open.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/afx/controls.h"
#include "platform/afx/msgbox.h"
#include "platform/afx/wnd.h"

class CDialog;

class CDataExchange {
  public:
    CDataExchange(CDialog* dialog, BOOL saveAndValidate);

    // The control `id` that the next DDV_ refers to, or null (logged) when there is none.
    CWnd* PrepareCtrl(int id);
    CWnd* PrepareEditCtrl(int id);
    // Refuses the exchange: the focus goes to the last prepared control. Does not return.
    [[noreturn]] void Fail();

    BOOL m_bSaveAndValidate;
    CDialog* m_pDlgWnd;
    UINT m_idLastControl = 0;
    BOOL m_bEditLastControl = FALSE;
};

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)

  public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    using CWnd::Create;
    // Runs the dialog modally; the parent (null: the main window) is disabled meanwhile.
    virtual INT_PTR DoModal();
    // Makes and shows a modeless dialog (null parent: the main window owns it).
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    // Ends a modal dialog with `result`; hides a modeless one.
    void EndDialog(int result);

    // FALSE when a value the user entered was refused.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // Controls by id.
    void SetDlgItemText(int id, LPCSTR text);
    int GetDlgItemText(int id, CString& text) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    // Checks `check` and clears the other buttons with ids first..last.
    void CheckRadioButton(int first, int last, int check);
    // The first checked button among ids first..last, or 0.
    int GetCheckedRadioButton(int first, int last) const;
    void GotoDlgCtrl(CWnd* control);
    // The radio buttons of the group that starts with control `firstId`, in order.
    std::vector<CButton*> RadioGroup(UINT firstId) const;

    UINT GetTemplateId() const { return m_nIDTemplate; }
    BOOL IsModal() const { return m_bModal; }

    // The widget a dialog with this parent (null: the main window) is owned by.
    static QWidget* HostFor(CWnd* parent);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

  protected:
    virtual void DoDataExchange(CDataExchange* dx);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommandTable(UINT id, int code, CCmdUI* cmdUI) override;
    void OnClose() override;
    QWidget* CreateWidget(QWidget* parent) override;

    // Makes the window inside `host` (null: a top-level dialog), loads the template into it,
    // sends WM_INITDIALOG. FALSE (and no window) when the template is missing or unreadable.
    BOOL CreateFromTemplate(QWidget* host);

    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;
    int m_nModalResult = -1;
    bool m_bModal = false;
    bool m_bEnded = false;
    QWidget* m_pHost = nullptr;  // where CreateWidget puts the window

  private:
    bool LoadTemplate(const std::string& path);
    std::vector<std::unique_ptr<CWnd>> m_controls;  // the wrappers of the template's controls
};

// ---- Data exchange -----------------------------------------------------------------------------

void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
// The index of the checked button in the radio group that starts with `firstId` (-1: none).
void DDX_Radio(CDataExchange* dx, int firstId, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_LBIndex(CDataExchange* dx, int id, int& index);
// Binds `control` to the dialog's control `id` (once).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue);
void DDV_MinMaxLong(CDataExchange* dx, long value, long minValue, long maxValue);
void DDV_MinMaxDouble(CDataExchange* dx, double value, double minValue, double maxValue);
// Limits the last edit to `maxChars` when loading; refuses a longer text when saving.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars);

namespace win {

// Templates are looked for in `folder` (<folder>/<id>.ui) before the resource library; "" turns
// that off. Tests only.
void SetDialogTemplateFolder(const std::string& folder);
// The path of template `id` (a file or a Qt resource), or "" when there is none.
std::string DialogTemplatePath(UINT id);
// The caption a template gives its window (its windowTitle), or "".
std::string DialogTemplateCaption(UINT id);

// Strict number parsing as the data exchange does it (blanks around allowed, nothing else).
bool ParseInt(const std::string& text, long long minValue, long long maxValue, long long* out);
bool ParseDouble(const std::string& text, double* out);

}  // namespace win
