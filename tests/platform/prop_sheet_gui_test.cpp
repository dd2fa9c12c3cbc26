// Property sheets: pages made when first shown, added and removed while the sheet runs, leaving
// a page refused by its data check, and OK / Apply / Cancel reaching exactly the pages whose
// windows exist, in page order.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "platform/afx/prop_sheet.h"
#include "support/dialog_test_util.h"

namespace {

testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new dlgtest::GuiEnvironment);

using Log = std::vector<std::string>;

// A page that logs its life; its edit holds a value of 0..10.
class LogPage : public CPropertyPage {
  public:
    // The log is borrowed and shared by all pages of a sheet, so it shows their calls in one
    // sequence. It must outlive the pages.
    LogPage(UINT templateId, UINT editId, std::string name, Log* log)
        : CPropertyPage(templateId), m_editId(editId), m_name(std::move(name)), m_log(log) {}

    int value = 5;
    int kind = 0;
    // Runs after the base class has set up the page, so it may change the sheet's page list.
    std::function<void(LogPage&)> onInit;

    BOOL OnInitDialog() override {
        m_log->push_back(m_name + " init");
        CPropertyPage::OnInitDialog();
        if (onInit)
            onInit(*this);
        return TRUE;
    }
    // Neither handler calls the base class. The members change through DoDataExchange alone, so
    // the log shows just who was told, and in what order.
    void OnOK() override { m_log->push_back(m_name + " ok"); }
    void OnCancel() override { m_log->push_back(m_name + " cancel"); }
    QLineEdit* Edit() { return qobject_cast<QLineEdit*>(GetDlgItem(m_editId)->GetWidget()); }

  protected:
    // Serves both directions: it fills the controls from the members or reads them back. The range
    // check must directly follow the exchange of its own value; 10 passes and 11 fails.
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Text(dx, int(m_editId), value);
        DDV_MinMaxInt(dx, value, 0, 10);
        // One class serves three templates, and only a page that has this radio group may exchange
        // it.
        if (GetDlgItem(3001))
            DDX_Radio(dx, 3001, kind);
    }

  private:
    UINT m_editId;
    std::string m_name;
    Log* m_log;
};

// The pages are members, so they outlive each run and their values can be read after the windows
// are gone. The third page is built but not added; tests add it when they need it.
struct Sheet : CPropertySheet {
    explicit Sheet(Log* log)
        : CPropertySheet("Clock Settings"),
          general(9002, 3010, "general", log),
          second(9003, 3020, "second", log),
          third(9004, 3030, "third", log) {
        AddPage(&general);
        AddPage(&second);
    }
    LogPage general, second, third;

    QTabWidget* Tabs() { return GetWidget()->findChild<QTabWidget*>(); }
    QPushButton* Button(QDialogButtonBox::StandardButton which) {
        return GetWidget()->findChild<QDialogButtonBox*>()->button(which);
    }
};

// Runs the sheet modally while `script` plays the user. The last argument is a way to force the
// sheet closed; its -2 is neither IDOK nor IDCANCEL, so such a run fails the result checks.
INT_PTR RunSheet(Sheet& sheet, std::function<void()> script) {
    return dlgtest::RunModal([&] { return sheet.DoModal(); }, std::move(script),
                             [&] { sheet.EndDialog(-2); });
}

