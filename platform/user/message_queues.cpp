#include "user/message_queues.h"

#include <algorithm>

namespace user {

void MessageQueues::push(HINSTANCE task, const MSG& msg, bool front) {
    QueuedMessage queued{msg, m_next_sequence++};
    auto& queue = m_queues[task].posted;
    if (front)
        queue.push_front(queued);
    else
        queue.push_back(queued);
}

std::optional<MSG> MessageQueues::take_oldest_of_others(HINSTANCE task) {
    TaskQueue* best = nullptr;
    auto best_it = std::deque<QueuedMessage>::iterator{};
    for (auto& [owner, queue] : m_queues) {
        if (owner == task)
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

void MessageQueues::drop_window(HWND hwnd) {
    for (auto& [task, queue] : m_queues)
        queue.posted.erase(
            std::remove_if(queue.posted.begin(), queue.posted.end(),
                           [&](const QueuedMessage& m) { return m.msg.hwnd == hwnd; }),
            queue.posted.end());
}

} // namespace user
