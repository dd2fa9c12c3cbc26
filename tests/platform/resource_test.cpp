// The resource library: loading it, its strings and menus, and the parsers of its forms.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <string>

#include "platform/afx/cstring.h"
#include "platform/afx/resource.h"
#include "platform/win/kernel.h"

namespace {

// Feeds text to the menu and string table parsers, then loads the real library from the stage
// folder and reads strings and a menu through it. The path comes from KESTRIX_STAGE, or from a
// folder relative to the working directory when that is unset. The resource handle is state shared
// by the whole process, so the library test clears it first, sets it after loading and clears it
// again at the end.
std::string StagedLibrary() {
    const char* stage = std::getenv("KESTRIX_STAGE");
    return std::string(stage ? stage : "build/stage") + "/kestrix/kestrix.so";
}

TEST(ResourceParsers, MenuNestsPopupsByIndent) {
    std::vector<win::MenuItem> menu;
    // Two spaces of indent make one level, "= number" gives a command its id, a lone "-" is a
    // separator, and a line without a number opens a popup. The \\t reaches the parser as
    // backslash and t and must come out as one tab.
    ASSERT_TRUE(
        win::ParseMenu("&File\n  &New\\tCtrl+N = 57600\n  -\n  &Recent\n    One = 1\n"
                       "  E&xit = 57665\n&Help = 57664\n",
                       &menu));
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].text, "&File");
    ASSERT_EQ(menu[0].items.size(), 4u);
    EXPECT_EQ(menu[0].items[0].text, "&New\tCtrl+N");
    EXPECT_EQ(menu[0].items[0].id, 57600u);
    EXPECT_TRUE(menu[0].items[1].separator);
    ASSERT_EQ(menu[0].items[2].items.size(), 1u);
    EXPECT_EQ(menu[0].items[2].items[0].id, 1u);
    EXPECT_EQ(menu[0].items[3].id, 57665u);
    EXPECT_EQ(menu[1].id, 57664u);
}

TEST(ResourceParsers, MenuRejectsAnIndentUnderACommand) {
    std::vector<win::MenuItem> menu;
    // Open has an id, so it is a command and cannot take the indented line below it as a child.
    EXPECT_FALSE(win::ParseMenu("Open = 5\n  Orphan = 6\n", &menu));
}

TEST(ResourceParsers, StringTableUnescapesAndRejectsBadLines) {
    std::vector<std::pair<UINT, std::string>> table;
    ASSERT_TRUE(win::ParseStringTable("# comment\n61579\tTwo\\nlines\n", &table));
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].first, 61579u);
    EXPECT_EQ(table[0].second, "Two\nlines");
    table.clear();
    EXPECT_FALSE(win::ParseStringTable("abc\tnot a number\n", &table));
}

TEST(ResourceLibrary, StringsAndMenusComeFromTheLoadedLibraryOnly) {
    int argc = 1;
    char name[] = "resource_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    CString s;
    AfxSetResourceHandle(nullptr);
    EXPECT_FALSE(s.LoadString(61579)) << "a string without the library";

    HINSTANCE lib = LoadLibrary(StagedLibrary().c_str());
    ASSERT_NE(lib, nullptr) << StagedLibrary();
    EXPECT_NE(GetProcAddress(lib, "KestrixResourceLibrary"), nullptr);
    AfxSetResourceHandle(lib);
    EXPECT_TRUE(s.LoadString(61579));
    EXPECT_FALSE(s.IsEmpty());
    EXPECT_FALSE(s.LoadString(1)) << "an id the library does not have";
    std::vector<win::MenuItem> menu;
    EXPECT_TRUE(win::LoadMenuResource(128, &menu));
    EXPECT_FALSE(menu.empty());
    // Clear the handle before the library is freed, so that no later lookup goes through a handle
    // that is gone.
    AfxSetResourceHandle(nullptr);
    FreeLibrary(lib);
}

TEST(ResourceLibrary, MissingLibraryFailsWithFileNotFound) {
    EXPECT_EQ(LoadLibrary("no-such-library.dll"), nullptr);
    EXPECT_EQ(GetLastError(), 2u);
}

TEST(TextConversion, FigurineBytesMapToPrivateGlyphsAndBack) {
    // The literal is split because a hex escape takes in every hex digit after it: \x81 followed
    // by c4 would be read as one escape.
    std::string bytes =
        "e4 \x81"
        "c4 \x8a"
        "\x80";
    QString q = win::ToQString(bytes);
    EXPECT_EQ(q[3].unicode(), 0xE081);
    EXPECT_EQ(q[7].unicode(), 0xE08A);
    EXPECT_EQ(q[8].unicode(), 0x20AC) << "0x80 is the euro sign";
    EXPECT_EQ(win::FromQString(q), bytes);
}

}  // namespace
