// Context menus: a menu resource's popup tracked for real, returning the chosen command or
// posting it to the owner, with grayed and checked items.
#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <vector>

#include "platform/afx/menu.h"
#include "platform/afx/resource.h"
#include "platform/win/library.h"
#include "support/dialog_test_util.h"

namespace {

// Registered during static initialization, before any test runs. gtest takes ownership of the
// object, so nothing here deletes it.
testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new dlgtest::GuiEnvironment);

// Plays the user on the next popup: keeps the state of its actions, then chooses the one whose
// text starts with `choice` (Escape when empty).
struct PopupUser {
    // Keyed by the whole action text, with the & mark and any shortcut after the tab. Entries from
    // earlier popups stay, because nothing clears the map.
    std::map<std::string, std::pair<bool, bool>> seen;  // text -> enabled, checked

    // Call it before TrackPopupMenu, which does not return until the popup ends; the timer then
    // fires from the event loop that runs meanwhile.
    void ChooseNext(std::string choice) {
        // The timer has no parent and deletes itself once it has found a popup.
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, choice] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            // Stopped before any key is sent, so events handled during the key press cannot start
            // a second round.
            poll->stop();
            poll->deleteLater();
            QAction* pick = nullptr;
            for (QAction* a : menu->actions()) {
                std::string text = a->text().toStdString();
                seen[text] = {a->isEnabled(), a->isChecked()};
                // Searching backwards from position 0 can match only at the start, so this is a
                // prefix test: "&Restart" picks "&Restart Game". If several items match, the last
                // one wins.
                if (!choice.empty() && text.rfind(choice, 0) == 0)
                    pick = a;
            }
            if (pick) {
                menu->setActiveAction(pick);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                // Also reached when no item matches, so the tracking call returns instead of
                // waiting forever.
                QTest::keyClick(menu, Qt::Key_Escape);
            }
        });
        poll->start(5);
    }
};

class Owner : public CWnd {
  public:
    std::vector<UINT> commands;

  protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        // The low word of wParam holds the command id.
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
};

TEST(PopupMenu, TrackedResourceMenuReturnsTheChosenCommand) {
    const char* stage = std::getenv("KESTRIX_STAGE");
    HINSTANCE lib = LoadLibrary((std::string(stage ? stage : "") + "/kestrix/kestrix.so").c_str());
    ASSERT_NE(lib, nullptr);
    // LoadMenu takes no module, so the library is made the resource source just for that call and
    // reset afterwards.
    AfxSetResourceHandle(lib);
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(128));
    AfxSetResourceHandle(nullptr);
    CMenu* game = menu.GetSubMenu(0);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(menu.GetSubMenu(99), nullptr);
    EXPECT_EQ(game->GetMenuItemID(0), 57600u);
    EXPECT_EQ(game->GetMenuItemID(3), 0u) << "a separator";
    EXPECT_EQ(menu.GetMenuItemID(0), UINT(-1)) << "a popup";

    // Both calls return the state from before the change, and UINT(-1) for an id the menu does not
    // have.
    EXPECT_EQ(game->EnableMenuItem(57601, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(game->CheckMenuItem(32771, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(game->EnableMenuItem(4242, MF_GRAYED), UINT(-1));
    EXPECT_EQ(menu.GetMenuState(57601, MF_BYCOMMAND), MF_GRAYED) << "found inside the popup";

    PopupUser user;
    user.ChooseNext("&Restart");
    // With TPM_RETURNCMD the result is the command id itself and nothing is posted, so no owner is
    // needed. The chosen item, 32771, is the one checked above, hence enabled and checked.
    EXPECT_EQ(game->TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, 40, 40, nullptr), 32771);
    EXPECT_EQ(user.seen["&Restart Game"], std::make_pair(true, true));
    EXPECT_EQ(user.seen["&Open Game...\tCtrl+O"], std::make_pair(false, false));

    user.ChooseNext("");
    EXPECT_EQ(game->TrackPopupMenu(TPM_RETURNCMD, 40, 40, nullptr), 0) << "dismissed";
    FreeLibrary(lib);
}

TEST(PopupMenu, ChosenCommandIsPostedToTheOwner) {
    Owner owner;
    ASSERT_TRUE(owner.Create(nullptr, "owner", WS_OVERLAPPED, RECT{0, 0, 200, 200}, nullptr, 0));
    // Declared before `menu`, which refers to it, so it is destroyed after it.
    CMenu sub;
    ASSERT_TRUE(sub.CreatePopupMenu());
    sub.AppendMenu(MF_STRING, 7, "Seven");
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 5, "Five");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING | MF_GRAYED, 6, "Six");
    // For MF_POPUP the id argument carries the submenu's pointer. The separator takes a position
    // too, which puts this item at index 3 of 4.
    menu.AppendMenu(MF_POPUP, UINT_PTR(&sub), "More");
    EXPECT_EQ(menu.GetMenuItemCount(), 4);
    EXPECT_EQ(menu.GetSubMenu(3)->GetMenuItemID(0), 7u);

    PopupUser user;
    user.ChooseNext("Five");
    EXPECT_TRUE(menu.TrackPopupMenu(TPM_RIGHTBUTTON, 10, 10, &owner));
    EXPECT_TRUE(owner.commands.empty()) << "posted, not sent";
    QElapsedTimer clock;
    clock.start();
    // The posted command arrives only when events are processed; the ten-second limit keeps a lost
    // one from hanging the test.
    while (owner.commands.empty() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(owner.commands, std::vector<UINT>{5});
    EXPECT_FALSE(user.seen["Six"].first);
    owner.DestroyWindow();
}

// What automation reads and does: the popup shown now, ended by one of its enabled commands
// (also in a submenu), never by a grayed or unknown one.
TEST(PopupMenu, TheShownMenuIsKnownAndEndedByAnEnabledCommand) {
    CMenu sub;
    ASSERT_TRUE(sub.CreatePopupMenu());
    sub.AppendMenu(MF_STRING, 7, "Seven");
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 5, "Five");
    menu.AppendMenu(MF_STRING | MF_GRAYED, 6, "Six");
    menu.AppendMenu(MF_POPUP, UINT_PTR(&sub), "More");
    EXPECT_EQ(win::ShownPopupMenu(), nullptr);
    EXPECT_FALSE(win::EndShownPopupMenu(5)) << "nothing shown";

    std::vector<bool> ended;
    const CMenu* seen = nullptr;
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        if (!win::ShownPopupMenu())
            return;
        poll->stop();
        poll->deleteLater();
        seen = win::ShownPopupMenu();
        // The order matters: the grayed 6 and the unknown 99 must be refused while the popup is
        // still up, and 7 then ends it. Braced lists are evaluated from left to right. 7 sits in
        // the submenu, yet it is reached through the outer popup.
        ended = {win::EndShownPopupMenu(6), win::EndShownPopupMenu(99), win::EndShownPopupMenu(7)};
    });
    poll->start(5);
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, nullptr), 7);
    EXPECT_EQ(seen, &menu);
    EXPECT_EQ(ended, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(win::ShownPopupMenu(), nullptr);
}

}  // namespace
