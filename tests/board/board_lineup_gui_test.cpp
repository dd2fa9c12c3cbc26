// The piece-set lineup and the twelve-piece picture dialog on the real template and the staged
// lineup pictures and descriptions.
#include "board/board_lineup.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>

#include "board/board_sets.h"
#include "platform/afx/msgbox.h"
#include "platform/win/window.h"
#include "support/board_fixtures.h"
#include "support/resource_suite.h"

namespace {

namespace fs = std::filesystem;

// Runs the dialogs with the staged first disc as the data folder; where that is absent the tests
// are skipped rather than failed.
class Lineup : public board_test::ResourceSuite {
  protected:
    void SetUp() override {
        ResourceSuite::SetUp();
        // The empty folder is tested first, since the path built from it would otherwise start at
        // the root of the file system. The skip leaves SetUp at once, so env stays null and the
        // test body does not run.
        if (board_test::StageFolder().empty() ||
            !fs::exists(board_test::StageFolder() + "/disc1/lineup.bag"))
            GTEST_SKIP() << "no staged lineup";
        env = std::make_unique<board_test::BoardApp>(board_test::StageFolder() + "/disc1/");
        env->app.m_settings[core::kSetMusic] = 1;
    }
    std::unique_ptr<board_test::BoardApp> env;
};

TEST_F(Lineup, OpensOnTheGivenSetAndAClickShowsNamesAndSpeaksTheRowsSet) {
    CLineupDlg dlg;
    // Chosen before the window exists: the names and the index are answered from the selection
    // alone, and Create then opens on it.
    dlg.SelectPieceSet("SU");
    EXPECT_EQ(dlg.GetSetName(), "Sultan");
    EXPECT_STREQ(dlg.GetBackgroundName(), "sulineup.bmp");
    EXPECT_EQ(dlg.GetSetIndex(), 10);  // closing without a click answers the same set
    ASSERT_TRUE(dlg.Create(CLineupDlg::kTemplate));
    EXPECT_EQ(std::string(dlg.GetWindowText()), "Sultan");
    // The cast gives null for a missing control as well as for one that is no edit box, so the
    // next check covers both.
    CEdit* box = dynamic_cast<CEdit*>(dlg.GetDlgItem(CLineupDlg::kDescriptionBox));
    ASSERT_NE(box, nullptr);
    EXPECT_NE(std::string(box->GetWindowText()).find("onion domes"), std::string::npos);

    struct Click {
        int x, y, row;
    };
    // (101, 41) is row 1's; (102, 41) no box's; (50, 40) both row 0's and row 1's: row 0.
    for (const Click& c : {Click{101, 41, 1}, Click{102, 41, 1}, Click{50, 40, 0}}) {
        // SendMessage returns only after the click has been handled, so the row can be read
        // straight away.
        dlg.SendMessage(WM_LBUTTONUP, 0, win::PointToLParam(c.x, c.y));
        EXPECT_EQ(dlg.GetSelectedRow(), c.row) << c.x << "," << c.y;
    }
    EXPECT_EQ(dlg.GetSetName(), "Black Forest");
    EXPECT_EQ(dlg.GetSetIndex(), 0);
    EXPECT_STREQ(dlg.GetBackgroundName(), "bflineup.bmp");
    const std::string text(box->GetWindowText());
    // Searching backwards from position 0 can match only at the start, so this tests that the text
    // begins with the set's name.
    EXPECT_EQ(text.rfind("Black Forest\r\n", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    // Each click on a box speaks on channel 6: rows 1 and 0.
    int clips = 0;
    for (const auto& call : env->sound->calls)
        clips += call.first == "clip" && call.second == 6;
    EXPECT_EQ(clips, 2);
    dlg.DestroyWindow();
    // Closing the window must silence the description that may still be playing, and nothing may
    // sound after that.
    EXPECT_EQ(env->sound->calls.back(), (std::pair<std::string, int>("stop", 6)));
}

TEST_F(Lineup, AMissingDescriptionSaysSoAndThePictureStillChanges) {
    board_test::BoardApp bare;  // a data folder with the pictures but no descriptions
    fs::copy_file(board_test::StageFolder() + "/disc1/lineup.bag", bare.data + "lineup.bag");
    std::string shown;
    // Answers the message boxes in place of a user and keeps their text. It refers to a local
    // variable, so it is removed before the test ends.
    win::SetMessageBoxResponder([&](const std::string& text, UINT) {
        shown = text;
        return IDOK;
    });
    CLineupDlg dlg;
    dlg.SelectPieceSet("ST");
    ASSERT_TRUE(dlg.Create(CLineupDlg::kTemplate));
    EXPECT_EQ(shown, "Unable to open file");
    // Emptied so that the same text can only come from a second message, the one for row 2.
    shown.clear();
    dlg.ShowRow(2);
    EXPECT_EQ(shown, "Unable to open file");
    EXPECT_STREQ(dlg.GetBackgroundName(), "calineup.bmp");
    EXPECT_EQ(dlg.GetSetName(), "Camelot");
    dlg.DestroyWindow();
    win::SetMessageBoxResponder(nullptr);
}

TEST_F(Lineup, WithoutItsPicturesTheLineupClosesAsCancelled) {
    board_test::BoardApp bare;
    board_test::BoxCounter boxes;
    CLineupDlg dlg;
    dlg.SelectPieceSet("BF");
    // DoModal returns without any input from the test, so the dialog has to end itself when its
    // pictures cannot be loaded.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(Lineup, ThePieceSetPictureShowsTwelvePiecesInTwoRows) {
    const std::string folder = board_test::StageFolder() + "/disc1/sets3d/05/ST/";
    CPieceSetPictureDlg dlg(CLineupDlg::kTemplate);
    dlg.SetTitle("Classic Staunton");
    dlg.SetFolder(folder.c_str());
    dlg.SetArchive("ST05OW.bag");
    dlg.SetName(0, "ST05OW.bmp");
    for (int i = 0; i < 6; ++i) {
        // The first row takes the pictures numbered 2 and the second those numbered 1, in the
        // piece order p, r, n, b, k, q.
        dlg.SetPicture(0, i, (std::string("ST05OW") + "prnbkq"[i] + "2.bmp").c_str());
        dlg.SetPicture(1, i, (std::string("ST05OW") + "prnbkq"[i] + "1.bmp").c_str());
    }
    ASSERT_TRUE(dlg.Create(CLineupDlg::kTemplate));
    CSpriteList& sprites = dlg.GetSpriteList();
    ASSERT_EQ(sprites.GetCount(), 12);
    int leftmost = 1000, rows[2] = {0, 0};
    for (POSITION pos = sprites.GetHeadPosition(); pos;) {
        CSprite* s = sprites.GetNextSprite(pos);
        const int bottom = s->GetY() + s->GetHeight();
        // Pieces differ in height but stand on a common line, so the row is told by the bottom
        // edge: 150 for the first, 260 for the second.
        const int row = bottom == 150 ? 0 : bottom == 260 ? 1 : -1;
        // Has to stop here for any other bottom, because row would be -1 and index outside the
        // array.
        ASSERT_GE(row, 0) << bottom;
        ++rows[row];
        leftmost = std::min(leftmost, s->GetX());
    }
    EXPECT_EQ(rows[0], 6);
    EXPECT_EQ(rows[1], 6);
    EXPECT_EQ(leftmost, 100);
    EXPECT_EQ(std::string(dlg.GetWindowText()), "Classic Staunton");
    dlg.DestroyWindow();
}

}  // namespace
