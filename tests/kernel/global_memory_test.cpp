/*
 * Checks the global memory calls: allocating, locking, freeing and resizing blocks known by 16-bit
 * handles. What a call may do depends on the kind of block: a moveable one counts its locks and
 * cannot be freed while locked, a fixed one does not count them. The calls take no kernel argument
 * and reach the fixture's kernel through its scope. Freeing and resizing report failure in
 * opposite ways, the first with the handle and the second with 0.
 */
#include "kernel/kernel.h"
#include "win16/kernel.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class GlobalMemoryTest : public ::testing::Test {
  protected:
    kernel::Kernel m_kernel;
    kernel::KernelScope m_scope{m_kernel};
};

TEST_F(GlobalMemoryTest, MoveableBlockCountsLocks) {
    // The DDE client's life of a command block.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 32);
    ASSERT_NE(block, 0);
    EXPECT_EQ(GlobalSize(block), 32u);
    // The low byte of the flags is the lock count, still 0 here, so only the sharing flag shows.
    EXPECT_EQ(GlobalFlags(block), GMEM_DDESHARE);
    auto* first = static_cast<char*>(GlobalLock(block));
    ASSERT_NE(first, nullptr);
    // 16 characters and the closing null.
    std::memcpy(first, "[ShowGroup(Q,1)]", 17);
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 1u);
    EXPECT_EQ(GlobalLock(block), first) << "a second lock gives the same address";
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 2u);
    // An address inside the block is enough to find its handle, not just the first one.
    EXPECT_EQ(m_kernel.global_heap().handle_of(first + 5), block);

    EXPECT_EQ(GlobalFree(block), block) << "a locked block is not freed";
    // The result says whether locks remain: from 2 to 1 is true, from 1 to 0 false. A further
    // unlock leaves the count at 0 instead of going below it.
    EXPECT_TRUE(GlobalUnlock(block)) << "still locked once";
    EXPECT_FALSE(GlobalUnlock(block)) << "lock count back to 0";
    EXPECT_FALSE(GlobalUnlock(block)) << "unlocking an unlocked block";
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 0u);
    EXPECT_STREQ(static_cast<char*>(GlobalLock(block)), "[ShowGroup(Q,1)]");
    // Pairs with the lock in the line above; without it the free below would be refused.
    GlobalUnlock(block);

    EXPECT_EQ(GlobalFree(block), 0);
    EXPECT_EQ(GlobalFree(block), block) << "a second free fails";
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GlobalSize(block), 0u);
}

TEST_F(GlobalMemoryTest, FixedBlocksDoNotCountLocks) {
    // GPTR asks for a fixed block filled with zeros.
    HGLOBAL block = GlobalAlloc(GPTR, 10);
    ASSERT_NE(block, 0);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(bytes[i], 0) << "GMEM_ZEROINIT byte " << i;
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 0u);
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GlobalFree(block), 0) << "a fixed block is freed whatever its locks";
}

TEST_F(GlobalMemoryTest, HandlesAre16BitAndDistinct) {
    HGLOBAL a = GlobalAlloc(GHND, 1);
    HGLOBAL b = GlobalAlloc(GHND, 1);
    EXPECT_NE(a, 0);
    EXPECT_NE(b, 0);
    EXPECT_NE(a, b);
    GlobalFree(a);
    HGLOBAL c = GlobalAlloc(GHND, 1);
    EXPECT_NE(c, a) << "a freed handle is not handed out again at once";
}

TEST_F(GlobalMemoryTest, AllocationLimits) {
    EXPECT_EQ(GlobalAlloc(GHND, 0), 0);
    // One byte over the largest size fails like a size of 0.
    EXPECT_EQ(GlobalAlloc(GHND, kernel::GlobalHeap::max_block_size + 1), 0);
    EXPECT_EQ(GlobalLock(0), nullptr);
    EXPECT_EQ(GlobalFree(0x1234), 0x1234);
}

TEST_F(GlobalMemoryTest, ReAlloc) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    // This lock is kept, so the block is locked during the two resizes that follow.
    std::memcpy(GlobalLock(block), "abc", 4);
    // Growing a locked block needs the caller's leave to move it.
    EXPECT_EQ(GlobalReAlloc(block, 100, GMEM_ZEROINIT), 0);
    EXPECT_EQ(GlobalSize(block), 4u);
    EXPECT_EQ(GlobalReAlloc(block, 100, GMEM_MOVEABLE | GMEM_ZEROINIT), block);
    // The handle stays the same but the block may have moved, so its address has to be fetched
    // again.
    auto* bytes = static_cast<char*>(GlobalLock(block));
    EXPECT_STREQ(bytes, "abc");
    EXPECT_EQ(bytes[99], 0) << "new bytes zeroed";
    EXPECT_EQ(GlobalSize(block), 100u);
    GlobalUnlock(block);
    // The second unlock is for the lock taken around memcpy. With the count at 0, the next resize
    // needs no leave to move.
    GlobalUnlock(block);
    EXPECT_EQ(GlobalReAlloc(block, 2, 0), block);
    EXPECT_EQ(GlobalSize(block), 2u);

    HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 8);
    EXPECT_EQ(GlobalReAlloc(fixed, 16, 0), 0) << "a fixed block does not move by itself";
    // With GMEM_MODIFY only the kind of block changes; the size of 0 is not applied.
    EXPECT_EQ(GlobalReAlloc(fixed, 0, GMEM_MODIFY | GMEM_MOVEABLE), fixed);
    GlobalLock(fixed);
    EXPECT_EQ(GlobalFlags(fixed) & GMEM_LOCKCOUNT, 1u) << "now moveable, it counts locks";
    EXPECT_EQ(GlobalReAlloc(0x4321, 8, 0), 0);
}

} // namespace
