#include "dos/temporary_files.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace dos {

namespace {

constexpr std::string_view prefix = ":replace-";

} // namespace

std::string temporary_file_name(pid_t writer, uint64_t serial) {
    return std::string(prefix) + std::to_string(writer) + "-" + std::to_string(serial);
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

} // namespace dos
