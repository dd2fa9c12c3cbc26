// The profile chooser, the new-player pages and the record dialog on their templates from the
// resource library, driven as a person would through each page as it comes up, with the
// profiles in a temporary install folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/real_resources.h"
#include "common/temp_tree.h"
#include "core/chess_app.h"
#include "core/player_history.h"
#include "frames/profile_steps.h"
#include "platform/afx/msgbox.h"
#include "platform/win/window.h"
#include "resources/string_ids.h"
#include "support/dialog_fixture.h"

namespace {

// Runs modal dialogs under simulated mouse clicks and then checks what they left in the profile
// files, the message boxes and the current player. A modal dialog blocks its caller, so the
// clicking is arranged beforehand: Pages polls with a timer for the series of dialogs that
// RunNewPlayerPages opens, and a zero-delay timer serves a dialog the test builds itself. The
// tests share the global chess object, the temporary install folder and the recorded message
// boxes, so tests that loop over cases drop the current history and delete the player's files
// before each case.
void Click(CWnd* control) {
    // A failed ASSERT returns from this function only; the calling act goes on with its next step.
    ASSERT_NE(control, nullptr);
    QWidget* w = control->GetWidget();
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
}

// Acts on each modal dialog as it comes up, by its template: the handler of that id runs
// once for each dialog shown.
class Pages {
  public:
    using Act = std::function<void(CDialog&)>;
    // The timer must repeat, because the later pages come up inside the same blocking call that
    // showed the first. The connection captures this and ends with m_timer, so a Pages object has
    // to be alive for the whole modal run and acts on nothing once it leaves scope.
    explicit Pages(std::map<UINT, std::vector<Act>> acts) : m_acts(std::move(acts)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Step(); });
        m_timer.start(10);
    }
    // The templates shown, in order.
    std::vector<UINT> shown;

  private:
    void Step() {
        QWidget* modal = QApplication::activeModalWidget();
        // m_last keeps a dialog that is still up from being handled again on the next tick. As a
        // QPointer it turns null when the widget is destroyed, so a new dialog at the same address
        // still counts as new.
        if (!modal || modal == m_last.data())
            return;
        auto* dialog = dynamic_cast<CDialog*>(CWnd::FromWidget(modal));
        if (!dialog)
            return;
        m_last = modal;
        const UINT id = dialog->GetTemplateId();
        shown.push_back(id);
        // Looking up an id without a script creates an empty list. Such a dialog is recorded in
        // shown and then cancelled, so an unexpected page ends in a failed comparison and not in a
        // modal loop that waits for ever.
        auto& acts = m_acts[id];
        if (acts.empty()) {
            dialog->EndDialog(IDCANCEL);
            return;
        }
        // The act is copied out first, since the erase below destroys the stored one before it is
        // called.
        Act act = acts.front();
        // The last act of a list stays and serves any further dialog of that template. With the
        // rating entries "0", "2701" and "900", the first two are used up in turn and "900"
        // remains.
        if (acts.size() > 1)
            acts.erase(acts.begin());
        act(*dialog);
    }
    std::map<UINT, std::vector<Act>> m_acts;
    QTimer m_timer;
    QPointer<QWidget> m_last;
};

Pages::Act Press(UINT button) {
    return [button](CDialog& d) { Click(d.GetDlgItem(button)); };
}
// The level buttons have consecutive ids, so level 3 clicks IDC_NEW_PLAYER_LEVEL + 3. The table
// below expects level 7 to lead on to the rating page and level 0 to the beginner notice. The
// lambda holds its own copy of the name, as it runs long after this function has returned.
Pages::Act NamePage(const std::string& name, int level) {
    return [=](CDialog& d) {
        d.SetDlgItemText(IDC_NEW_PLAYER_NAME, name.c_str());
        Click(d.GetDlgItem(IDC_NEW_PLAYER_LEVEL + UINT(level)));
        Click(d.GetDlgItem(IDOK));
    };
}
// The scale is an offset from the first scale button: in the cases below 0 takes the number as a
// rating, 2 as a grade and 5 as a reversed grade.
Pages::Act RatingPage(int scale, const std::string& value) {
    return [=](CDialog& d) {
        Click(d.GetDlgItem(IDC_RATING_SCALE + UINT(scale)));
        d.SetDlgItemText(IDC_RATING_VALUE, value.c_str());
        Click(d.GetDlgItem(IDOK));
    };
}

