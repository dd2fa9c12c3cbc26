// Files: reading and writing, dispositions, copy, delete, move, attributes, searches and the
// error codes the system tests.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "common/temp_tree.h"
#include "platform/win/file_find.h"
#include "platform/win/files.h"

namespace {

using testing_support::Backslashed;
using testing_support::TempTree;

// Runs the Windows-style file calls against a temporary folder tree on a POSIX file system. A test
// usually seeds the tree through TempTree, makes its calls with paths spelled by W, and then
// checks both sides: the return value with GetLastError, and what is really on disk through Read,
// Exists or stat. Many calls spell a name in another case than the disk does, because lookup has
// to ignore case while the disk keeps its own spelling. The error code is shared state that a
// later call may replace, so it is read directly after the call it belongs to.
class Files : public ::testing::Test {
  protected:
    // The Windows spelling of a path in the tree.
    std::string W(const std::string& relative) const {
        return "c:" + Backslashed(tree.Path(relative));
    }
    void MakeReadOnly(const std::string& relative) const {
        // Mode 0444 leaves no write bit for owner, group or others, which is what the calls under
        // test report as read-only. A failed ASSERT in this helper leaves only the helper, not the
        // test that called it.
        ASSERT_EQ(::chmod(tree.Path(relative).c_str(), 0444), 0);
    }
    TempTree tree;
};

TEST_F(Files, ReadWriteSeekAndSize) {
    HANDLE f = CreateFile(W("Game.dat").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(f, "hello world", 11, &n, nullptr));
    EXPECT_EQ(n, 11u);
    EXPECT_EQ(GetFileSize(f, nullptr), 11u);

    char buffer[16] = {};
    // Offset 6 is the "w" of "hello world", so the next five bytes are "world" and the position
    // ends at 11, the end of the file.
    EXPECT_EQ(SetFilePointer(f, 6, nullptr, FILE_BEGIN), 6u);
    ASSERT_TRUE(ReadFile(f, buffer, 5, &n, nullptr));
    EXPECT_EQ(std::string(buffer, n), "world");
    // A read at the end succeeds with a count of 0; callers tell the end of the file from an error
    // by that count.
    ASSERT_TRUE(ReadFile(f, buffer, sizeof buffer, &n, nullptr)) << "end of file is no error";
    EXPECT_EQ(n, 0u);
    // Counted from the end, 11 - 5 gives 6. The next seek would reach 6 - 100, below zero, so it
    // fails and must leave the position at 6.
    EXPECT_EQ(SetFilePointer(f, -5, nullptr, FILE_END), 6u);
    EXPECT_EQ(SetFilePointer(f, -100, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(SetFilePointer(f, 0, nullptr, FILE_CURRENT), 6u) << "a failed seek moved";

    // SetEndOfFile cuts at the current position, so the seek to 5 decides what is kept: "hello".
    EXPECT_EQ(SetFilePointer(f, 5, nullptr, FILE_BEGIN), 5u);
    ASSERT_TRUE(SetEndOfFile(f));
    EXPECT_EQ(GetFileSize(f, nullptr), 5u);
    // With 1 in the upper half the target is 4294967296 + 2, far past the end. The seek alone does
    // not lengthen the file, as the content read after closing shows.
    LONG high = 1;
    EXPECT_EQ(SetFilePointer(f, 2, &high, FILE_BEGIN), 2u);
    EXPECT_EQ(high, 1) << "64-bit positions carry their upper half";
    CloseHandle(f);
    EXPECT_EQ(tree.Read("Game.dat"), "hello");

    // The other spelling must find the same file. This handle has read access only, so both
    // writing and cutting the file are refused, while a read may pass null for the count.
    HANDLE r = CreateFile(W("GAME.DAT").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                          OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(r, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(WriteFile(r, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    ASSERT_TRUE(ReadFile(r, buffer, 3, nullptr, nullptr));
    EXPECT_FALSE(SetEndOfFile(r));
    CloseHandle(r);
}

TEST_F(Files, DispositionsOnExistingAndMissingFiles) {
    // The error is compared for rows that open as well as for rows that fail. Existing files start
    // out as "old", so contentAfter tells a kept file from an emptied one, and "<missing>" shows
    // that a failed open created nothing.
    struct Row {
        const char* name;
        DWORD disposition;
        bool existing;
        bool opens;
        DWORD error;
        const char* contentAfter;
    } rows[] = {
        {"create new, missing", CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {"create new, existing", CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {"create always, missing", CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {"create always, existing", CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {"open existing, missing", OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "<missing>"},
        {"open existing, existing", OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {"open always, missing", OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {"open always, existing", OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {"truncate existing, missing", TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND,
         "<missing>"},
        {"truncate existing, existing", TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
    };
    // Each row gets a file name of its own, f0, f1 and so on, so no row sees what an earlier one
    // left behind.
    int i = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string name = "f" + std::to_string(i++);
        if (row.existing)
            tree.Write(name, "old");
        HANDLE f = CreateFile(W(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              row.disposition, 0, nullptr);
        // Success does not imply ERROR_SUCCESS: CREATE_ALWAYS and OPEN_ALWAYS open an existing
        // file and still report ERROR_ALREADY_EXISTS. A plain success must also clear the old
        // code, since the row "create always, missing" follows one that failed.
        EXPECT_EQ(GetLastError(), row.error);
        EXPECT_EQ(f != INVALID_HANDLE_VALUE, row.opens);
        if (f != INVALID_HANDLE_VALUE)
            CloseHandle(f);
        EXPECT_EQ(tree.Read(name), row.contentAfter);
    }
}

TEST_F(Files, ErrorCodesForMissingFilesFoldersAndReadOnlyFiles) {
    tree.Write("ro.cfg", "keep");
    MakeReadOnly("ro.cfg");
    tree.Write("plain.txt", "p");
    tree.MakeFolder("Folder");
    // A failed open returns at once, with no further call that could replace its error code.
    auto open = [this](const char* name, DWORD access, DWORD disposition) {
        HANDLE h = CreateFile(W(name).c_str(), access, 0, nullptr, disposition, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return false;
        CloseHandle(h);
        return true;
    };
    // The string returned by w lives until the end of the full expression, so its c_str() stays
    // valid during the file call.
    auto w = [this](const char* name) { return W(name); };
    struct Row {
        const char* name;
        // Returns true when the call succeeded; every row here is expected to return false.
        std::function<bool()> call;
        DWORD error;
    } rows[] = {
        {"open a missing file", [&] { return open("nothere.txt", GENERIC_READ, OPEN_EXISTING); },
         ERROR_FILE_NOT_FOUND},
        {"open in a missing folder",
         [&] { return open("NoDir/x.txt", GENERIC_READ, OPEN_EXISTING); }, ERROR_PATH_NOT_FOUND},
        {"create in a missing folder",
         [&] { return open("NoDir/x.txt", GENERIC_WRITE, CREATE_ALWAYS); }, ERROR_PATH_NOT_FOUND},
        {"write a read-only file", [&] { return open("ro.cfg", GENERIC_WRITE, OPEN_EXISTING); },
         ERROR_ACCESS_DENIED},
        {"replace a read-only file", [&] { return open("RO.CFG", GENERIC_READ, CREATE_ALWAYS); },
         ERROR_ACCESS_DENIED},
        {"open a folder as a file", [&] { return open("folder", GENERIC_READ, OPEN_EXISTING); },
         ERROR_ACCESS_DENIED},
        {"delete a missing file", [&] { return DeleteFile(w("nothere.txt").c_str()) != 0; },
         ERROR_FILE_NOT_FOUND},
        {"delete in a missing folder", [&] { return DeleteFile(w("NoDir/x").c_str()) != 0; },
         ERROR_PATH_NOT_FOUND},
        {"delete a read-only file", [&] { return DeleteFile(w("ro.cfg").c_str()) != 0; },
         ERROR_ACCESS_DENIED},
        {"delete a folder", [&] { return DeleteFile(w("Folder").c_str()) != 0; },
         ERROR_ACCESS_DENIED},
        {"copy a missing file",
         [&] { return CopyFile(w("nothere").c_str(), w("t").c_str(), FALSE) != 0; },
         ERROR_FILE_NOT_FOUND},
        {"copy into a missing folder",
         [&] { return CopyFile(w("plain.txt").c_str(), w("NoDir/t").c_str(), FALSE) != 0; },
         ERROR_PATH_NOT_FOUND},
        {"copy over a read-only file",
         [&] { return CopyFile(w("plain.txt").c_str(), w("ro.cfg").c_str(), FALSE) != 0; },
         ERROR_ACCESS_DENIED},
        {"move a missing file", [&] { return MoveFile(w("nothere").c_str(), w("t").c_str()) != 0; },
         ERROR_FILE_NOT_FOUND},
        {"write to a full disk",
         [] {
             // Linux's /dev/full opens normally but refuses each write for lack of space, which
             // gives a full disk without filling one. It is passed as a plain system path, without
             // the drive prefix.
             HANDLE full =
                 CreateFile("/dev/full", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
             DWORD written = 0;
             const BOOL ok = WriteFile(full, "x", 1, &written, nullptr);
             // The write's error is saved before CloseHandle and put back afterwards, so that
             // closing cannot change the code the loop checks.
             const DWORD error = GetLastError();
             CloseHandle(full);
             SetLastError(error);
             // A device that would not open counts as true, which makes the row fail instead of
             // passing with an error from the wrong step.
             return full == INVALID_HANDLE_VALUE || ok != FALSE;
         },
         ERROR_DISK_FULL},
        {"attributes of a missing file",
         [&] { return GetFileAttributes(w("nothere").c_str()) != INVALID_FILE_ATTRIBUTES; },
         ERROR_FILE_NOT_FOUND},
        {"attributes in a missing folder",
         [&] { return GetFileAttributes(w("NoDir/x").c_str()) != INVALID_FILE_ATTRIBUTES; },
         ERROR_PATH_NOT_FOUND},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Clearing the code first keeps a row from passing on the error of the row before it.
        SetLastError(0);
        EXPECT_FALSE(row.call());
        EXPECT_EQ(GetLastError(), row.error);
    }
    // The refused open, replacement, delete and copy must have left the read-only file's content
    // alone, and the failed copy and move must not have created their target "t".
    EXPECT_EQ(tree.Read("ro.cfg"), "keep");
    EXPECT_FALSE(tree.Exists("t"));
}

TEST_F(Files, CopyKeepsAttributesAndHonoursFailIfExists) {
    tree.Write("Source.gam", "tree data");
    tree.Write("target.gam", "old");
    // TRUE means fail if the target exists, and "TARGET.gam" counts as existing because
    // "target.gam" is there. With FALSE the same call writes into that file and adds no second
    // spelling.
    EXPECT_FALSE(CopyFile(W("source.gam").c_str(), W("TARGET.gam").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(tree.Read("target.gam"), "old");
    EXPECT_TRUE(CopyFile(W("source.gam").c_str(), W("TARGET.gam").c_str(), FALSE));
    EXPECT_EQ(tree.Read("target.gam"), "tree data") << "the existing spelling is overwritten";
    EXPECT_FALSE(tree.Exists("TARGET.gam"));

    // Both spellings name one file. Opening the target for writing would empty the source before
    // it was read, so the copy has to be refused.
    EXPECT_FALSE(CopyFile(W("Source.gam").c_str(), W("SOURCE.GAM").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(tree.Read("Source.gam"), "tree data") << "a copy onto itself lost the data";

    // The copy takes over the source's read-only attribute, so a caller that wants to change the
    // copy must clear it first.
    MakeReadOnly("Source.gam");
    EXPECT_TRUE(CopyFile(W("Source.gam").c_str(), W("copy.gam").c_str(), TRUE));
    EXPECT_EQ(GetFileAttributes(W("copy.gam").c_str()), FILE_ATTRIBUTE_READONLY)
        << "a copy from a read-only disc is read-only until its attributes are cleared";
    EXPECT_TRUE(SetFileAttributes(W("copy.gam").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributes(W("copy.gam").c_str()), FILE_ATTRIBUTE_NORMAL);

    WIN32_FIND_DATA fd;
    // The search must find nothing. Its pattern has to match the name the copy gives its temporary
    // file, or this check could no longer fail.
    HANDLE s = FindFirstFile(W("*kxcopy*").c_str(), &fd);
    EXPECT_EQ(s, INVALID_HANDLE_VALUE) << "a temporary copy was left behind";
}

// A copy made again over its own earlier copy leaves that file as it is; a target that only
// looks the same (size and time) but holds other bytes is copied over.
TEST_F(Files, CopyOverAnEqualCopyLeavesItAndOverAnyOtherRewritesIt) {
    tree.Write("acew.gam", "opponent tree");
    ASSERT_TRUE(CopyFile(W("acew.gam").c_str(), W("white.gam").c_str(), FALSE));
    struct stat first, again;
    ASSERT_EQ(::stat(tree.Path("white.gam").c_str(), &first), 0);
    ASSERT_TRUE(CopyFile(W("acew.gam").c_str(), W("white.gam").c_str(), FALSE));
    ASSERT_EQ(::stat(tree.Path("white.gam").c_str(), &again), 0);
    // A copy written to a new file and moved over the target would bring another inode number, so
    // an unchanged number shows that the target was not replaced.
    EXPECT_EQ(again.st_ino, first.st_ino) << "an equal copy was written again";
    EXPECT_EQ(tree.Read("white.gam"), "opponent tree");

    // Both texts are 13 bytes long and differ only in case. With the source's times set below,
    // size and time no longer tell the files apart and only comparing the bytes does.
    tree.Write("white.gam", "opponent TREE");  // same size; then the source's times
    struct stat source;
    ASSERT_EQ(::stat(tree.Path("acew.gam").c_str(), &source), 0);
    // The order is fixed by utimensat: access time first, then modification time, both with
    // nanoseconds so that they match the source exactly.
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, tree.Path("white.gam").c_str(), times, 0), 0);
    ASSERT_TRUE(CopyFile(W("acew.gam").c_str(), W("white.gam").c_str(), FALSE));
    EXPECT_EQ(tree.Read("white.gam"), "opponent tree");

    tree.Write("acew.gam", "a longer opponent tree");
    ASSERT_TRUE(CopyFile(W("acew.gam").c_str(), W("white.gam").c_str(), FALSE));
    EXPECT_EQ(tree.Read("white.gam"), "a longer opponent tree");
}

TEST_F(Files, DeleteAndMove) {
    tree.Write("a.txt", "A");
    tree.Write("b.txt", "B");
    // "B.TXT" finds the existing "b.txt", and a move never overwrites, so both files stay.
    EXPECT_FALSE(MoveFile(W("a.txt").c_str(), W("B.TXT").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(tree.Read("b.txt"), "B");

    EXPECT_TRUE(MoveFile(W("A.TXT").c_str(), W("Sub.txt").c_str()));
    EXPECT_FALSE(tree.Exists("a.txt"));
    EXPECT_EQ(tree.Read("Sub.txt"), "A");
    // Here the target lookup finds the source itself. That must not count as an existing target,
    // or a name's case could never be changed.
    EXPECT_TRUE(MoveFile(W("sub.txt").c_str(), W("SUB.TXT").c_str())) << "a change of case";
    EXPECT_EQ(tree.Read("SUB.TXT"), "A");
    EXPECT_FALSE(tree.Exists("Sub.txt"));

    // A rename changes the folder and not the file, so the read-only bit does not stop it.
    // Deleting a read-only file is refused, which is why the attribute is cleared before
    // DeleteFile.
    MakeReadOnly("b.txt");
    EXPECT_TRUE(MoveFile(W("b.txt").c_str(), W("c.txt").c_str())) << "read-only files move";
    EXPECT_TRUE(SetFileAttributes(W("c.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFile(W("C.txt").c_str()));
    EXPECT_FALSE(tree.Exists("c.txt"));
}

TEST_F(Files, AttributesMapToTheWriteBits) {
    tree.Write("user.cfg", "x");
    tree.MakeFolder("Sets");
    // FILE_ATTRIBUTE_NORMAL stands for a file with no other attribute; a folder reports only the
    // directory attribute, with or without a closing backslash.
    EXPECT_EQ(GetFileAttributes(W("USER.CFG").c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributes(W("sets").c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributes((W("sets") + "\\").c_str()), FILE_ATTRIBUTE_DIRECTORY);

    ASSERT_TRUE(SetFileAttributes(W("user.cfg").c_str(), FILE_ATTRIBUTE_READONLY));
    struct stat st;
    ASSERT_EQ(::stat(tree.Path("user.cfg").c_str(), &st), 0);
    // The mask 0222 covers the write bits of owner, group and others; all three must be gone, not
    // just the owner's.
    EXPECT_EQ(st.st_mode & 0222, 0u);
    // OPEN_ALWAYS would create a missing file, but this one exists and is read-only, so asking for
    // write access fails.
    EXPECT_EQ(CreateFile(W("user.cfg").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr),
              INVALID_HANDLE_VALUE);

    ASSERT_TRUE(SetFileAttributes(W("user.cfg").c_str(), FILE_ATTRIBUTE_NORMAL));
    HANDLE f =
        CreateFile(W("user.cfg").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    EXPECT_NE(f, INVALID_HANDLE_VALUE);
    CloseHandle(f);

    // The read-only attribute applies to later opens. The handle that creates the file keeps its
    // write access, so a file can be filled and left read-only in one go.
    f = CreateFile(W("new.cfg").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                   FILE_ATTRIBUTE_READONLY, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(WriteFile(f, "y", 1, nullptr, nullptr)) << "the creating handle may write";
    CloseHandle(f);
    EXPECT_EQ(GetFileAttributes(W("new.cfg").c_str()), FILE_ATTRIBUTE_READONLY);
}

TEST_F(Files, FindMatchesWildcardsWithoutCase) {
    // Five bytes here give the nFileSizeLow of 5 checked further down.
    tree.Write("Sets/Alpha.bag", "12345");
    tree.Write("Sets/beta.BAG", "");
    tree.Write("Sets/gamma.txt", "");
    tree.Write("Sets/noext", "");
    tree.MakeFolder("Sets/sub");
    // The names are compared as an ordered list, so the search has to deliver them in this order.
    // "*" does not report "." or "..", and "*.*" also matches names without a dot, such as "noext"
    // and "sub". In "g*a.t?t" the star takes "amm" and the question mark takes "x".
    struct Row {
        const char* pattern;
        std::vector<std::string> names;
    } rows[] = {
        {"*.bag", {"Alpha.bag", "beta.BAG"}},
        {"*", {"Alpha.bag", "beta.BAG", "gamma.txt", "noext", "sub"}},
        {"*.*", {"Alpha.bag", "beta.BAG", "gamma.txt", "noext", "sub"}},
        {"?ETA.*", {"beta.BAG"}},
        {"ALPHA.BAG", {"Alpha.bag"}},
        {"g*a.t?t", {"gamma.txt"}},
        {"a*b*", {"Alpha.bag"}},
        {"*.xyz", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pattern);
        std::vector<std::string> found;
        WIN32_FIND_DATA data;
        HANDLE s = FindFirstFile((W("SETS") + "\\" + row.pattern).c_str(), &data);
        if (s == INVALID_HANDLE_VALUE) {
            // A folder that exists but holds no match gives ERROR_FILE_NOT_FOUND; a missing folder
            // gives ERROR_PATH_NOT_FOUND, as the end of this test checks.
            EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
        } else {
            // FindFirstFile has already filled in the first match, so it is stored before
            // FindNextFile is asked for another.
            do {
                found.push_back(data.cFileName);
            } while (FindNextFile(s, &data));
            // The end of the list is reported as a failure with this code; it is read before
            // FindClose, which might change it.
            EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
            EXPECT_TRUE(FindClose(s));
        }
        EXPECT_EQ(found, row.names);
    }

    WIN32_FIND_DATA data;
    HANDLE s = FindFirstFile((W("sets") + "\\alpha.*").c_str(), &data);
    ASSERT_NE(s, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    FindClose(s);
    s = FindFirstFile((W("sets") + "\\SU?").c_str(), &data);
    ASSERT_NE(s, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    // This value was never returned by a search. It must be recognised as unknown and refused, not
    // followed as a pointer.
    EXPECT_FALSE(FindClose(reinterpret_cast<HANDLE>(0x1234)));
    FindClose(s);
    EXPECT_FALSE(FindNextFile(s, &data)) << "a closed search";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    EXPECT_EQ(FindFirstFile(W("NoDir\\*.bag").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(Files, BadInputFailsCleanly) {
    // The handle starts out open so that the null buffer is the only thing wrong with the first
    // read. It is then closed and passed on as a stale handle.
    HANDLE dead = CreateFile(W("d").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                             CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(dead, INVALID_HANDLE_VALUE);
    char byte = 0;
    // Starting at 7 makes the later 0 meaningful: even a read that fails must reset the count.
    DWORD n = 7;
    EXPECT_FALSE(ReadFile(dead, nullptr, 4, &n, nullptr)) << "null buffer";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(n, 0u);
    CloseHandle(dead);

    EXPECT_FALSE(ReadFile(dead, &byte, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(WriteFile(INVALID_HANDLE_VALUE, &byte, 1, &n, nullptr));
    EXPECT_EQ(SetFilePointer(dead, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetFileSize(nullptr, nullptr), INVALID_FILE_SIZE);
    EXPECT_FALSE(SetEndOfFile(dead));

    EXPECT_EQ(CreateFile(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    // 99 is none of the dispositions, so the call fails on its argument.
    EXPECT_EQ(CreateFile(W("x").c_str(), GENERIC_READ, 0, nullptr, 99, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(CreateFile("", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(CopyFile(nullptr, W("x").c_str(), FALSE));
    EXPECT_FALSE(MoveFile(W("x").c_str(), nullptr));
    EXPECT_FALSE(DeleteFile(nullptr));
    EXPECT_EQ(GetFileAttributes(nullptr), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(SetFileAttributes(nullptr, 0));
    WIN32_FIND_DATA data;
    EXPECT_EQ(FindFirstFile(nullptr, &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(FindFirstFile(W("*").c_str(), nullptr), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(FindNextFile(nullptr, &data));

    // SetErrorMode returns the mode it replaces. The second call therefore yields the value just
    // set and also restores the earlier mode for whatever runs next in this process.
    const UINT before = SetErrorMode(SEM_FAILCRITICALERRORS);
    EXPECT_EQ(SetErrorMode(before), SEM_FAILCRITICALERRORS);
}

}  // namespace
