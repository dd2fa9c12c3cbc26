// The millisecond clocks, the memory figures and the debugger output.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/win/debug.h"
#include "platform/win/kernel.h"
#include "platform/win/memory.h"
#include "platform/win/time.h"
#include "common/temp_tree.h"

namespace {

using testing_support::ScopedEnv;

TEST(Clock, TickCountIsSteadyAndMonotonic) {
    const DWORD start = GetTickCount();
    DWORD last = start;
    DWORD lastMm = timeGetTime();
    // Unsigned subtraction gives the elapsed time whatever the start value was, so the loop ends
    // after about 40 ms.
    while (GetTickCount() - start < 40) {
        const DWORD now = GetTickCount();
        const DWORD mm = timeGetTime();
        ASSERT_GE(now, last);
        ASSERT_GE(mm, lastMm);
        last = now;
        lastMm = mm;
    }
    Sleep(30);
    // The bound is one below the 30 ms slept, which leaves room for readings cut to whole
    // milliseconds.
    EXPECT_GE(GetTickCount() - last, 29u);
    EXPECT_LT(GetTickCount(), 0x7FFFFFFFu) << "a fresh process is far from the signed limit";
}

// A figure of 2 GiB or more must come out as 0x7FFFFFFF, the largest a signed 32-bit field holds.
// A plain cast would not do: the low 32 bits of 4 GiB are all zero, so such a machine would report
// no memory. Where the last two machine figures are zero, the page file total equals the physical
// total.
TEST(Memory, FiguresAreClampedToWhatSigned32BitFieldsHold) {
    constexpr std::uint64_t GiB = std::uint64_t(1) << 30;
    struct Row {
        const char* name;
        win::MachineMemory machine;
        DWORD totalPhys, availPhys, totalPageFile;
    } rows[] = {
        {"small machine", {256u << 20, 64u << 20, 0, 0}, 256u << 20, 64u << 20, 256u << 20},
        {"just below the limit", {2 * GiB - 1, GiB, 0, 0}, 0x7FFFFFFFu, DWORD(GiB), 0x7FFFFFFFu},
        {"16 GiB and swap",
         {16 * GiB, 12 * GiB, 8 * GiB, 8 * GiB},
         0x7FFFFFFFu,
         0x7FFFFFFFu,
         0x7FFFFFFFu},
        {"4 GiB exactly would wrap a DWORD", {4 * GiB, 1, 0, 0}, 0x7FFFFFFFu, 1, 0x7FFFFFFFu},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MEMORYSTATUS s = win::MemoryStatusFrom(row.machine);
        EXPECT_EQ(s.dwTotalPhys, row.totalPhys);
        EXPECT_EQ(s.dwAvailPhys, row.availPhys);
        EXPECT_EQ(s.dwTotalPageFile, row.totalPageFile);
        EXPECT_LE(s.dwMemoryLoad, 100u);
        EXPECT_LE(s.dwAvailPageFile, 0x7FFFFFFFu);
    }

    // The test sets no field before the call, dwLength included.
    MEMORYSTATUS here;
    GlobalMemoryStatus(&here);
    EXPECT_EQ(here.dwLength, sizeof(MEMORYSTATUS));
    EXPECT_GT(here.dwTotalPhys, 13u * 1048576u) << "this machine has more than 13 MiB";
    EXPECT_LE(here.dwTotalPhys, 0x7FFFFFFFu);
    EXPECT_LE(here.dwAvailPhys, here.dwTotalPhys);
    EXPECT_GT(std::int32_t(here.dwTotalPhys), 0) << "read as the system's i32 field";
    // Null must be tolerated; the test passes if this returns.
    GlobalMemoryStatus(nullptr);
}

TEST(DebugOutput, SilentUnlessAskedFor) {
    {
        ScopedEnv off("KESTRIX_DEBUG", "0");
        testing::internal::CaptureStderr();
        OutputDebugString("hidden");
        win::DebugPrintf("%d", 5);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    ScopedEnv on("KESTRIX_DEBUG", "1");
    testing::internal::CaptureStderr();
    OutputDebugString("Game tree memory pool exhausted");
    OutputDebugString("Installing:");
    win::DebugPrintf("%s\n", "queen.bag");
    OutputDebugString(nullptr);
    // The two plain strings carry no newline and each gains one, while the formatted line brings
    // its own and gets no second. Null leaves no trace.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Game tree memory pool exhausted\nInstalling:\nqueen.bag\n");
}

}  // namespace