TEST(PropertySheet, PagesAddedAndRemovedAtRunTimeAndOkReachesTheMadeOnes) {
    Log log;
    Sheet sheet(&log);
    // The first page swaps the second page for the third as it starts, as a mode page is.
    sheet.general.onInit = [&](LogPage&) {
        // This happens while the sheet is showing its first page. With the second page gone, the
        // third takes index 1.
        sheet.RemovePage(&sheet.second);
        sheet.AddPage(&sheet.third);
    };
    // Filled inside the script because the tab widget is there only while the sheet runs.
    std::vector<std::string> tabs;
    INT_PTR result = RunSheet(sheet, [&] {
        EXPECT_EQ(sheet.GetWindowText(), "Clock Settings");
        ASSERT_EQ(sheet.GetPageCount(), 2);
        EXPECT_EQ(sheet.GetPage(1), &sheet.third);
        for (int i = 0; i < sheet.Tabs()->count(); ++i)
            tabs.push_back(sheet.Tabs()->tabText(i).toStdString());
        EXPECT_EQ(sheet.third.GetSafeHwnd(), nullptr) << "not made before it is shown";
        sheet.Tabs()->setCurrentIndex(1);  // the user opens the third page
        EXPECT_EQ(sheet.GetActivePage(), &sheet.third);
        sheet.third.Edit()->setText("7");
        // Leaving the third page runs its data check, which 7 passes.
        EXPECT_TRUE(sheet.SetActivePage(0));
        sheet.general.Edit()->setText("2");
        sheet.Button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(tabs, (std::vector<std::string>{"General", "Third"}));
    // The second page was removed before it was ever shown, so it has no entry at all.
    EXPECT_EQ(log, (Log{"general init", "third init", "general ok", "third ok"}));
    EXPECT_EQ(sheet.general.value, 2);
    EXPECT_EQ(sheet.third.value, 7);
    EXPECT_EQ(sheet.second.value, 5) << "a removed page is left alone";
    // The windows are gone once DoModal returns, but the page objects remain.
    EXPECT_EQ(sheet.general.GetSafeHwnd(), nullptr);
    EXPECT_EQ(sheet.third.GetSafeHwnd(), nullptr);
}

TEST(PropertySheet, RemovingTheShownPageShowsItsNeighbourAndDropsItsWindow) {
    Log log;
    Sheet sheet(&log);
    // The order is now general 0, second 1, third 2.
    sheet.AddPage(&sheet.third);
    INT_PTR result = RunSheet(sheet, [&] {
        EXPECT_TRUE(sheet.SetActivePage(&sheet.second));
        EXPECT_NE(sheet.second.GetSafeHwnd(), nullptr);
        sheet.RemovePage(&sheet.second);
        EXPECT_EQ(sheet.second.GetSafeHwnd(), nullptr);
        EXPECT_EQ(sheet.GetActivePage(), &sheet.general);
        EXPECT_EQ(sheet.Tabs()->count(), 2);
        EXPECT_EQ(sheet.GetPageIndex(&sheet.second), -1);
        // Added again, it is made afresh when shown.
        sheet.AddPage(&sheet.second);
        // Added again, the page goes to the end, behind general and third, hence index 2.
        EXPECT_TRUE(sheet.SetActivePage(2));
        sheet.PressButton(PSBTN_OK);
    });
    EXPECT_EQ(result, IDOK);
    // Two inits for the second page, one for each window it had. The third was never shown and so
    // gets neither init nor ok.
    EXPECT_EQ(log, (Log{"general init", "second init", "second init", "general ok", "second ok"}));
}

TEST(PropertySheet, BadDataKeepsThePageAndTheSheetOpen) {
    // Counts the message boxes raised by failed checks.
    dlgtest::BoxRecorder boxes;
    Log log;
    Sheet sheet(&log);
    int activeAfterSwitch = -1;
    bool openAfterOk = false;
    INT_PTR result = RunSheet(sheet, [&] {
        // One above the upper limit of 10.
        sheet.general.Edit()->setText("11");
        sheet.Tabs()->setCurrentIndex(1);  // refused: the page's check fails
        activeAfterSwitch = sheet.Tabs()->currentIndex();
        sheet.Button(QDialogButtonBox::Ok)->click();
        openAfterOk = sheet.IsWindowVisible();
        // The limit itself is allowed, so this OK goes through.
        sheet.general.Edit()->setText("10");
        sheet.Button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(activeAfterSwitch, 0);
    EXPECT_TRUE(openAfterOk);
    // One box for the refused tab switch and one for the first OK.
    EXPECT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(sheet.general.value, 10);
    EXPECT_EQ(log, (Log{"general init", "general ok"})) << "the unseen page gets no OK";
}

TEST(PropertySheet, ApplyKeepsItOpenAndCancelResetsTheMadePages) {
    Log log;
    Sheet sheet(&log);
    // Both start with the opposite of the expected result, so a script that never ran cannot pass.
    bool applyEnabledAfterChange = false, applyEnabledAfterApply = true;
    INT_PTR result = RunSheet(sheet, [&] {
        EXPECT_FALSE(sheet.Button(QDialogButtonBox::Apply)->isEnabled());
        sheet.general.Edit()->setText("3");
        // Apply is enabled once the page reports a change through this call.
        sheet.general.SetModified();
        applyEnabledAfterChange = sheet.Button(QDialogButtonBox::Apply)->isEnabled();
        sheet.Button(QDialogButtonBox::Apply)->click();
        applyEnabledAfterApply = sheet.Button(QDialogButtonBox::Apply)->isEnabled();
        EXPECT_TRUE(sheet.IsWindowVisible());
        sheet.Button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(applyEnabledAfterChange);
    EXPECT_FALSE(applyEnabledAfterApply);
    EXPECT_EQ(sheet.general.value, 3) << "applied before the cancel";
    // Apply reaches the page as an OK, and Cancel afterwards neither undoes the value 3 nor
    // reaches the second page, which was never made.
    EXPECT_EQ(log, (Log{"general init", "general ok", "general cancel"}));
}

}  // namespace
