// Finding the data discs, asking for them, installing files from them, and the file helpers,
// on real files in a temporary installation with message boxes answered by a script.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "core/discs.h"
#include "core/file_utils.h"
#include "core/settings_hooks.h"
#include "core/ui_hooks.h"
#include "support/settings_support.h"

namespace {

using testing_support::ScriptedBoxes;
using testing_support::TempInstall;

// EnsureDisc's requests are compared with this whole value, so a changed button set or a changed
// icon fails the test.
constexpr unsigned kAskType = core::kBoxOkCancel | core::kBoxIconExclamation;

// Each row writes marker files, runs LocateDisc, then checks both the result and the data folder.
// For disc 2 a marker in either folder counts, and with both present disc 2's own folder wins.
// Disc 1 has no such second place: disc1.id in the disc 2 folder is not found. The DISC1.ID row
// shows that the case of the name does not matter.
TEST(Discs, LocateFindsEachMarkerAndDiscTwoInTheDiscOneFolder) {
    struct Case {
        std::vector<const char*> markers;
        int disc;
        bool found;
        // A label, not a path: the loop turns "disc1" and "disc2" into the folders of that row's
        // installation.
        const char* dataFolder;  // "disc1", "disc2" or "old"
    } cases[] = {
        {{"disc1/disc1.id"}, 1, true, "disc1"},
        {{"disc2/disc2.id"}, 2, true, "disc2"},
        {{"disc1/disc2.id"}, 2, true, "disc1"},
        {{"disc1/disc2.id", "disc2/disc2.id"}, 2, true, "disc2"},
        {{"disc2/disc1.id"}, 1, false, "old"},
        {{"disc1/disc2.id"}, 1, false, "old"},
        {{"disc1/DISC1.ID"}, 1, true, "disc1"},
        {{}, 2, false, "old"},
    };
    for (const Case& c : cases) {
        // A new installation for each row keeps markers from earlier rows out of the search.
        TempInstall install;
        for (const char* marker : c.markers)
            install.tree.Write(marker, "");  // only presence counts
        core::AppPaths paths = install.Paths();
        // A value that neither folder can have, so a failed search that still changes the data
        // folder is noticed.
        paths.dataFolder = "old";
        EXPECT_EQ(core::LocateDisc(&paths, c.disc), BOOL(c.found)) << c.disc;
        // The std::string on one side makes == compare characters; two const char pointers would
        // be compared by address.
        std::string want = c.dataFolder == std::string("disc1")   ? paths.disc1Folder
                           : c.dataFolder == std::string("disc2") ? paths.disc2Folder
                                                                  : "old";
        EXPECT_EQ(paths.dataFolder, want) << "disc " << c.disc;
    }
}

// The script answers the boxes and can write the marker while a box is open, which plays the user
// inserting a disc. In the last row the disc arrives during the first box but the answer is
// Cancel: the result is FALSE, yet the data folder is set, so EnsureDisc must look once more after
// the answer.
TEST(Discs, EnsureAsksUntilTheDiscIsInsertedOrTheUserCancels) {
    struct Case {
        const char* name;
        std::deque<int> answers;
        // Boxes are counted from 1 here. With 2, the marker appears while the second box waits, so
        // the first OK leads to another request and the second one to success.
        int insertBeforeBox;  // -1: never; 0: present from the start
        BOOL result;
        size_t boxes;
    } cases[] = {
        {"present", {}, 0, TRUE, 0},
        {"inserted after two asks", {core::kAnswerOk, core::kAnswerOk}, 2, TRUE, 2},
        {"cancelled at once", {core::kAnswerCancel}, -1, FALSE, 1},
        {"retried then cancelled",
         {core::kAnswerOk, core::kAnswerOk, core::kAnswerCancel},
         -1,
         FALSE,
         3},
        {"inserted then cancelled", {core::kAnswerCancel}, 1, FALSE, 1},
    };
    for (int disc : {1, 2}) {
        for (const Case& c : cases) {
            TempInstall install;
            core::AppPaths paths = install.Paths();
            paths.dataFolder = "old";
            std::string marker = disc == 1 ? "disc1/disc1.id" : "disc2/disc2.id";
            if (c.insertBeforeBox == 0)
                install.tree.Write(marker, "");
            ScriptedBoxes boxes(c.answers);
            // The index counts from 0, hence the + 1. The values 0 and -1 match no box, so those
            // rows write nothing here.
            boxes.BeforeAnswer([&](size_t index) {
                if (int(index) + 1 == c.insertBeforeBox)
                    install.tree.Write(marker, "");
            });
            EXPECT_EQ(core::EnsureDisc(&paths, disc), c.result) << c.name << ", disc " << disc;
            // Zero boxes in the "present" row proves that a disc already there is accepted without
            // a question.
            ASSERT_EQ(boxes.Shown().size(), c.boxes) << c.name;
            for (const auto& box : boxes.Shown()) {
                // The expected text is just a number, 61616 for disc 1 and 61617 for disc 2, so
                // asking for the wrong disc fails.
                EXPECT_EQ(box.text, disc == 1 ? "61616" : "61617");
                EXPECT_EQ(box.type, kAskType);
            }
            // Covers the rows where the marker exists at some point, including the cancelled one;
            // the rows with -1 have no folder to find.
            if (c.insertBeforeBox >= 0) {
                EXPECT_EQ(paths.dataFolder, disc == 1 ? paths.disc1Folder : paths.disc2Folder)
                    << "the last look sets the data folder, " << c.name;
            }
        }
    }
}

// At namespace scope because the handler below is a lambda without captures, which could not reach
// a local vector.
std::vector<std::string> coreMessages;

// No ScriptedBoxes object exists here, so the calls get the default box.
TEST(Discs, WithoutAnInstalledBoxAMissingDiscIsGivenUpAndMessagesReachTheCore) {
    TempInstall install;
    core::AppPaths paths = install.Paths();
    core::SetMessageHandler([](const char* text) { coreMessages.push_back(text); });
    EXPECT_FALSE(core::EnsureDisc(&paths, 1)) << "the headless box answers Cancel";
    EXPECT_FALSE(core::InstallFromDisc2(&paths, "x.bag"));
    // The handler is global state; taking it out keeps messages of later tests from this list.
    core::SetMessageHandler(nullptr);
    // One entry for two failed calls: the disc requests do not pass through the message handler,
    // while the report of the file that could not be installed does, with the file name after the
    // number.
    EXPECT_EQ(coreMessages, std::vector<std::string>{"61618: x.bag"});
}

// The three blocks share one installation and build on each other: the first installs the file,
// the second needs that copy in place, and the third empties it.
TEST(Discs, AMissingDataFileIsInstalledFromDiscTwoOnDemand) {
    TempInstall install;
    core::AppPaths paths = install.Paths();
    install.tree.Write("disc2/disc2.id", "");
    // The disc spells the name differently from the request, so the source must be found without
    // regard to case. The copy is read back under the requested name.
    install.tree.Write("disc2/Oak.BAG", "board set");
    {
        ScriptedBoxes boxes;
        EXPECT_TRUE(core::InstallFromDisc2(&paths, "oak.bag"));
        EXPECT_EQ(install.tree.Read("install/oak.bag"), "board set");
        EXPECT_TRUE(boxes.Shown().empty());
    }
    {  // present and non-empty: left alone
        // Changing the disc's file makes a needless second copy visible: the installed text would
        // turn into "newer".
        install.tree.Write("disc2/Oak.BAG", "newer");
        EXPECT_TRUE(core::InstallFromDisc2(&paths, "oak.bag"));
        EXPECT_EQ(install.tree.Read("install/oak.bag"), "board set");
    }
    {  // an empty copy counts as missing
        // A zero-length file, such as a broken copy could leave, must not stop the install. The
        // text "newer" proves that it was copied again.
        install.tree.Write("install/oak.bag", "");
        EXPECT_TRUE(core::InstallFromDisc2(&paths, "oak.bag"));
        EXPECT_EQ(install.tree.Read("install/oak.bag"), "newer");
    }
}

// The first block starts without the disc, the second part runs with the disc in place but asks
// for a file it lacks.
TEST(Discs, InstallAsksForDiscTwoAndReportsAFileThatIsNotThere) {
    TempInstall install;
    core::AppPaths paths = install.Paths();
    {
        ScriptedBoxes boxes({core::kAnswerOk});
        // Marker and file both appear while the box is open, so neither the disc nor the file can
        // be found before the user has answered.
        boxes.BeforeAnswer([&](size_t) {
            install.tree.Write("disc2/disc2.id", "");
            install.tree.Write("disc2/marble.bag", "marble");
        });
        EXPECT_TRUE(core::InstallFromDisc2(&paths, "marble.bag"));
        EXPECT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(install.tree.Read("install/marble.bag"), "marble");
    }
    // Declared after the block so that the first script is gone. The disc is in place by now,
    // which makes the one expected box the failure report and not a request for the disc.
    ScriptedBoxes boxes;
    EXPECT_FALSE(core::InstallFromDisc2(&paths, "none.bag"));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "61618: none.bag");
    // A failed install must not leave an empty or partial target behind.
    EXPECT_FALSE(install.tree.Exists("install/none.bag"));
}

