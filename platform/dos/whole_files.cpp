// Whole-file reading and replacing, for the kernel's profile files and the program loader,
// and the temporaries that replacements are written to.
#include "dos/file_system.h"

#include "dos/file_system_impl.h"
#include "dos/temporary_files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dos {

std::string FileSystem::Impl::temporary_name() {
    return temporary_file_name(pid, ++temporary_counter);
}

UniqueFd FileSystem::Impl::create_temporary(int parent_fd, int flags, mode_t mode,
                                            std::string* name) {
    return create_temporary_file(host, parent_fd, flags, mode, pid, &temporary_counter, name);
}

std::optional<std::string> FileSystem::read_file(std::string_view dos_path, int* dos_error) {
    auto fail = [&](DosError error) -> std::optional<std::string> {
        if (dos_error)
            *dos_error = to_int(error);
        return std::nullopt;
    };
    if (DosError error = m_impl->fault(Service::ReadFile, dos_path); error != DosError::None)
        return fail(error);
    Resolved path;
    if (DosError error = m_impl->resolve(dos_path, &path); error != DosError::None)
        return fail(error);
    if (dos_error)
        *dos_error = 0;
    if (path.device == Device::Nul)
        return std::string();
    if (path.device != Device::None || path.is_directory() || (path.entry && !path.is_file()))
        return fail(DosError::AccessDenied);
    if (!path.entry)
        return fail(DosError::FileNotFound);
    UniqueFd fd(m_impl->host.open_beneath(path.parent.get(), path.entry->host_name, O_RDONLY));
    if (!fd)
        return fail(dos_error_from_host(errno, DosError::AccessDenied));
    std::string bytes;
    char buffer[16384];
    for (;;) {
        ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fail(DosError::AccessDenied);
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    return bytes;
}

int FileSystem::replace_file(std::string_view dos_path, std::string_view bytes) {
    Impl& s = *m_impl;
    if (DosError error = s.fault(Service::ReplaceFile, dos_path); error != DosError::None)
        return to_int(error);
    Resolved path;
    if (DosError error = s.resolve(dos_path, &path); error != DosError::None)
        return to_int(error);
    if (path.device == Device::Nul)
        return 0;
    if (path.device != Device::None || s.read_only_drive(path.drive) || path.is_directory() ||
        (path.entry && !path.is_file()) || s.entry_read_only(path))
        return to_int(DosError::AccessDenied);
    DriveState& drive = s.drive_state(path.drive);
    uint64_t old_size = path.entry ? static_cast<uint64_t>(path.entry->st.st_size) : 0;
    if (bytes.size() > drive.space->max_file_size(old_size))
        return to_int(DosError::DiskFull);

    std::string temporary;
    UniqueFd fd = s.create_temporary(path.parent.get(), O_WRONLY, 0666, &temporary);
    if (!fd)
        return to_int(dos_error_from_host(errno, DosError::AccessDenied));
    auto discard = [&](DosError error) {
        fd.reset();
        ::unlinkat(path.parent.get(), temporary.c_str(), 0);
        return to_int(error);
    };
    size_t done = 0;
    // A crash at this call cuts the temporary short; the target is never touched.
    const size_t goal = s.crash_pending() ? bytes.size() / 2 : bytes.size();
    while (done < goal) {
        ssize_t wrote = ::write(fd.get(), bytes.data() + done, goal - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return discard(wrote < 0 ? dos_error_from_host(errno, DosError::DiskFull)
                                     : DosError::DiskFull);
        done += static_cast<size_t>(wrote);
    }
    if (s.crash_pending())
        s.crash_now();
    // No fsync: the rename alone keeps a reader from ever seeing a torn file, and forcing the
    // disk here also forced out every large copy the session had just written.
    uint8_t kept = path.entry
                       ? s.attributes_of(path.drive, path.parent.get(), path.entry->host_name,
                                         path.relative(), path.entry->st) &
                             (attr::hidden | attr::system)
                       : 0;
    std::string final_name = path.entry ? path.entry->host_name : path.new_host_name();
    if (::renameat(path.parent.get(), temporary.c_str(), path.parent.get(), final_name.c_str()) !=
        0)
        return discard(dos_error_from_host(errno, DosError::AccessDenied));
    fd.reset();
    s.names.added(path.parent.get(), final_name);
    std::string relative =
        path.parent_relative.empty() ? final_name : path.parent_relative + "/" + final_name;
    if (UniqueFd placed{s.host.open_beneath(path.parent.get(), final_name, O_PATH)})
        drive.attributes->set(placed.get(), relative, kept | attr::archive);
    drive.space->file_resized(old_size, bytes.size());
    return 0;
}

} // namespace dos
