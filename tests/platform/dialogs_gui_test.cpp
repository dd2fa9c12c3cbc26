// Dialogs from templates: controls found by id, data exchange both ways, the standard refusal,
// modal runs ended by the buttons, notifications reaching the dialog's handlers, and modeless
// dialogs that delete themselves.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include "platform/afx/controls.h"
#include "platform/afx/dialog.h"
#include "support/dialog_test_util.h"

namespace {

testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new dlgtest::GuiEnvironment);

// Gives null both for an id the dialog does not have and for a widget of another class, such as a
// list asked for as a QLineEdit.
template <class T = QWidget>
T* Widget(CWnd& dlg, UINT id) {
    CWnd* c = dlg.GetDlgItem(id);
    return c ? qobject_cast<T*>(c->GetWidget()) : nullptr;
}

// The dialog shared by these tests, on template 9001. Its public members are loaded into the
// controls when it opens and saved from them by OK, while its handlers write a line each to
// `events`, so a test can compare both the values and the order of notifications.
class ControlsDlg : public CDialog {
  public:
    ControlsDlg() : CDialog(9001) {}

    int hours = 1;
    int minutes = 2;
    CString name = "abc";
    int sound = 1;
    int mode = 4;  // the fifth radio button, 1033
    int choice = 0;
    int speed = 1;
    int pick = 2;
    // This object stands for control 1171 while the window lives and is released with it, which
    // lets one dialog object run twice.
    CButton test;  // bound by DDX_Control
    std::vector<std::string> events;
    int initCount = 0;

    BOOL OnInitDialog() override {
        ++initCount;
        // The rows have to exist before the data exchange selects by index: pick 2 needs a third
        // row to land on.
        auto* combo = static_cast<CComboBox*>(GetDlgItem(1269));
        for (const char* s : {"Slow", "Normal", "Fast"})
            combo->AddString(s);
        auto* list = static_cast<CListBox*>(GetDlgItem(1093));
        for (const char* s : {"one", "two", "three"}) {
            int row = list->AddString(s);
            // Item data is 101 plus the row, so the third row reports 103 and a handler that
            // confused data with index would show.
            list->SetItemData(row, 101 + DWORD_PTR(row));
        }
        auto* bar = static_cast<CScrollBar*>(GetDlgItem(1008));
        bar->SetScrollRange(1, 3);
        bar->SetScrollPos(2);
        return CDialog::OnInitDialog();
    }

  protected:
    void DoDataExchange(CDataExchange* dx) override {
        // Each DDV call comes directly after the DDX call for the same member. It is given no
        // control id, so a refusal can only point at the control exchanged last, and moving it
        // would put the focus on the wrong edit.
        DDX_Text(dx, 1232, hours);
        DDV_MinMaxInt(dx, hours, 0, 100);
        DDX_Text(dx, 1233, minutes);
        DDV_MinMaxInt(dx, minutes, 0, 59);
        DDX_Text(dx, 1160, name);
        DDV_MaxChars(dx, name, 5);
        DDX_Check(dx, 1014, sound);
        // Only the first button is named. The group is not a range of ids: index 4 is 1033, well
        // outside 1216 to 1219.
        DDX_Radio(dx, 1216, mode);
        DDX_Radio(dx, 1225, choice);
        DDX_CBIndex(dx, 1269, speed);
        DDX_LBIndex(dx, 1093, pick);
        DDX_Control(dx, 1171, test);
    }

    BOOL OnCommandTable(UINT id, int code, CCmdUI* ui) override {
        // Built once and shared by all dialogs of this class; the entries hold member function
        // pointers, and the object they act on is passed in at dispatch.
        static const win::CommandEntry<ControlsDlg> table[] = {
            win::OnCommand<ControlsDlg>(1171, &ControlsDlg::OnTest),
            win::OnCommand<ControlsDlg>(1172, &ControlsDlg::OnEnd),
            win::OnCommandRange<ControlsDlg>(1216, 1219, &ControlsDlg::OnMode),
            win::OnNotify<ControlsDlg>(1233, EN_CHANGE, &ControlsDlg::OnMinutesChanged),
            win::OnNotify<ControlsDlg>(1093, LBN_SELCHANGE, &ControlsDlg::OnPickChanged),
            win::OnNotify<ControlsDlg>(1269, CBN_SELCHANGE, &ControlsDlg::OnSpeedChanged),
        };
        // The base class is asked only when no entry takes the command, so ids the table does not
        // name, OK and Cancel among them, keep their standard handling.
        return win::DispatchCommand<ControlsDlg>(this, table, id, code, ui) ||
               CDialog::OnCommandTable(id, code, ui);
    }

