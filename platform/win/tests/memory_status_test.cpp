#include "platform/win/memory_status.h"

#include <gtest/gtest.h>

namespace {

TEST(MemoryStatus, ReportsTheMachinesMemory)
{
    // The machine has memory and some of it is available; the paging file
    // holds at least the physical memory.
    Win::MEMORYSTATUS status;
    Win::GlobalMemoryStatus(&status);
    EXPECT_GT(status.dwTotalPhys, size_t(0));
    EXPECT_GT(status.dwAvailPhys, size_t(0));
    EXPECT_LE(status.dwAvailPhys, status.dwTotalPhys);
    EXPECT_GE(status.dwTotalPageFile, status.dwTotalPhys);
    EXPECT_GE(status.dwAvailPageFile, status.dwAvailPhys);
    EXPECT_LE(status.dwMemoryLoad, 100u);
    Win::GlobalMemoryStatus(nullptr); // no record, nothing happens
}

} // namespace
