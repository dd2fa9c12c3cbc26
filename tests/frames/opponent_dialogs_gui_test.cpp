// The custom opponent's dialogs on their templates from the resource library: the editor's
// defaults, scroll codes and tree choices, the saved opponent file, the opponent file chooser
// and the opening-book list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTimer>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/real_resources.h"
#include "common/temp_tree.h"
#include "core/chess_app.h"
#include "core/computer_player.h"
#include "core/opponent_record.h"
#include "core/settings_hooks.h"
#include "frames/opponent_dialogs.h"
#include "platform/afx/file_dialog.h"
#include "platform/afx/msgbox.h"
#include "platform/win/window.h"
#include "support/dialog_fixture.h"

namespace {

class OpponentDialogs : public frames_test::DialogTest {
  protected:
    void TearDown() override {
        win::SetFileDialogResponder(nullptr);
        DialogTest::TearDown();
    }

    // Answers the file dialogs in turn (nothing: Cancel), keeping what each asked.
    void AnswerFiles(std::vector<std::optional<std::string>> answers) {
        fileAnswers = std::move(answers);
        nextAnswer = 0;
        requests.clear();
        win::SetFileDialogResponder([this](const win::FileDialogRequest& r) {
            requests.push_back(r);
            return nextAnswer < fileAnswers.size() ? fileAnswers[nextAnswer++] : std::nullopt;
        });
    }

    // Runs `dialog` modally while `act` works on it once it is up; the dialog's result.
    static INT_PTR Run(CDialog& dialog, const std::function<void()>& act) {
        QTimer::singleShot(0, act);
        return dialog.DoModal();
    }

