// The board's resources in the resource library: its context menus, its drag cursor and the
// texts it shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/afx/cursor.h"
#include "platform/afx/menu.h"
#include "platform/afx/resource.h"
#include "platform/afx/wnd.h"
#include "platform/win/window.h"
#include "support/resource_suite.h"

namespace {

using BoardResources = board_test::ResourceSuite;

// Walks the menu depth first. A popup adds its children's ids but not its own, and separators are
// skipped. The set is never cleared here, so the recursive calls gather into the one the caller
// passed, and an id met twice is kept once.
void Collect(const CMenu& menu, std::set<UINT>* ids) {
    for (const CMenu::Item& item : menu.Items()) {
        if (item.popup)
            Collect(*item.popup, ids);
        else if (!item.separator)
            ids->insert(item.id);
    }
}

TEST_F(BoardResources, ContextMenusCarryTheBoardsCommands) {
    const std::set<UINT> pieces = {32853, 32854, 32855, 32865, 32866,  // Black but the pawn
                                   32858, 32859, 32860, 32861, 32862};
    const std::set<UINT> pawns = {32856, 32863};
    const std::set<UINT> setupTools = {32857, 32867, 32810, 32811, 32812};
    auto join = [](std::initializer_list<std::set<UINT>> parts) {
        std::set<UINT> all;
        for (const auto& p : parts)
            all.insert(p.begin(), p.end());
        return all;
    };
    struct Case {
        UINT menu;
        std::set<UINT> commands;
    };
    // Menu 213 is menu 207 without the two pawn commands, so both are built from the same sets and
    // differ only by that part.
    const Case cases[] = {
        {214, {32815, 32907, 32900, 32775, 32816, 32841, 32787}},
        {207, join({pieces, pawns, setupTools})},
        {213, join({pieces, setupTools})},  // ranks 1 and 8: no pawns
    };
    for (const Case& c : cases) {
        CMenu menu;
        ASSERT_TRUE(menu.LoadMenu(c.menu)) << c.menu;
        // The commands sit one level down, in the popup at position 0. A missing popup ends the
        // test here, since Collect needs a menu to walk.
        CMenu* first = menu.GetSubMenu(0);
        ASSERT_NE(first, nullptr) << "menu " << c.menu << " is tracked by its first submenu";
        std::set<UINT> ids;
        Collect(*first, &ids);
        // Comparing whole sets catches an extra command as well as a missing one; a command listed
        // twice in a menu would pass.
        EXPECT_EQ(ids, c.commands) << "menu " << c.menu;
    }
}

TEST_F(BoardResources, DragCursorShowsUntilTheCaptureEnds) {
    HCURSOR drag = LoadCursorResource(365);
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(LoadCursorResource(365), drag) << "a cursor is loaded once";
    EXPECT_EQ(LoadCursorResource(1), nullptr) << "no such cursor";

    // Qt keeps override cursors on a stack. With a wait cursor already below, the test can tell
    // whether releasing the capture pops just the drag cursor or more than that.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));  // someone else's, below
    // The previous cursor is null although the wait cursor is showing: only cursors set through
    // SetCursor are reported, not overrides pushed directly to Qt.
    EXPECT_EQ(SetCursor(drag), nullptr);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);
    // The second call must not push another override, or the single release below would leave one
    // closed hand on the stack.
    EXPECT_EQ(SetCursor(drag), drag) << "setting it again changes nothing";
    EXPECT_EQ(GetCursor(), drag);

    CWnd::ReleaseCapture();
    EXPECT_EQ(GetCursor(), nullptr) << "the drag cursor outlived the capture";
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr) << "another cursor was taken away";
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Pops the test's own wait cursor. The stack is then empty, so the last check is meaningful
    // and no override leaks into later tests.
    QGuiApplication::restoreOverrideCursor();
    CWnd::ReleaseCapture();  // nothing of ours is shown: nothing else is touched
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The arrow after a drag is every window's own pointer: an edit field shows its text cursor
// again rather than an arrow laid over the whole program.
TEST_F(BoardResources, TheArrowGivesTheWindowsTheirOwnPointersBack) {
    HCURSOR drag = LoadCursorResource(365), arrow = LoadCursorResource(IDC_ARROW);
    ASSERT_NE(drag, nullptr);
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(LoadCursorResource(IDC_CROSS), nullptr);
    EXPECT_EQ(win::CursorResourceId(drag), 365u);
    EXPECT_EQ(win::CursorResourceId(nullptr), 0u);
    // A line edit has the I-beam as its own pointer by default, which makes it easy to tell from
    // both the arrow and the closed hand.
    QLineEdit edit;
    ASSERT_EQ(edit.cursor().shape(), Qt::IBeamCursor);

    SetCursor(drag);
    EXPECT_EQ(win::CursorShapeOver(&edit), Qt::ClosedHandCursor);
    // The arrow is remembered as the current cursor, yet no override is pushed for it; the one for
    // the drag is removed. That is why GetCursor gives the arrow while Qt reports no override.
    EXPECT_EQ(SetCursor(arrow), drag);
    EXPECT_EQ(GetCursor(), arrow);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(win::CursorShapeOver(&edit), Qt::IBeamCursor);
    // The next drag shows its cursor again after the arrow.
    EXPECT_EQ(SetCursor(drag), arrow);
    EXPECT_EQ(win::CursorShapeOver(&edit), Qt::ClosedHandCursor);
    SetCursor(arrow);
    // Going from arrow to null must pop nothing, because the arrow put nothing on the stack.
    EXPECT_EQ(SetCursor(nullptr), arrow);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "an arrow was left over the windows";
}

TEST_F(BoardResources, EveryTextOfTheBoardIsThere) {
    std::set<UINT> ids = {61477, 61478, 61479, 61480, 61546, 61547, 61548, 61549, 61557,
                          61580, 61581, 61603, 61604, 61605, 61606, 61615, 61649};
    // Adds 20 ids: the 22 from 61524 to 61545 less the two gaps.
    for (UINT id = 61524; id <= 61545; ++id)
        if (id != 61532 && id != 61533)  // not used
            ids.insert(id);
    for (UINT id : {61468, 61469, 61470, 61471, 61641, 61642, 61643})
        ids.insert(id);
    for (UINT id = 61572; id <= 61577; ++id)
        ids.insert(id);
    for (UINT id : ids) {
        std::string text;
        // An entry that loads but is empty counts as missing too. EXPECT rather than ASSERT lets
        // one run name every absent string.
        EXPECT_TRUE(win::LoadResourceString(id, &text) && !text.empty()) << "string " << id;
    }
}

// A number given twice would let one text silently stand for the other.
TEST_F(BoardResources, NoStringNumberIsGivenTwice) {
    // The table is read from the source tree, not from the loaded resources, so KESTRIX_SOURCE has
    // to name the tree's root when the test runs.
    std::ifstream in(std::string(std::getenv("KESTRIX_SOURCE")) + "/resources/data/strings.txt");
    ASSERT_TRUE(in.is_open());
    std::stringstream text;
    text << in.rdbuf();
    // A vector of pairs keeps repeated numbers, which a map would merge before they could be
    // noticed.
    std::vector<std::pair<UINT, std::string>> table;
    ASSERT_TRUE(win::ParseStringTable(text.str(), &table));
    std::set<UINT> seen;
    for (const auto& entry : table)
        EXPECT_TRUE(seen.insert(entry.first).second) << "string " << entry.first << " twice";
}

}  // namespace
