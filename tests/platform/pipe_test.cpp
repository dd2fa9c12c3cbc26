// Anonymous pipes: peek, short reads, blocking, full and broken pipes, bad handles.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/win/pipe.h"
#include "support/child.h"

namespace {

using testing_support::WaitUntil;

// Owns both ends of one anonymous pipe for a test. The destructor closes each end that is still
// set, so a test that closes an end itself must null that member or the same handle is closed
// twice.
struct Pipe {
    HANDLE r = nullptr, w = nullptr;
    // EXPECT is used because gtest's fatal asserts cannot stand in a constructor.
    Pipe(DWORD size = 16384) { EXPECT_TRUE(CreatePipe(&r, &w, nullptr, size)); }
    ~Pipe() {
        if (r)
            CloseHandle(r);
        if (w)
            CloseHandle(w);
    }
    // The write blocks while the pipe is full, so without a reader on another thread use it only
    // for text that fits.
    void Put(const std::string& s) {
        DWORD n = 0;
        ASSERT_TRUE(WriteFile(w, s.data(), DWORD(s.size()), &n, nullptr));
        ASSERT_EQ(n, s.size());
    }
    // Makes one read of at most `size` bytes and cuts the string to what came: Get(10) with four
    // bytes waiting gives four. On failure the last error is left for the caller to check.
    std::string Get(DWORD size) {
        std::string buf(size, '\0');
        DWORD n = 0;
        if (!ReadFile(r, buf.data(), size, &n, nullptr))
            return "<failed>";
        buf.resize(n);
        return buf;
    }
    // Size 0 passes a null buffer, which only counts. `total` gets all the waiting bytes, not just
    // the copied ones.
    std::string Peek(DWORD size, DWORD* total) {
        std::string buf(size, '\0');
        // The 99 proves that the call really writes the value checked below.
        DWORD n = 0, left = 99;
        if (!PeekNamedPipe(r, size ? buf.data() : nullptr, size, &n, total, &left))
            return "<failed>";
        // Bytes left in the current message: a byte pipe has no messages, so this is zero even
        // when only part of the waiting data was copied.
        EXPECT_EQ(left, 0u);
        buf.resize(n);
        return buf;
    }
};

TEST(Pipes, PeekCopiesAndCountsWithoutTakingAndReadsKeepTheOrder) {
    Pipe p;
    DWORD total = 99;
    EXPECT_EQ(p.Peek(10, &total), "") << "an empty pipe with a live writer peeks as empty";
    EXPECT_EQ(total, 0u);

    p.Put("hello world");
    EXPECT_EQ(p.Peek(5, &total), "hello");
    EXPECT_EQ(total, 11u);
    EXPECT_EQ(p.Peek(0, &total), "");
    EXPECT_EQ(total, 11u) << "counting alone must see everything";
    // A write after a peek must land behind the peeked bytes: 11 + 2 = 13.
    p.Put("!!");
    EXPECT_EQ(p.Peek(64, &total), "hello world!!");
    EXPECT_EQ(total, 13u);

    // Short reads: take what waits, peeked bytes first, never more than asked.
    EXPECT_EQ(p.Get(3), "hel");
    EXPECT_EQ(p.Peek(64, &total), "lo world!!");
    // Ten bytes wait and 100 are asked for; the read returns the ten and does not wait for more.
    EXPECT_EQ(p.Get(100), "lo world!!");
    EXPECT_EQ(p.Peek(64, &total), "");
    EXPECT_EQ(total, 0u);
}

TEST(Pipes, ReadBlocksUntilBytesArrive) {
    Pipe p;
    std::thread writer([&] {
        // The delay gives the main thread time to enter its read while the pipe is still empty.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        p.Put("late");
    });
    EXPECT_EQ(p.Get(10), "late");
    writer.join();
}

TEST(Pipes, FullPipeBlocksTheWriterUntilTheReaderTakesBytes) {
    Pipe p(16384);
    const std::string data = [] {
        // About 18 times the pipe size, so one write cannot fit. The letters repeat every 23
        // bytes, which divides no power of two: a lost 4096-byte block would shift the pattern by
        // two letters and show up.
        std::string s(300000, '\0');
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = char('a' + i % 23);
        return s;
    }();
    // Atomic because it is polled while the writer runs; `written` and `ok` are plain because they
    // are read only after the join.
    std::atomic<bool> done{false};
    DWORD written = 0;
    BOOL ok = FALSE;
    std::thread writer([&] {
        ok = WriteFile(p.w, data.data(), DWORD(data.size()), &written, nullptr);
        done = true;
    });
    // The pipe cannot hold it all: the writer waits, it does not fail.
    EXPECT_FALSE(WaitUntil([&] { return done.load(); }, 200));
    DWORD total = 0;
    p.Peek(0, &total);
    EXPECT_GT(total, 0u);
    EXPECT_LT(total, data.size());

    std::string got;
    while (got.size() < data.size()) {
        // Each read makes room for the blocked writer. A part may be shorter than 7000 bytes, so
        // the loop counts bytes and not reads.
        std::string part = p.Get(7000);
        ASSERT_NE(part, "<failed>");
        got += part;
    }
    writer.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(written, data.size());
    // Compared inside EXPECT_TRUE so that a failure does not print two strings of 300000
    // characters.
    EXPECT_TRUE(got == data) << "bytes lost or reordered";
}

TEST(Pipes, BrokenPipesFailWithTheWin32Errors) {
    {
        Pipe p;
        CloseHandle(p.r);
        p.r = nullptr;
        DWORD n = 99;
        EXPECT_FALSE(WriteFile(p.w, "x", 1, &n, nullptr)) << "wrote to a pipe nobody reads";
        // A write without a reader gives ERROR_NO_DATA, while a read without a writer gives
        // ERROR_BROKEN_PIPE.
        EXPECT_EQ(GetLastError(), ERROR_NO_DATA);
        EXPECT_EQ(n, 0u);
    }
    {
        Pipe p;
        p.Put("tail");
        DWORD total = 0;
        EXPECT_EQ(p.Peek(2, &total), "ta");
        CloseHandle(p.w);
        p.w = nullptr;
        // What the writer left is still delivered, peeked or not; then end of file.
        EXPECT_EQ(p.Peek(10, &total), "tail");
        EXPECT_EQ(p.Get(10), "tail");
        EXPECT_EQ(p.Get(10), "<failed>");
        EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
        EXPECT_EQ(p.Peek(10, &total), "<failed>");
        EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
    }
    {
        // A reader blocked on an empty pipe wakes when the writer goes.
        Pipe p;
        std::thread closer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            CloseHandle(p.w);
        });
        EXPECT_EQ(p.Get(10), "<failed>");
        EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
        closer.join();
        // Nulled only after the join, since the other thread uses the member until then.
        p.w = nullptr;
    }
}