    void OnVScroll(UINT code, UINT, CScrollBar* bar) override {
        // The end of a scroll is left out of the log, so each scroll action counts once.
        if (code == SB_ENDSCROLL)
            return;
        events.push_back("vscroll " + std::to_string(code) + " " +
                         std::to_string(bar ? bar->GetDlgCtrlID() : 0));
        // Only a line down is answered by moving the bar; the notification test needs page up to
        // go without an answer.
        if (code == SB_LINEDOWN)
            bar->SetScrollPos(bar->GetScrollPos() + 1);
    }

  private:
    void OnTest() { events.push_back("test"); }
    // 42 differs from both IDOK and IDCANCEL, so it shows that the value given to EndDialog is
    // what DoModal returns.
    void OnEnd() { EndDialog(42); }
    void OnMode(UINT id) { events.push_back("mode " + std::to_string(id)); }
    void OnMinutesChanged() { events.push_back("minutes changed"); }
    void OnPickChanged() {
        auto* list = static_cast<CListBox*>(GetDlgItem(1093));
        events.push_back("pick " + std::to_string(list->GetItemData(list->GetCurSel())));
    }
    void OnSpeedChanged() {
        events.push_back("speed " +
                         std::to_string(static_cast<CComboBox*>(GetDlgItem(1269))->GetCurSel()));
    }
};

// A missing button fails the test and leaves this function, but the calling script goes on to its
// next step. ASSERT_NE needs a function that returns void.
void Click(CWnd& dlg, UINT id) {
    auto* b = Widget<QAbstractButton>(dlg, id);
    ASSERT_NE(b, nullptr) << "button " << id;
    b->click();
}

