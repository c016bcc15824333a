// The lock a session holds on its machine folder, so that two sessions never mix their
// writes on one machine. It is an advisory flock on a file inside the folder: the kernel
// drops it when the process ends, however it ends, so a crash leaves no stale lock.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace launcher {

// The lock file's name inside the machine folder: no drive folder or image is called so.
inline constexpr std::string_view session_lock_name = ".session.lock";

// What an attempt to take the lock found (below).
struct LockAttempt;

class SessionLock {
  public:
    // Takes the lock of the machine folder dir, which must exist; never waits. The lock file
    // is made when missing and never deleted, so that no one can lock a file that is about to
    // go. The holder's process id is written into it for the message of the one refused.
    static LockAttempt take(const std::string& dir);

    SessionLock(SessionLock&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    SessionLock& operator=(SessionLock&& other) noexcept;
    SessionLock(const SessionLock&) = delete;
    SessionLock& operator=(const SessionLock&) = delete;
    ~SessionLock();

  private:
    explicit SessionLock(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

struct LockAttempt {
    std::optional<SessionLock> lock; // held for as long as this object lives
    bool in_use = false;             // another session holds it
    std::optional<long> holder;      // that session's process id, as it wrote it
    std::string error;               // when not held: what to tell the user
};

} // namespace launcher
