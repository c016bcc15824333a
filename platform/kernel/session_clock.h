// The session's clock, in milliseconds since the session began: what GetTickCount answers and
// what timers and bounded waits count in. With a person at the screen it is the host's steady
// clock. In runs that a script or a test plays it is virtual: it stands still while the
// session works and moves only when the session would otherwise wait, straight to the moment
// it waits for, so that a run never depends on how fast the host is.
#pragma once

#include "win16/types.h"

#include <chrono>

namespace kernel {

class SessionClock {
  public:
    enum class Kind { Host, Virtual };
    using HostTime = std::chrono::steady_clock::time_point;

    explicit SessionClock(Kind kind = Kind::Virtual);

    Kind kind() const { return m_kind; }
    // Changes what the clock follows from now on; it never goes back.
    void set_kind(Kind kind);

    DWORD now() const;
    // The session has waited until this moment with nothing to do: a virtual clock moves there
    // (never back); the host's time has passed by itself.
    void waited_until(DWORD moment);
    // Where a moment of the session's lies on the host's clock, for a wait that blocks.
    HostTime host_time(DWORD moment) const;

  private:
    Kind m_kind;
    HostTime m_start;
    DWORD m_virtual = 0;
};

// Whether moment a comes before moment b, across the wrap of 32-bit milliseconds.
inline bool earlier(DWORD a, DWORD b) {
    return static_cast<int32_t>(a - b) < 0;
}

} // namespace kernel
