#include "app/signal_watch.h"

#include "app/commands.h"
#include "display/open_front_end.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace launcher {

namespace {

constexpr std::array watched_signals{SIGINT, SIGTERM, SIGHUP};

// The pipe the handler writes to; the one byte says which signal, 0 stops the watch.
volatile std::sig_atomic_t g_write_end = -1;
struct sigaction g_previous[watched_signals.size()];

extern "C" void on_signal(int number) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    if (g_write_end >= 0)
        (void)!::write(g_write_end, &byte, 1);
    errno = saved;
}

sigset_t watched_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int number : watched_signals)
        sigaddset(&set, number);
    return set;
}

void say(const char* text) {
    size_t left = 0;
    while (text[left] != '\0')
        ++left;
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

} // namespace

const char* signal_name(int signal) {
    switch (signal) {
    case SIGINT:
        return "SIGINT (Ctrl+C)";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

SignalWatch::SignalWatch() {
    // Blocked before the thread starts, which unblocks them for itself alone.
    const sigset_t set = watched_set();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    if (::pipe2(m_pipe, O_CLOEXEC) != 0)
        return; // no watch: the signals stay blocked until the end, and then act as before
    ::fcntl(m_pipe[1], F_SETFL, O_NONBLOCK);
    m_previous_write = g_write_end;
    g_write_end = m_pipe[1];
    struct sigaction action {};
    action.sa_handler = on_signal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < watched_signals.size(); ++i)
        sigaction(watched_signals[i], &action, m_previous_write < 0 ? &g_previous[i] : nullptr);
    m_thread = std::thread([this] { watch(); });
}

SignalWatch::~SignalWatch() {
    if (m_thread.joinable()) {
        const unsigned char stop = 0;
        (void)!::write(m_pipe[1], &stop, 1);
        m_thread.join();
    }
    // A signal that came meanwhile is taken by the handler now, and only marks the pipe.
    const sigset_t set = watched_set();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    if (m_pipe[1] >= 0) {
        g_write_end = m_previous_write;
        if (m_previous_write < 0)
            for (size_t i = 0; i < watched_signals.size(); ++i)
                sigaction(watched_signals[i], &g_previous[i], nullptr);
        ::close(m_pipe[0]);
        ::close(m_pipe[1]);
    }
    if (m_previous_write >= 0)
        pthread_sigmask(SIG_BLOCK, &set, nullptr); // the outer watch's thread still takes them
}

SignalWatch::Hook SignalWatch::when_closed(std::function<void()> call) {
    {
        std::lock_guard lock(m_mutex);
        if (!closed()) {
            m_call = std::move(call);
            return Hook(*this);
        }
    }
    call();
    return Hook(*this);
}

void SignalWatch::set_call(std::function<void()> call) {
    std::lock_guard lock(m_mutex);
    m_call = std::move(call);
}

void SignalWatch::watch() {
    const sigset_t set = watched_set();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    for (;;) {
        unsigned char byte = 0;
        const ssize_t n = ::read(m_pipe[0], &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || byte == 0)
            break;
        if (!closed()) {
            std::lock_guard lock(m_mutex);
            m_signal = byte;
            if (m_call)
                m_call();
            continue;
        }
        // Asked twice: whatever the unwinding still does is cut short. The machine's lock
        // goes with the process, and the next session removes the temporaries it leaves.
        say("quillex: closed again while the session ends; ending at once\n");
        display::remove_redirect_page();
        ::_exit(exit_closed);
    }
    // The handler may run here no more: the thread that made the watch takes them once
    // unblocked.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

} // namespace launcher
