#include "app/session_lock.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace launcher {

namespace {

// The process id the holder wrote, when the file starts with one; it serves the message only.
std::optional<long> read_holder(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0)
        return std::nullopt;
    long pid = 0;
    auto [end, ec] = std::from_chars(text, text + n, pid);
    if (ec != std::errc() || end == text || pid <= 0 || (end < text + n && *end != '\n'))
        return std::nullopt;
    return pid;
}

void write_holder(int fd) {
    const std::string text = std::to_string(static_cast<long>(::getpid())) + "\n";
    // Written over the old id before cutting, so that a reader rarely finds the file empty;
    // only a refused session's message reads it, so a failed write costs nothing more.
    if (::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()))
        (void)!::ftruncate(fd, static_cast<off_t>(text.size()));
}

} // namespace

LockAttempt SessionLock::take(const std::string& dir) {
    LockAttempt attempt;
    const std::string path = dir + "/" + std::string(session_lock_name);
    auto refuse = [&](const std::string& why) {
        attempt.error = "cannot lock the machine in " + dir + ": " + why;
        return std::move(attempt);
    };
    // A planted link is refused rather than followed, and a planted FIFO does not block.
    constexpr int flags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | flags, 0644);
    if (fd < 0 && errno == EACCES)
        fd = ::open(path.c_str(), O_RDONLY | flags); // another user's lock file locks as well
    if (fd < 0) {
        const int error = errno;
        return refuse(std::string(session_lock_name) + ": " +
                      (error == ELOOP ? "it is a symbolic link" : std::strerror(error)));
    }
    SessionLock lock(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return refuse(std::string(session_lock_name) + " is not a plain file");
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (const int error = errno; error != EWOULDBLOCK)
            return refuse(std::strerror(error));
        attempt.in_use = true;
        attempt.holder = read_holder(fd);
        attempt.error = "the machine in " + dir + " is in use by another session" +
                        (attempt.holder ? " (process " + std::to_string(*attempt.holder) + ")"
                                        : std::string()) +
                        "; a machine runs one session at a time";
        return attempt;
    }
    write_holder(fd);
    attempt.lock = std::move(lock);
    return attempt;
}

SessionLock& SessionLock::operator=(SessionLock&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

SessionLock::~SessionLock() {
    if (m_fd >= 0)
        ::close(m_fd); // closing the last descriptor releases the lock
}

} // namespace launcher