TEST(Pipes, BadHandlesAndWrongEndsFailCleanly) {
    Pipe p;
    HANDLE closed_r, closed_w;
    ASSERT_TRUE(CreatePipe(&closed_r, &closed_w, nullptr, 0));
    CloseHandle(closed_r);
    CloseHandle(closed_w);
    // A live handle of the wrong kind, as opposed to the closed ones above.
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    char buf[4];
    DWORD n = 0;
    struct Case {
        const char* what;
        std::function<BOOL()> call;
        DWORD error;
    } cases[] = {
        {"read closed", [&] { return ReadFile(closed_r, buf, 4, &n, nullptr); },
         ERROR_INVALID_HANDLE},
        {"write closed", [&] { return WriteFile(closed_w, "x", 1, &n, nullptr); },
         ERROR_INVALID_HANDLE},
        {"peek closed", [&] { return PeekNamedPipe(closed_r, buf, 4, &n, nullptr, nullptr); },
         ERROR_INVALID_HANDLE},
        {"peek event", [&] { return PeekNamedPipe(event, buf, 4, &n, nullptr, nullptr); },
         ERROR_INVALID_HANDLE},
        {"peek write end", [&] { return PeekNamedPipe(p.w, buf, 4, &n, nullptr, nullptr); },
         ERROR_INVALID_HANDLE},
        {"peek null buffer", [&] { return PeekNamedPipe(p.r, nullptr, 4, &n, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"read write end", [&] { return ReadFile(p.w, buf, 4, &n, nullptr); }, ERROR_ACCESS_DENIED},
        {"write read end", [&] { return WriteFile(p.r, "x", 1, &n, nullptr); },
         ERROR_ACCESS_DENIED},
        {"create null", [&] { return CreatePipe(nullptr, &closed_w, nullptr, 0); },
         ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        // Neighbouring rows expect the same code, so a leftover error could otherwise pass for a
        // new one.
        SetLastError(0);
        EXPECT_FALSE(c.call()) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    CloseHandle(event);
}

}  // namespace
