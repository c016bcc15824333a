/*
 * Hands the baton from one strand to another, so that one runs at a time. A strand that waits
 * records in its State what it waits for, switches away, and gets its former state back when the
 * baton returns. The with_ functions read those states against the message queues, windows and
 * timers to pick a parked loop that has something to do. Starts, ends and sent messages park a
 * strand as Called, which those searches skip. When the session ends, strands other than the home
 * strand unwind by SessionEnded.
 */
#include "user/scheduler.h"

#include "kernel/kernel.h"
#include "user/session_end.h"
#include "user/timers.h"
#include "user/window_manager.h"

#include <memory>
#include <optional>

namespace user {

namespace {

// While a strand is parked its state says what for; when it runs again the state it had
// before comes back, also when a nested wait ends by an exception.
class ParkedAs {
  public:
    // The old values are saved by the initializers, before the body overwrites them. A caller may
    // pass the current filter as the new one, as wait_called and call_on do.
    ParkedAs(Parked& parked, HINSTANCE& task, WaitFilter& filter, Parked how, HINSTANCE new_task,
             const WaitFilter& new_filter)
        : m_parked(parked), m_task(task), m_filter(filter), m_saved_parked(parked),
          m_saved_task(task), m_saved_filter(filter) {
        parked = how;
        task = new_task;
        filter = new_filter;
    }
    ~ParkedAs() {
        m_parked = m_saved_parked;
        m_task = m_saved_task;
        m_filter = m_saved_filter;
    }
    ParkedAs(const ParkedAs&) = delete;
    ParkedAs& operator=(const ParkedAs&) = delete;

