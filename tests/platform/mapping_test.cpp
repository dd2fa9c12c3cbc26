// File mappings: read-only and read-write views, flushes, growth at a fixed base, and the lock
// that keeps a second process from mapping a file read-write.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "platform/win/file_mapping.h"
#include "platform/win/files.h"
#include "platform/win/mapping.h"
#include "common/temp_tree.h"

namespace {

using testing_support::TempTree;

// View offsets must be multiples of this: 65536 is accepted below, 100 is refused.
constexpr size_t kGranularity = 65536;

// Failure gives INVALID_HANDLE_VALUE and not null, and the caller closes the handle. By default
// the file must already exist.
HANDLE OpenFile(const std::string& path, DWORD access, DWORD disposition = OPEN_EXISTING) {
    return CreateFile(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition, 0, nullptr);
}

// Runs `body` in a forked child and returns its exit code; -1 when it crashed or hung.
int InChild(const std::function<int()>& body) {
    // The child works on a copy of the test's memory, so only its exit code comes back. It leaves
    // through _exit, which skips the exit handlers and stream flushes inherited from the parent.
    pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child still runs, so the loop can check the
    // deadline between polls.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            // The hung child has been killed and reaped by now, so it leaves no zombie behind.
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A child ended by a signal has no exit code. -1 cannot be mistaken for a real one, which lies
    // between 0 and 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Mappings, ReadOnlyViewShowsTheFile) {
    TempTree tree;
    tree.Write("book.bk", "opening book words");
    HANDLE f = OpenFile(tree.Path("book.bk"), GENERIC_READ);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    HANDLE m = CreateFileMapping(f, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(m, nullptr);
    // The protection of the mapping limits its views: a PAGE_READONLY mapping refuses a writable
    // one.
    EXPECT_EQ(MapViewOfFile(m, FILE_MAP_WRITE, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    auto* view = static_cast<const char*>(MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    // The length is given because a mapped file has no terminating zero of its own; the text is 18
    // bytes long.
    EXPECT_EQ(std::string(view, 18), "opening book words");
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_FALSE(UnmapViewOfFile(view)) << "a view unmapped twice";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
    CloseHandle(m);
    CloseHandle(f);
}

TEST(Mappings, ReadWriteViewGrowsTheFileAndFlushesToIt) {
    TempTree tree;
    tree.Write("Working.trw", "header");
    HANDLE f = OpenFile(tree.Path("Working.trw"), GENERIC_READ | GENERIC_WRITE);
    // The size comes as a high and a low half, here 0 and 131072, and is far beyond the 6 bytes in
    // the file.
    HANDLE m = CreateFileMapping(f, nullptr, PAGE_READWRITE, 0, 2 * kGranularity, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GetFileSize(f, nullptr), 2 * kGranularity) << "the file grows to the mapping";
    auto* view = static_cast<char*>(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::string(view, 6), "header");
    // Offset 70000 lies past the first 65536 bytes, so the second view, which starts there, covers
    // it too.
    std::memcpy(view + 70000, "mark", 4);
    ASSERT_TRUE(FlushViewOfFile(view + 70000, 4));
    EXPECT_EQ(tree.Read("Working.trw").substr(70000, 4), "mark");

    // Length 0 maps from the offset to the end. The mark at file offset 70000 is at 70000 - 65536
    // = 4464 in this view.
    auto* second = static_cast<char*>(MapViewOfFile(m, FILE_MAP_READ, 0, kGranularity, 0));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(std::string(second + 70000 - kGranularity, 4), "mark") << "views share the file";
    EXPECT_EQ(MapViewOfFile(m, FILE_MAP_READ, 0, 100, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MAPPED_ALIGNMENT);
    // 196608 bytes are asked of a mapping that has 131072.
    EXPECT_EQ(MapViewOfFile(m, FILE_MAP_READ, 0, 0, 3 * kGranularity), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    // A view keeps the mapping and the file alive after their handles are closed.
    CloseHandle(m);
    CloseHandle(f);
    std::memcpy(view, "HEADER", 6);
    // Size 0 flushes from the given address to the end of the view, and it must work with both
    // handles closed.
    EXPECT_TRUE(FlushViewOfFile(view, 0));
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_TRUE(UnmapViewOfFile(second));
    EXPECT_EQ(tree.Read("Working.trw").substr(0, 6), "HEADER");
}

TEST(Mappings, AMappedFileCannotBeTruncatedUnderItsViews) {
    TempTree tree;
    tree.Write("t.trw", std::string(4096, 'x'));
    HANDLE f = OpenFile(tree.Path("t.trw"), GENERIC_READ | GENERIC_WRITE);
    HANDLE m = CreateFileMapping(f, nullptr, PAGE_READWRITE, 0, 0, nullptr);
    ASSERT_NE(m, nullptr);
    void* view = MapViewOfFile(m, FILE_MAP_WRITE, 0, 0, 0);
    ASSERT_NE(view, nullptr);

    // CREATE_ALWAYS would cut the file to zero length while a view still uses its 4096 bytes.
    EXPECT_EQ(OpenFile(tree.Path("t.trw"), GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_USER_MAPPED_FILE);
    // SetEndOfFile cuts at the file pointer, so moving it to 10 turns the next call into a
    // truncation.
    SetFilePointer(f, 10, nullptr, FILE_BEGIN);
    EXPECT_FALSE(SetEndOfFile(f));
    EXPECT_EQ(GetLastError(), ERROR_USER_MAPPED_FILE);
    // The last mapped byte is the one to check, since either truncation would have lost it.
    EXPECT_EQ(static_cast<char*>(view)[4095], 'x') << "the view is still whole";

    UnmapViewOfFile(view);
    CloseHandle(m);
    // The pointer still stands at 10 after the refused call, so the same cut now goes through and
    // leaves 10 bytes.
    EXPECT_TRUE(SetEndOfFile(f)) << "free again once the mapping is gone";
    CloseHandle(f);
    EXPECT_EQ(tree.Read("t.trw").size(), 10u);
}

TEST(Mappings, GrowthKeepsTheBaseAndTheContent) {
    TempTree tree;
    win::GrowableMapping pool;
    // 10000 is the starting size and 64 << 20, or 64 MiB, the limit up to which the mapping can
    // grow without moving.
    ASSERT_TRUE(pool.Open(tree.Path("Working.trw").c_str(), CREATE_ALWAYS, 10000, 64 << 20));
    char* base = static_cast<char*>(pool.Base());
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(pool.Size(), 10000u);
    // The pattern repeats every 256 bytes and gives neighbouring bytes different values, so
    // shifted or lost content shows up. Index 5 holds 35, which is checked again after reopening.
    for (size_t i = 0; i < 10000; ++i)
        base[i] = char(i * 7);
    char* inside = base + 9999;  // a pointer the system keeps across growth

    // 1048699 bytes, deliberately no multiple of a page: Size() and the file on disk must both
    // report it exactly, not rounded up.
    const size_t grown = (1 << 20) + 123;
    ASSERT_TRUE(pool.Grow(grown));
    // Callers keep raw pointers into the pool, such as inside, so growth must never move the base.
    EXPECT_EQ(pool.Base(), base);
    EXPECT_EQ(pool.Size(), grown);
    EXPECT_EQ(*inside, char(9999 * 7));
    for (size_t i = 0; i < 10000; ++i)
        ASSERT_EQ(base[i], char(i * 7)) << i;
    EXPECT_EQ(base[grown - 1], 0) << "new room starts zeroed";
    base[grown - 1] = 'z';
    struct stat st;
    ASSERT_EQ(::stat(tree.Path("Working.trw").c_str(), &st), 0);
    EXPECT_EQ(size_t(st.st_size), grown);

    EXPECT_TRUE(pool.Grow(100)) << "a smaller size changes nothing";
    EXPECT_EQ(pool.Size(), grown);
    // 65 MiB is over the 64 MiB limit; the refused growth must leave the current size as it was.
    EXPECT_FALSE(pool.Grow(size_t(65) << 20));
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(pool.Size(), grown);
    EXPECT_FALSE(pool.Open(tree.Path("other").c_str(), CREATE_ALWAYS, 1, 1 << 20))
        << "already open";
    ASSERT_TRUE(pool.Flush());
    pool.Close();
    EXPECT_FALSE(pool.IsOpen());
    // A closed pool has nothing to extend, so growth fails even for a size within the old limit.
    EXPECT_FALSE(pool.Grow(grown + 1));

    // The name differs from the created one only in case and must still reach the same file. The
    // initial size is 0, so the size checked next comes from the file itself.
    ASSERT_TRUE(pool.Open(tree.Path("WORKING.TRW").c_str(), OPEN_EXISTING, 0, 8 << 20));
    EXPECT_EQ(pool.Size(), grown) << "an existing file is mapped whole";
    EXPECT_EQ(static_cast<char*>(pool.Base())[grown - 1], 'z');
    EXPECT_EQ(static_cast<char*>(pool.Base())[5], char(35));
    pool.Close();

    win::GrowableMapping small;
    // The file has 1048699 bytes and the limit is 4096, so it cannot be mapped whole and the open
    // fails.
    EXPECT_FALSE(small.Open(tree.Path("Working.trw").c_str(), OPEN_EXISTING, 0, 4096));
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY) << "a file longer than the reservation";
    // Here the caller's own numbers conflict, 8192 bytes within a limit of 4096, so the error is a
    // bad parameter and not a lack of memory.
    EXPECT_FALSE(small.Open(tree.Path("x").c_str(), CREATE_ALWAYS, 8192, 4096));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(small.Open(tree.Path("NoDir/x").c_str(), CREATE_ALWAYS, 1, 4096));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(Mappings, ASecondProcessCannotMapALockedFileReadWrite) {
    TempTree tree;
    const std::string path = tree.Path("Working.trw");
    win::GrowableMapping pool;
    // The open pool holds the lock from here until its Close, which covers the first child's whole
    // run.
    ASSERT_TRUE(pool.Open(path.c_str(), CREATE_ALWAYS, 4096, 1 << 20));
    std::memcpy(pool.Base(), "live", 4);

    // What the child finds, as bits: 1 read-write mapping refused with a sharing violation,
    // 2 growable open refused likewise, 4 truncating open refused, 8 read-only mapping allowed.
    auto probe = [&path] {
        int result = 0;
        HANDLE f = OpenFile(path, GENERIC_READ | GENERIC_WRITE);
        // A failed plain open would make the other checks meaningless. 100 stands apart from every
        // sum of the bits, which is at most 15.
        if (f == INVALID_HANDLE_VALUE)
            return 100;
        HANDLE m = CreateFileMapping(f, nullptr, PAGE_READWRITE, 0, 0, nullptr);
        // The error code is tested as well as the failure, so a refusal for some other reason does
        // not set the bit.
        if (!m && GetLastError() == ERROR_SHARING_VIOLATION)
            result |= 1;
        win::GrowableMapping other;
        if (!other.Open(path.c_str(), OPEN_EXISTING, 0, 1 << 20) &&
            GetLastError() == ERROR_SHARING_VIOLATION)
            result |= 2;
        if (OpenFile(path, GENERIC_WRITE, CREATE_ALWAYS) == INVALID_HANDLE_VALUE &&
            GetLastError() == ERROR_SHARING_VIOLATION)
            result |= 4;
        // Uses the same handle that was refused a read-write mapping, so the difference lies in
        // the protection asked for, not in the open.
        HANDLE r = CreateFileMapping(f, nullptr, PAGE_READONLY, 0, 0, nullptr);
        if (r) {
            auto* v = static_cast<const char*>(MapViewOfFile(r, FILE_MAP_READ, 0, 0, 0));
            // The content is compared too: the bit means that the child sees the bytes written
            // through the parent's pool.
            if (v && std::memcmp(v, "live", 4) == 0)
                result |= 8;
        }
        return result;
    };
    // All four bits must be set, 15 in total; a missing one in the reported number tells which
    // check failed.
    EXPECT_EQ(InChild(probe), 1 | 2 | 4 | 8);
    EXPECT_EQ(std::memcmp(pool.Base(), "live", 4), 0) << "the child damaged the mapping";

    pool.Close();
    // The same read-write mapping in a fresh child must now succeed, which it reports as 0.
    EXPECT_EQ(InChild([&path] {
                  HANDLE f = OpenFile(path, GENERIC_READ | GENERIC_WRITE);
                  return CreateFileMapping(f, nullptr, PAGE_READWRITE, 0, 0, nullptr) ? 0 : 1;
              }),
              0)
        << "the lock outlived the mapping";
}

TEST(Mappings, BadInputFailsCleanly) {
    TempTree tree;
    tree.Write("empty", "");
    tree.Write("small", "abc");
    // Windows takes this handle value as a request for memory backed by the paging file; here it
    // is refused as an invalid handle.
    EXPECT_EQ(CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 1, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    HANDLE e = OpenFile(tree.Path("empty"), GENERIC_READ | GENERIC_WRITE);
    // Size 0 means the length of the file, which is 0 here, so there is nothing to map.
    EXPECT_EQ(CreateFileMapping(e, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_INVALID);
    // The size is now 16, so the empty file is no longer the reason for failure; the protection
    // value is.
    EXPECT_EQ(CreateFileMapping(e, nullptr, 0x40, 0, 16, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    CloseHandle(e);

    HANDLE r = OpenFile(tree.Path("small"), GENERIC_READ);
    EXPECT_EQ(CreateFileMapping(r, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << "read-write mapping of a read handle";
    // Only a read-write mapping can lengthen its file, so 4096 bytes over a 3-byte file are
    // refused.
    EXPECT_EQ(CreateFileMapping(r, nullptr, PAGE_READONLY, 0, 4096, nullptr), nullptr)
        << "read-only mapping beyond the end of the file";
    CloseHandle(r);
    // The refused mappings must not have grown the file on the way to their error.
    EXPECT_EQ(tree.Read("small"), "abc");

    EXPECT_EQ(MapViewOfFile(nullptr, FILE_MAP_READ, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    int local = 0;
    // The address is readable memory but was not returned by MapViewOfFile, so unmapping and
    // flushing must both reject it.
    EXPECT_FALSE(UnmapViewOfFile(&local));
    EXPECT_FALSE(UnmapViewOfFile(nullptr));
    EXPECT_FALSE(FlushViewOfFile(&local, 4));
    EXPECT_FALSE(FlushViewOfFile(nullptr, 0));
}

}  // namespace
