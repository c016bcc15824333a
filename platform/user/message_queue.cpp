// Sent and posted messages, the tasks' queues and the wait that GetMessage and PeekMessage
// share.
#include "kernel/kernel.h"
#include "user/session.h"
#include "user/window_manager.h"

#include <algorithm>

namespace user {

namespace {

constexpr LONG first_proc_token = 0x7F000000;

bool filter_matches(const MSG& msg, HWND filter, UINT first, UINT last) {
    if (filter != 0 && msg.hwnd != filter && !is_descendant(filter, msg.hwnd))
        return false;
    if (first == 0 && last == 0)
        return true;
    return msg.message >= first && msg.message <= last;
}

MSG make_msg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    UserState& s = state();
    MSG msg{};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = static_cast<DWORD>(s.next_sequence * 10);
    msg.pt = s.mouse;
    return msg;
}

void push(HINSTANCE task, const MSG& msg, bool front = false) {
    UserState& s = state();
    QueuedMessage queued{msg, s.next_sequence++};
    auto& queue = s.queues[task].posted;
    if (front)
        queue.push_front(queued);
    else
        queue.push_back(queued);
}

bool task_exists(HINSTANCE task) {
    if (task == 0)
        return true;
    kernel::Kernel* k = kernel::current_kernel();
    return k && k->tasks().find(task) != nullptr;
}

// Dispatches the oldest posted message of another task; false when there is none.
bool dispatch_other_task_message(HINSTANCE task) {
    UserState& s = state();
    TaskQueue* best = nullptr;
    auto best_it = std::deque<QueuedMessage>::iterator{};
    for (auto& [owner, queue] : s.queues) {
        if (owner == task)
            continue;
        for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
            if (it->msg.hwnd == 0)
                continue; // a task message waits for its own task's loop
            if (!best || it->sequence < best_it->sequence) {
                best = &queue;
                best_it = it;
            }
            break;
        }
    }
    if (!best)
        return false;
    MSG msg = best_it->msg;
    best->posted.erase(best_it);
    DispatchMessage(&msg);
    return true;
}

} // namespace

HINSTANCE current_task_instance() {
    kernel::Task* task = kernel::current_task();
    return task ? task->instance : 0;
}

LRESULT call_window(HWND hwnd, WNDPROC proc, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!proc)
        return 0;
    Window* window = find_window(hwnd);
    UserState& s = state();
    ++s.send_depth;
    LRESULT result = 0;
    if (window && window->task != current_task_instance() && task_exists(window->task)) {
        kernel::TaskSwitch task_switch(window->task);
        result = proc(hwnd, message, wParam, lParam);
    } else {
        result = proc(hwnd, message, wParam, lParam);
    }
    --s.send_depth;
    return result;
}

void post_to_window_task(const MSG& msg) {
    Window* window = find_window(msg.hwnd);
    push(window ? window->task : current_task_instance(), msg);
}

bool wait_for_message(MSG* msg, HWND filter, UINT first, UINT last, bool remove, bool peek) {
    UserState& s = state();
    for (;;) {
        if (s.ending)
            throw SessionEnded{};
        HINSTANCE task = current_task_instance();
        TaskQueue& queue = s.queues[task];
        for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
            if (!filter_matches(it->msg, filter, first, last) && it->msg.hwnd != 0)
                continue;
            *msg = it->msg;
            if (remove)
                queue.posted.erase(it);
            s.last_message = *msg;
            return true;
        }
        if (queue.quit) {
            *msg = make_msg(0, WM_QUIT, static_cast<WPARAM>(queue.exit_code), 0);
            if (remove)
                queue.quit = false;
            return true;
        }
        if (dispatch_other_task_message(task))
            continue;
        paint_frames();
        if (HWND invalid = find_invalid_window(task)) {
            MSG paint = make_msg(invalid, WM_PAINT, 0, 0);
            if (filter_matches(paint, filter, first, last) && (first == 0 || first <= WM_PAINT)) {
                *msg = paint;
                s.last_message = paint;
                return true;
            }
        }
        paint_other_tasks(task);
        if (!s.session)
            return false;
        if (!s.session->pump_input(peek ? WaitKind::Busy : WaitKind::Idle))
            return false;
    }
}

WNDPROC proc_from_token(LONG token) {
    UserState& s = state();
    if (token < first_proc_token)
        return nullptr;
    auto index = static_cast<size_t>(token - first_proc_token);
    return index < s.proc_tokens.size() ? s.proc_tokens[index] : nullptr;
}

