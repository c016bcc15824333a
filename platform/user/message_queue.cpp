// Sent and posted messages, the tasks' queues and the wait that GetMessage, PeekMessage and
// WaitMessage share.
#include "kernel/kernel.h"
#include "user/dde_monitor.h"
#include "user/input_state.h"
#include "user/message_queues.h"
#include "user/proc_tokens.h"
#include "user/scheduler.h"
#include "user/session.h"
#include "user/session_end.h"
#include "user/timers.h"
#include "user/window_manager.h"
#include "user/window_tree.h"

namespace user {

namespace {

// Gives message stamps and timer checks the same kernel clock; without a kernel the time stands at
// 0.
DWORD session_now() {
    const kernel::Kernel* k = kernel::current_kernel();
    return k ? k->clock().now() : 0;
}

// The time and the mouse position are those of the moment the message is made. For a posted
// message that is the posting, not the retrieval, and GetMessageTime and GetMessagePos later
// report these values.
MSG make_msg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = session_now();
    msg.pt = input_state().mouse;
    return msg;
}

bool is_dde(UINT message) {
    return message >= WM_DDE_FIRST && message <= WM_DDE_LAST;
}

// Instance 0, outside any task, counts as existing, so call_window switches to it for a window
// that belongs to no task.
bool task_exists(HINSTANCE task) {
    if (task == 0)
        return true;
    kernel::Kernel* k = kernel::current_kernel();
    return k && k->tasks().find(task) != nullptr;
}

// Whether a task's messages are dispatched by whichever task waits, on the way: windows of no
// task and of tasks that run on a caller's thread, when no loop of theirs is parked.
bool served_on_the_way(HINSTANCE task) {
    // Without a scheduler no task has a loop of its own, so the answer is true for all of them.
    const Scheduler* scheduler = Current<Scheduler>::find();
    return !scheduler || !scheduler->has_own_loop(task);
}

// A posted message leaves its queue.
void taken_from_queue(const MSG& msg) {
    if (is_dde(msg.message))
        dde_monitor().taken(msg);
}

// Dispatches the oldest message posted to a window that others' loops serve; false when
// there is none.
bool dispatch_other_task_message(HINSTANCE task) {
    // The message leaves its queue before it is dispatched: the window procedure may itself wait
    // for messages and must not meet the same one again. The waiting caller's filter plays no part
    // here, since the message is not handed to the caller.
    std::optional<MSG> msg = message_queues().take_oldest_of_others(task, served_on_the_way);
    if (!msg)
        return false;
    taken_from_queue(*msg);
    DispatchMessage(&*msg);
    return true;
}

// Dispatches the due timer of such a window; false when none is due.
bool dispatch_other_task_timer(HINSTANCE task, DWORD now) {
    TimerTable& timers = timer_table();
    std::optional<Timer> due = timers.due_where(
        [&](const Timer& t) {
            return t.window != 0 && t.task != task && served_on_the_way(t.task);
        },
        now);
    if (!due)
        return false;
    // The timer is marked as taken before the dispatch, because the window procedure may start a
    // wait of its own that looks at the timers again.
    timers.taken(*due, now);
    MSG msg = timer_message(*due, now, input_state().mouse);
    DispatchMessage(&msg);
    return true;
}

} // namespace

HINSTANCE current_task_instance() {
    kernel::Task* task = kernel::current_task();
    return task ? task->instance : 0;
}

bool paints_on_the_way(HINSTANCE task) {
    return served_on_the_way(task);
}

// Runs a window procedure as the task that owns the window, so that current_task_instance answers
// with the owner inside it. SendMessage, DispatchMessage and CallWindowProc all come through here.
// If the window is already gone, the procedure runs in the caller's task.
LRESULT call_window(HWND hwnd, WNDPROC proc, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!proc)
        return 0;
    Window* window = find_window(hwnd);
    if (!window)
        return proc(hwnd, message, wParam, lParam);
    const HINSTANCE owner = window->task;
    // A window of a task with a thread of its own is called on that thread, the caller waiting.
    if (Scheduler* scheduler = Current<Scheduler>::find()) {
        kernel::Strand* strand = scheduler->strand_of(owner);
        // A strand that is already running is not called across: the call falls through to the
        // plain cases below.
        if (strand && strand != &scheduler->running())
            return scheduler->call_on(*strand, [=] {
                // The task switch belongs inside the lambda, because it has to take effect where
                // the procedure runs, not where the caller waits.
                kernel::TaskSwitch in_owner(owner);
                return proc(hwnd, message, wParam, lParam);
            });
    }
    // When the owning task has ended there is nothing to switch to, and the procedure runs under
    // the calling task instead.
    if (owner != current_task_instance() && task_exists(owner)) {
        kernel::TaskSwitch task_switch(owner);
        return proc(hwnd, message, wParam, lParam);
    }
    return proc(hwnd, message, wParam, lParam);
}

