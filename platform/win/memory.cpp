/*
 * Reads the machine's RAM and swap from the kernel and turns them into the figures of
 * GlobalMemoryStatus. ReadMachineMemory gathers the raw byte counts; MemoryStatusFrom works on
 * those alone, so the same input gives the same status on each machine. Sums are made in 64 bits
 * before Clamp narrows them.
 */
#include "platform/win/memory.h"

#include <sys/sysinfo.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace win {
namespace {

DWORD Clamp(std::uint64_t bytes) {
    return static_cast<DWORD>(std::min<std::uint64_t>(bytes, MEMORY_FIGURE_MAX));
}

// "MemAvailable" counts reclaimable cache as available, which is what a program can get;
// sysinfo's freeram does not.
bool ReadMemAvailable(std::uint64_t* bytes) {
    std::FILE* f = std::fopen("/proc/meminfo", "re");
    if (!f)
        return false;
    char line[256];
    bool found = false;
    while (std::fgets(line, sizeof line, f)) {
        unsigned long long kb = 0;
        if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
            *bytes = kb * 1024;
            found = true;
            break;
        }
    }
    std::fclose(f);
    return found;
}

}  // namespace

MachineMemory ReadMachineMemory() {
    MachineMemory m;
    struct sysinfo info;
    // If sysinfo fails, the totals stay zero, and the min below then holds availPhys at zero too.
    if (sysinfo(&info) == 0) {
        // The counts are in units of mem_unit bytes; a zero unit is taken as 1 so that it can't
        // wipe out the figures.
        const std::uint64_t unit = info.mem_unit ? info.mem_unit : 1;
        m.totalPhys = std::uint64_t(info.totalram) * unit;
        m.availPhys = std::uint64_t(info.freeram) * unit;
        m.totalSwap = std::uint64_t(info.totalswap) * unit;
        m.freeSwap = std::uint64_t(info.freeswap) * unit;
    }
    std::uint64_t available = 0;
    if (ReadMemAvailable(&available))
        m.availPhys = std::min(available, m.totalPhys);
    return m;
}

MEMORYSTATUS MemoryStatusFrom(const MachineMemory& machine) {
    MEMORYSTATUS s;
    const std::uint64_t avail = std::min(machine.availPhys, machine.totalPhys);
    // A total of zero would divide by zero, so it gives load 0. With 16 GiB in all and 4 GiB
    // available the load is 12 * 100 / 16 = 75.
    s.dwMemoryLoad =
        machine.totalPhys ? DWORD((machine.totalPhys - avail) * 100 / machine.totalPhys) : 0;
    s.dwTotalPhys = Clamp(machine.totalPhys);
    s.dwAvailPhys = Clamp(avail);
    s.dwTotalPageFile = Clamp(machine.totalPhys + machine.totalSwap);
    s.dwAvailPageFile = Clamp(avail + std::min(machine.freeSwap, machine.totalSwap));
    // A 32-bit process has 2 GiB of user address space, less the guard region at its top.
    s.dwTotalVirtual = 0x7FFE0000u;
    s.dwAvailVirtual = 0x7FFE0000u;
    return s;
}

}  // namespace win

void GlobalMemoryStatus(MEMORYSTATUS* status) {
    if (!status)
        return;
    *status = win::MemoryStatusFrom(win::ReadMachineMemory());
}
