/*
 * Counts session milliseconds either from a host start time or from a stored virtual value, and
 * carries the count over when the kind changes.
 */
#include "kernel/session_clock.h"

namespace kernel {

namespace {

DWORD host_milliseconds(SessionClock::HostTime start) {
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

} // namespace

SessionClock::SessionClock(Kind kind) : m_kind(kind), m_start(std::chrono::steady_clock::now()) {}

void SessionClock::set_kind(Kind kind) {
    if (kind == m_kind)
        return;
    // Read before m_kind changes, because now() depends on it. At 5000, a switch to Host sets the
    // start 5000 ms back.
    const DWORD at = now();
    m_kind = kind;
    if (kind == Kind::Virtual)
        m_virtual = at;
    else
        m_start = std::chrono::steady_clock::now() - std::chrono::milliseconds(at);
}

DWORD SessionClock::now() const {
    return m_kind == Kind::Host ? host_milliseconds(m_start) : m_virtual;
}

void SessionClock::waited_until(DWORD moment) {
    if (m_kind == Kind::Virtual && earlier(m_virtual, moment))
        m_virtual = moment;
}

SessionClock::HostTime SessionClock::host_time(DWORD moment) const {
    // The signed difference survives the 32-bit wrap, and a past moment gives a negative wait.
    const auto ahead = static_cast<int32_t>(moment - now());
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(ahead);
}

} // namespace kernel
