// Which task's thread gets the baton next (kernel/baton.h). A task gives it away only where
// Windows 3.1 yields: in its waits (GetMessage, PeekMessage, WaitMessage, and the dialog and
// message box loops that wait with them), in Yield, and in a SendMessage to another task's
// window, which runs on the receiver's thread while the sender waits. Everything here is
// decided from the queues, the windows and the timers, so a run gives the same switches on
// every host.
#pragma once

#include "kernel/baton.h"
#include "user/current.h"
#include "user/message_queues.h"

#include <deque>
#include <functional>

namespace user {

// What a strand waits for while another holds the baton.
enum class Parked {
    Running, // it holds the baton
    Message, // GetMessage or WaitMessage: runs again when its task has a message
    Ready,   // PeekMessage or Yield: also runs again when no other task has anything to do
    Called,  // a reply, a program's first wait or its end: runs again only when called for
};

class Scheduler {
  public:
    explicit Scheduler(kernel::Baton& baton) : m_baton(baton) {}

    kernel::Baton& baton() { return m_baton; }
    kernel::Strand& running() { return m_baton.running(); }

    // The thread of a task that has one of its own; null for none, and for a task that a
    // caller runs on its own thread (the tests').
    kernel::Strand* strand_of(HINSTANCE task) const;
    // Whether a task's messages wait for its own loop: it has a thread, or a loop of its is
    // parked now. The rest (windows of no task, tasks without a thread) are dispatched by
    // whichever task waits, on the way.
    bool has_own_loop(HINSTANCE task) const;

    // ---- Work of the others, seen from the running strand, in the order a queue answers ----
    // The parked loop whose queue holds the oldest message for it, then one with its WM_QUIT.
    kernel::Strand* with_posted() const;
    // A parked loop whose task has a window to paint.
    kernel::Strand* with_paint() const;
    // The parked loop whose timer is due soonest by now.
    kernel::Strand* with_timer(DWORD now) const;
    // A strand that pumps (PeekMessage, Yield), the next after the running one in turn.
    kernel::Strand* ready() const;
    // The first of them all; null when no other task has anything to do.
    kernel::Strand* with_work(DWORD now) const;
    // The soonest moment a timer is due that the running wait or a parked loop takes.
    std::optional<DWORD> next_timer() const;

    // Gives the baton away from a wait of the running strand's current task and returns once
    // it comes back. A task that has not waited yet since it was started gives it to its
    // starter instead: WinExec returns there.
    void pass(kernel::Strand& to, Parked how, const WaitFilter& filter);
    // The starter of the running strand, when it is still waiting for its first wait.
    kernel::Strand* waiting_starter() const;

    // ---- Tasks starting and ending ----
    // A new task's strand and who waits for it: its starter until its first wait (WinExec),
    // or its joiner until its end (the session's run_module). Either may be null.
    void started(kernel::Strand& strand, kernel::Strand* starter, kernel::Strand* joiner);
    bool has_waited(const kernel::Strand& strand) const;
    // Parks the running strand until done() holds, giving the baton to `to` meanwhile: a
    // start, a run to the end. Throws SessionEnded when the session ends first, except on the
    // home strand, which first lets every task's thread unwind.
    void wait_called(kernel::Strand& to, const std::function<bool()>& done);
    // Who gets the baton when the running strand's task has ended.
    kernel::Strand* next_after_end(bool session_ending);
    // The first task's strand that has not finished; null when none is left.
    kernel::Strand* first_unfinished() const;
    // Gives the baton to every task's thread in turn until each has unwound (the session
    // ends); the home strand calls it.
    void unwind_all();

    // ---- Sent messages ----
    // Runs a call on the strand of the task that owns the window; throws SessionEnded when
    // the receiver unwound in the middle of it.
    LRESULT call_on(kernel::Strand& to, std::function<LRESULT()> call);

  private:
    struct State {
        Parked parked = Parked::Running;
        HINSTANCE task = 0; // the task whose loop is parked
        WaitFilter filter;
        kernel::Strand* starter = nullptr;
        kernel::Strand* joiner = nullptr;
        bool waited = false;
    };
    State& state(const kernel::Strand& strand);
    const State* find_state(const kernel::Strand& strand) const;
    // The other strands parked in a loop (Message or Ready), in the order made.
    template <typename F>
    void each_parked_loop(F&& f) const;

    kernel::Baton& m_baton;
    std::deque<State> m_states; // by strand id; a parked strand keeps a reference to its own
};

inline Scheduler& scheduler() {
    return Current<Scheduler>::get();
}

} // namespace user
