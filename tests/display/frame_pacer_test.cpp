// When the front-ends take frames: the display's rate while busy, at once after a wait.
#include "display/frame_pacer.h"

#include <gtest/gtest.h>

namespace {

using display::FramePacer;
using namespace std::chrono_literals;

TEST(FramePacer, TakesTheFirstFrameAndThenAtMostOneAnInterval) {
    FramePacer pacer;
    const auto t0 = FramePacer::Clock::time_point{} + 1h;
    ASSERT_TRUE(pacer.wants_frame(t0));
    pacer.presented(t0);
    EXPECT_FALSE(pacer.wants_frame(t0 + 1ms));
    EXPECT_TRUE(pacer.stale());
    EXPECT_EQ(pacer.refresh_due(), t0 + FramePacer::kInterval);
    EXPECT_FALSE(pacer.wants_frame(t0 + FramePacer::kInterval - 1ms));
    EXPECT_TRUE(pacer.wants_frame(t0 + FramePacer::kInterval));
    pacer.presented(t0 + FramePacer::kInterval);
    EXPECT_FALSE(pacer.stale());
}

TEST(FramePacer, AWaitForInputMakesTheNextFrameDueAtOnce) {
    // A click's press and release come within a few milliseconds; the screen after each
    // must be shown, not held back until the next input.
    FramePacer pacer;
    const auto t0 = FramePacer::Clock::time_point{} + 1h;
    pacer.presented(t0);
    pacer.idle_wait();
    EXPECT_TRUE(pacer.wants_frame(t0 + 1ms));
    pacer.presented(t0 + 1ms);
    EXPECT_FALSE(pacer.wants_frame(t0 + 2ms)) << "a busy program is paced again";
}

} // namespace
