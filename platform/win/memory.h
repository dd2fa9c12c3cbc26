// The memory status figures.
//
// The system keeps the total physical memory in a signed 32-bit field and compares it with
// byte counts to size its game-tree pool, so every figure is clamped to 0x7FFFFFFF (2 GiB - 1):
// the value the platform reports to a 32-bit program on a machine with more memory. Each figure
// then fits a DWORD and a signed 32-bit int, and sums with small constants still fit a DWORD.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

struct MEMORYSTATUS {
    DWORD dwLength = sizeof(MEMORYSTATUS);
    DWORD dwMemoryLoad = 0;  // percent of physical memory in use
    DWORD dwTotalPhys = 0;
    DWORD dwAvailPhys = 0;
    DWORD dwTotalPageFile = 0;  // physical memory plus swap
    DWORD dwAvailPageFile = 0;
    DWORD dwTotalVirtual = 0;  // the user address space of a 32-bit process
    DWORD dwAvailVirtual = 0;
};

// Fills `status` from the machine's figures (null is ignored).
void GlobalMemoryStatus(MEMORYSTATUS* status);

namespace win {

constexpr DWORD MEMORY_FIGURE_MAX = 0x7FFFFFFFu;

// The machine's figures in bytes, unclamped.
struct MachineMemory {
    std::uint64_t totalPhys = 0;
    std::uint64_t availPhys = 0;
    std::uint64_t totalSwap = 0;
    std::uint64_t freeSwap = 0;
};
MachineMemory ReadMachineMemory();

// The status a 32-bit program sees for `machine`: each figure clamped to MEMORY_FIGURE_MAX.
MEMORYSTATUS MemoryStatusFrom(const MachineMemory& machine);

}  // namespace win