TEST(DialogTemplate, ControlsAreFoundByIdWithTheirKindsClass) {
    ControlsDlg dlg;
    // The script runs while the dialog is open and closes it itself, here with Cancel, which is id
    // 2.
    INT_PTR result = dlgtest::RunModal(dlg, [&] {
        EXPECT_EQ(dlg.initCount, 1);
        EXPECT_NE(dynamic_cast<CEdit*>(dlg.GetDlgItem(1232)), nullptr);
        EXPECT_NE(dynamic_cast<CEdit*>(dlg.GetDlgItem(1221)), nullptr) << "multi-line edit";
        EXPECT_NE(dynamic_cast<CButton*>(dlg.GetDlgItem(1014)), nullptr);
        EXPECT_NE(dynamic_cast<CButton*>(dlg.GetDlgItem(1033)), nullptr);
        EXPECT_NE(dynamic_cast<CComboBox*>(dlg.GetDlgItem(1269)), nullptr);
        EXPECT_NE(dynamic_cast<CListBox*>(dlg.GetDlgItem(1093)), nullptr);
        EXPECT_NE(dynamic_cast<CScrollBar*>(dlg.GetDlgItem(1008)), nullptr);
        EXPECT_NE(dynamic_cast<CProgressCtrl*>(dlg.GetDlgItem(1205)), nullptr);
        EXPECT_EQ(dlg.GetDlgItem(1171), &dlg.test) << "DDX_Control binds the member";
        EXPECT_EQ(dlg.GetDlgItem(4242), nullptr);
        EXPECT_EQ(dlg.GetWindowText(), "Test Controls");
        EXPECT_EQ(dlg.GetDlgItem(1)->GetParent(), &dlg);

        // Control texts are what SetWindowText means for a child window.
        dlg.SetDlgItemText(1303, "Black's flag fell");
        EXPECT_EQ(Widget<QLabel>(dlg, 1303)->text(), "Black's flag fell");
        dlg.SetDlgItemText(1221, "line one\r\nline two");
        // The Qt widget holds a bare line feed where the platform's text has a carriage return and
        // line feed, so the text is converted on the way in and back again on the way out.
        EXPECT_EQ(Widget<QPlainTextEdit>(dlg, 1221)->toPlainText(), "line one\nline two");
        CString back;
        dlg.GetDlgItemText(1221, back);
        EXPECT_EQ(back, "line one\r\nline two");
        auto* help = static_cast<CEdit*>(dlg.GetDlgItem(1221));
        EXPECT_EQ(help->GetLineCount(), 2);
        EXPECT_EQ(help->GetLine(1), "line two");
        int end = help->GetWindowTextLength();
        // An empty selection at the end makes ReplaceSel append instead of replacing text.
        help->SetSel(end, end);
        help->ReplaceSel("\r\nline three");
        dlg.GetDlgItemText(1221, back);
        EXPECT_EQ(back, "line one\r\nline two\r\nline three");

        // Both calls carry an unsigned value, so -7 travels as 4294967289 and is -7 again once
        // cast back to int.
        dlg.SetDlgItemInt(1232, UINT(-7));
        BOOL ok = FALSE;
        EXPECT_EQ(int(dlg.GetDlgItemInt(1232, &ok)), -7);
        EXPECT_TRUE(ok);
        dlg.SetDlgItemText(1232, "7x");
        // Text with anything after the digits is refused as a whole and not read as 7. The result
        // 0 could also be a real zero, so only the flag tells them apart.
        EXPECT_EQ(dlg.GetDlgItemInt(1232, &ok), 0u);
        EXPECT_FALSE(ok);

        auto* progress = static_cast<CProgressCtrl*>(dlg.GetDlgItem(1205));
        progress->SetRange(0, 32);
        progress->SetStep(1);
        progress->SetPos(31);
        // StepIt returns the position before the step, 31, and the bar then stands at 32, the top
        // of its range.
        EXPECT_EQ(progress->StepIt(), 31);
        EXPECT_EQ(progress->GetPos(), 32);
        Click(dlg, 2);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr) << "the window is gone after DoModal";
    EXPECT_EQ(dlg.test.GetSafeHwnd(), nullptr) << "and so are its bound controls";

    // A second run binds the member again and loads the saved values.
    bool rebound = false;
    EXPECT_EQ(dlgtest::RunModal(dlg,
                                [&] {
                                    rebound = dlg.GetDlgItem(1171) == &dlg.test;
                                    Click(dlg, 1);
                                }),
              IDOK);
    EXPECT_TRUE(rebound);
    // Each run builds a new window and so initialises the dialog again, while the C++ object and
    // its members carry over.
    EXPECT_EQ(dlg.initCount, 2);
}

TEST(DialogTemplate, MissingTemplateFailsCleanly) {
    CDialog dlg(4711);
    // A template that does not exist gives -1, which differs from the result of either button, and
    // leaves no window behind.
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(dlg.Create(4711));
}

TEST(DialogData, ExchangeLoadsTheControlsAndOkSavesThem) {
    ControlsDlg dlg;
    INT_PTR result = dlgtest::RunModal(dlg, [&] {
        // Loaded from the members.
        EXPECT_EQ(Widget<QLineEdit>(dlg, 1232)->text(), "1");
        EXPECT_EQ(Widget<QLineEdit>(dlg, 1160)->text(), "abc");
        EXPECT_EQ(Widget<QLineEdit>(dlg, 1160)->maxLength(), 5) << "DDV_MaxChars limits the edit";
        EXPECT_TRUE(Widget<QAbstractButton>(dlg, 1014)->isChecked());
        EXPECT_TRUE(Widget<QAbstractButton>(dlg, 1033)->isChecked()) << "index 4 of the group";
        // The checked button, 1033, lies outside the ids asked about, so the answer is 0 for none.
        EXPECT_EQ(dlg.GetCheckedRadioButton(1216, 1219), 0);
        EXPECT_TRUE(Widget<QAbstractButton>(dlg, 1225)->isChecked());
        EXPECT_EQ(Widget<QComboBox>(dlg, 1269)->currentIndex(), 1);
        EXPECT_EQ(Widget<QListWidget>(dlg, 1093)->currentRow(), 2);
        // The user changes everything.
        Widget<QLineEdit>(dlg, 1232)->setText(" 12 ");
        Widget<QLineEdit>(dlg, 1233)->setText("59");
        Widget<QLineEdit>(dlg, 1160)->setText("Kasim");
        Click(dlg, 1014);
        Click(dlg, 1217);
        Click(dlg, 1227);
        Widget<QComboBox>(dlg, 1269)->setCurrentIndex(2);
        Widget<QListWidget>(dlg, 1093)->setCurrentRow(0);
        Click(dlg, 1);
    });
    EXPECT_EQ(result, IDOK);
    // The blanks typed around the 12 are ignored.
    EXPECT_EQ(dlg.hours, 12);
    EXPECT_EQ(dlg.minutes, 59);
    EXPECT_EQ(dlg.name, "Kasim");
    EXPECT_EQ(dlg.sound, 0);
    // 1217 is the second button of its group, so index 1, replacing the 4 the dialog started with.
    EXPECT_EQ(dlg.mode, 1);
    EXPECT_EQ(dlg.choice, 2);
    EXPECT_EQ(dlg.speed, 2);
    EXPECT_EQ(dlg.pick, 0);
}

TEST(DialogData, RefusedEntryKeepsTheDialogOpenWithTheFocusOnIt) {
    // 60 and -1 are whole numbers outside the range, so they get the message that names it. The
    // empty text, the trailing letter and 99999999999, which is too large for a 32-bit int, never
    // become a number and get the other one.
    struct Case {
        const char* minutes;
        const char* expectedText;
    };
    const Case cases[] = {
        {"60", "Enter a whole number between 0 and 59."},
        {"-1", "Enter a whole number between 0 and 59."},
        {"", "Enter a whole number."},
        {"5x", "Enter a whole number."},
        {"99999999999", "Enter a whole number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        dlgtest::BoxRecorder boxes;
        ControlsDlg dlg;
        bool stayedOpen = false;
        INT_PTR result = dlgtest::RunModal(dlg, [&] {
            QLineEdit* minutes = Widget<QLineEdit>(dlg, 1233);
            minutes->setText(c.minutes);
            Widget<QLineEdit>(dlg, 1232)->setText("3");
            Click(dlg, 1);
            stayedOpen = dlg.IsWindowVisible() && dlg.GetSafeHwnd();
            EXPECT_EQ(dlg.GetWidget()->focusWidget(), minutes);
            // The entry is corrected in the same open dialog, and the second OK must then go
            // through.
            minutes->setText("30");
            Click(dlg, 1);
        });
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(dlg.minutes, 30);
        EXPECT_EQ(dlg.hours, 3);
        auto shown = boxes.Boxes();
        // One box in all: the first OK stopped at a single refusal and the second raised none.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, c.expectedText);
        EXPECT_EQ(shown[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
    }
}

TEST(DialogData, TooLongTextIsRefused) {
    dlgtest::BoxRecorder boxes;
    ControlsDlg dlg;
    INT_PTR result = dlgtest::RunModal(dlg, [&] {
        // With the edit's own limit lifted, the check on saving still refuses.
        Widget<QLineEdit>(dlg, 1160)->setMaxLength(32767);
        Widget<QLineEdit>(dlg, 1160)->setText("abcdef");
        Click(dlg, 1);
        EXPECT_TRUE(dlg.IsWindowVisible());
        Click(dlg, 2);
    });
    // Cancel still closes the dialog while the refused text is in the edit, because it saves
    // nothing.
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Enter no more than 5 characters.");
}

TEST(DialogModal, EndedByItsButtonsKeysAndEndDialog) {
    struct Case {
        const char* name;
        std::function<void(ControlsDlg&)> act;
        INT_PTR expected;
    };
    const Case cases[] = {
        {"OK", [](ControlsDlg& d) { Click(d, 1); }, IDOK},
        {"Cancel", [](ControlsDlg& d) { Click(d, 2); }, IDCANCEL},
        {"Escape", [](ControlsDlg& d) { QTest::keyClick(d.GetWidget(), Qt::Key_Escape); },
         IDCANCEL},
        {"close box", [](ControlsDlg& d) { d.GetWidget()->close(); }, IDCANCEL},
        {"Enter", [](ControlsDlg& d) { QTest::keyClick(d.GetWidget(), Qt::Key_Return); }, IDOK},
        {"EndDialog", [](ControlsDlg& d) { Click(d, 1172); }, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlsDlg dlg;
        // The member holds 7 and the edit is set to 8, so the value left after the run tells
        // whether it was saved.
        dlg.minutes = 7;
        INT_PTR result = dlgtest::RunModal(dlg, [&] {
            Widget<QLineEdit>(dlg, 1233)->setText("8");
            c.act(dlg);
        });
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(dlg.minutes, c.expected == IDOK ? 8 : 7) << "only OK saves";
        EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
    }
}

TEST(DialogNotifications, UserActionsReachTheHandlersAndCodeChangesDoNot) {
    ControlsDlg dlg;
    int barAfterLineDown = 0, barAfterPageUp = 0;
    dlgtest::RunModal(dlg, [&] {
        // Entries logged while the dialog was being filled are dropped, so the list holds only
        // what the script causes.
        dlg.events.clear();
        // Changes made through the control classes raise nothing.
        static_cast<CListBox*>(dlg.GetDlgItem(1093))->SetCurSel(1);
        static_cast<CComboBox*>(dlg.GetDlgItem(1269))->SetCurSel(0);
        dlg.CheckRadioButton(1216, 1219, 1218);
        EXPECT_EQ(dlg.GetCheckedRadioButton(1216, 1219), 1218);
        // 1033 is outside the range given above but in the same group, so checking 1218 clears it
        // too.
        EXPECT_FALSE(Widget<QAbstractButton>(dlg, 1033)->isChecked());
        EXPECT_TRUE(dlg.events.empty());

        Click(dlg, 1171);                                     // BN_CLICKED on a bound control
        Click(dlg, 1219);                                     // a command range
        QTest::keyClicks(Widget<QLineEdit>(dlg, 1233), "5");  // EN_CHANGE
        // Acting on the Qt widget directly stands for the user. The list control's own SetCurSel
        // stayed silent above, but this change must be notified.
        Widget<QListWidget>(dlg, 1093)->setCurrentRow(2);     // the user's selection
        QComboBox* combo = Widget<QComboBox>(dlg, 1269);
        combo->setFocus();
        // The combo box was set to row 0 above, so one step down gives speed 1.
        QTest::keyClick(combo, Qt::Key_Down);
        // A scroll bar moves only when its owner sets it, as on the platform.
        QScrollBar* bar = Widget<QScrollBar>(dlg, 1008);
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        // Read here because the widget no longer exists once the run has ended.
        barAfterLineDown = bar->value();
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        barAfterPageUp = bar->value();
        Click(dlg, 2);
    });
    std::vector<std::string> expected = {
        "test",           "mode 1219", "minutes changed", "pick 103", "speed 1",
        "vscroll 1 1008",  // SB_LINEDOWN: the handler moves the bar
        "vscroll 2 1008",  // SB_PAGEUP: the handler does not, so neither does the bar
    };
    EXPECT_EQ(dlg.events, expected);
    // The bar starts at 2 in a range of 1 to 3. The handler answers the line down by setting 3,
    // and the page up is reported but leaves it there.
    EXPECT_EQ(barAfterLineDown, 3);
    EXPECT_EQ(barAfterPageUp, 3);
}

// A modeless notice that destroys itself on OK and deletes itself when its window is gone.
class NoticeDlg : public CDialog {
  public:
    explicit NoticeDlg(bool* deleted) : m_deleted(deleted) {}
    ~NoticeDlg() override { *m_deleted = true; }
    // OK and Cancel destroy the window directly, since a modeless dialog has no modal run for them
    // to end.
    void OnOK() override { DestroyWindow(); }
    void OnCancel() override { DestroyWindow(); }

  protected:
    // The object must come from new, and nothing may touch it after this call. The flag it sets on
    // the way out has to outlive it.
    void PostNcDestroy() override { delete this; }

  private:
    bool* m_deleted;
};

TEST(DialogModeless, CreateShowsItAndItsOwnDestroyDeletesIt) {
    bool deleted = false;
    auto* notice = new NoticeDlg(&deleted);
    ASSERT_TRUE(notice->Create(9001));
    EXPECT_TRUE(notice->IsWindowVisible());
    EXPECT_FALSE(notice->IsModal());
    // The handle is copied out because the click below deletes the dialog, after which `notice`
    // may not be used even to ask for it.
    HWND h = notice->GetSafeHwnd();
    EXPECT_TRUE(IsWindow(h));
    Click(*notice, 1);
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(IsWindow(h));
}

}  // namespace
