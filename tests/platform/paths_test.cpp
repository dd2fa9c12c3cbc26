// Windows paths against a real tree with mixed-case names, and the system's folders.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "platform/win/paths.h"
#include "common/temp_tree.h"

namespace {

using testing_support::Backslashed;
using testing_support::ScopedEnv;
using testing_support::TempTree;

class PathMapping : public ::testing::Test {
  protected:
    // Dup holds twins that differ only in case, which needs a case-sensitive file system. aBc.x
    // has no twin, so it serves for the lone match.
    void SetUp() override {
        tree.Write("Chess/Sets2D/Queen.bag", "q");
        tree.Write("Dup/abc", "lower");
        tree.Write("Dup/ABC", "upper");
        tree.Write("Dup/aBc.x", "only");
    }
    TempTree tree;
};

TEST_F(PathMapping, WindowsPathsResolveAgainstTheTree) {
    // The temporary root is used in both spellings: r with slashes for the expected results, w
    // with backslashes for the Windows input.
    const std::string r = tree.Root();
    const std::string w = Backslashed(r);
    struct Row {
        const char* name;
        std::string windows;
        std::string real;
    } rows[] = {
        {"exact case", r + "/Chess/Sets2D/Queen.bag", r + "/Chess/Sets2D/Queen.bag"},
        {"backslashes and other case", w + "\\chess\\SETS2D\\queen.BAG",
         r + "/Chess/Sets2D/Queen.bag"},
        {"drive letter is the root", "c:" + w + "\\CHESS\\sets2d\\QUEEN.bag",
         r + "/Chess/Sets2D/Queen.bag"},
        {"upper-case drive, doubled separators", "D:" + w + "\\\\chess\\\\sets2d",
         r + "/Chess/Sets2D"},
        {"trailing separator kept", w + "\\CHESS\\", r + "/Chess/"},
        {"a new file keeps its spelling", w + "\\chess\\New.TXT", r + "/Chess/New.TXT"},
        {"after a missing folder all stays as written", w + "\\chess\\NoSuch\\Sets2D\\X.bag",
         r + "/Chess/NoSuch/Sets2D/X.bag"},
        {"the exact spelling wins over a twin", w + "\\dup\\abc", r + "/Dup/abc"},
        {"otherwise the first match in byte order", w + "\\dup\\Abc", r + "/Dup/ABC"},
        {"a lone match in other case", w + "\\DUP\\ABC.X", r + "/Dup/aBc.x"},
        {"a bare drive", "c:\\", "/"},
        {"empty", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(win::MapPath(row.windows), row.real);
    }
}

TEST_F(PathMapping, RelativePathsAndTheCurrentFolder) {
    // The current folder belongs to the whole process, so it is remembered here and restored at
    // the end for the tests that follow.
    char saved[PATH_MAX];
    ASSERT_NE(::getcwd(saved, sizeof saved), nullptr);

    ASSERT_TRUE(SetCurrentDirectory(("c:" + Backslashed(tree.Root()) + "\\CHESS").c_str()));
    char buffer[PATH_MAX];
    // On success the return value is the length without the terminating zero, so it can be used
    // directly to build the string.
    DWORD n = GetCurrentDirectory(sizeof buffer, buffer);
    EXPECT_EQ(std::string(buffer, n), tree.Root() + "/Chess");
    // A relative path stays relative: its case is corrected against the current folder, but the
    // folder is not put in front.
    EXPECT_EQ(win::MapPath("sets2d\\queen.bag"), "Sets2D/Queen.bag");
    EXPECT_EQ(win::MapPath("c:sets2d"), "Sets2D") << "a drive without a separator is relative";

    // The error depends on which part is missing: the last component gives ERROR_FILE_NOT_FOUND, a
    // folder on the way to it gives ERROR_PATH_NOT_FOUND.
    EXPECT_FALSE(SetCurrentDirectory("NoSuchFolder"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(SetCurrentDirectory("NoSuch\\Deeper"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(SetCurrentDirectory(nullptr));

    char tiny[4] = "xyz";
    // The folder is the root plus "/Chess", which is six characters, and the terminating zero
    // makes seven. The buffer is left untouched, as the next check shows.
    EXPECT_EQ(GetCurrentDirectory(sizeof tiny, tiny), tree.Root().size() + 7)
        << "too small a buffer gets the size needed, zero included";
    EXPECT_STREQ(tiny, "xyz");
    ASSERT_EQ(::chdir(saved), 0);
}

TEST_F(PathMapping, CreateDirectoryReportsExistingAndMissingParents) {
    const std::string w = Backslashed(tree.Root());
    EXPECT_TRUE(CreateDirectory((w + "\\chess\\Saves").c_str(), nullptr));
    EXPECT_TRUE(tree.Exists("Chess/Saves"));
    // "CHESS\saves" finds the Chess/Saves made above, so a name that differs only in case counts
    // as existing and no twin is created.
    EXPECT_FALSE(CreateDirectory((w + "\\CHESS\\saves").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectory((w + "\\NoSuch\\Saves").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(CreateDirectory(nullptr, nullptr));
}

TEST(SystemFolders, WindowsFolderFollowsTheEnvironmentAndIsCreated) {
    TempTree tree;
    // The rows go down the order of precedence. The first sets both variables and
    // KESTRIX_WINDOWS_DIR wins, without its trailing slash; the second leaves only
    // XDG_CONFIG_HOME, which gets "/kestrix" added; the third falls back to .config under HOME.
    struct Row {
        const char* name;
        const char* windowsDir;
        const char* xdg;
        std::string expected;
    } rows[] = {
        {"KESTRIX_WINDOWS_DIR", "win/sub/", "xdg", tree.Path("win/sub")},
        {"XDG_CONFIG_HOME", nullptr, "xdg", tree.Path("xdg/kestrix")},
        {"home", nullptr, nullptr, tree.Path("home/.config/kestrix")},
    };
    ScopedEnv home("HOME", tree.Path("home").c_str());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string windowsDir = row.windowsDir ? tree.Path(row.windowsDir) : "";
        std::string xdg = row.xdg ? tree.Path(row.xdg) : "";
        // A null pointer stands for a variable that is not set, which is different from one set to
        // an empty string.
        ScopedEnv a("KESTRIX_WINDOWS_DIR", row.windowsDir ? windowsDir.c_str() : nullptr);
        ScopedEnv b("XDG_CONFIG_HOME", row.xdg ? xdg.c_str() : nullptr);
        char buffer[PATH_MAX];
        UINT n = GetWindowsDirectory(buffer, sizeof buffer);
        EXPECT_EQ(std::string(buffer, n), row.expected);
        // Cuts the root and its slash off the expected path, as Exists takes a path relative to
        // the tree. Nothing created these folders beforehand, so GetWindowsDirectory must have
        // made them, parents included.
        EXPECT_TRUE(tree.Exists(row.expected.substr(tree.Root().size() + 1)));
    }
}

TEST(SystemFolders, ExecutableAndSystemFolder) {
    char exe[PATH_MAX];
    DWORD n = GetModuleFileName(nullptr, exe, sizeof exe);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(::access(exe, X_OK), 0) << exe;
    // Everything before the last slash: "/a/b/tests" becomes "/a/b". Without an override this is
    // also the system folder.
    const std::string folder = std::string(exe, n).substr(0, std::string(exe, n).rfind('/'));

    char system[PATH_MAX];
    {
        ScopedEnv unset("KESTRIX_SYSTEM_DIR", nullptr);
        UINT m = GetSystemDirectory(system, sizeof system);
        EXPECT_EQ(std::string(system, m), folder);
    }
    {
        ScopedEnv set("KESTRIX_SYSTEM_DIR", "/opt/kx/system");
        UINT m = GetSystemDirectory(system, sizeof system);
        EXPECT_EQ(std::string(system, m), "/opt/kx/system");
    }

    // Room for four characters and the terminator. Unlike GetCurrentDirectory above, a buffer that
    // is too small is filled with a shortened path, and the return value is the buffer size, not
    // the size needed.
    char small[5];
    EXPECT_EQ(GetModuleFileName(nullptr, small, sizeof small), 5u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(small), std::string(exe, 4)) << "cut to size - 1 and terminated";
    EXPECT_EQ(GetModuleFileName(nullptr, nullptr, 0), 0u);
}

}  // namespace
