// Ini files in the Windows folder: round trips, case, defaults, deletions, lists and cuts.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "common/temp_tree.h"
#include "platform/win/ini.h"

namespace {

using testing_support::ScopedEnv;
using testing_support::TempTree;

// Runs the profile functions on small ini files in a temporary folder and compares both the values
// they return and the exact bytes they leave on disk. Each test gets its own tree, and an
// environment variable points the Windows folder into it, so a bare file name lands there. Tests
// either write through the API and read the raw file, or plant raw text and read it through the
// API. The tree must be declared before the variable, whose value is built from the tree's path.
class Ini : public ::testing::Test {
  protected:
    // The string is built from the returned count, so a wrong count shows up as a wrong value. The
    // default "none" lets a test tell a missing key from an empty value.
    std::string Get(LPCSTR section, LPCSTR key, LPCSTR fallback = "none",
                    LPCSTR file = "orvane.ini") {
        char buffer[300];
        DWORD n = GetPrivateProfileString(section, key, fallback, buffer, sizeof buffer, file);
        return std::string(buffer, n);
    }
    TempTree tree;
    ScopedEnv windows{"KESTRIX_WINDOWS_DIR", tree.Path("windows").c_str()};
};

TEST_F(Ini, WritesReadBackWithoutRegardToCase) {
    ASSERT_TRUE(WritePrivateProfileString("Kestrix", "InstallPath", "/opt/kx/", "orvane.ini"));
    ASSERT_TRUE(WritePrivateProfileString("Kestrix", "InternetReady", "1", "orvane.ini"));
    // Section, key and file name all differ in case from the first write, yet the call must change
    // that same entry and not add a second one.
    ASSERT_TRUE(WritePrivateProfileString("KESTRIX", "installpath", "/home/u/kx/", "ORVANE.INI"));
    EXPECT_EQ(Get("kestrix", "INSTALLPATH"), "/home/u/kx/");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(GetPrivateProfileInt("Kestrix", "internetready", 0, "orvane.ini"), 1u);
    EXPECT_EQ(tree.Read("windows/orvane.ini"),
              "[Kestrix]\r\nInstallPath=/home/u/kx/\r\nInternetReady=1\r\n")
        << "a bare name is in the Windows folder; a rewrite keeps the key's spelling";
    EXPECT_EQ(Get("Kestrix", "InstallPath", "", tree.Path("windows/orvane.ini").c_str()),
              "/home/u/kx/")
        << "the same file by its full path";
}

TEST_F(Ini, ReadsTrimmedUnquotedValuesAndKeepsOtherLines) {
    const std::string original =
        "; installer notes\n"
        "[Other]\n"
        "Key=other\n"
        "\n"
        "[Kestrix]\n"
        "  CDPath  =   /media/cd1   \n"
        "Name=\"quoted value\"\n"
        "Single='x'\n"
        "Broken line without equals\n"
        "\n"
        "[Last]\n"
        "Z=1\n";
    tree.Write("windows/orvane.ini", original);
    EXPECT_EQ(Get("Kestrix", "CDPath"), "/media/cd1");
    EXPECT_EQ(Get("Kestrix", "name"), "quoted value");
    EXPECT_EQ(Get("Kestrix", "Single"), "x");
    EXPECT_EQ(Get("Kestrix", "Key"), "none") << "keys belong to their own section";

    ASSERT_TRUE(WritePrivateProfileString("Kestrix", "CD2Path", "/media/cd2", "orvane.ini"));
    std::string expected = original;
    // The match starts at the line break ending "Broken line without equals"; one further is the
    // start of the blank line. The new key is therefore expected above the blank line that
    // separates the sections.
    expected.insert(expected.find("\n\n[Last]") + 1, "CD2Path=/media/cd2\n");
    EXPECT_EQ(tree.Read("windows/orvane.ini"), expected)
        << "a new key goes after the section's last line; line ends stay as they were";
    // Counts the folder's entries: the ini file must be the only one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.Path("windows")),
                            std::filesystem::directory_iterator()),
              1)
        << "the temporary file of the atomic write was left behind";
}

