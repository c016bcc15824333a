// The tasks' message queues: what was posted to each task, in one posting order across all of
// them, each task's WM_QUIT, and the message last taken, which GetMessagePos and
// GetMessageTime describe.
#pragma once

#include "user/current.h"
#include "win16/user.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>

namespace user {

struct QueuedMessage {
    MSG msg{};
    uint64_t sequence = 0; // posting order across all queues
};

// What a wait takes: messages for a window and those inside it (0: any window), with numbers
// from first to last (both 0: any number).
struct WaitFilter {
    HWND window = 0;
    UINT first = 0;
    UINT last = 0;
};
// Whether the filter takes the message; a message posted to no window is always taken.
bool takes(const WaitFilter& filter, const MSG& msg);

struct TaskQueue {
    std::deque<QueuedMessage> posted;
    bool quit = false;
    int exit_code = 0;
};

class MessageQueues {
  public:
    // The queue of a task by its instance (0: outside any task), made when first needed.
    TaskQueue& of(HINSTANCE task) { return m_queues[task]; }
    // The same, or null when the task has none yet.
    const TaskQueue* find(HINSTANCE task) const;
    void push(HINSTANCE task, const MSG& msg, bool front = false);
    // The oldest message posted to a window of another task than this one, among the tasks
    // that others' loops serve, taken out of its queue; a task's own messages (no window) wait
    // for that task's loop.
    template <typename Served>
    std::optional<MSG> take_oldest_of_others(HINSTANCE task, Served served_by_others);
    // A window goes: what was posted to it goes with it.
    void drop_window(HWND hwnd);
    // A task ends: its queue goes.
    void drop_task(HINSTANCE task) { m_queues.erase(task); }

    const MSG& last_taken() const { return m_last_taken; }
    void taken(const MSG& msg) { m_last_taken = msg; }

  private:
    std::map<HINSTANCE, TaskQueue> m_queues;
    uint64_t m_next_sequence = 1;
    MSG m_last_taken{};
};

template <typename Served>
std::optional<MSG> MessageQueues::take_oldest_of_others(HINSTANCE task, Served served_by_others) {
    TaskQueue* best = nullptr;
    auto best_it = std::deque<QueuedMessage>::iterator{};
    for (auto& [owner, queue] : m_queues) {
        if (owner == task || queue.posted.empty() || !served_by_others(owner))
            continue;
        for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
            if (it->msg.hwnd == 0)
                continue;
            if (!best || it->sequence < best_it->sequence) {
                best = &queue;
                best_it = it;
            }
            break;
        }
    }
    if (!best)
        return std::nullopt;
    MSG msg = best_it->msg;
    best->posted.erase(best_it);
    return msg;
}

inline MessageQueues& message_queues() {
    return Current<MessageQueues>::get();
}

} // namespace user
