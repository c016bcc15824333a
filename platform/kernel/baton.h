// The baton: each task runs on a host thread of its own, and exactly one of those threads runs
// at any time, the one holding the baton. A thread gives it away only by naming the thread
// that runs next, so the order of the switches is the session's, never the host scheduler's.
// Who is named is USER's business (its waits, user/scheduler.h); this is only the mechanism.
#pragma once

#include "win16/types.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kernel {

class TaskList;

// One host thread taking part in the session: the session's own (home, the thread that made
// the kernel), or a task's.
class Strand {
  public:
    int id() const { return m_id; }           // 0 for home, then 1, 2, ... in the order made
    HINSTANCE task() const { return m_task; } // the task it was made for; 0 for home
    bool finished() const { return m_finished; }

  private:
    friend class Baton;
    struct Request {
        std::function<void()> work;
        Strand* from = nullptr;
        bool done = false;
    };

    int m_id = 0;
    HINSTANCE m_task = 0;
    bool m_finished = false;
    int m_serving = 0; // calls of others being served now
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Request>> m_inbox; // calls from other strands, served on waking
    std::thread m_thread;
};

class Baton {
  public:
    // The calling thread becomes the home strand, holding the baton.
    explicit Baton(TaskList& tasks);
    // Every strand made must have finished by now.
    ~Baton();
    Baton(const Baton&) = delete;
    Baton& operator=(const Baton&) = delete;

    Strand& home() { return *m_strands.front(); }
    // The strand holding the baton: the caller's own, since only the holder runs.
    Strand& running() { return *m_holder; }
    // Every strand in the order made, home first; finished ones stay, marked so.
    const std::vector<std::unique_ptr<Strand>>& strands() const { return m_strands; }

    // The body runs on a new thread once the baton is first given to it, and answers the
    // strand that gets the baton when it ends; the thread ends then.
    using Body = std::function<Strand*()>;
    Strand& spawn(HINSTANCE task, Body body);

    // The caller gives the baton to `to` and blocks until it is given back. Calls that come
    // to the caller meanwhile (call_on) are served on its thread before this returns, each
    // giving the baton back to its caller when done. Each strand keeps its own current task.
    void switch_to(Strand& to);

    // Runs work on to's thread while the caller waits, serving the calls that come to it
    // meanwhile (a call back to the caller among them). False when the caller got the baton
    // back before the work was done: `to` unwound in the middle of it, or `to` woke the
    // caller for some other reason and abandoned() said not to wait any longer.
    bool call_on(Strand& to, std::function<void()> work, const std::function<bool()>& abandoned);

    // How often the baton has passed from one thread to another.
    uint64_t switches() const { return m_switches; }
    // Whether the running strand is serving another's call now.
    bool serving() const { return m_holder->m_serving > 0; }

  private:
    void run_thread(Strand& self, Body body);
    void serve(Strand& self);
    void hand_over(Strand& to); // with m_mutex held

    TaskList& m_tasks;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Strand>> m_strands;
    Strand* m_holder = nullptr;
    uint64_t m_switches = 0;
};

} // namespace kernel
