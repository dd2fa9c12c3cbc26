// The application profile: values survive a restart, match without case, and delete cleanly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/profile.h"
#include "common/temp_tree.h"

namespace {

using testing_support::ScopedEnv;
using testing_support::TempTree;

class ProfileStore : public ::testing::Test {
  protected:
    // Must stay above `windows`, whose initializer asks it for a path: members are built in order
    // of declaration.
    TempTree tree;
    // Moves the profile's root folder into the temp tree, so the tests write their .ini file
    // there.
    ScopedEnv windows{"KESTRIX_WINDOWS_DIR", tree.Path("windows").c_str()};
};

TEST_F(ProfileStore, ValuesSurviveANewInstanceAndMatchWithoutCase) {
    // These bytes are not valid UTF-8, so any text conversion on the way to the file or back would
    // change them.
    const std::string eightBit = "Caf\xE9 \x81\x8A";
    // A null, a line break and an equals sign would each damage a line-based file if written raw.
    const std::vector<BYTE> state = {0, 1, 2, 255, '\n', '='};
    {
        // The inner scope destroys this instance, so the second one has to get its values from the
        // file.
        win::Profile p("Kestrix", "kestrix");
        EXPECT_EQ(p.FilePath(), tree.Path("windows/Kestrix/kestrix.ini"));
        ASSERT_TRUE(p.WriteProfileString("Recent File List", "File1", "/home/u/a.gam"));
        ASSERT_TRUE(p.WriteProfileString("Recent File List", "File2", eightBit.c_str()));
        ASSERT_TRUE(p.WriteProfileInt("Window size", "Width", 640));
        ASSERT_TRUE(p.WriteProfileInt("Window size", "Left", -8));
        ASSERT_TRUE(
            p.WriteProfileBinary("KestrixBarSettings", "Bar0", state.data(), UINT(state.size())));
        // Replaces the 640 written above; the first spelling of the key stays in the file.
        ASSERT_TRUE(p.WriteProfileString("WINDOW SIZE", "WIDTH", "800"))
            << "another spelling of the same entry";
    }
    win::Profile q("Kestrix", "kestrix");
    EXPECT_EQ(q.GetProfileString("recent file list", "FILE1"), "/home/u/a.gam");
    EXPECT_EQ(q.GetProfileString("Recent File List", "File2"), eightBit) << "bytes changed";
    EXPECT_EQ(q.GetProfileInt("Window size", "Width", 0), 800u);
    // The getter returns an unsigned value, so -8 comes back as 4294967288 and needs the cast.
    EXPECT_EQ(int(q.GetProfileInt("window size", "left", 0)), -8);
    std::vector<BYTE> read;
    ASSERT_TRUE(q.GetProfileBinary("kestrixbarsettings", "bar0", &read));
    EXPECT_EQ(read, state);
    EXPECT_EQ(tree.Read("windows/Kestrix/kestrix.ini").find("WIDTH"), std::string::npos)
        << "a second spelling made a second entry";
}

TEST_F(ProfileStore, DefaultsAndDeletions) {
    win::Profile p("Kestrix", "kestrix");
    EXPECT_EQ(p.GetProfileString("Settings", "Missing", "dflt"), "dflt");
    // A null default counts as an empty string.
    EXPECT_EQ(p.GetProfileString("Settings", "Missing", nullptr), "");
    EXPECT_EQ(p.GetProfileInt("Settings", "Missing", 42), 42u);
    std::vector<BYTE> read;
    EXPECT_FALSE(p.GetProfileBinary("Settings", "Missing", &read));

    p.WriteProfileString("Settings", "A", "1");
    p.WriteProfileString("Settings", "B", "2");
    p.WriteProfileString("Other", "C", "3");
    p.WriteProfileString("Settings", "Empty", "");
    EXPECT_EQ(p.GetProfileInt("Settings", "Empty", 9), 9u) << "an empty entry reads as missing";
    // A null value deletes one entry and leaves its neighbour B alone.
    ASSERT_TRUE(p.WriteProfileString("settings", "a", nullptr));
    EXPECT_EQ(p.GetProfileString("Settings", "A", "gone"), "gone");
    EXPECT_EQ(p.GetProfileString("Settings", "B"), "2");
    // A null entry name deletes the whole section, but no other section.
    ASSERT_TRUE(p.WriteProfileString("SETTINGS", nullptr, nullptr));
    EXPECT_EQ(p.GetProfileString("Settings", "B", "gone"), "gone");
    EXPECT_EQ(p.GetProfileString("Other", "C"), "3");

    // Missing names, data or output pointers are refused; a string read falls back to its default
    // instead.
    EXPECT_FALSE(p.WriteProfileString(nullptr, "A", "1"));
    EXPECT_FALSE(p.WriteProfileBinary("S", "E", nullptr, 4));
    EXPECT_FALSE(p.GetProfileBinary("S", "E", nullptr));
    EXPECT_EQ(p.GetProfileString(nullptr, nullptr, "d"), "d");
}

TEST(UserName, ComesFromTheAccountDatabase) {
    // The name depends on the machine's account, so only its form can be checked. The comment
    // field is split by commas, and a comma here would mean that later fields were included.
    const std::string name = win::UserFullName();
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(name.find(','), std::string::npos) << "only the first field of the comment";
}

}  // namespace
