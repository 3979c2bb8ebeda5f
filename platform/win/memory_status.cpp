/*
 * Reads /proc/meminfo line by line, picks four entries by name and derives the Win32 figures from
 * them. The record is reset first, so an unreadable file leaves its defaults.
 */
#include "platform/win/memory_status.h"

#include <cstdio>
#include <cstring>

namespace Win {

void GlobalMemoryStatus(MEMORYSTATUS* status)
{
    if (!status) return;
    *status = MEMORYSTATUS();
    FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f) return;
    size_t total = 0, available = 0, swapTotal = 0, swapFree = 0;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        char name[64];
        unsigned long long kib = 0;
        if (std::sscanf(line, "%63[^:]: %llu", name, &kib) != 2) continue;
        // The entries are in KiB: 2048 becomes 2097152 bytes.
        const size_t bytes = size_t(kib) * 1024u;
        if (!std::strcmp(name, "MemTotal"))
            total = bytes;
        else if (!std::strcmp(name, "MemAvailable"))
            available = bytes;
        else if (!std::strcmp(name, "SwapTotal"))
            swapTotal = bytes;
        else if (!std::strcmp(name, "SwapFree"))
            swapFree = bytes;
    }
    std::fclose(f);
    status->dwTotalPhys = total;
    status->dwAvailPhys = available;
    // With 16 GiB in total and 4 available, 12 * 100 / 16 gives 75. The test avoids a division by
    // zero when MemTotal was not found.
    status->dwMemoryLoad = total ? DWORD((total - available) * 100 / total) : 0;
    status->dwTotalPageFile = total + swapTotal;
    status->dwAvailPageFile = available + swapFree;
    status->dwTotalVirtual = size_t(1) << 47;
    status->dwAvailVirtual = status->dwTotalVirtual;
}

} // namespace Win