class ProfilePages : public frames_test::DialogTest {
  protected:
    // The current history is global, so it is cleared here to keep one test's player out of the
    // next.
    void TearDown() override {
        DialogTest::TearDown();
        SetCurrentHistory(nullptr);
    }
    std::string Text(UINT id) { return resources_->Text(id); }
    // A profile of `games` lost games.
    void MakePlayer(const std::string& name, int games) {
        // The history is built directly here and not through the pages, so the extension is set
        // first; the tests look for the profile as "Ann.krx".
        std::snprintf(chess.m_profileExtension, sizeof chess.m_profileExtension, "krx");
        PlayerHistory h(name.c_str(), 900);
        for (int g = 0; g < games; ++g)
            ASSERT_TRUE(h.RecordGame(0x80, true, 21));
    }
};

// Each case scripts the pages and states the outcome. 1950 is the highest rating a new player
// gets: 2000 becomes 1950 without a question, while 2500 gives 1950 only after the confirmation
// and no player without it. A rating of 250 ends in a notice and makes nobody, and 0 or 2701
// brings the range message and the rating page again.
TEST_F(ProfilePages, NewPlayersByLevelAndRating) {
    const UINT kName = IDD_NEW_PLAYER_NAME, kRating = IDD_NEW_PLAYER_RATING;
    struct Case {
        const char* what;
        std::map<UINT, std::vector<Pages::Act>> pages;
        bool made;
        // Compared only when a player is made; the other cases leave it 0.
        int rating;
        std::vector<UINT> shown;
        int rangeMessages;
    } cases[] = {
        {"level 3", {{kName, {NamePage("Ann", 3)}}}, true, 400, {kName}, 0},
        {"level 6", {{kName, {NamePage("Ann", 6)}}}, true, 900, {kName}, 0},
        {"a grade of 150",
         {{kName, {NamePage("Ann", 7)}}, {kRating, {RatingPage(2, "150")}}},
         true,
         1800,
         {kName, kRating},
         0},
        {"a rating of 2500, confirmed",
         {{kName, {NamePage("Ann", 7)}},
          {kRating, {RatingPage(0, "2500")}},
          {IDD_HIGH_RATING_CONFIRM, {Press(IDOK)}}},
         true,
         1950,
         {kName, kRating, IDD_HIGH_RATING_CONFIRM},
         0},
        {"a rating of 2500, not confirmed",
         {{kName, {NamePage("Ann", 7)}}, {kRating, {RatingPage(0, "2500")}}},
         false,
         0,
         {kName, kRating, IDD_HIGH_RATING_CONFIRM},
         0},
        {"a rating of 2000",
         {{kName, {NamePage("Ann", 7)}}, {kRating, {RatingPage(0, "2000")}}},
         true,
         1950,
         {kName, kRating},
         0},
        {"a reversed grade of 100",
         {{kName, {NamePage("Ann", 7)}}, {kRating, {RatingPage(5, "100")}}},
         true,
         1950,
         {kName, kRating},
         0},
        {"a rating of 250",
         {{kName, {NamePage("Ann", 7)}},
          {kRating, {RatingPage(0, "250")}},
          {IDD_LOW_RATING_NOTICE, {Press(IDOK)}}},
         false,
         0,
         {kName, kRating, IDD_LOW_RATING_NOTICE},
         0},
        {"0 and 2701 asked again",
         {{kName, {NamePage("Ann", 7)}},
          {kRating, {RatingPage(0, "0"), RatingPage(0, "2701"), RatingPage(0, "900")}}},
         true,
         900,
         {kName, kRating, kRating, kRating},
         2},
        {"a beginner",
         {{kName, {NamePage("Ann", 0)}}, {IDD_BEGINNER_NOTICE, {Press(IDOK)}}},
         false,
         0,
         {kName, IDD_BEGINNER_NOTICE},
         0},
        {"the name page cancelled", {{kName, {Press(IDCANCEL)}}}, false, 0, {kName}, 0},
    };
    for (Case& c : cases) {
        // Every case makes "Ann", so the previous one has to go, or her file would bring up the
        // question about replacing an existing player.
        SetCurrentHistory(nullptr);
        DeletePlayerFiles("Ann");
        boxes.clear();
        Pages pages(c.pages);
        const bool made = RunNewPlayerPages(nullptr);
        EXPECT_EQ(made, c.made) << c.what;
        EXPECT_EQ(pages.shown, c.shown) << c.what;
        // A run that is cancelled or refused must leave no profile file behind.
        EXPECT_EQ(tree.Exists("install/Ann.krx"), c.made) << c.what;
        int range = 0;
        // Only the range message is counted, so other boxes in the same run do not disturb the
        // number.
        for (const std::string& box : boxes)
            range += box == Text(kTextRatingRange);
        EXPECT_EQ(range, c.rangeMessages) << c.what;
        if (c.made) {
            // This has to be an ASSERT, because the lines after it go through the pointer.
            ASSERT_NE(chess.m_pHistory, nullptr) << c.what;
            EXPECT_STREQ(chess.m_userName, "Ann");
            EXPECT_EQ(chess.m_pHistory->GetCurrentRating(), c.rating) << c.what;
            // Variable 196 has to agree with the current rating from the moment the player is
            // made.
            EXPECT_EQ(chess.m_pHistory->GetVar(196), c.rating) << c.what;
        }
    }
}