  private:
    Parked& m_parked;
    HINSTANCE& m_task;
    WaitFilter& m_filter;
    Parked m_saved_parked;
    HINSTANCE m_saved_task;
    WaitFilter m_saved_filter;
};

MSG message_for(HWND hwnd, UINT message) {
    MSG msg{};
    msg.hwnd = hwnd;
    msg.message = message;
    return msg;
}

} // namespace

Scheduler::State& Scheduler::state(const kernel::Strand& strand) {
    const auto id = static_cast<size_t>(strand.id());
    // Ids serve as indices, so id 3 needs four entries. Growing a deque at its end leaves
    // references to its elements valid, and parked strands depend on that.
    if (id >= m_states.size())
        m_states.resize(id + 1);
    return m_states[id];
}

// Looks without adding an entry; null means the strand has no state yet.
const Scheduler::State* Scheduler::find_state(const kernel::Strand& strand) const {
    const auto id = static_cast<size_t>(strand.id());
    return id < m_states.size() ? &m_states[id] : nullptr;
}

// Calls f for the parked loops in turn until it returns true. The running strand, finished ones
// and those parked as Called are passed over, as no message may wake the latter.
template <typename F>
void Scheduler::each_parked_loop(F&& f) const {
    const kernel::Strand* self = &m_baton.running();
    for (const auto& strand : m_baton.strands()) {
        if (strand.get() == self || strand->finished())
            continue;
        const State* s = find_state(*strand);
        if (s && (s->parked == Parked::Message || s->parked == Parked::Ready))
            if (f(*strand, *s))
                return;
    }
}

kernel::Strand* Scheduler::strand_of(HINSTANCE task) const {
    kernel::Kernel* k = kernel::current_kernel();
    kernel::Task* found = k && task ? k->tasks().find(task) : nullptr;
    return found && found->strand && !found->strand->finished() ? found->strand : nullptr;
}

bool Scheduler::has_own_loop(HINSTANCE task) const {
    if (strand_of(task))
        return true;
    bool parked = false;
    each_parked_loop([&](const kernel::Strand&, const State& s) {
        parked = s.task == task;
        return parked;
    });
    return parked;
}

// Posted messages of all parked loops go before any WM_QUIT, so the quit flags are read only when
// the first pass finds nothing.
kernel::Strand* Scheduler::with_posted() const {
    const MessageQueues& queues = message_queues();
    kernel::Strand* best = nullptr;
    uint64_t best_sequence = 0;
    each_parked_loop([&](const kernel::Strand& strand, const State& s) {
        if (const TaskQueue* queue = queues.find(s.task))
            for (const QueuedMessage& queued : queue->posted)
                if (takes(s.filter, queued.msg)) {
                    // Each queue offers the first message its filter takes, and the lowest
                    // sequence number wins: with 12 in one queue and 9 in another, the second
                    // strand runs.
                    if (!best || queued.sequence < best_sequence) {
                        best = const_cast<kernel::Strand*>(&strand);
                        best_sequence = queued.sequence;
                    }
                    break;
                }
        return false;
    });
    if (best)
        return best;
    each_parked_loop([&](const kernel::Strand& strand, const State& s) {
        const TaskQueue* queue = queues.find(s.task);
        // The filter is not asked here: a quit wakes the loop whatever messages it waits for.
        if (queue && queue->quit)
            best = const_cast<kernel::Strand*>(&strand);
        return best != nullptr;
    });
    return best;
}

kernel::Strand* Scheduler::with_paint() const {
    kernel::Strand* found = nullptr;
    each_parked_loop([&](const kernel::Strand& strand, const State& s) {
        HWND invalid = find_invalid_window(s.task);
        // The filter is tried on a message made up for the purpose, since a WM_PAINT follows from
        // the window's state and is not in the posted list.
        if (invalid && takes(s.filter, message_for(invalid, WM_PAINT)))
            found = const_cast<kernel::Strand*>(&strand);
        return found != nullptr;
    });
    return found;
}

kernel::Strand* Scheduler::with_timer(DWORD now) const {
    const TimerTable& timers = timer_table();
    kernel::Strand* best = nullptr;
    DWORD best_due = 0;
    each_parked_loop([&](const kernel::Strand& strand, const State& s) {
        std::optional<Timer> due = timers.due(s.task, true, now);
        if (due && takes(s.filter, message_for(due->window, WM_TIMER)) &&
            (!best || kernel::earlier(due->due, best_due))) {
            best = const_cast<kernel::Strand*>(&strand);
            best_due = due->due;
        }
        return false;
    });
    return best;
}

kernel::Strand* Scheduler::ready() const {
    // In turn from the one after the running strand, so that two busy programs share.
    const int self = m_baton.running().id();
    kernel::Strand* after = nullptr;
    kernel::Strand* before = nullptr;
    // With strand 2 running and 1, 3 and 4 ready, 3 is chosen; from 4 the turn goes round to 1.
    each_parked_loop([&](const kernel::Strand& strand, const State& s) {
        if (s.parked != Parked::Ready)
            return false;
        auto* candidate = const_cast<kernel::Strand*>(&strand);
        if (strand.id() > self && !after)
            after = candidate;
        if (strand.id() < self && !before)
            before = candidate;
        return after != nullptr;
    });
    return after ? after : before;
}

kernel::Strand* Scheduler::with_work(DWORD now) const {
    if (kernel::Strand* s = with_posted())
        return s;
    if (kernel::Strand* s = with_paint())
        return s;
    if (kernel::Strand* s = with_timer(now))
        return s;
    return ready();
}

std::optional<DWORD> Scheduler::next_timer() const {
    const HINSTANCE task = current_task_instance();
    std::vector<HINSTANCE> parked;
    each_parked_loop([&](const kernel::Strand&, const State& s) {
        parked.push_back(s.task);
        return false;
    });
    // Three kinds of timer count: those of the running task, those of a parked loop's task, and
    // window timers of tasks with no loop of their own, which whoever waits dispatches.
    return timer_table().next_due_where([&](const Timer& t) {
        if (t.task == task)
            return true;
        for (HINSTANCE p : parked)
            if (t.task == p)
                return true;
        return t.window != 0 && !has_own_loop(t.task);
    });
}

kernel::Strand* Scheduler::waiting_starter() const {
    const State* s = find_state(m_baton.running());
    return s && s->starter && !s->waited ? s->starter : nullptr;
}

void Scheduler::pass(kernel::Strand& to, Parked how, const WaitFilter& filter) {
    kernel::Strand& self = running();
    kernel::Strand* target = &to;
    if (kernel::Strand* starter = waiting_starter())
        target = starter;
    State& s = state(self);
    // Set only after waiting_starter() has been asked, as that returns null once the strand has
    // waited; set earlier, the starter would not get the baton back here.
    s.waited = true;
    {
        ParkedAs parked(s.parked, s.task, s.filter, how, current_task_instance(), filter);
        m_baton.switch_to(*target);
    }
}

void Scheduler::started(kernel::Strand& strand, kernel::Strand* starter, kernel::Strand* joiner) {
    State& s = state(strand);
    // Clears whatever the entry held, so that waited is false and the first pass() goes to the
    // starter.
    s = State{};
    s.starter = starter;
    s.joiner = joiner;
}

bool Scheduler::has_waited(const kernel::Strand& strand) const {
    const State* s = find_state(strand);
    return s && s->waited;
}

void Scheduler::wait_called(kernel::Strand& to, const std::function<bool()>& done) {
    kernel::Strand& self = running();
    State& s = state(self);
    ParkedAs parked(s.parked, s.task, s.filter, Parked::Called, s.task, s.filter);
    // done() is asked again each time the baton comes back, since its return alone does not prove
    // that the awaited thing has happened.
    while (!done()) {
        if (session_end().ending) {
            // Other strands unwind by the exception. The home strand stays and hands the baton to
            // each unfinished strand, leaving when none remains or done() holds.
            if (&self != &m_baton.home())
                throw SessionEnded{};
            kernel::Strand* next = first_unfinished();
            if (!next)
                return;
            m_baton.switch_to(*next);
            continue;
        }
        // A finished strand cannot take the baton, so the wait ends even though done() does not
        // hold.
        if (to.finished())
            return;
        m_baton.switch_to(to);
    }
}

kernel::Strand* Scheduler::first_unfinished() const {
    const kernel::Strand* self = &m_baton.home();
    const kernel::Strand* running = &m_baton.running();
    for (const auto& strand : m_baton.strands())
        if (strand.get() != self && strand.get() != running && !strand->finished())
            return strand.get();
    return nullptr;
}

// At the end of a session the unfinished strands come first. Otherwise the order is a starter
// still waiting, a joiner, a loop with work, any parked loop, and last the home strand.
kernel::Strand* Scheduler::next_after_end(bool session_ending) {
    kernel::Strand& self = running();
    if (session_ending) {
        kernel::Strand* next = first_unfinished();
        return next ? next : &m_baton.home();
    }
    const State& s = state(self);
    // The task ended before its first wait, so its starter is still parked and nothing else would
    // wake it.
    if (s.starter && !s.waited)
        return s.starter;
    if (s.joiner)
        return s.joiner;
    const kernel::Kernel* k = kernel::current_kernel();
    if (kernel::Strand* next = with_work(k ? k->clock().now() : 0))
        return next;
    // Nobody has work: a parked loop waits for the next input in its stead.
    kernel::Strand* waiting = nullptr;
    each_parked_loop([&](const kernel::Strand& strand, const State&) {
        waiting = const_cast<kernel::Strand*>(&strand);
        return true;
    });
    return waiting ? waiting : &m_baton.home();
}

void Scheduler::unwind_all() {
    // Must be set before the first switch, because the woken strands look at it to decide whether
    // to unwind.
    session_end().ending = true;
    while (kernel::Strand* next = first_unfinished())
        m_baton.switch_to(*next);
}

LRESULT Scheduler::call_on(kernel::Strand& to, std::function<LRESULT()> call) {
    kernel::Strand& self = running();
    State& s = state(self);
    // Shared with the closure, so the place for the result outlives this frame should an exception
    // leave it early.
    auto result = std::make_shared<LRESULT>(0);
    bool done = false;
    {
        ParkedAs parked(s.parked, s.task, s.filter, Parked::Called, s.task, s.filter);
        done = m_baton.call_on(
            to, [result, call = std::move(call)] { *result = call(); },
            [] { return session_end().ending; });
    }
    // Thrown after the block above has closed, when the sender's parked state is already restored.
    if (!done)
        throw SessionEnded{};
    return *result;
}

} // namespace user
