// Windows that other processes find by class and title: register, find, close, stale entries.
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/win/kernel.h"
#include "platform/win/shared_window.h"
#include "support/child.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// Publishes windows, from a child process or from the test itself, and looks them up by class and
// title. Each test points KESTRIX_RUNTIME_DIR at its own temporary folder, so it sees no entries
// but its own. Files lists that folder, which lets the tests check that closed, killed or vanished
// windows leave nothing behind except the two folders.
class SharedWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder is only named here, not created; it shows up in Files once a window has been
        // registered.
        runtime = temp.Path() + "/run";
        ::setenv("KESTRIX_RUNTIME_DIR", runtime.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("KESTRIX_RUNTIME_DIR"); }

    std::vector<std::string> Files() {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(temp.Path()))
            out.push_back(fs::relative(e.path(), temp.Path()).string());
        // Directory order is unspecified. Sorting allows whole lists to be compared and puts "run"
        // and "run/windows" ahead of the entries inside them.
        std::sort(out.begin(), out.end());
        return out;
    }

    // Starts a child that owns a window and waits for it to say so.
    void StartOwner(Child* c, const std::string& cls, const std::string& title) {
        // The quotes keep a title with spaces together as one argument.
        ASSERT_TRUE(
            Start(c, "kxchild.exe window " + cls + " \"" + title + "\"", temp.Path().c_str()));
        char buf[6];
        DWORD got = 0;
        // This blocks until the child has written its line, so the lookups that follow do not race
        // with its start.
        ASSERT_TRUE(ReadFile(c->output, buf, 6, &got, nullptr));
        ASSERT_EQ(std::string(buf, got), "ready\n");
    }

    TempFolder temp;
    std::string runtime;
};

TEST_F(SharedWindows, AnotherProcessRegistersWeFindItAndCloseEndsIt) {
    Child owner;
    StartOwner(&owner, "Tavrel", "KestrixFrame e1");

    auto found = win::FindSharedWindow("Tavrel", "KestrixFrame e1");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->pid, int(owner.pi.dwProcessId));
    EXPECT_EQ(found->title, "KestrixFrame e1");
    EXPECT_TRUE(win::FindSharedWindow("TAVREL", "kestrixframe E1")) << "lookups ignore case";
    EXPECT_TRUE(win::FindSharedWindow("Tavrel", nullptr)) << "a null title matches any";
    EXPECT_FALSE(win::FindSharedWindow("Tavrel", "KestrixFrame e2"));
    EXPECT_FALSE(win::FindSharedWindow("Other", nullptr));

    EXPECT_TRUE(win::RequestSharedWindowClose(*found));
    EXPECT_EQ(owner.Wait(), 3u) << "the owner did not see the close request";
    EXPECT_FALSE(win::FindSharedWindow("Tavrel", nullptr));
    // `found` is a result from before the owner ended, so a request to a vanished owner must fail
    // instead of reporting success.
    EXPECT_FALSE(win::RequestSharedWindowClose(*found));
}

TEST_F(SharedWindows, AKilledOwnersEntryIsRemovedOnSight) {
    Child owner;
    StartOwner(&owner, "Tavrel", "KestrixFrame e7");
    TerminateProcess(owner.pi.hProcess, 1);
    // Wait for the kill to take effect, or the lookup below could still meet a living owner.
    owner.Wait();
    // Two of the paths are the folders themselves; anything above that is a file the owner had no
    // chance to remove.
    EXPECT_GT(Files().size(), 2u) << "the killed owner left nothing to clean";

    EXPECT_FALSE(win::FindSharedWindow("Tavrel", nullptr)) << "a dead owner was found";
    EXPECT_EQ(Files(), (std::vector<std::string>{"run", "run/windows"}));
}

TEST_F(SharedWindows, TitlesNeverFormPathsAndSurviveTheIndexExactly) {
    // Parent folders, both kinds of slash, a line break and text that looks like an escape: each
    // would do harm if the title went into a file name or unescaped into a line of the index.
    const std::string hostile = "../../escape/..\\x.sock\n/etc/passwd \\x41 . ..";
    std::atomic<int> closes{0};
    auto reg = win::SharedWindowRegistration::Create("Tavrel", hostile, [&] { ++closes; });
    ASSERT_TRUE(reg);

    // run/windows/<16 hex digits>-<pid>-<n>.info or .sock, and nothing else.
    auto isEntry = [](const std::string& f) {
        const std::string dir = "run/windows/";
        // The shortest real name has 16 + 1 + 1 + 1 + 1 characters and a 5 character ending, 25 in
        // all. The bound of 22 is enough to keep both substr calls in range.
        if (f.rfind(dir, 0) != 0 || f.size() < dir.size() + 22)
            return false;
        std::string ext = f.substr(f.size() - 5),
                    stem = f.substr(dir.size(), f.size() - dir.size() - 5);
        if (ext != ".info" && ext != ".sock")
            return false;
        // Neither a dot nor a slash is in the permitted set, so a piece of the title in the name
        // would show up here.
        return stem.find_first_not_of("0123456789abcdef-") == std::string::npos &&
               std::count(stem.begin(), stem.end(), '-') == 2;
    };
    auto files = Files();
    ASSERT_EQ(files.size(), 4u);
    for (size_t i = 2; i < files.size(); ++i)
        EXPECT_TRUE(isEntry(files[i])) << files[i];
    EXPECT_EQ(files[0], "run");
    EXPECT_EQ(files[1], "run/windows");

    auto found = win::FindSharedWindow("Tavrel", hostile.c_str());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->title, hostile);
    // This is the title up to its line break. It must not match, as titles are compared whole.
    EXPECT_FALSE(win::FindSharedWindow("Tavrel", "../../escape/..\\x.sock"));
    EXPECT_TRUE(win::RequestSharedWindowClose(*found));
    // The owner hears the close on its listener thread: give it time under a loaded machine.
    for (int i = 0; i < 500 && closes.load() == 0; ++i)
        Sleep(10);
    // The wait lasts up to 500 times 10 ms, and the callback must have run exactly once.
    EXPECT_EQ(closes.load(), 1);

    reg.reset();
    EXPECT_EQ(Files(), (std::vector<std::string>{"run", "run/windows"}));
}

TEST_F(SharedWindows, AnEntryWhoseWindowIsGoneIsNotFound) {
    // The second callback tells whether the window still exists. Once it says no, the lookup drops
    // the entry although the owning process is alive.
    std::atomic<bool> alive{true};
    auto reg = win::SharedWindowRegistration::Create(
        "Tavrel", "t", [] {}, [&] { return alive.load(); });
    ASSERT_TRUE(reg);
    EXPECT_TRUE(win::FindSharedWindow("Tavrel", "t"));
    alive = false;
    EXPECT_FALSE(win::FindSharedWindow("Tavrel", "t"));
    EXPECT_EQ(Files(), (std::vector<std::string>{"run", "run/windows"}));
}

TEST_F(SharedWindows, ALongRuntimeFolderStillWorks) {
    // These two names add 122 characters to the temporary path, more than the 108 bytes Linux has
    // for a socket address.
    runtime = temp.Path() + "/" + std::string(60, 'r') + "/" + std::string(60, 's');
    fs::create_directories(runtime);
    ::setenv("KESTRIX_RUNTIME_DIR", runtime.c_str(), 1);
    auto reg = win::SharedWindowRegistration::Create("Tavrel", "long", [] {});
    ASSERT_TRUE(reg) << "socket path over the address limit";
    EXPECT_TRUE(win::FindSharedWindow("Tavrel", "long"));
}

}  // namespace