// A write changes only the lines it must: every other line keeps its bytes and its own line
// end, also a CR that ends the file without an LF (no part of the value either way).
TEST_F(Ini, WriteKeepsEveryOtherLineAsItStood) {
    struct Case {
        const char* name;
        std::string original, expected;
    };
    // The new key takes the first line end found in the file, while a last line without an LF is
    // completed with that same end. In the first case "Z=1\r" gains an LF and becomes "Z=1\r\n";
    // in the second it gains CR LF after its own CR, giving "Z=1\r\r\n".
    const Case cases[] = {
        {"LF lines, a CR ending the file", "[Other]\nKey=other\n[Last]\nZ=1\r",
         "[Other]\nKey=other\nNew=2\n[Last]\nZ=1\r\n"},
        {"CR LF lines, a CR ending the file", "[Other]\r\nKey=other\r\n[Last]\r\nZ=1\r",
         "[Other]\r\nKey=other\r\nNew=2\r\n[Last]\r\nZ=1\r\r\n"},
        {"mixed line ends: new lines take the first one's", "[Other]\nKey=other\r\n[Last]\r\nZ=1\n",
         "[Other]\nKey=other\r\nNew=2\n[Last]\r\nZ=1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tree.Write("windows/orvane.ini", c.original);
        // Read before and after the write, since the CR at the end of the file must not show up in
        // the value even once other bytes follow it.
        EXPECT_EQ(Get("Last", "Z"), "1");
        EXPECT_EQ(Get("Other", "Key"), "other");
        ASSERT_TRUE(WritePrivateProfileString("Other", "New", "2", "orvane.ini"));
        EXPECT_EQ(tree.Read("windows/orvane.ini"), c.expected);
        EXPECT_EQ(Get("Last", "Z"), "1");
        EXPECT_EQ(Get("Other", "New"), "2");
    }
    // A changed value keeps its line's own end.
    tree.Write("windows/orvane.ini", "[K]\nA=1\r\nB=2\n");
    // The file's first line end is LF, but the changed line had CR LF and must keep it.
    ASSERT_TRUE(WritePrivateProfileString("K", "A", "9", "orvane.ini"));
    EXPECT_EQ(tree.Read("windows/orvane.ini"), "[K]\nA=9\r\nB=2\n");
}

TEST_F(Ini, DefaultsForMissingFilesSectionsAndKeys) {
    EXPECT_EQ(Get("Kestrix", "InstallPath", "c:\\chess   "), "c:\\chess")
        << "a missing file gives the default without its trailing blanks";
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(tree.Exists("windows/orvane.ini")) << "a read created the file";
    // A null default counts as an empty string.
    EXPECT_EQ(Get("Kestrix", "InstallPath", nullptr), "");

    tree.Write("windows/orvane.ini", "[Kestrix]\nEmpty=\nWord=abc\nNeg=-5\nHex=0x1F\nMixed=12ab\n");
    EXPECT_EQ(Get("Nowhere", "InstallPath"), "none");
    EXPECT_EQ(Get("Kestrix", "Missing"), "none");
    EXPECT_EQ(Get("Kestrix", "Empty"), "") << "an empty value is a value";
    // A missing key and an empty value both give the default 77, while text without leading digits
    // gives 0. "12ab" stops at the first letter and gives 12, 0x1F is 16 + 15 = 31, and -5 comes
    // back wrapped to unsigned.
    struct Row {
        const char* key;
        UINT expected;
    } rows[] = {{"Missing", 77u},  {"Empty", 77u}, {"Word", 0u},
                {"Neg", UINT(-5)}, {"Hex", 31u},   {"Mixed", 12u}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(GetPrivateProfileInt("Kestrix", row.key, 77, "orvane.ini"), row.expected);
    }
}

TEST_F(Ini, NullValueDeletesAKeyAndNullKeyASection) {
    tree.Write("windows/orvane.ini", "[A]\nx=1\ny=2\n[B]\nz=3\n[C]\nw=4\n");
    ASSERT_TRUE(WritePrivateProfileString("a", "X", nullptr, "orvane.ini"));
    ASSERT_TRUE(WritePrivateProfileString("b", nullptr, nullptr, "orvane.ini"));
    EXPECT_EQ(tree.Read("windows/orvane.ini"), "[A]\ny=2\n[C]\nw=4\n");
    // Deleting what is not there succeeds, for a key in an existing file as for a section of a
    // file that does not exist.
    EXPECT_TRUE(WritePrivateProfileString("Gone", "k", nullptr, "orvane.ini"));
    EXPECT_TRUE(WritePrivateProfileString("Gone", nullptr, nullptr, "new.ini"));
    EXPECT_FALSE(tree.Exists("windows/new.ini")) << "a deletion created a file";
}

TEST_F(Ini, ListsAndCutsFollowTheBufferSize) {
    // The last header repeats the first in another case, so the section list must name it only
    // once.
    tree.Write("windows/orvane.ini", "[A]\nk1=v\nkey2=v\n[BB]\n[CCC]\n[a]\n");
    char buffer[32];
    DWORD n = GetPrivateProfileString(nullptr, nullptr, "", buffer, sizeof buffer, "orvane.ini");
    // Each name ends in a null and one more null ends the list. The count leaves out only that
    // last one: 2 + 3 + 4 = 9 here, so n + 1 takes in all 10 bytes.
    EXPECT_EQ(std::string(buffer, n + 1), std::string("A\0BB\0CCC\0\0", 10));
    n = GetPrivateProfileString("a", nullptr, "", buffer, sizeof buffer, "orvane.ini");
    EXPECT_EQ(std::string(buffer, n + 1), std::string("k1\0key2\0\0", 9));

    struct Row {
        const char* name;
        LPCSTR section;
        LPCSTR key;
        DWORD size;
        DWORD returned;
        std::string content;  // the buffer's first `returned + 2` bytes, or up to `size`
    } rows[] = {
        {"value cut", "A", "key2", 1, 0, std::string("\0", 1)},
        {"value cut to size - 1", "A", "K1", 2, 1, std::string("v\0", 2)},
        {"list cut inside a name", nullptr, nullptr, 6, 4, std::string("A\0BB\0\0", 6)},
        {"list cut after a whole name", nullptr, nullptr, 5, 3, std::string("A\0B\0\0", 5)},
        {"list in two bytes", "A", nullptr, 2, 0, std::string("\0\0", 2)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        char out[16];
        // The filler makes stray writes visible: the byte just past the given size must still be
        // '#'. The largest size is 6, so that byte lies well inside the 16.
        std::memset(out, '#', sizeof out);
        EXPECT_EQ(GetPrivateProfileString(row.section, row.key, "", out, row.size, "orvane.ini"),
                  row.returned);
        EXPECT_EQ(std::string(out, row.content.size()), row.content);
        EXPECT_EQ(out[row.size], '#') << "wrote past the buffer";
    }
    // With no room or no buffer nothing can be stored, and the count is 0 although the key exists.
    EXPECT_EQ(GetPrivateProfileString("A", "k1", "", buffer, 0, "orvane.ini"), 0u);
    EXPECT_EQ(GetPrivateProfileString("A", "k1", "", nullptr, 10, "orvane.ini"), 0u);
}

TEST_F(Ini, RefusesWritesThatWouldBreakTheFile) {
    tree.Write("windows/orvane.ini", "[Kestrix]\nName=a\n");
    // Each row would read back as something else: the line break would start a new section, "a=b"
    // would split at its first '=', and a key in brackets would look like a header.
    struct Row {
        const char* name;
        LPCSTR section;
        LPCSTR key;
        LPCSTR value;
    } rows[] = {
        {"value with a line break", "Kestrix", "Name", "x\n[Evil]\nk=v"},
        {"key with '='", "Kestrix", "a=b", "v"},
        {"key that is a section", "Kestrix", "[Evil]", "v"},
        {"section with ']'", "Kes]trix", "Name", "v"},
        {"no section", nullptr, "Name", "v"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(WritePrivateProfileString(row.section, row.key, row.value, "orvane.ini"));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // Only the file is made read-only and its folder is left as it was, so the refusal has to
    // follow from the file's own mode.
    ASSERT_EQ(::chmod(tree.Path("windows/orvane.ini").c_str(), 0444), 0);
    EXPECT_FALSE(WritePrivateProfileString("Kestrix", "Name", "b", "orvane.ini"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Checked once at the end, this covers the rows above as well as the read-only write: none may
    // have changed a byte.
    EXPECT_EQ(tree.Read("windows/orvane.ini"), "[Kestrix]\nName=a\n");
}

}  // namespace