LONG token_of(WNDPROC proc) {
    UserState& s = state();
    auto it = std::find(s.proc_tokens.begin(), s.proc_tokens.end(), proc);
    if (it == s.proc_tokens.end()) {
        s.proc_tokens.push_back(proc);
        it = s.proc_tokens.end() - 1;
    }
    return first_proc_token + static_cast<LONG>(it - s.proc_tokens.begin());
}

} // namespace user

using namespace user;

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!has_state())
        return 0;
    if (hwnd == HWND_BROADCAST) {
        std::vector<HWND> targets = state().top_levels;
        for (HWND target : targets)
            if (Window* window = find_window(target))
                call_window(target, window->proc, message, wParam, lParam);
        return 0;
    }
    Window* window = find_window(hwnd);
    if (!window)
        return 0;
    return call_window(hwnd, window->proc, message, wParam, lParam);
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!has_state())
        return FALSE;
    if (hwnd == HWND_BROADCAST) {
        for (HWND target : state().top_levels)
            post_to_window_task(make_msg(target, message, wParam, lParam));
        return TRUE;
    }
    if (hwnd == 0) {
        push(current_task_instance(), make_msg(0, message, wParam, lParam));
        return TRUE;
    }
    if (!find_window(hwnd))
        return FALSE;
    post_to_window_task(make_msg(hwnd, message, wParam, lParam));
    return TRUE;
}

BOOL PostAppMessage(HTASK task, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!has_state())
        return FALSE;
    kernel::Kernel* k = kernel::current_kernel();
    kernel::Task* target = k ? k->tasks().find_task(task) : nullptr;
    if (!target)
        return FALSE;
    push(target->instance, make_msg(0, message, wParam, lParam));
    return TRUE;
}

void PostQuitMessage(int exit_code) {
    if (!has_state())
        return;
    TaskQueue& queue = state().queues[current_task_instance()];
    queue.quit = true;
    queue.exit_code = exit_code;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last) {
    if (!has_state() || !msg)
        return FALSE;
    wait_for_message(msg, hwnd, first, last, true, false);
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove) {
    if (!has_state() || !msg)
        return FALSE;
    return wait_for_message(msg, hwnd, first, last, (remove & PM_REMOVE) != 0, true) ? TRUE : FALSE;
}

void WaitMessage() {
    if (!has_state())
        return;
    MSG msg;
    wait_for_message(&msg, 0, 0, 0, false, false);
}

BOOL TranslateMessage(const MSG* msg) {
    if (!has_state() || !msg)
        return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)
        return FALSE;
    if ((msg->lParam & key_char_present) == 0)
        return FALSE;
    auto ch = static_cast<uint8_t>((msg->lParam >> key_char_shift) & 0xFF);
    UINT message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    MSG out = make_msg(msg->hwnd, message, ch, msg->lParam & 0xFFFFFFFF);
    Window* window = find_window(msg->hwnd);
    push(window ? window->task : current_task_instance(), out, true);
    return TRUE;
}

LONG DispatchMessage(const MSG* msg) {
    if (!has_state() || !msg || msg->hwnd == 0)
        return 0;
    Window* window = find_window(msg->hwnd);
    if (!window)
        return 0;
    state().last_message = *msg;
    LRESULT result = call_window(msg->hwnd, window->proc, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_PAINT)
        validate_after_paint(msg->hwnd);
    return static_cast<LONG>(result);
}

BOOL InSendMessage() {
    return FALSE;
}

DWORD GetMessagePos() {
    if (!has_state())
        return 0;
    const MSG& m = state().last_message;
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(m.pt.x), static_cast<WORD>(m.pt.y)));
}

LONG GetMessageTime() {
    return has_state() ? static_cast<LONG>(state().last_message.time) : 0;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!has_state() || !proc)
        return 0;
    auto value = reinterpret_cast<uintptr_t>(proc);
    if (value <= 0x7FFFFFFFu)
        if (WNDPROC real = proc_from_token(static_cast<LONG>(value)))
            proc = real;
    return call_window(hwnd, proc, message, wParam, lParam);
}

int GetKeyState(int virtual_key) {
    if (!has_state() || virtual_key < 0 || virtual_key > 255)
        return 0;
    uint8_t key = state().keys[static_cast<size_t>(virtual_key)];
    return static_cast<int16_t>(((key & 0x80) ? 0x8000 : 0) | (key & 1));
}

int GetAsyncKeyState(int virtual_key) {
    return GetKeyState(virtual_key) & ~1;
}
