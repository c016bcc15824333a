// Ctrl+C, SIGTERM and SIGHUP while the launcher works: the session is closed from outside.
// The signals are blocked on the thread that makes the watch, and so on every thread started
// from it, and taken on a thread of the watch's own, whose handler only writes to a pipe; the
// session sees the close at its next wait and unwinds as at its end. A second signal while it
// unwinds ends the process at once with exit_closed.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace launcher {

class SignalWatch {
  public:
    SignalWatch();
    ~SignalWatch(); // the signals' handlers and this thread's mask as they were
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // The first signal taken, 0 while none came.
    int signal() const { return m_signal.load(); }
    bool closed() const { return signal() != 0; }

    // Told on the watch's thread when the first signal comes (at once when it came already),
    // until the Hook goes; it must only wake what waits.
    class [[nodiscard]] Hook {
      public:
        explicit Hook(SignalWatch& watch) : m_watch(watch) {}
        ~Hook() { m_watch.set_call({}); }
        Hook(const Hook&) = delete;
        Hook& operator=(const Hook&) = delete;

      private:
        SignalWatch& m_watch;
    };
    Hook when_closed(std::function<void()> call);

  private:
    void set_call(std::function<void()> call);
    void watch();

    int m_pipe[2] = {-1, -1};
    int m_previous_write = -1; // an outer watch's pipe, given back at the end
    std::atomic<int> m_signal{0};
    std::mutex m_mutex;
    std::function<void()> m_call;
    std::thread m_thread;
};

// "SIGTERM", "SIGINT (Ctrl+C)", "SIGHUP" for a message.
const char* signal_name(int signal);

} // namespace launcher