    std::vector<win::FileDialogRequest> requests;
    std::vector<std::optional<std::string>> fileAnswers;
    size_t nextAnswer = 0;
};

CScrollBar* Bar(CDialog& dialog, UINT id) {
    return dynamic_cast<CScrollBar*>(dialog.GetDlgItem(int(id)));
}

const UINT kBars[] = {IDC_PERS_TEMPO,  IDC_PERS_STYLE,  IDC_PERS_ILEVEL,
                      IDC_PERS_VLEVEL, IDC_PERS_ZLEVEL, IDC_PERS_BOOK_DEPTH};

int Level(const CPersonalityEditDlg& d, UINT id) {
    switch (id) {
        case IDC_PERS_TEMPO:
            return d.m_tempo;
        case IDC_PERS_STYLE:
            return d.m_style;
        case IDC_PERS_ILEVEL:
            return d.m_iLevel;
        case IDC_PERS_VLEVEL:
            return d.m_vLevel;
        case IDC_PERS_ZLEVEL:
            return d.m_zLevel;
        default:
            return d.m_bookDepth;
    }
}

// Every bar starts at 5 in 1..9 and both trees are the install folder's defaults; each scroll
// code moves its own level only, clamped to 1..9; the defaults button puts everything back.
TEST_F(OpponentDialogs, EditorDefaultsAndScrollCodes) {
    CPersonalityEditDlg dialog;
    struct Step {
        UINT code;
        UINT pos;
        int expected;
    };
    const Step steps[] = {
        {SB_LINERIGHT, 0, 6},     {SB_PAGERIGHT, 0, 8},   {SB_PAGERIGHT, 0, 9},
        {SB_LINERIGHT, 0, 9},     {SB_LINELEFT, 0, 8},    {SB_PAGELEFT, 0, 6},
        {SB_THUMBTRACK, 2, 2},    {SB_PAGELEFT, 0, 1},    {SB_LINELEFT, 0, 1},
        {SB_THUMBPOSITION, 7, 7}, {SB_THUMBTRACK, 40, 9}, {SB_THUMBTRACK, 0, 1},
        {SB_ENDSCROLL, 0, 1},
    };
    const std::string install = tree.Path("install/");
    EXPECT_EQ(Run(dialog,
                  [&] {
                      for (UINT id : kBars) {
                          CScrollBar* bar = Bar(dialog, id);
                          ASSERT_NE(bar, nullptr) << id;
                          int lo = 0, hi = 0;
                          bar->GetScrollRange(&lo, &hi);
                          EXPECT_EQ(lo, 1);
                          EXPECT_EQ(hi, 9);
                          EXPECT_EQ(bar->GetScrollPos(), 5) << id;
                          EXPECT_EQ(Level(dialog, id), 5);
                      }
                      EXPECT_EQ(std::string(dialog.m_whiteTree), install + "white.gam");
                      EXPECT_EQ(std::string(dialog.m_blackTree), install + "black.gam");
                      for (UINT id : kBars) {
                          for (const Step& s : steps) {
                              dialog.OnHScroll(s.code, s.pos, Bar(dialog, id));
                              EXPECT_EQ(Level(dialog, id), s.expected) << id << " " << s.code;
                              EXPECT_EQ(dialog.ScrollPosition(id), s.expected);
                          }
                          for (UINT other : kBars) {
                              if (other > id) {
                                  EXPECT_EQ(Level(dialog, other), 5) << other;
                              }
                          }
                      }
                      // A person's click on an arrow reaches the same code.
                      auto* qbar =
                          qobject_cast<QScrollBar*>(Bar(dialog, IDC_PERS_STYLE)->GetWidget());
                      ASSERT_NE(qbar, nullptr);
                      qbar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
                      EXPECT_EQ(dialog.m_style, 2);
                      dialog.SendMessage(WM_COMMAND, IDC_PERS_DEFAULTS, 0);
                      for (UINT id : kBars) {
                          EXPECT_EQ(Level(dialog, id), 5);
                          EXPECT_EQ(dialog.ScrollPosition(id), 5);
                      }
                      dialog.EndDialog(IDOK);
                  }),
              IDOK);
    const OpponentRecord r = dialog.Record();
    EXPECT_EQ(r.vLevel + r.style + r.tempo + r.iLevel + r.bookDepth + r.zLevel, 30);
}

// A read-only tree is copied into the install folder and taken from there; a writable one is
// taken where it is; a path longer than its field is refused with a message and the field
// keeps its tree; Cancel keeps it too.
TEST_F(OpponentDialogs, EditorTreeChoices) {
    tree.Write("elsewhere/mine.gam", "tree");
    std::filesystem::permissions(tree.Path("elsewhere/mine.gam"),
                                 std::filesystem::perms::owner_read);
    tree.Write("elsewhere/open.gam", "tree");
    const std::string longName = std::string(240, 'x') + ".gam";
    tree.Write("elsewhere/" + longName, "tree");
    AnswerFiles({tree.Path("elsewhere/mine.gam"), tree.Path("elsewhere/open.gam"),
                 tree.Path("elsewhere/" + longName), std::nullopt});
    CPersonalityEditDlg dialog;
    const std::string install = tree.Path("install/");
    Run(dialog, [&] {
        dialog.SendMessage(WM_COMMAND, IDC_PERS_WHITE_TREE, 0);
        EXPECT_EQ(std::string(dialog.m_whiteTree), install + "mine.gam");
        EXPECT_TRUE(tree.Exists("install/mine.gam")) << "the read-only tree was not copied";
        dialog.SendMessage(WM_COMMAND, IDC_PERS_BLACK_TREE, 0);
        EXPECT_EQ(std::string(dialog.m_blackTree), tree.Path("elsewhere/open.gam"));
        dialog.SendMessage(WM_COMMAND, IDC_PERS_WHITE_TREE, 0);
        EXPECT_EQ(std::string(dialog.m_whiteTree), install + "mine.gam") << "cut into a name";
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes.empty() ? std::string::npos : boxes[0].find(longName), std::string::npos);
        dialog.SendMessage(WM_COMMAND, IDC_PERS_BLACK_TREE, 0);
        EXPECT_EQ(std::string(dialog.m_blackTree), tree.Path("elsewhere/open.gam"));
        dialog.EndDialog(IDCANCEL);
    });
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].title, resources_->Text(kTextWhiteTreeTitle));
    EXPECT_EQ(requests[1].title, resources_->Text(kTextBlackTreeTitle));
    EXPECT_EQ(requests[0].defaultExt, "gam");
    EXPECT_TRUE(requests[0].flags & OFN_FILEMUSTEXIST);
}

// Custom Opponent: the editor's OK, then Save As proposing "Noble1.opp"; the file holds the
// record's 536 bytes. Cancelling the editor or the Save As writes nothing.
TEST_F(OpponentDialogs, CustomOpponentSavesTheRecord) {
    auto okTheEditor = [] {
        QTimer::singleShot(0, [] {
            if (auto* d = dynamic_cast<CPersonalityEditDlg*>(
                    CWnd::FromWidget(QApplication::activeModalWidget()))) {
                d->OnHScroll(SB_PAGERIGHT, 0, Bar(*d, IDC_PERS_VLEVEL));
                d->EndDialog(IDOK);
            }
        });
    };
    AnswerFiles({tree.Path("install/Mine.opp")});
    okTheEditor();
    ASSERT_TRUE(SaveCustomOpponent(nullptr));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].open);
    EXPECT_EQ(requests[0].initialName, "Noble1.opp");
    EXPECT_EQ(requests[0].title, resources_->Text(kTextSaveOpponentTitle) + ":");
    const std::string bytes = tree.Read("install/Mine.opp");
    ASSERT_EQ(bytes.size(), 536u);
    OpponentRecord r;
    ASSERT_TRUE(ReadOpponentFile(tree.Path("install/Mine.opp"), &r));
    EXPECT_EQ(r.vLevel, 7);
    EXPECT_EQ(r.style, 5);
    EXPECT_EQ(std::string(r.whiteTree), tree.Path("install/") + "white.gam");
    EXPECT_EQ(std::string(r.blackTree), tree.Path("install/") + "black.gam");

    AnswerFiles({std::nullopt});
    okTheEditor();
    EXPECT_FALSE(SaveCustomOpponent(nullptr));
    AnswerFiles({tree.Path("install/Other.opp")});
    QTimer::singleShot(0, [] {
        if (auto* d = dynamic_cast<CDialog*>(CWnd::FromWidget(QApplication::activeModalWidget())))
            d->EndDialog(IDCANCEL);
    });
    EXPECT_FALSE(SaveCustomOpponent(nullptr));
    EXPECT_TRUE(requests.empty()) << "the Save As came after a cancelled editor";
    EXPECT_FALSE(tree.Exists("install/Other.opp"));
}

