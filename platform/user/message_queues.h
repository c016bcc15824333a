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

struct TaskQueue {
    std::deque<QueuedMessage> posted;
    bool quit = false;
    int exit_code = 0;
};

class MessageQueues {
  public:
    // The queue of a task by its instance (0: outside any task), made when first needed.
    TaskQueue& of(HINSTANCE task) { return m_queues[task]; }
    void push(HINSTANCE task, const MSG& msg, bool front = false);
    // The oldest message posted to a window of another task than this one, taken out of its
    // queue; a task's own messages (no window) wait for that task's loop.
    std::optional<MSG> take_oldest_of_others(HINSTANCE task);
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

inline MessageQueues& message_queues() {
    return Current<MessageQueues>::get();
}

} // namespace user
