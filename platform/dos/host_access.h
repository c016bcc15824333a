// Confined access to host files beneath a drive folder: every open goes through here, so that
// no name, ".." or symbolic link reaches a host file outside the folder.
#pragma once

#include "dos/file_system.h"

#include <string>
#include <string_view>
#include <utility>

namespace dos {

// A host file descriptor, closed with its owner.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    explicit operator bool() const { return valid(); }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd = -1);

  private:
    int m_fd = -1;
};

// The DOS error a host error number stands for; fallback for any other.
DosError dos_error_from_host(int host_errno, DosError fallback);

class HostAccess {
  public:
    // Auto picks openat2 when the running kernel has it.
    explicit HostAccess(Confinement confinement);

    static bool kernel_has_openat2();
    bool uses_openat2() const { return m_openat2; }

    // Opens a relative host path (components separated by '/') beneath the directory dir_fd.
    // Refused with errno EXDEV or ELOOP: an absolute path, a ".." that leaves dir_fd, any
    // symbolic link on the way or at the end. Answers the descriptor or -1 with errno set.
    int open_beneath(int dir_fd, std::string_view relative, int flags, unsigned mode = 0) const;

  private:
    int open_with_openat2(int dir_fd, const std::string& relative, int flags, unsigned mode) const;
    int open_by_walking(int dir_fd, std::string_view relative, int flags, unsigned mode) const;

    bool m_openat2 = false;
    bool m_available = true; // false when openat2 was asked for and the kernel lacks it
};

} // namespace dos
