/*
 * Files posted messages under the task that is to take them, numbers them in one order across all
 * queues, and decides by window and message number what a wait takes.
 */
#include "user/message_queues.h"

#include "user/window_manager.h"

#include <algorithm>

namespace user {

bool takes(const WaitFilter& filter, const MSG& msg) {
    if (msg.hwnd == 0)
        return true;
    if (filter.window != 0 && msg.hwnd != filter.window && !is_descendant(filter.window, msg.hwnd))
        return false;
    if (filter.first == 0 && filter.last == 0)
        return true;
    return msg.message >= filter.first && msg.message <= filter.last;
}

void MessageQueues::push(HINSTANCE task, const MSG& msg, bool front) {
    // A message pushed to the front still gets the newest number, so the numbers within one queue
    // need not ascend.
    QueuedMessage queued{msg, m_next_sequence++};
    auto& queue = m_queues[task].posted;
    if (front)
        queue.push_front(queued);
    else
        queue.push_back(queued);
}

const TaskQueue* MessageQueues::find(HINSTANCE task) const {
    auto it = m_queues.find(task);
    return it == m_queues.end() ? nullptr : &it->second;
}

// Searches all queues, since TranslateMessage and posting can file under different tasks.
void MessageQueues::drop_window(HWND hwnd) {
    for (auto& [task, queue] : m_queues)
        queue.posted.erase(
            std::remove_if(queue.posted.begin(), queue.posted.end(),
                           [&](const QueuedMessage& m) { return m.msg.hwnd == hwnd; }),
            queue.posted.end());
}

} // namespace user
