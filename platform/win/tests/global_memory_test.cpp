#include "platform/win/global_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

// A block keeps its size and bytes between locks, zero-filled on request,
// and a freed or made-up handle is refused instead of followed.
TEST(GlobalMemory, BlocksAreLockedFreedAndCheckedByHandle)
{
    Win::HGLOBAL h = Win::GlobalAlloc(Win::GHND, 1000);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Win::GlobalSize(h), 1000u);
    auto* p = static_cast<uint8_t*>(Win::GlobalLock(h));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(p[i], 0) << "GMEM_ZEROINIT fills the block with zeros";
    std::memset(p, 0x5A, 1000);
    EXPECT_EQ(Win::GlobalUnlock(h), 0) << "the last unlock leaves the block unlocked";
    auto* again = static_cast<uint8_t*>(Win::GlobalLock(h));
    EXPECT_EQ(again[999], 0x5A) << "the bytes stay between locks";
    Win::GlobalUnlock(h);

    EXPECT_EQ(Win::GlobalFree(h), nullptr);
    EXPECT_FALSE(Win::IsGlobalHandle(h)) << "a freed handle is no longer valid";
    EXPECT_EQ(Win::GlobalLock(h), nullptr);
    EXPECT_EQ(Win::GlobalFree(h), h) << "a second free fails";
    int local = 0;
    EXPECT_EQ(Win::GlobalLock(&local), nullptr) << "an address that is no handle is refused";
    EXPECT_EQ(Win::GlobalSize(&local), 0u);
}

// A block without bytes still has a handle, but nothing to lock.
TEST(GlobalMemory, EmptyBlockHasHandleWithoutBytes)
{
    Win::HGLOBAL empty = Win::GlobalAlloc(Win::GMEM_MOVEABLE, 0);
    ASSERT_NE(empty, nullptr) << "a block of 0 bytes has a handle";
    EXPECT_TRUE(Win::IsGlobalHandle(empty));
    EXPECT_EQ(Win::GlobalLock(empty), nullptr) << "there is nothing to lock";
    EXPECT_EQ(Win::GlobalFree(empty), nullptr);
}
