// The board's small dialogs from their templates: the promotion choice through its radio
// group, the progress percentages and their program-wide counter, and the check notice that
// deletes itself and clears its pointer however it is closed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/board_dialogs.h"
#include "board/board_view.h"
#include "platform/afx/cstring.h"
#include "platform/afx/resource.h"
#include "platform/win/window.h"
#include "support/resource_suite.h"

namespace {

using BoardDialogs = board_test::ResourceSuite;

std::string Text(CDialog& dialog, int id) {
    CString text;
    dialog.GetDlgItemText(id, text);
    return text.str();
}

// A click near the left end, where a radio button's indicator is.
void Click(CWnd* control) {
    // The assertion returns from Click alone, so a missing control is recorded as a failure
    // instead of being dereferenced, and the calling test carries on.
    ASSERT_NE(control, nullptr);
    QWidget* w = control->GetWidget();
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
}

// Each round opens a fresh dialog on one choice, clicks another and presses OK. DoModal blocks, so
// the clicks are queued beforehand and run inside its event loop. What they see is kept in locals
// and checked once the dialog has ended.
TEST_F(BoardDialogs, PromotionReturnsThePieceChosenInItsRadioGroup) {
    const char* const pieces[] = {"queen", "bishop", "knight", "rook"};
    for (int pick = 0; pick < 4; ++pick) {
        CPromotionDlg dialog(nullptr);
        // 3 - pick differs from pick for each value from 0 to 3 (0 pairs with 3, 1 with 2), so the
        // click has to change the selection every time.
        dialog.m_choice = 3 - pick;  // what the buttons show first must not leak into the answer
        int shownFirst = -1;
        size_t groupSize = 0;
        QTimer::singleShot(0, [&] {
            std::vector<CButton*> group = dialog.RadioGroup(IDC_PROMOTION_PIECE);
            groupSize = group.size();
            // shownFirst stays -1 if no button is checked, which the later comparison with 3 -
            // pick reports.
            for (size_t i = 0; i < group.size(); ++i)
                if (group[i]->GetCheck() == BST_CHECKED)
                    shownFirst = int(i);
            if (size_t(pick) < group.size())
                Click(group[size_t(pick)]);
            Click(dialog.GetDlgItem(IDOK));
        });
        EXPECT_EQ(dialog.DoModal(), IDOK) << pieces[pick];
        EXPECT_EQ(groupSize, 4u) << "queen, bishop, knight and rook form one group";
        EXPECT_EQ(shownFirst, 3 - pick) << "the choice was not shown when the dialog opened";
        EXPECT_EQ(dialog.m_choice, pick) << pieces[pick];
    }
}

TEST_F(BoardDialogs, PromotionStartsOnTheQueen) {
    CPromotionDlg dialog(nullptr);
    EXPECT_EQ(dialog.m_choice, 0);
    QTimer::singleShot(0, [&] { Click(dialog.GetDlgItem(IDOK)); });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_choice, 0);
}

// The only test here that steps a progress dialog: the counter starts at 0 once a program.
TEST_F(BoardDialogs, ProgressShowsThePercentagesOfAFullSetAndGoesOnAcrossDialogs) {
    CString done;
    ASSERT_TRUE(done.LoadString(kTextProgressDone));
    const std::string suffix = std::string("% ") + LPCSTR(done);
    // Entry i is i * 100 / 31 rounded down: step 1 shows 0, step 6 shows 500 / 31 = 16, and step
    // 32 shows 100. The divisor is 31 because the percentage is taken from the counter before it
    // moves on.
    const int expected[32] = {0,  3,  6,  9,  12, 16, 19, 22, 25, 29, 32, 35, 38, 41, 45, 48,
                              51, 54, 58, 61, 64, 67, 70, 74, 77, 80, 83, 87, 90, 93, 96, 100};

    auto* dialog = new CProgressDlg(nullptr);
    ASSERT_TRUE(dialog->CreateModeless());
    // The handle is copied now because the dialog object is not touched again after Close;
    // IsWindow then needs only this value.
    HWND handle = dialog->m_hWnd;
    int lower = -1, upper = -1;
    dialog->m_bar.GetRange(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 32);
    EXPECT_EQ(dialog->m_bar.GetPos(), 0);

    CString caption;
    ASSERT_TRUE(caption.LoadString(kTextBuildingPieces));
    dialog->SetCaptionText(caption);
    EXPECT_EQ(Text(*dialog, IDC_PROGRESS_CAPTION), caption.str());

    for (int i = 0; i < 32; ++i) {
        dialog->Step();
        EXPECT_EQ(Text(*dialog, IDC_PROGRESS_PERCENT), std::to_string(expected[i]) + suffix)
            << "step " << i + 1;
    }
    EXPECT_EQ(dialog->m_bar.GetPos(), 32) << "one bar step per piece";
    // These five steps show 0, 3, 6, 9 and 12 percent and leave the counter at 5, so the second
    // dialog's first step must show 16.
    for (int i = 0; i < 5; ++i)
        dialog->Step();  // past the full set: the counter has wrapped to 0
    EXPECT_EQ(Text(*dialog, IDC_PROGRESS_PERCENT), "12" + suffix);
    dialog->Close();
    EXPECT_FALSE(IsWindow(handle));

    auto* second = new CProgressDlg(nullptr);
    ASSERT_TRUE(second->CreateModeless());
    second->Step();
    EXPECT_EQ(Text(*second, IDC_PROGRESS_PERCENT), "16" + suffix)
        << "a second dialog must go on from where the counter stopped";
    EXPECT_EQ(second->m_bar.GetPos(), 1) << "each dialog's bar starts at 0";
    second->Close();
}

// The notice is reached only through the global pointer, so each way of closing must reset it;
// otherwise the next user would follow a pointer to a deleted dialog.
TEST_F(BoardDialogs, CheckNoticeDeletesItselfAndClearsItsPointerHoweverItCloses) {
    struct Way {
        const char* name;
        void (*close)(CCheckNoticeDlg*);
    };
    // The lambdas capture nothing, which is what lets them convert to the plain function pointers
    // in Way.
    const Way ways[] = {
        {"OK button", [](CCheckNoticeDlg* d) { Click(d->GetDlgItem(IDOK)); }},
        {"close box", [](CCheckNoticeDlg* d) { ::SendMessage(d->m_hWnd, WM_CLOSE, 0, 0); }},
        {"Escape", [](CCheckNoticeDlg* d) { QTest::keyClick(d->GetWidget(), Qt::Key_Escape); }},
        {"Close", [](CCheckNoticeDlg* d) { d->Close(); }},
    };
    for (const Way& way : ways) {
        g_pCheckNotice = new CCheckNoticeDlg;
        ASSERT_TRUE(g_pCheckNotice->CreateModeless()) << way.name;
        HWND handle = g_pCheckNotice->m_hWnd;
        ASSERT_TRUE(IsWindow(handle));
        EXPECT_TRUE(g_pCheckNotice->GetWidget()->isVisible()) << way.name;
        way.close(g_pCheckNotice);
        // Runs whatever the close left in the event queue before the pointer and the window are
        // checked.
        QApplication::processEvents();
        EXPECT_EQ(g_pCheckNotice, nullptr) << way.name;
        EXPECT_FALSE(IsWindow(handle)) << way.name;
        // Reached only after a failed check: it closes the leftover notice so that the next way
        // starts from a null pointer.
        if (g_pCheckNotice) {
            g_pCheckNotice->Close();
            g_pCheckNotice = nullptr;
        }
    }
}

}  // namespace
