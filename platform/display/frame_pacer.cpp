/*
 * Refuses a frame within 16 ms of the last one shown, unless the session has waited for input
 * since.
 */
#include "display/frame_pacer.h"

namespace display {

bool FramePacer::wants_frame(Clock::time_point now) {
    if (!m_any || m_idle_since_frame || now - m_last >= kInterval)
        return true;
    m_stale = true;
    return false;
}

void FramePacer::presented(Clock::time_point now) {
    m_last = now;
    m_any = true;
    m_idle_since_frame = false;
    m_stale = false;
}

} // namespace display
