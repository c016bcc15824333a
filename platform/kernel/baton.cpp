/*
 * Passes control between threads by pointing m_holder at the next strand under m_mutex and waking
 * it, while the previous holder sleeps on its own condition variable. Once named again, a strand
 * in switch_to restores its current task and serves the requests queued for it. call_on builds on
 * this by queueing a request and switching to the other strand until the work is done, that strand
 * finishes or the wait is abandoned.
 */
#include "kernel/baton.h"

#include "kernel/modules.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kernel {

Baton::Baton(TaskList& tasks) : m_tasks(tasks) {
    m_strands.push_back(std::make_unique<Strand>());
    m_holder = m_strands.front().get();
}

Baton::~Baton() {
    for (auto& strand : m_strands) {
        if (!strand->m_thread.joinable())
            continue;
        if (!strand->m_finished) {
            // Its thread waits for a baton that can no longer come.
            std::fputs("kernel::Baton ended with a task's thread still waiting\n", stderr);
            std::abort();
        }
        strand->m_thread.join();
    }
}

Strand& Baton::spawn(HINSTANCE task, Body body) {
    // Threads that have ended are joined here, so that a long session does not keep them.
    for (auto& strand : m_strands)
        if (strand->m_finished && strand->m_thread.joinable())
            strand->m_thread.join();
    auto strand = std::make_unique<Strand>();
    strand->m_id = static_cast<int>(m_strands.size());
    strand->m_task = task;
    // The strand is held by pointer, so this reference stays valid when m_strands grows.
    Strand& made = *strand;
    m_strands.push_back(std::move(strand));
    made.m_thread = std::thread(
        [this, &made, body = std::move(body)]() mutable { run_thread(made, std::move(body)); });
    return made;
}

void Baton::run_thread(Strand& self, Body body) {
    {
        std::unique_lock lock(m_mutex);
        // The condition also covers a baton handed over before this thread began to wait, whose
        // notification would otherwise be lost.
        self.m_wake.wait(lock, [&] { return m_holder == &self; });
    }
    m_tasks.set_current(self.m_task);
    Strand* next = body();
    std::unique_lock lock(m_mutex);
    self.m_finished = true;
    hand_over(next && !next->m_finished ? *next : home());
}

void Baton::hand_over(Strand& to) {
    ++m_switches;
    m_holder = &to;
    to.m_wake.notify_one();
}

void Baton::switch_to(Strand& to) {
    Strand& self = *m_holder;
    if (&to == &self || to.m_finished)
        return;
    // The current task is shared by all strands and may change while this one sleeps, so it is
    // saved here and put back on waking.
    const HINSTANCE current = m_tasks.current_instance();
    {
        std::unique_lock lock(m_mutex);
        hand_over(to);
        self.m_wake.wait(lock, [&] { return m_holder == &self; });
    }
    m_tasks.set_current(current);
    serve(self);
}

void Baton::serve(Strand& self) {
    for (;;) {
        std::shared_ptr<Strand::Request> request;
        {
            // The lock ends before the work runs, because the work may itself switch strands,
            // which takes the same mutex.
            std::lock_guard lock(m_mutex);
            if (self.m_inbox.empty())
                return;
            request = self.m_inbox.front();
            self.m_inbox.pop_front();
        }
        // A work that throws leaves its request undone; its caller learns so when woken.
        ++self.m_serving;
        try {
            request->work();
        } catch (...) {
            --self.m_serving;
            throw;
        }
        --self.m_serving;
        request->done = true;
        switch_to(*request->from);
    }
}

bool Baton::call_on(Strand& to, std::function<void()> work,
                    const std::function<bool()>& abandoned) {
    Strand& self = *m_holder;
    auto request = std::make_shared<Strand::Request>();
    request->work = std::move(work);
    request->from = &self;
    {
        std::lock_guard lock(m_mutex);
        to.m_inbox.push_back(request);
    }
    // Being woken does not mean the work is done, so the caller switches again unless told to
    // stop.
    while (!request->done && !to.m_finished) {
        switch_to(to);
        if (!request->done && abandoned && abandoned())
            break;
    }
    if (!request->done) {
        // A request not yet begun is withdrawn so that it cannot run later; one already taken from
        // the inbox is unaffected.
        std::lock_guard lock(m_mutex);
        std::erase(to.m_inbox, request);
    }
    return request->done;
}

} // namespace kernel