void post_to_window_task(const MSG& msg) {
    Window* window = find_window(msg.hwnd);
    if (is_dde(msg.message))
        dde_monitor().posted(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    // A message goes to the queue of the task that owns the window, whoever posts it. If the
    // window cannot be found, it goes to the calling task's queue.
    message_queues().push(window ? window->task : current_task_instance(), msg);
}

// In the order a Windows queue answers: posted messages, the quit, other tasks' work, WM_PAINT,
// timers. Another task's work of each kind comes before the calling task's of the next: its
// thread gets the baton, or the message is dispatched here when no loop of that task's would
// take it. With nothing anywhere a peek asks for busy input and a wait blocks: until a
// timer's moment when one runs, else until the user or the script gives input.
bool wait_for_message(MSG* msg, HWND filter_window, UINT first, UINT last, bool remove, bool peek) {
    MessageQueues& queues = message_queues();
    const SessionEnd& end = session_end();
    Scheduler* scheduler = Current<Scheduler>::find();
    const WaitFilter filter{filter_window, first, last};
    // A peek parks as ready to go on, a wait as waiting for a message that its filter takes; the
    // scheduler is told which of the two it is.
    const Parked parked = peek ? Parked::Ready : Parked::Message;
    // Answers false without a strand to pass to. After a pass the callers start the round again,
    // since other tasks have run and may have posted, painted or closed windows.
    auto pass_to = [&](kernel::Strand* to) {
        if (!to)
            return false;
        scheduler->pass(*to, parked, filter);
        return true;
    };
    // A peek lets the other pumping tasks have one turn, then answers.
    bool turn_given = false;
    for (;;) {
        end.throw_if_ending();
        // Looked up afresh in each round: drop_task may have erased the entry while others ran,
        // and a reference kept from an earlier round would then dangle.
        HINSTANCE task = current_task_instance();
        TaskQueue& queue = queues.of(task);
        // The first match from the front wins. Messages the filter refuses are stepped over and
        // keep their places for a later call.
        for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
            if (!takes(filter, it->msg))
                continue;
            *msg = it->msg;
            if (remove) {
                // The message was copied out first, because erasing invalidates the iterator. The
                // DDE monitor hears of it when it really leaves the queue, not when a peek looks
                // at it.
                queue.posted.erase(it);
                taken_from_queue(*msg);
            }
            // Recorded even when the message stays in the queue, so a peek without removal also
            // changes what GetMessagePos and GetMessageTime report.
            queues.taken(*msg);
            return true;
        }
        // The quit is not held back by the filter: it comes as soon as no posted message matches,
        // even if others are still queued. Without removal the flag stays set and the next call
        // gives WM_QUIT again.
        if (queue.quit) {
            *msg = make_msg(0, WM_QUIT, static_cast<WPARAM>(queue.exit_code), 0);
            if (remove)
                queue.quit = false;
            return true;
        }
        if (scheduler && pass_to(scheduler->with_posted()))
            continue;
        // The dispatched procedure may have posted to this task, so the search starts over from
        // the posted messages.
        if (dispatch_other_task_message(task))
            continue;
        if (painting_pending()) {
            paint_frames();
            // WM_PAINT is never queued here; it is made from a window's invalid state. Taking it
            // clears nothing, whatever remove says: the window is found again until it has been
            // validated, which DispatchMessage sees to.
            if (HWND invalid = find_invalid_window(task)) {
                MSG paint = make_msg(invalid, WM_PAINT, 0, 0);
                if (takes(filter, paint)) {
                    *msg = paint;
                    queues.taken(paint);
                    return true;
                }
            }
            if (scheduler && pass_to(scheduler->with_paint()))
                continue;
            paint_other_tasks(task);
        }
        // Read after the painting and used for all the timer steps below, so that they judge by
        // one moment.
        const DWORD now = session_now();
        if (std::optional<Timer> due = timer_table().due(task, true, now)) {
            MSG tick = timer_message(*due, now, input_state().mouse);
            if (takes(filter, tick)) {
                // A peek without removal leaves the timer due, and the next call finds it again.
                if (remove)
                    timer_table().taken(*due, now);
                *msg = tick;
                queues.taken(tick);
                return true;
            }
        }
        if (scheduler && pass_to(scheduler->with_timer(now)))
            continue;
        if (dispatch_other_task_timer(task, now))
            continue;
        if (scheduler && !turn_given && pass_to(scheduler->ready())) {
            // For a peek this becomes true, so the next round skips this step and can reach its
            // answer. For a wait it stays false, and ready tasks get a turn in every round that
            // comes this far.
            turn_given = peek;
            continue;
        }
        if (scheduler && pass_to(scheduler->waiting_starter()))
            continue;
        Session* session = Current<Session>::find();
        // Without a session there is no source of input to block on, so even a wait ends here with
        // nothing in msg.
        if (!session)
            return false;
        if (peek) {
            // If input came in, the round starts again to see what it brought; if not, the peek
            // answers that there is nothing.
            if (!session->pump_input(WaitKind::Busy))
                return false;
        } else if (std::optional<DWORD> moment =
                       scheduler ? scheduler->next_timer() : timer_table().next_due(task)) {
            // With a scheduler the moment comes from the scheduler, otherwise from this task's own
            // timers. Either way the loop then runs again and looks for what has become due.
            session->pump_input_until(*moment);
        } else {
            session->pump_input(WaitKind::Idle);
        }
    }
}