TEST_F(ProfilePages, NamesThatCannotNameAFileAreRefusedOnThePage) {
    int refusals = 0;
    // The text is matched by its beginning only, so the message may go on after the resource
    // string.
    win::SetMessageBoxResponder([&](const std::string& text, UINT) {
        refusals += text.rfind(Text(kTextBadPlayerName), 0) == 0;
        return IDOK;
    });
    CNewPlayerNameDlg page;
    // The single callback makes four tries on one page. This works only because each refusal
    // leaves the page open; the accepted "Bob" then closes it and lets DoModal return.
    QTimer::singleShot(0, [&] {
        for (const char* name : {"", "a/b", ".."}) {
            page.SetDlgItemText(IDC_NEW_PLAYER_NAME, name);
            Click(page.GetDlgItem(IDOK));
        }
        page.SetDlgItemText(IDC_NEW_PLAYER_NAME, "Bob");
        Click(page.GetDlgItem(IDOK));
    });
    EXPECT_EQ(page.DoModal(), IDOK);
    EXPECT_EQ(refusals, 3);
    EXPECT_EQ(page.m_name.str(), "Bob");
}

TEST_F(ProfilePages, AnExistingNameIsReplacedOnlyWhenTheUserSaysSo) {
    MakePlayer("Ann", 2);
    // The whole file is kept for comparison, so a partial rewrite after the answer No would show
    // as well.
    const std::string kept = tree.Read("install/Ann.krx");
    boxAnswer = IDNO;
    {
        // The inner scope stops this object's timer before the second Pages starts; otherwise two
        // scripts would act on the same page.
        Pages pages({{IDD_NEW_PLAYER_NAME, {NamePage("Ann", 3)}}});
        EXPECT_FALSE(RunNewPlayerPages(nullptr));
    }
    EXPECT_EQ(tree.Read("install/Ann.krx"), kept);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), Text(kTextReplacePlayerQuestion));
    boxAnswer = IDYES;
    Pages pages({{IDD_NEW_PLAYER_NAME, {NamePage("Ann", 3)}}});
    EXPECT_TRUE(RunNewPlayerPages(nullptr));
    // Ann had two games before, so a count of 0 proves that a fresh history took the place of
    // hers.
    EXPECT_EQ(chess.m_pHistory->GetGameCount(), 0);
    EXPECT_FALSE(tree.Exists("install/Ann.prb"));
}

