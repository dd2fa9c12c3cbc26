// The settings record files, the install ini, the default opponent copies and the registry
// helper, on real files in a temporary installation.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCoreApplication>
#include <cstdlib>
#include <string>

#include "core/install_paths.h"
#include "core/settings_hooks.h"
#include "core/user_settings.h"
#include "platform/afx/resource.h"
#include "platform/afx/win_app.h"
#include "platform/win/library.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "support/settings_support.h"

namespace {

using core::UserSettings;
using core::WindowRecord;
using testing_support::Backslashed;
using testing_support::ScriptedBoxes;
using testing_support::TempInstall;

// Gives the four bytes of a value, lowest first, as the settings files hold them: 1800 is 0x0708
// and becomes 08 07 00 00. Each char conversion keeps just the low eight bits.
std::string Le32(uint32_t v) {
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// A "user.cfg" made by hand: value i holds 100 + i, except a few with all four bytes in use.
std::string UserCfgFixture() {
    std::string bytes;
    // 23 values of 4 bytes make the file's 92 bytes.
    for (uint32_t i = 0; i < 23; ++i)
        bytes += Le32(100 + i);
    // Value i starts at byte 4 * i, so this replaces bytes 40 to 43.
    bytes.replace(4 * 10, 4, Le32(1800));
    bytes.replace(4 * 11, 4, Le32(0xFFFFFFFBu));  // -5
    bytes.replace(4 * 22, 4, Le32(0x01020304u));
    return bytes;
}

// A "winpos.cfg" made by hand: the board's record (2) and the captures' record (6) set.
std::string WinposFixture() {
    // Eight records of five 32-bit fields, 20 bytes each, so record 2 starts at byte 40 and record
    // 6 at byte 120.
    std::string bytes(160, '\0');
    bytes.replace(40, 20, Le32(10) + Le32(20) + Le32(0xFFFFFFFFu) + Le32(300) + Le32(3));
    // The largest and the smallest signed value show up any narrowing or loss of sign on the way
    // through.
    bytes.replace(120, 20, Le32(0x7FFFFFFFu) + Le32(0x80000000u) + Le32(1) + Le32(2) + Le32(1));
    return bytes;
}

// Reads both hand-made files, checks single values against known bytes, then saves and compares
// whole files. The single checks matter, because a load and a save that shared the same wrong
// layout would still round-trip.
TEST(UserSettingsFiles, LoadAndSaveRoundTripByteForByte) {
    TempInstall install;
    install.tree.Write("install/user.cfg", UserCfgFixture());
    install.tree.Write("install/winpos.cfg", WinposFixture());
    UserSettings s;
    s.Load(install.Paths().installFolder);

    EXPECT_EQ(s[0], 100);
    EXPECT_EQ(s[core::kSetWhiteStartTime], 1800);
    EXPECT_EQ(s[core::kSetBlackStartTime], -5);
    EXPECT_EQ(s[core::kSetIntroChoice], 119);
    EXPECT_EQ(s[core::kSetPaletteWarning], 0x01020304);
    EXPECT_EQ(s.windows[core::kRecordBoard], (WindowRecord{10, 20, -1, 300, 3}));
    EXPECT_EQ(s.windows[core::kRecordCaptures],
              (WindowRecord{0x7FFFFFFF, int32_t(0x80000000u), 1, 2, 1}));
    EXPECT_EQ(s.windows[core::kRecordMoveList], WindowRecord{});
    EXPECT_EQ(s.engineOptions[0], 0) << "the engine-option words are not stored";

    // Both files are emptied first, so the comparison below can pass only if Save really writes
    // them.
    install.tree.Write("install/user.cfg", "");
    install.tree.Write("install/winpos.cfg", "");
    ASSERT_TRUE(s.Save(install.Paths().installFolder));
    EXPECT_EQ(install.tree.Read("install/user.cfg"), UserCfgFixture());
    EXPECT_EQ(install.tree.Read("install/winpos.cfg"), WinposFixture());
}

// Loading from a folder without the files must leave the values in memory alone, so whatever was
// set before Load serves as the default.
TEST(UserSettingsFiles, MissingFilesLeaveTheValuesAndAreCreated) {
    TempInstall install;
    UserSettings s;
    s[core::kSetMusic] = 7;
    s.windows[3].right = 9;
    s.Load(install.Paths().installFolder);
    EXPECT_EQ(s[core::kSetMusic], 7);
    EXPECT_EQ(s.windows[3].right, 9);
    EXPECT_EQ(install.tree.Read("install/user.cfg"), "") << "created empty at the first read";
    EXPECT_EQ(install.tree.Read("install/winpos.cfg"), "");

    ASSERT_TRUE(s.Save(install.Paths().installFolder));
    EXPECT_EQ(install.tree.Read("install/user.cfg").size(), 92u);
    EXPECT_EQ(install.tree.Read("install/winpos.cfg").size(), 160u);
}

// A file may end at any byte. A value counts only when all four of its bytes are there: 10 bytes
// of user.cfg give 2 values, 30 bytes of winpos.cfg give 7 fields, and the last 2 bytes of each
// are ignored.
TEST(UserSettingsFiles, ShortFilesSetOnlyTheWholeValuesTheyHoldAndLongOnesAreCut) {
    TempInstall install;
    const std::string folder = install.Paths().installFolder;
    struct Case {
        size_t userBytes, winposBytes;
        int wholeValues, wholeFields;
    } cases[] = {
        {0, 0, 0, 0},      {1, 3, 0, 0},      {10, 30, 2, 7},
        {91, 159, 22, 39}, {92, 160, 23, 40}, {400, 1000, 23, 40},
    };
    // Long fixtures: the record followed by bytes that must never be read into it.
    std::string user = UserCfgFixture() + std::string(308, '\x55');
    // 160 + 840 bytes reach the longest case of 1000, as 92 + 308 reach 400 above. With less
    // padding substr would quietly return a shorter file.
    std::string winpos = WinposFixture() + std::string(840, '\x55');
    for (const Case& c : cases) {
        install.tree.Write("install/user.cfg", user.substr(0, c.userBytes));
        install.tree.Write("install/winpos.cfg", winpos.substr(0, c.winposBytes));
        UserSettings s;
        // -1 marks what Load did not touch. No value in the user.cfg fixture is -1, so a kept one
        // can be told from a loaded one.
        for (int i = 0; i < UserSettings::kValueCount; ++i)
            s[i] = -1;
        for (WindowRecord& r : s.windows)
            r = WindowRecord{-1, -1, -1, -1, -1};
        s.Load(folder);

        // The expected values are read straight from the complete records in memory, without a
        // file in between.
        UserSettings expected;
        expected.ReadSettingsBytes(reinterpret_cast<const uint8_t*>(user.data()), 92);
        expected.ReadWindowBytes(reinterpret_cast<const uint8_t*>(winpos.data()), 160);
        for (int i = 0; i < UserSettings::kValueCount; ++i)
            EXPECT_EQ(s[i], i < c.wholeValues ? expected[i] : -1)
                << c.userBytes << " bytes, value " << i;
        for (int f = 0; f < 40; ++f) {
            // Treats the eight records as 40 fields in a row: f / 5 picks the record and f % 5 the
            // field counted from `left`, so f = 7 is `right` of record 1. This depends on the five
            // fields staying 32-bit and in file order.
            const int32_t* got = &s.windows[f / 5].left + f % 5;
            const int32_t* want = &expected.windows[f / 5].left + f % 5;
            EXPECT_EQ(*got, f < c.wholeFields ? *want : -1)
                << c.winposBytes << " bytes, field " << f;
        }
    }
}

// Load must manage with read permission alone, and Save must then replace the contents in spite of
// the file's mode.
TEST(UserSettingsFiles, AReadOnlyCopyIsReadAndWrittenAtExit) {
    TempInstall install;
    install.tree.Write("install/user.cfg", UserCfgFixture());
    ASSERT_EQ(::chmod(install.tree.Path("install/user.cfg").c_str(), 0444), 0);
    UserSettings s;
    s.Load(install.Paths().installFolder);
    EXPECT_EQ(s[core::kSetWhiteStartTime], 1800) << "a settings file installed read-only is read";

    s[core::kSetWhiteStartTime] = 600;
    ASSERT_TRUE(s.Save(install.Paths().installFolder));
    std::string written = install.tree.Read("install/user.cfg");
    ASSERT_EQ(written.size(), 92u);
    // The white start time is value 10, so it is found at byte 40.
    EXPECT_EQ(written.substr(40, 4), Le32(600));
    struct stat st;
    // The mode is checked as well as the contents, since a process with root rights can write to a
    // file marked read-only.
    ASSERT_EQ(::stat(install.tree.Path("install/user.cfg").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IWUSR) << "made writable";
}

// Without an ini, or without the section or a key, the folders fall back to c:\chess\. Section and
// key names match in any case, a missing final backslash is added (e:\cd becomes e:\cd\), an empty
// CD2Path becomes a lone backslash, and 0x10 is read as hexadecimal 16.
TEST(InstallIni, DefaultsBackslashesAndInternetReady) {
    struct Case {
        const char* ini;
        const char* install;
        const char* disc1;
        const char* disc2;
        int internet;
    } cases[] = {
        {nullptr, "c:\\chess\\", "c:\\chess\\", "c:\\chess\\", 0},
        {"[Other]\nInstallPath=x\n", "c:\\chess\\", "c:\\chess\\", "c:\\chess\\", 0},
        {"[kestrix]\ninstallpath=d:\\kx\\\nCDPath=e:\\cd\nCD2Path=\nInternetReady=1\n", "d:\\kx\\",
         "e:\\cd\\", "\\", 1},
        {"[Kestrix]\nInternetReady=0x10\n", "c:\\chess\\", "c:\\chess\\", "c:\\chess\\", 16},
    };
    for (const Case& c : cases) {
        // A new installation for each case keeps one case's ini from being read by the next; a
        // null ini means that none is written.
        TempInstall install;
        if (c.ini)
            install.WriteIni(c.ini);
        core::AppPaths paths;
        // ReadIniPaths must overwrite this, so a folder left from an earlier read cannot survive.
        paths.dataFolder = "stale";
        core::ReadIniPaths(&paths);
        EXPECT_EQ(paths.installFolder, c.install) << (c.ini ? c.ini : "no ini");
        EXPECT_EQ(paths.disc1Folder, c.disc1);
        EXPECT_EQ(paths.disc2Folder, c.disc2);
        EXPECT_EQ(paths.dataFolder, c.disc1) << "the data folder starts as disc 1";
        EXPECT_EQ(paths.internetReady, c.internet);
    }
}

// The ini spells the folders INSTALL and Disc1, while the tree holds install and disc1. Reading,
// saving and changing folder must all land in the existing ones.
TEST(InstallIni, FoldersResolveAgainstTheRealTreeWhateverTheirCase) {
    TempInstall install;
    install.WriteIni("[Kestrix]\nInstallPath=" + Backslashed(install.tree.Path("INSTALL")) +
                     "\nCDPath=" + Backslashed(install.tree.Path("Disc1")) + "\\\n");
    core::AppPaths paths;
    core::ReadIniPaths(&paths);
    UserSettings s;
    s[0] = 42;
    ASSERT_TRUE(s.Save(paths.installFolder));
    EXPECT_EQ(install.tree.Read("install/user.cfg").substr(0, 4), Le32(42));
    // Had the spelling been taken literally, the save would have needed or made a second folder
    // beside the real one.
    EXPECT_FALSE(install.tree.Exists("INSTALL"));

    // This changes the current directory of the whole test process, not just of this test.
    ASSERT_TRUE(core::ChdirDataDir(paths));
    char here[300];
    ASSERT_GT(GetCurrentDirectory(sizeof here, here), 0u);
    // The directory is reported with the spelling on disk, not the one in the ini.
    EXPECT_EQ(std::string(here), install.tree.Path("disc1"));
}

TEST(DefaultOpponents, AreCopiedFromTheDataFolderAndAMissingOneIsReported) {
    TempInstall install;
    core::AppPaths paths = install.Paths();
    // The mixed-case name must be found although the program asks for it in lower case, as the
    // message below shows. The black file has no source at all.
    install.tree.Write("disc1/REDIZUZU/AceW.gam", "white tree");
    install.tree.Write("install/black.gam", "old");
    ScriptedBoxes boxes;
    EXPECT_TRUE(core::CopyDefaultOpponents(paths)) << "always succeeds";
    EXPECT_EQ(install.tree.Read("install/white.gam"), "white tree");
    // A missing source leaves the older copy in place instead of emptying or deleting it.
    EXPECT_EQ(install.tree.Read("install/black.gam"), "old");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, paths.dataFolder + "redizuzu\\aceb.gam not found");
}

// Writes one value of each kind, closes the key, then reads them back through a second object, so
// the values must have outlived the first one.
TEST(RegistryKey, KeepsValuesOfEachKindUnderItsPath) {
    TempInstall install;
    {
        core::RegistryKey key;
        ASSERT_TRUE(key.Create("Software\\Kestrix\\Board"));
        EXPECT_TRUE(key.SetDword("Count", 0xFFFFFFFEu));
        // The byte above 127 must come back as it was, without a change of character set.
        EXPECT_TRUE(key.SetString("Name", "Queen's \xe9"));
        // The length is passed separately, so the leading zero byte does not end the data.
        EXPECT_TRUE(key.SetBinary("Blob", "\0\1\2", 3));
        EXPECT_TRUE(key.SaveWindowRect(RECT{-10, 20, 640, 480}));
    }  // closed here
    core::RegistryKey key;
    // Key paths, like the value name "count" below, are matched without regard to case.
    ASSERT_TRUE(key.Create("software\\kestrix\\board"));
    DWORD count = 0;
    EXPECT_TRUE(key.QueryDword("count", &count));
    EXPECT_EQ(count, 0xFFFFFFFEu);
    std::string text;
    EXPECT_TRUE(key.QueryString("Name", &text));
    EXPECT_EQ(text, "Queen's \xe9");
    EXPECT_TRUE(key.QueryBinary("Blob", &text));
    EXPECT_EQ(text, std::string("\0\1\2", 3));
    RECT rect;
    EXPECT_TRUE(key.LoadWindowRect(&rect));
    EXPECT_EQ(rect, (RECT{-10, 20, 640, 480}));
    EXPECT_FALSE(key.QueryDword("Missing", &count));

    core::RegistryKey other;
    ASSERT_TRUE(other.Create("Software\\Kestrix\\Other"));
    // The rectangle saved under Board must not be found through a key with another path.
    EXPECT_FALSE(other.LoadWindowRect(&rect)) << "values belong to their key";
}

TEST(SettingsTexts, ComeFromTheResourceLibraryOnceItIsLoaded) {
    int argc = 1;
    char name[] = "settings_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    // Clears a handle that another test may have left, so the first lookup runs without a library.
    AfxSetResourceHandle(nullptr);
    EXPECT_EQ(core::SettingsText(61616), "61616") << "without the library: the number";
    const char* stage = std::getenv("KESTRIX_STAGE");
    // The library comes from the folder named by KESTRIX_STAGE. When that is not set the path
    // starts at the root, and the next assertion stops the test unless a library loads from there.
    HINSTANCE lib = LoadLibrary((std::string(stage ? stage : "") + "/kestrix/kestrix.so").c_str());
    ASSERT_NE(lib, nullptr);
    AfxSetResourceHandle(lib);
    for (unsigned id = 61616; id <= 61620; ++id) {
        std::string text = core::SettingsText(id);
        // A lookup that fails gives the number itself as text, so a text equal to its id counts as
        // missing.
        EXPECT_FALSE(text.empty() || text == std::to_string(id)) << id;
    }
    // The handle is cleared before the library is freed, so that no later lookup goes through an
    // unloaded one.
    AfxSetResourceHandle(nullptr);
    FreeLibrary(lib);
}

}  // namespace

namespace {

// The profile file is written by hand with five recent files, one more than the list keeps, so the
// fifth must be dropped. The section name has its blanks written as %20, the way the ini file
// stores them.
TEST(AppProfile, LivesUnderTheKestrixKeyWithFourRecentFiles) {
    TempInstall install;
    install.tree.Write("windows/Kestrix/Kestrix.ini",
                       "[Recent%20File%20List]\nFile1=a.gam\nFile2=b.gam\nFile3=c.gam\n"
                       "File4=d.gam\nFile5=e.gam\n");
    CWinApp app("Kestrix");
    core::SetUpAppProfile(&app);
    ASSERT_NE(app.Profile(), nullptr);
    EXPECT_EQ(app.Profile()->FilePath(), install.tree.Path("windows/Kestrix/Kestrix.ini"));
    // Asserted rather than expected, because the next line indexes the fourth entry.
    ASSERT_EQ(app.RecentFiles().size(), 4u);
    EXPECT_EQ(app.RecentFiles()[3], "d.gam");
}

}  // namespace
