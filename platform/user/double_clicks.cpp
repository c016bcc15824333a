/*
 * Keeps a single earlier press and matches each new one against it, forgetting it once a pair
 * completes.
 */
#include "user/double_clicks.h"

#include <cstdlib>

namespace user {

bool DoubleClicks::press(const Press& press, const DoubleClickSettings& settings) {
    // Distances are doubled: with width 4, 2 pixels pass (4 <= 4), 3 fail.
    const bool pairs = m_last && press.takes_double && press.button == m_last->button &&
                       press.window == m_last->window && press.client == m_last->client &&
                       press.time - m_last->time <= settings.time &&
                       std::abs(press.point.x - m_last->point.x) * 2 <= settings.width &&
                       std::abs(press.point.y - m_last->point.y) * 2 <= settings.height;
    if (pairs)
        m_last.reset();
    else
        m_last = press;
    return pairs;
}

} // namespace user