TEST_F(ProfilePages, TheChooserListsDeletesAndChooses) {
    // Empty: OK hidden.
    {
        CPlayerProfileDlg chooser(CPlayerProfileDlg::kChoose, true);
        // It starts as true so that the check fails if the callback never runs. Visibility has to
        // be read while the dialog is up, since a closed one shows nothing.
        bool okShown = true;
        QTimer::singleShot(0, [&] {
            okShown = chooser.GetDlgItem(IDOK)->GetWidget()->isVisible();
            chooser.EndDialog(IDCANCEL);
        });
        EXPECT_EQ(chooser.DoModal(), IDCANCEL);
        EXPECT_FALSE(okShown);
        EXPECT_EQ(chooser.ListedCount(), 0);
    }
    MakePlayer("Ann", 1);
    MakePlayer("Anna", 3);
    // One name begins with the other on purpose: deleting "Ann" has to take "Ann-1.pre" along and
    // leave "Anna-1.pre" alone.
    tree.Write("install/Anna-1.pre", "x");
    tree.Write("install/Ann-1.pre", "x");
    // With no current player at this point, the one found at the end must come from the chooser.
    SetCurrentHistory(nullptr);
    boxes.clear();
    boxAnswer = IDYES;
    CPlayerProfileDlg chooser(CPlayerProfileDlg::kRecord, false);
    bool newShown = true;
    int listed = 0;
    QTimer::singleShot(0, [&] {
        newShown = chooser.GetDlgItem(IDC_PROFILE_NEW)->GetWidget()->isVisible();
        auto* list = dynamic_cast<CListBox*>(chooser.GetDlgItem(IDC_PROFILE_LIST));
        listed = list->GetCount();
        EXPECT_EQ(list->GetCurSel(), 0);  // Ann, the first
        // The question is answered Yes through boxAnswer while the click is still being handled,
        // so the list is already shorter on the next line.
        Click(chooser.GetDlgItem(IDC_PROFILE_DELETE));
        EXPECT_EQ(list->GetCount(), 1);
        // Nothing selects Anna here; the chooser itself has to move the selection to her after the
        // deletion for OK to return her.
        Click(chooser.GetDlgItem(IDOK));
    });
    EXPECT_EQ(chooser.DoModal(), IDOK);
    EXPECT_FALSE(newShown);
    EXPECT_EQ(listed, 2);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], Text(kTextDeletePlayerQuestion) + " Ann?");
    for (const char* gone : {"Ann.krx", "Ann.prb", "Ann.~kr", "Ann-1.pre"})
        EXPECT_FALSE(tree.Exists(std::string("install/") + gone)) << gone;
    EXPECT_TRUE(tree.Exists("install/Anna.krx"));
    EXPECT_TRUE(tree.Exists("install/Anna-1.pre"));
    // Record mode made the chosen player current.
    EXPECT_EQ(chooser.PlayerName(), "Anna");
    ASSERT_NE(chess.m_pHistory, nullptr);
    EXPECT_STREQ(chess.m_userName, "Anna");
    EXPECT_EQ(chess.m_pHistory->GetGameCount(), 3);
}

// The record has one entry more than there are games, so 4 games give the range 0 to 5, and 10
// games already need a second page, 10 to 11. With 25 games the pages end at 10, 20 and 26, and
// the next step wraps to the first.
TEST_F(ProfilePages, TheRecordPagesTenGamesAtATime) {
    struct Case {
        int games;
        bool nextShown;
        std::vector<std::pair<int, int>> pages;  // first, end; then back to the first
    } cases[] = {
        {4, false, {{0, 5}, {0, 5}}},
        {10, true, {{0, 10}, {10, 11}, {0, 10}}},
        {25, true, {{0, 10}, {10, 20}, {20, 26}, {0, 10}}},
    };
    for (const Case& c : cases) {
        SetCurrentHistory(nullptr);
        DeletePlayerFiles("Ann");
        MakePlayer("Ann", c.games);
        // The object MakePlayer used is gone by now, so this one takes the games from the files on
        // disk.
        SetCurrentHistory(new PlayerHistory("Ann", 0));
        CPlayerRecordDlg record("Ann");
        std::vector<std::pair<int, int>> seen;
        bool nextShown = false;
        std::string games, losses, title;
        QTimer::singleShot(0, [&] {
            nextShown = record.GetDlgItem(IDC_RECORD_NEXT)->GetWidget()->isVisible();
            CString text;
            record.GetDlgItemText(IDC_RECORD_GAMES, text);
            games = text.str();
            record.GetDlgItemText(IDC_RECORD_LOSSES, text);
            losses = text.str();
            title = record.GetWindowText().str();
            seen.push_back({record.PageFirst(), record.PageEnd()});
            // The opening page is already noted, so the steps start with the second. NextPage is
            // called directly because the button is hidden when there is one page, and the step
            // must then stay on 0 to 5.
            for (size_t i = 1; i < c.pages.size(); ++i) {
                record.NextPage();
                seen.push_back({record.PageFirst(), record.PageEnd()});
            }
            record.EndDialog(IDOK);
        });
        record.DoModal();
        EXPECT_EQ(nextShown, c.nextShown) << c.games;
        EXPECT_EQ(seen, c.pages) << c.games;
        EXPECT_EQ(games, std::to_string(c.games));
        // MakePlayer records nothing but lost games, so the losses equal the games.
        EXPECT_EQ(losses, std::to_string(c.games));
        EXPECT_EQ(title, Text(kTextPlayerRecordTitle) + " Ann");
    }
}

}  // namespace