// Gives other tasks a turn without taking a message. The caller parks as ready, so it needs
// nothing to arrive before it goes on.
void yield_to_others() {
    Scheduler* scheduler = Current<Scheduler>::find();
    if (!scheduler)
        return;
    session_end().throw_if_ending();
    kernel::Strand* to = scheduler->with_work(session_now());
    if (!to)
        to = scheduler->waiting_starter();
    if (to)
        scheduler->pass(*to, Parked::Ready, WaitFilter{});
}

// One step of a modal loop that holds the mouse. It answers false once the window is gone, the
// capture has moved elsewhere or the task is quitting, and the loop must then stop. Messages for
// other windows come through too, and the loop has to dispatch them.
bool next_captured_message(HWND owner, MSG& msg) {
    if (!IsWindow(owner) || input_state().capture != owner)
        return false;
    if (!GetMessage(&msg, 0, 0, 0)) {
        // GetMessage has consumed the quit, so it is set again with the same exit code; otherwise
        // the task's outer loop would never see it.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return false;
    }
    return true;
}

} // namespace user

using namespace user;

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowTree* tree = Current<WindowTree>::find();
    if (!tree)
        return 0;
    const bool initiate = message == WM_DDE_INITIATE;
    // The initiate is bracketed by begin and end, so that the monitor can tell what happens during
    // it; other DDE messages are reported one by one.
    if (initiate)
        dde_monitor().initiate_begins(static_cast<HWND>(wParam), lParam);
    else if (is_dde(message))
        dde_monitor().sent(hwnd, message, wParam, lParam);
    LRESULT result = 0;
    if (hwnd == HWND_BROADCAST) {
        // Works on its own list, because the procedures called may create, destroy or reorder
        // windows; each target is looked up again just before its call. The result of a broadcast
        // is 0.
        std::vector<HWND> targets = tree->z_order();
        for (HWND target : targets)
            if (Window* window = find_window(target))
                call_window(target, window->proc, message, wParam, lParam);
    } else if (Window* window = find_window(hwnd)) {
        result = call_window(hwnd, window->proc, message, wParam, lParam);
    }
    if (initiate)
        dde_monitor().initiate_ends();
    return result;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowTree* tree = Current<WindowTree>::find();
    if (!tree)
        return FALSE;
    if (hwnd == HWND_BROADCAST) {
        for (HWND target : tree->z_order())
            post_to_window_task(make_msg(target, message, wParam, lParam));
        return TRUE;
    }
    if (hwnd == 0) {
        message_queues().push(current_task_instance(), make_msg(0, message, wParam, lParam));
        return TRUE;
    }
    if (!find_window(hwnd))
        return FALSE;
    post_to_window_task(make_msg(hwnd, message, wParam, lParam));
    return TRUE;
}