// The Nobles' chooser: the file's title names the opponent, its path is the file field; a
// cancelled chooser leaves both.
TEST_F(OpponentDialogs, OpponentFileChooser) {
    ChosenOpponentName() = "before";
    std::snprintf(chess.m_opponentName, sizeof chess.m_opponentName, "%s", "Before");
    AnswerFiles({std::nullopt, tree.Path("install/Fred.opp")});
    CPersonalityDlg chooser;
    EXPECT_EQ(chooser.DoModal(), IDCANCEL);
    EXPECT_EQ(ChosenOpponentName(), "before");
    EXPECT_STREQ(chess.m_opponentName, "Before");
    EXPECT_EQ(chooser.DoModal(), IDOK);
    EXPECT_EQ(ChosenOpponentName(), tree.Path("install/Fred.opp"));
    EXPECT_STREQ(chess.m_opponentName, "Fred");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].initialName, "") << "the wildcard name is a filter";
    EXPECT_EQ(requests[1].filters.at(0).patterns, std::vector<std::string>{"*.opp"});
    EXPECT_EQ(requests[1].title, resources_->Text(kTextChooseOpponentTitle) + ":");
    ChosenOpponentName().clear();
}

// The template parts nothing shows: an empty list names the default Noble and the default
// book; a selected entry is taken as it is.
TEST_F(OpponentDialogs, UnshownTemplatesTakeTheirDefaults) {
    CPersonalityDlg personality;
    QTimer::singleShot(0, [&] { personality.OnOK(); });
    EXPECT_EQ(personality.CDialog::DoModal(), IDOK);  // the template itself
    EXPECT_EQ(std::string(chess.m_opponentName), resources_->Text(kTextDefaultNobleName));
    COpeningBookDlg books;
    EXPECT_EQ(Run(books, [&] { books.OnOK(); }), IDOK);
    EXPECT_STREQ(books.GetBookName(), "white.gam");
    COpeningBookDlg chosen;
    EXPECT_EQ(Run(chosen,
                  [&] {
                      auto* list = dynamic_cast<CListBox*>(chosen.GetDlgItem(IDC_BOOK_LIST));
                      ASSERT_NE(list, nullptr);
                      list->AddString("Kestrix Opening Book");
                      list->SetCurSel(0);
                      chosen.OnOK();
                  }),
              IDOK);
    EXPECT_STREQ(chosen.GetBookName(), "Kestrix Opening Book");
}

// A read-only tree that cannot be copied into the install folder: the copy says so, and the
// install folder's path is stored anyway, as it would be after a copy.
TEST_F(OpponentDialogs, AFailingReadOnlyCopyIsReported) {
    tree.Write("elsewhere/locked.gam", "tree");
    std::filesystem::permissions(tree.Path("elsewhere/locked.gam"),
                                 std::filesystem::perms::owner_read);
    chess.m_paths.installFolder = tree.Path("no such folder/");
    AnswerFiles({tree.Path("elsewhere/locked.gam")});
    static std::vector<std::string>* shown = &boxes;  // the file code's box, as the program's
    core::SetSettingsBoxHandler([](const char* text, unsigned) {
        shown->push_back(text);
        return core::kAnswerOk;
    });
    CPersonalityEditDlg dialog;
    Run(dialog, [&] {
        dialog.SendMessage(WM_COMMAND, IDC_PERS_WHITE_TREE, 0);
        dialog.EndDialog(IDCANCEL);
    });
    core::SetSettingsBoxHandler(nullptr);
    EXPECT_EQ(std::string(dialog.m_whiteTree), tree.Path("no such folder/") + "locked.gam");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("locked.gam"), std::string::npos) << boxes[0];
}

}  // namespace
