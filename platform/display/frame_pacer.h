// When a front-end takes a frame: at most at the display's rate while a program is busy, but
// always once the session has waited for input, so that what follows a click is never held
// back until the next input comes.
#pragma once

#include <chrono>

namespace display {

class FramePacer {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kInterval = std::chrono::milliseconds(16);

    // Whether to take a frame now; a refusal leaves the screen stale until the next frame.
    bool wants_frame(Clock::time_point now);
    void presented(Clock::time_point now);
    // The session waits for input (WaitKind::Idle).
    void idle_wait() { m_idle_since_frame = true; }

    // A frame was refused since the last one shown: the screen may lag behind.
    bool stale() const { return m_stale; }
    // When a stale screen may be brought up to date.
    Clock::time_point refresh_due() const { return m_last + kInterval; }

  private:
    Clock::time_point m_last{};
    bool m_any = false;
    bool m_idle_since_frame = false;
    bool m_stale = false;
};

} // namespace display
