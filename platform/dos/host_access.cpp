/*
 * Opens host files beneath a folder descriptor without following a symbolic link or climbing out
 * of that folder. The constructor settles once whether the kernel resolves a whole path through
 * openat2 or the code walks it component by component; open_beneath checks the path's form and
 * hands it to that way. Both give a descriptor, or -1 with errno set, and dos_error_from_host
 * turns such an errno into the DOS code.
 */
#include "dos/host_access.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#ifndef SYS_openat2
#define SYS_openat2 437
#endif

namespace dos {

// Takes ownership of fd and closes the one held before; -1 just empties the holder. The descriptor
// already held must not be passed, as it would be closed and then kept.
void UniqueFd::reset(int fd) {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

DosError dos_error_from_host(int host_errno, DosError fallback) {
    switch (host_errno) {
    case ENOENT:
        return DosError::FileNotFound;
    case ENOTDIR:
        return DosError::PathNotFound;
    // ELOOP and EXDEV are how open_beneath reports a link or a path leading outside, so a refused
    // path reads as AccessDenied and not as a missing file.
    case EACCES:
    case EPERM:
    case EROFS:
    case ELOOP:
    case EXDEV:
    case EISDIR:
        return DosError::AccessDenied;
    case ENOSPC:
    case EDQUOT:
        return DosError::DiskFull;
    case EEXIST:
        return DosError::FileExists;
    case EMFILE:
    case ENFILE:
        return DosError::TooManyOpenFiles;
    default:
        return fallback;
    }
}

namespace {

long raw_openat2(int dir_fd, const char* path, int flags, unsigned mode) {
    open_how how{};
    how.flags = static_cast<uint64_t>(flags) | O_CLOEXEC;
    how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
    // An escape fails with EXDEV and a link with ELOOP, the codes the walk sets too.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    return ::syscall(SYS_openat2, dir_fd, path, &how, sizeof how);
}

} // namespace

bool HostAccess::kernel_has_openat2() {
    // Probed once per process, at the first call; later calls reuse the answer.
    static const bool has = [] {
        long fd = raw_openat2(AT_FDCWD, ".", O_PATH | O_DIRECTORY, 0);
        if (fd >= 0) {
            ::close(static_cast<int>(fd));
            return true;
        }
        // ENOSYS on old kernels; container filters tend to answer EPERM for unknown calls.
        return false;
    }();
    return has;
}

HostAccess::HostAccess(Confinement confinement) {
    switch (confinement) {
    case Confinement::Auto:
        m_openat2 = kernel_has_openat2();
        break;
    case Confinement::Openat2:
        m_openat2 = true;
        // Without the call, open_beneath fails with ENOSYS; it does not fall back to walking.
        m_available = kernel_has_openat2();
        break;
    case Confinement::ComponentWalk:
        m_openat2 = false;
        break;
    }
}

int HostAccess::open_beneath(int dir_fd, std::string_view relative, int flags,
                             unsigned mode) const {
    if (!m_available) {
        errno = ENOSYS;
        return -1;
    }
    // The walk skips empty components, so without this check "/A" would open as "A".
    if (relative.empty() || relative.front() == '/') {
        errno = EXDEV;
        return -1;
    }
    if (m_openat2)
        return open_with_openat2(dir_fd, std::string(relative), flags, mode);
    return open_by_walking(dir_fd, relative, flags, mode);
}

int HostAccess::open_with_openat2(int dir_fd, const std::string& relative, int flags,
                                  unsigned mode) const {
    long fd;
    // Under RESOLVE_BENEATH the kernel answers EAGAIN when a rename or mount races with a ".."
    // step; trying again is the expected response.
    do
        fd = raw_openat2(dir_fd, relative.c_str(), flags, mode);
    while (fd < 0 && errno == EAGAIN);
    return static_cast<int>(fd);
}

// The portable way: a ".." that would climb above dir_fd is refused by counting depth, and
// every component is opened on its own with O_NOFOLLOW, so no link is ever followed.
int HostAccess::open_by_walking(int dir_fd, std::string_view relative, int flags,
                                unsigned mode) const {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t slash = relative.find('/', start);
        if (slash == std::string_view::npos)
            slash = relative.size();
        std::string_view part = relative.substr(start, slash - start);
        // "A/../B" goes from [A] to [] to [B]; "../B" finds nothing to drop and is refused.
        if (part == "..") {
            if (parts.empty()) {
                errno = EXDEV;
                return -1;
            }
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    // Paths such as "." or "A/.." name dir_fd's own folder.
    if (parts.empty())
        return ::openat(dir_fd, ".", flags | O_CLOEXEC, mode);
    UniqueFd current;
    int at = dir_fd;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        std::string name(parts[i]);
        int next = ::openat(at, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            // A link here also gives ENOTDIR, so the entry is examined to tell it from a plain
            // file.
            if (errno == ENOTDIR) {
                struct stat st;
                if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISLNK(st.st_mode))
                    errno = ELOOP;
            }
            return -1;
        }
        // Closes the folder before it, which was needed until next was open; dir_fd stays the
        // caller's.
        current.reset(next);
        at = next;
    }
    std::string last(parts.back());
    int fd = ::openat(at, last.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 && (flags & O_PATH)) {
        // O_PATH with O_NOFOLLOW opens a link itself instead of refusing it.
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISLNK(st.st_mode)) {
            ::close(fd);
            // Set after the close, which could change errno.
            errno = ELOOP;
            return -1;
        }
    }
    return fd;
}

} // namespace dos
