#include "dos/temporary_files.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace dos {

namespace {

constexpr std::string_view prefix = ":replace-";

// Deeper than any DOS path of at most 260 characters reaches, so nothing of ours lies below.
constexpr int max_depth = 256;

// A decimal number as std::to_string writes one of at least 1: no sign, no leading zero.
template <typename Number>
std::optional<Number> plain_number(std::string_view digits) {
    if (digits.empty() || digits.front() == '0')
        return std::nullopt;
    Number value{};
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || value <= 0)
        return std::nullopt;
    return value;
}

// A process that exists, whoever owns it, still runs; only "no such process" has ended.
bool still_running(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

struct Sweep {
    uid_t self = ::geteuid();
    std::vector<char> buffer = std::vector<char>(32768);
    size_t removed = 0;

    // folder: open for reading, owned here. Entries are told apart by the type the folder
    // reports, with no stat of each: a large tree costs an open, two reads and a close per
    // folder.
    void folder(UniqueFd folder, int depth) {
        std::vector<std::string> folders;
        for (;;) {
            const ssize_t got = ::getdents64(folder.get(), buffer.data(), buffer.size());
            if (got <= 0)
                break;
            for (ssize_t at = 0; at < got;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + at);
                at += entry->d_reclen;
                const std::string_view name = entry->d_name;
                if (name == "." || name == "..")
                    continue;
                const std::optional<pid_t> writer = temporary_file_writer(name);
                if (writer)
                    consider(folder.get(), entry->d_name, *writer);
                else if (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN)
                    folders.emplace_back(name);
            }
        }
        if (depth >= max_depth)
            return;
        for (const std::string& name : folders) {
            // O_NOFOLLOW: a link is refused here, and a file that is no folder by O_DIRECTORY.
            UniqueFd child(::openat(folder.get(), name.c_str(),
                                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (child)
                this->folder(std::move(child), depth + 1);
        }
    }

    // Only a regular file of this user's, and only once its writer is gone.
    void consider(int folder_fd, const char* name, pid_t writer) {
        struct stat st;
        if (::fstatat(folder_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != self || still_running(writer))
            return;
        if (::unlinkat(folder_fd, name, 0) == 0)
            ++removed;
    }
};

} // namespace

std::string temporary_file_name(pid_t writer, uint64_t serial) {
    return std::string(prefix) + std::to_string(writer) + "-" + std::to_string(serial);
}

std::optional<pid_t> temporary_file_writer(std::string_view host_name) {
    if (!host_name.starts_with(prefix))
        return std::nullopt;
    host_name.remove_prefix(prefix.size());
    const size_t dash = host_name.find('-');
    if (dash == std::string_view::npos || !plain_number<uint64_t>(host_name.substr(dash + 1)))
        return std::nullopt;
    return plain_number<pid_t>(host_name.substr(0, dash));
}

UniqueFd create_temporary_file(const HostAccess& host, int dir_fd, int flags, mode_t mode,
                               pid_t writer, uint64_t* serial, std::string* name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = temporary_file_name(writer, ++*serial);
        UniqueFd fd(host.open_beneath(dir_fd, *name, flags | O_CREAT | O_EXCL, mode));
        if (fd || errno != EEXIST)
            return fd;
    }
    errno = EACCES;
    return UniqueFd();
}

size_t remove_stale_temporaries(int dir_fd) {
    UniqueFd folder(::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        return 0;
    Sweep sweep;
    sweep.folder(std::move(folder), 0);
    return sweep.removed;
}

} // namespace dos
