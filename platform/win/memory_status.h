#pragma once
// The machine's memory as Win32 reports it (GlobalMemoryStatus), read from
// /proc/meminfo. The paging file is physical memory plus swap: its available
// part is the memory that can still be had (MemAvailable) plus free swap.

#include "platform/win/win_types.h"

#include <cstddef>

namespace Win {

struct MEMORYSTATUS
{
    DWORD dwLength = sizeof(MEMORYSTATUS);
    DWORD dwMemoryLoad = 0; // percent of physical memory in use
    size_t dwTotalPhys = 0;
    size_t dwAvailPhys = 0;
    size_t dwTotalPageFile = 0;
    size_t dwAvailPageFile = 0;
    size_t dwTotalVirtual = 0;
    size_t dwAvailVirtual = 0;
};

// Fills the record; values that cannot be read stay 0.
void GlobalMemoryStatus(MEMORYSTATUS* status);

} // namespace Win