TEST(FileHelpers, EmptyMissingAndUnopenableFilesCountAsMissing) {
    TempInstall install;
    install.tree.Write("install/five", "12345");
    install.tree.Write("install/empty", "");
    install.tree.MakeFolder("install/folder");
    // The names are appended directly, so the install folder has to end with a separator.
    const std::string base = install.Paths().installFolder;
    // Both helpers run on the same rows and must agree: a name with size 0 is also one that does
    // not exist, whether it is an empty file, a folder or a path through folders that are not
    // there.
    struct Case {
        const char* name;
        BOOL exists;
        DWORD size;
    } cases[] = {{"five", TRUE, 5},  {"FIVE", TRUE, 5},    {"empty", FALSE, 0},
                 {"none", FALSE, 0}, {"folder", FALSE, 0}, {"no\\such\\five", FALSE, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(core::FileExistsNonEmpty((base + c.name).c_str()), c.exists) << c.name;
        EXPECT_EQ(core::GetFileSizeByName((base + c.name).c_str()), c.size) << c.name;
    }
}

// Both copy functions fail on the same source and differ in their texts. For missing.gam,
// CopyIntoInstallDir shows the source path followed by " 61619", and CopyDataFileToInstallDir the
// same path followed by " not found".
TEST(FileHelpers, CopyFailuresShowTheirTextByErrorCode) {
    TempInstall install;
    core::AppPaths paths = install.Paths();
    install.tree.Write("install/same.gam", "x");
    // A folder in the place of the source file is what brings about the access-denied row.
    install.tree.MakeFolder("disc1/folder.gam");
    const std::string d = paths.dataFolder, i = paths.installFolder;
    struct Case {
        std::string folder, name;
        const char* intoInstallText;  // CopyIntoInstallDir's text after the source path
        const char* dataFileText;     // CopyDataFileToInstallDir's
    } cases[] = {
        {d, "missing.gam", " 61619", " not found"},                     // code 2
        {d, "nofolder\\x.gam", " 61619", " not found"},                 // code 3
        {d, "folder.gam", " -- 61620", " -- access denied"},            // code 5
        {i, "same.gam", "copy file error: 32", "copy file error: 32"},  // onto itself
    };
    for (const Case& c : cases) {
        std::string source = c.folder + c.name;
        // A prefix test: texts that begin with "copy" stand alone, the others follow the source
        // path. It looks at the first column and serves both, so a row must use the same form in
        // both columns.
        std::string lead = std::string(c.intoInstallText).rfind("copy", 0) == 0 ? "" : source;
        {
            // Each call has its own script, so the first box shown belongs to that call.
            ScriptedBoxes boxes;
            EXPECT_FALSE(core::CopyIntoInstallDir(paths, source.c_str(), c.name.c_str()));
            ASSERT_EQ(boxes.Shown().size(), 1u) << source;
            EXPECT_EQ(boxes.Shown()[0].text, lead + c.intoInstallText);
        }
        {
            ScriptedBoxes boxes;
            // Source and target names are equal; with the install folder as source, the file is
            // copied onto itself.
            EXPECT_FALSE(core::CopyDataFileToInstallDir(paths, c.folder.c_str(), c.name.c_str(),
                                                        c.name.c_str()));
            ASSERT_EQ(boxes.Shown().size(), 1u) << source;
            EXPECT_EQ(boxes.Shown()[0].text, lead + c.dataFileText);
        }
    }
}

TEST(FileHelpers, CopiesReplaceAReadOnlyTargetAndLeaveItWritable) {
    TempInstall install;
    core::AppPaths paths = install.Paths();
    install.tree.Write("disc1/opp.gam", "new");
    // The source is read-only as well, so a copy that took over its mode bits would fail the check
    // for a writable result.
    ASSERT_EQ(::chmod(install.tree.Path("disc1/opp.gam").c_str(), 0444), 0);
    // An existing read-only target covers replacement, while copy.gam below covers a target that
    // does not exist yet.
    install.tree.Write("install/mine.gam", "old");
    ASSERT_EQ(::chmod(install.tree.Path("install/mine.gam").c_str(), 0444), 0);
    ScriptedBoxes boxes;
    EXPECT_TRUE(
        core::CopyIntoInstallDir(paths, (paths.dataFolder + "opp.gam").c_str(), "mine.gam"));
    EXPECT_TRUE(
        core::CopyDataFileToInstallDir(paths, paths.dataFolder.c_str(), "opp.gam", "copy.gam"));
    EXPECT_TRUE(boxes.Shown().empty());
    for (const char* name : {"install/mine.gam", "install/copy.gam"}) {
        EXPECT_EQ(install.tree.Read(name), "new");
        struct stat st;
        ASSERT_EQ(::stat(install.tree.Path(name).c_str(), &st), 0);
        EXPECT_TRUE(st.st_mode & S_IWUSR) << name << " is writable";
    }
}

// The steps depend on their order: a.cfg is created by the first copy and counted as present by
// AnyFileMissing at the end.
TEST(FileHelpers, CopyIfMissingAndAnyFileMissing) {
    TempInstall install;
    core::AppPaths paths = install.Paths();
    install.tree.Write("disc1/a.cfg", "from disc");
    install.tree.Write("install/b.cfg", "kept");
    const std::string src = paths.dataFolder + "a.cfg";
    EXPECT_TRUE(core::CopyIfMissing(src.c_str(), (paths.installFolder + "a.cfg").c_str()));
    // A target that already exists counts as success too, and its text must stay "kept".
    EXPECT_TRUE(core::CopyIfMissing(src.c_str(), (paths.installFolder + "b.cfg").c_str()));
    EXPECT_EQ(install.tree.Read("install/b.cfg"), "kept");
    EXPECT_FALSE(core::CopyIfMissing((paths.dataFolder + "none").c_str(),
                                     (paths.installFolder + "c.cfg").c_str()));
    EXPECT_FALSE(core::AnyFileMissing(paths, {"a.cfg", "b.cfg"}));
    // One absent name among several is enough. It also shows that the failed copy above left no
    // usable c.cfg.
    EXPECT_TRUE(core::AnyFileMissing(paths, {"a.cfg", "c.cfg"}));
}

TEST(FileHelpers, DeleteMatchingFilesDeletesEveryMatchAndNothingElse) {
    TempInstall install;
    for (const char* name : {"a1.tmp", "a2.TMP", "ab.tmp", "b1.tmp", "a1.txt"})
        install.tree.Write(std::string("install/") + name, "x");
    // Prefix and pattern combine to a?.tmp, matched without regard to case: a1.tmp, a2.TMP and
    // ab.tmp go, b1.tmp fails on the prefix and a1.txt on the extension.
    core::DeleteMatchingFiles(install.Paths().installFolder.c_str(), "a", "?.tmp");
    EXPECT_FALSE(install.tree.Exists("install/a1.tmp"));
    EXPECT_FALSE(install.tree.Exists("install/a2.TMP"));
    EXPECT_FALSE(install.tree.Exists("install/ab.tmp"));
    EXPECT_TRUE(install.tree.Exists("install/b1.tmp"));
    EXPECT_TRUE(install.tree.Exists("install/a1.txt"));
    core::DeleteMatchingFiles(install.Paths().installFolder.c_str(), "zz", "*");  // no match
}

TEST(FileHelpers, BoardConfigIsWrittenWhole) {
    TempInstall install;
    std::array<BYTE, core::kBoardConfigBytes> record;
    // The cast keeps the low byte, so index 37 gives 259 - 256 = 3. No value repeats within 256
    // bytes, which makes shifted or swapped bytes show up.
    for (size_t i = 0; i < record.size(); ++i)
        record[i] = BYTE(i * 7);
    // An older file with other content is in the way; whatever survives of it breaks the
    // comparison below.
    install.tree.Write("install/quick2d.cfg", std::string(1000, 'z'));
    ASSERT_TRUE(core::WriteBoardConfig(install.Paths(), "quick2d.cfg", record));
    // The length is passed explicitly because the record starts with a zero byte, where a plain C
    // string would end.
    EXPECT_EQ(install.tree.Read("install/quick2d.cfg"),
              std::string(reinterpret_cast<const char*>(record.data()), record.size()));
}

// The three calls LoadTextIntoEdit makes on an edit control.
struct RecordingEdit {
    // A starting text that no file supplies, so setting an empty text can be told from setting
    // none.
    std::string text = "untouched";
    UINT left = 0, right = 0;
    int selStart = 0, selEnd = 0;
    void SetWindowText(const char* t) { text = t; }
    void SetMargins(UINT l, UINT r) { left = l, right = r; }
    void SetSel(int s, int e) { selStart = s, selEnd = e; }
};

// Each line must end in one CR LF: a bare LF gains a CR, an existing CR LF is not doubled, and a
// last line without an ending gets one. The lines of 1022, 1023 and 3000 characters must come
// through without a break inside them.
TEST(TextIntoEdit, LinesEndWithCrLfAndNoLineIsBroken) {
    TempInstall install;
    const std::string folder = install.Paths().installFolder;
    const std::string long3000(3000, 'w'), exact1022(1022, 'e');
    struct Case {
        std::string file, shown;
    } cases[] = {
        {"one\ntwo\n", "one\r\ntwo\r\n"},
        {"one\ntwo", "one\r\ntwo\r\n"},
        {"one\r\n\r\ntwo\r\n", "one\r\n\r\ntwo\r\n"},
        {"\n", "\r\n"},
        {long3000 + "\nend", long3000 + "\r\nend\r\n"},
        {exact1022, exact1022 + "\r\n"},
        {exact1022 + "\n" + exact1022 + "x", exact1022 + "\r\n" + exact1022 + "x\r\n"},
    };
    for (const Case& c : cases) {
        install.tree.Write("install/help.txt", c.file);
        RecordingEdit edit;
        core::LoadTextIntoEdit(&edit, folder.c_str(), "HELP.txt");
        EXPECT_EQ(edit.text, c.shown) << c.file.size() << " bytes";
        EXPECT_EQ(edit.left, 5u);
        EXPECT_EQ(edit.right, 5u);
        // The recorder starts at 0, so -1 also proves that SetSel was called.
        EXPECT_EQ(edit.selStart, -1) << "no selection";
    }
}

// One recorder takes both calls, so its starting values must survive a missing file and then an
// empty one.
TEST(TextIntoEdit, MissingControlOrFileChangesNothing) {
    TempInstall install;
    const std::string folder = install.Paths().installFolder;
    install.tree.Write("install/empty.txt", "");
    RecordingEdit edit;
    core::LoadTextIntoEdit(&edit, folder.c_str(), "none.txt");
    core::LoadTextIntoEdit(&edit, folder.c_str(), "empty.txt");
    EXPECT_EQ(edit.text, "untouched");
    EXPECT_EQ(edit.left, 0u);
    // The cast gives the null pointer a type from which the control's class can be deduced. The
    // check is simply that the call returns.
    core::LoadTextIntoEdit(static_cast<RecordingEdit*>(nullptr), folder.c_str(), "empty.txt");
}

}  // namespace
