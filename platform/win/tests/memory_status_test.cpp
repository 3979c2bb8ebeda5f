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

#include "platform/win/virtual_memory.h"

#include <cstdint>
#include <cstring>

namespace {

TEST(VirtualMemory, BlocksAreZeroedWritableAndReleasedWhole)
{
    // Small and huge-page sized blocks start zeroed and take writes; only a
    // block's start with size 0 and MEM_RELEASE frees it, once.
    for (size_t size : {size_t(4096), size_t(5) << 20}) {
        auto* p = static_cast<unsigned char*>(Win::VirtualAlloc(
            nullptr, size, Win::MEM_COMMIT | Win::MEM_RESERVE, Win::PAGE_READWRITE));
        ASSERT_NE(p, nullptr) << size;
        EXPECT_EQ(p[0], 0);
        EXPECT_EQ(p[size - 1], 0);
        std::memset(p, 7, size);
        EXPECT_FALSE(Win::VirtualFree(p + 1, 0, Win::MEM_RELEASE)) << "not a block's start";
        EXPECT_FALSE(Win::VirtualFree(p, size, Win::MEM_RELEASE)) << "size must be 0";
        EXPECT_TRUE(Win::VirtualFree(p, 0, Win::MEM_RELEASE));
        EXPECT_FALSE(Win::VirtualFree(p, 0, Win::MEM_RELEASE)) << "released once";
    }
    // Blocks of huge pages start on one, so that the system can map them so.
    for (size_t size : {size_t(2) << 20, (size_t(9) << 20) + 4096}) {
        void* p = Win::VirtualAlloc(nullptr, size, Win::MEM_COMMIT, Win::PAGE_READWRITE);
        ASSERT_NE(p, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % (uintptr_t(2) << 20), 0u) << size;
        static_cast<unsigned char*>(p)[size - 1] = 1;
        EXPECT_TRUE(Win::VirtualFree(p, 0, Win::MEM_RELEASE)) << size;
    }
    EXPECT_EQ(Win::VirtualAlloc(nullptr, 0, Win::MEM_COMMIT, Win::PAGE_READWRITE), nullptr);
    EXPECT_EQ(Win::VirtualAlloc(nullptr, size_t(1) << 60, Win::MEM_COMMIT, Win::PAGE_READWRITE),
              nullptr)
        << "more than the machine has";
}

} // namespace
