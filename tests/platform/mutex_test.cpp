// The single-instance mutex across processes, and mutexes as recursive kernel objects.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "platform/win/mutex.h"
#include "common/temp_tree.h"

namespace {

using testing_support::ScopedEnv;
using testing_support::TempTree;

constexpr const char* kName = "KestrixPlay";

class NamedMutex : public ::testing::Test {
  protected:
    // Starts a child that creates the mutex, reports whether it got the name ('y') or found it
    // taken ('n'), and then sleeps until killed.
    pid_t StartHolder(char* report) {
        // The pipe carries the child's one-byte report. Reading it also tells the parent that the
        // child has finished its attempt to take the name.
        int fds[2];
        if (::pipe(fds) != 0)
            return -1;
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            // The handle is never closed, so the child keeps the name until it is killed. The last
            // error is read straight afterwards, before another call can change it.
            CreateMutex(nullptr, FALSE, kName);
            char c = GetLastError() == ERROR_ALREADY_EXISTS ? 'n' : 'y';
            // _exit ends the child without running the exit handlers and buffered output it
            // inherited from the test process.
            if (::write(fds[1], &c, 1) != 1)
                ::_exit(2);
            for (;;)
                ::pause();
        }
        ::close(fds[1]);
        // The parent closed its copy of the write end first, so a child that dies early produces
        // end of file instead of silence. Either that or 20 seconds without an answer leaves
        // *report at 0, which matches neither 'y' nor 'n'.
        pollfd p{fds[0], POLLIN, 0};
        *report = 0;
        if (::poll(&p, 1, 20000) == 1 && ::read(fds[0], report, 1) != 1)
            *report = 0;
        ::close(fds[0]);
        return pid;
    }
    // SIGKILL gives the child no chance to clean up, so the name has to become free without its
    // help. Waiting for the child ensures that it has really ended before the caller tries the
    // name again.
    static void Kill(pid_t pid) {
        ::kill(pid, SIGKILL);
        int status;
        ::waitpid(pid, &status, 0);
    }
    // Declared before the variable that points into it. Members are destroyed in reverse order, so
    // the environment is restored before the folder goes.
    TempTree tree;
    ScopedEnv runtime{"KESTRIX_RUNTIME_DIR", tree.Root().c_str()};
};

TEST_F(NamedMutex, AlreadyExistsWhileAnotherLiveProcessHoldsIt) {
    char report = 0;
    pid_t holder = StartHolder(&report);
    ASSERT_GT(holder, 0);
    ASSERT_EQ(report, 'y') << "the first process did not get the name";

    // A taken name still yields a valid handle; only the last error tells the two cases apart.
    HANDLE second = CreateMutex(nullptr, FALSE, kName);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(second);

    Kill(holder);
    HANDLE mine = CreateMutex(nullptr, FALSE, kName);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "a dead holder kept the name";

    HANDLE again = CreateMutex(nullptr, FALSE, kName);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS) << "this process holds it now";
    pid_t refused = StartHolder(&report);
    EXPECT_EQ(report, 'n');
    Kill(refused);

    // The name is given up although both handles, mine and again, are still open: releasing is
    // enough, without closing.
    EXPECT_TRUE(ReleaseMutex(mine));
    pid_t next = StartHolder(&report);
    EXPECT_EQ(report, 'y') << "ReleaseMutex did not give the name up";
    Kill(next);
    CloseHandle(again);
    CloseHandle(mine);
}

TEST_F(NamedMutex, ClosingTheLastHandleGivesTheNameUp) {
    HANDLE a = CreateMutex(nullptr, FALSE, kName);
    HANDLE b = CreateMutex(nullptr, FALSE, kName);
    // Two handles share the name within this process, so closing one must leave it taken. Only
    // closing b lets the next child report 'y'.
    CloseHandle(a);
    char report = 0;
    pid_t child = StartHolder(&report);
    EXPECT_EQ(report, 'n') << "one handle still open";
    Kill(child);
    CloseHandle(b);
    child = StartHolder(&report);
    EXPECT_EQ(report, 'y');
    Kill(child);
}

TEST(Mutex, IsARecursiveObjectOwnedByAThread) {
    HANDLE m = CreateMutex(nullptr, TRUE, nullptr);
    ASSERT_NE(m, nullptr);
    // Created with TRUE, the mutex is already held once; this wait raises the count to two. That
    // is why two releases succeed below and the third fails with ERROR_NOT_OWNER.
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0) << "the owner takes it again";
    DWORD other = 0;
    BOOL otherReleased = TRUE;
    // Ownership belongs to a thread, so the refusal has to be tried from a second one. The timeout
    // of 0 makes the wait report at once instead of blocking, and the join comes before the
    // results are read.
    std::thread([&] {
        other = WaitForSingleObject(m, 0);
        otherReleased = ReleaseMutex(m);
    }).join();
    EXPECT_EQ(other, WAIT_TIMEOUT);
    EXPECT_FALSE(otherReleased);
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    std::thread([&] { other = WaitForSingleObject(m, 1000); }).join();
    EXPECT_EQ(other, WAIT_OBJECT_0) << "free once released as often as taken";
    CloseHandle(m);
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
