// The session's clock: a virtual one stands still until a wait moves it on, never back; a host
// one runs by itself; GetTickCount reads the current kernel's.
#include "kernel/kernel.h"
#include "win16/kernel.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using kernel::SessionClock;

TEST(SessionClock, AVirtualClockMovesOnlyToTheMomentsWaitedFor) {
    SessionClock clock(SessionClock::Kind::Virtual);
    EXPECT_EQ(clock.now(), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(clock.now(), 0u) << "the host's time does not count";
    clock.waited_until(5000);
    EXPECT_EQ(clock.now(), 5000u);
    clock.waited_until(4000);
    EXPECT_EQ(clock.now(), 5000u) << "never back";
    // Past the wrap of 32-bit milliseconds (49 days), a later moment is still later.
    for (DWORD moment : {0x7FFFFFF0u, 0xFFFFFFF0u, 0x10u})
        clock.waited_until(moment);
    EXPECT_EQ(clock.now(), 0x10u);
}

TEST(SessionClock, AHostClockRunsAndKeepsItsTimeWhenTheKindChanges) {
    SessionClock clock(SessionClock::Kind::Virtual);
    clock.waited_until(1000);
    clock.set_kind(SessionClock::Kind::Host);
    const DWORD at_change = clock.now();
    EXPECT_GE(at_change, 1000u) << "it goes on from where it stood";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(clock.now(), at_change + 20);
    clock.waited_until(clock.now() + 100000);
    EXPECT_LT(clock.now(), at_change + 100000) << "a host clock is not moved by a wait";
    const auto before = std::chrono::steady_clock::now();
    EXPECT_GE(clock.host_time(clock.now() + 50) - before, std::chrono::milliseconds(50))
        << "where a moment 50 ms ahead lies for a wait on the host";
}

TEST(SessionClock, WhichMomentComesFirst) {
    EXPECT_TRUE(kernel::earlier(1, 2));
    EXPECT_FALSE(kernel::earlier(2, 2));
    EXPECT_TRUE(kernel::earlier(0xFFFFFFFFu, 0)) << "across the wrap";
    EXPECT_FALSE(kernel::earlier(0, 0xFFFFFFFFu));
}

TEST(SessionClock, GetTickCountReadsTheCurrentKernelsClock) {
    kernel::Kernel k;
    kernel::KernelScope scope(k);
    k.clock().waited_until(1234);
    EXPECT_EQ(GetTickCount(), 1234u);
}

} // namespace
