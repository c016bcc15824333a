// The timers programs set, counted on the session's clock. A timer's WM_TIMER is made when a
// wait finds nothing else to do, one at a time, and the timer starts its next interval when
// the message is taken. A wait that blocks with a timer running ends at the timer's moment.
#pragma once

#include "kernel/session_clock.h"
#include "user/current.h"
#include "win16/user.h"

#include <optional>
#include <vector>

namespace user {

struct Timer {
    HWND window = 0; // 0: a timer of the task, whose message has no window
    UINT id = 0;
    HINSTANCE task = 0; // whose wait takes its message
    DWORD interval = 0;
    DWORD due = 0;
    TIMERPROC proc = nullptr;
};

class TimerTable {
  public:
    // Sets or resets the timer of window and id; 0 for the window lets the table choose an id.
    UINT set(HWND window, UINT id, HINSTANCE task, DWORD interval, TIMERPROC proc, DWORD now);
    bool kill(HWND window, UINT id);
    void drop_window(HWND window);
    void drop_task(HINSTANCE task);

    // The timer due soonest by now among those whose messages the task's wait takes, or among
    // the others (other tasks' windows, whose messages the wait dispatches on the way).
    std::optional<Timer> due(HINSTANCE task, bool own, DWORD now) const;
    // Its message was taken: the next interval starts now.
    void taken(const Timer& timer, DWORD now);
    // The next moment a timer that this task's wait can serve is due.
    std::optional<DWORD> next_due(HINSTANCE task) const;
    // The same among the timers that serves(timer) picks.
    template <typename Serves>
    std::optional<DWORD> next_due_where(Serves serves) const;
    // The timer due soonest by now among those that serves(timer) picks.
    template <typename Serves>
    std::optional<Timer> due_where(Serves serves, DWORD now) const;

  private:
    bool serves(const Timer& timer, HINSTANCE task, bool own) const;

    std::vector<Timer> m_timers;
    UINT m_next_task_id = 1;
};

template <typename Serves>
std::optional<DWORD> TimerTable::next_due_where(Serves serves) const {
    std::optional<DWORD> soonest;
    for (const Timer& t : m_timers)
        if (serves(t) && (!soonest || kernel::earlier(t.due, *soonest)))
            soonest = t.due;
    return soonest;
}

template <typename Serves>
std::optional<Timer> TimerTable::due_where(Serves serves, DWORD now) const {
    const Timer* soonest = nullptr;
    for (const Timer& t : m_timers)
        if (serves(t) && !kernel::earlier(now, t.due) &&
            (!soonest || kernel::earlier(t.due, soonest->due)))
            soonest = &t;
    return soonest ? std::optional<Timer>(*soonest) : std::nullopt;
}

inline TimerTable& timer_table() {
    return Current<TimerTable>::get();
}

// The message a timer gives.
MSG timer_message(const Timer& timer, DWORD now, POINT mouse);

} // namespace user
