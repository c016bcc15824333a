/*
 * Keeps the running timers in one unsorted list and finds the soonest by scanning it. SetTimer and
 * KillTimer change the list; a wait asks due for a timer, builds its message with timer_message
 * and reports it through taken, which starts the next interval. Until taken is called the same
 * timer stays due. Moments are compared through kernel::earlier, not with a plain less-than.
 */
#include "user/timers.h"

#include "kernel/kernel.h"
#include "user/window_manager.h"

#include <algorithm>

namespace user {

UINT TimerTable::set(HWND window, UINT id, HINSTANCE task, DWORD interval, TIMERPROC proc,
                     DWORD now) {
    // The caller's id is ignored for a timer without a window. The counter skips 0 when it wraps,
    // since SetTimer answers 0 for failure.
    if (window == 0) {
        id = m_next_task_id++;
        if (m_next_task_id == 0)
            m_next_task_id = 1;
    }
    // An interval of 0 would leave the timer due again at the very moment it was taken.
    interval = std::max<DWORD>(interval, 1);
    for (Timer& t : m_timers)
        if (window != 0 && t.window == window && t.id == id) {
            // Setting an existing window timer restarts its count: 100 set at 1000 and again at
            // 1050 falls due at 1150, not 1100.
            t.interval = interval;
            t.due = now + interval;
            t.proc = proc;
            return id;
        }
    m_timers.push_back(Timer{window, id, task, interval, now + interval, proc});
    return id;
}

bool TimerTable::kill(HWND window, UINT id) {
    auto it = std::find_if(m_timers.begin(), m_timers.end(),
                           [&](const Timer& t) { return t.window == window && t.id == id; });
    if (it == m_timers.end())
        return false;
    m_timers.erase(it);
    return true;
}

void TimerTable::drop_window(HWND window) {
    std::erase_if(m_timers, [&](const Timer& t) { return t.window == window; });
}

// Spares the task's window timers, which drop_window removes by window.
void TimerTable::drop_task(HINSTANCE task) {
    std::erase_if(m_timers, [&](const Timer& t) { return t.window == 0 && t.task == task; });
}

bool TimerTable::serves(const Timer& timer, HINSTANCE task, bool own) const {
    if (timer.task == task)
        return own;
    // Another task's window timer is dispatched by whichever task waits; its task timer waits
    // for its own loop.
    return !own && timer.window != 0;
}

// A timer is due from its exact moment on, and of two due at the same moment the one earlier in
// the list wins. The answer is a copy, so it outlives changes to the list.
std::optional<Timer> TimerTable::due(HINSTANCE task, bool own, DWORD now) const {
    const Timer* soonest = nullptr;
    for (const Timer& t : m_timers)
        if (serves(t, task, own) && !kernel::earlier(now, t.due) &&
            (!soonest || kernel::earlier(t.due, soonest->due)))
            soonest = &t;
    return soonest ? std::optional<Timer>(*soonest) : std::nullopt;
}

// Counts from now, not from the missed moment: an interval of 100 due at 1000 but taken at 1250 is
// next due at 1350, so late ticks do not pile up.
void TimerTable::taken(const Timer& timer, DWORD now) {
    for (Timer& t : m_timers)
        if (t.window == timer.window && t.id == timer.id)
            t.due = now + t.interval;
}

// Both kinds of service count here; only other tasks' timers without a window are left out.
std::optional<DWORD> TimerTable::next_due(HINSTANCE task) const {
    std::optional<DWORD> soonest;
    for (const Timer& t : m_timers)
        if ((serves(t, task, true) || serves(t, task, false)) &&
            (!soonest || kernel::earlier(t.due, *soonest)))
            soonest = t.due;
    return soonest;
}

MSG timer_message(const Timer& timer, DWORD now, POINT mouse) {
    MSG msg{};
    msg.hwnd = timer.window;
    msg.message = WM_TIMER;
    msg.wParam = timer.id;
    msg.lParam = timer.proc ? static_cast<LPARAM>(reinterpret_cast<intptr_t>(timer.proc)) : 0;
    msg.time = now;
    msg.pt = mouse;
    return msg;
}

} // namespace user

using namespace user;

UINT SetTimer(HWND hwnd, UINT id, UINT milliseconds, TIMERPROC proc) {
    TimerTable* timers = Current<TimerTable>::find();
    const kernel::Kernel* k = kernel::current_kernel();
    if (!timers || !k)
        return 0;
    HINSTANCE task = 0;
    if (hwnd != 0) {
        const Window* w = find_window(hwnd);
        if (!w)
            return 0;
        // The timer belongs to the window's task, which may not be the one calling.
        task = w->task;
    } else if (const kernel::Task* current = kernel::current_task()) {
        task = current->instance;
    }
    return timers->set(hwnd, id, task, milliseconds, proc, k->clock().now());
}

BOOL KillTimer(HWND hwnd, UINT id) {
    TimerTable* timers = Current<TimerTable>::find();
    return timers && timers->kill(hwnd, id) ? TRUE : FALSE;
}