BOOL PostAppMessage(HTASK task, UINT message, WPARAM wParam, LPARAM lParam) {
    MessageQueues* queues = Current<MessageQueues>::find();
    if (!queues)
        return FALSE;
    kernel::Kernel* k = kernel::current_kernel();
    // The queues are keyed by instance, so the task handle is first turned into its task. The
    // message has no window: it passes any filter, and DispatchMessage does nothing with it unless
    // it is a timer callback.
    kernel::Task* target = k ? k->tasks().find_task(task) : nullptr;
    if (!target)
        return FALSE;
    queues->push(target->instance, make_msg(0, message, wParam, lParam));
    return TRUE;
}

void PostQuitMessage(int exit_code) {
    MessageQueues* queues = Current<MessageQueues>::find();
    if (!queues)
        return;
    TaskQueue& queue = queues->of(current_task_instance());
    // A flag rather than a queued message, so messages already posted still come first. A second
    // call before the quit is taken replaces the exit code.
    queue.quit = true;
    queue.exit_code = exit_code;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last) {
    if (!Current<MessageQueues>::find() || !msg)
        return FALSE;
    wait_for_message(msg, hwnd, first, last, true, false);
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove) {
    if (!Current<MessageQueues>::find() || !msg)
        return FALSE;
    // Of the flags, only PM_REMOVE is looked at.
    return wait_for_message(msg, hwnd, first, last, (remove & PM_REMOVE) != 0, true) ? TRUE : FALSE;
}

void WaitMessage() {
    if (!Current<MessageQueues>::find())
        return;
    MSG msg;
    // The message found is left in place for the GetMessage or PeekMessage that follows.
    wait_for_message(&msg, 0, 0, 0, false, false);
}

BOOL TranslateMessage(const MSG* msg) {
    if (!Current<MessageQueues>::find() || !msg)
        return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)
        return FALSE;
    if ((msg->lParam & key_char_present) == 0)
        return FALSE;
    // The character travels inside the key message's lParam, so no keyboard state is consulted
    // here.
    auto ch = static_cast<uint8_t>((msg->lParam >> key_char_shift) & 0xFF);
    UINT message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    MSG out = make_msg(msg->hwnd, message, ch, msg->lParam & 0xFFFFFFFF);
    Window* window = find_window(msg->hwnd);
    // Put at the front, so the character comes before whatever is already waiting, such as the
    // WM_KEYUP of the same key.
    message_queues().push(window ? window->task : current_task_instance(), out, true);
    return TRUE;
}

LONG DispatchMessage(const MSG* msg) {
    if (!Current<MessageQueues>::find() || !msg)
        return 0;
    // A timer with a callback goes straight to it, with no window looked up, so it also works when
    // hwnd is 0.
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        auto proc = reinterpret_cast<TIMERPROC>(static_cast<intptr_t>(msg->lParam));
        proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (msg->hwnd == 0)
        return 0;
    Window* window = find_window(msg->hwnd);
    if (!window)
        return 0;
    // Needed for messages that wait_for_message dispatches on another task's behalf, which it does
    // not record itself.
    message_queues().taken(*msg);
    LRESULT result = call_window(msg->hwnd, window->proc, msg->message, msg->wParam, msg->lParam);
    // Without this, a procedure that validates nothing would have its window found invalid, and
    // WM_PAINT made for it, again and again.
    if (msg->message == WM_PAINT)
        validate_after_paint(msg->hwnd);
    return static_cast<LONG>(result);
}

BOOL InSendMessage() {
    Scheduler* scheduler = Current<Scheduler>::find();
    return scheduler && scheduler->baton().serving() ? TRUE : FALSE;
}

DWORD GetMessagePos() {
    MessageQueues* queues = Current<MessageQueues>::find();
    if (!queues)
        return 0;
    const MSG& m = queues->last_taken();
    // The x goes in the low word and the y in the high word: (100, 50) gives 50 * 65536 + 100 =
    // 3276900.
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(m.pt.x), static_cast<WORD>(m.pt.y)));
}

LONG GetMessageTime() {
    MessageQueues* queues = Current<MessageQueues>::find();
    return queues ? static_cast<LONG>(queues->last_taken().time) : 0;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!Current<MessageQueues>::find() || !proc)
        return 0;
    auto value = reinterpret_cast<uintptr_t>(proc);
    // A small value may be a token standing for a procedure; if no procedure is known for it, the
    // value is called as it is.
    if (value <= 0x7FFFFFFFu)
        if (WNDPROC real = proc_from_token(static_cast<LONG>(value)))
            proc = real;
    return call_window(hwnd, proc, message, wParam, lParam);
}
