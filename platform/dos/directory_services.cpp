// Directory entries and directories: make, remove, rename, attributes, the current drive and
// directories, and the free space of a drive.
#include "dos/file_system.h"

#include "dos/file_system_impl.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dos {

namespace {

bool same_names(const std::vector<std::string>& a, const std::vector<std::string>& b,
                size_t count) {
    if (a.size() < count || b.size() < count)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (!equal_ignoring_case(a[i], b[i]))
            return false;
    return true;
}

} // namespace

DosError FileSystem::make_directory(std::string_view dos_path) {
    Impl& s = *m_impl;
    if (DosError error = s.fault(Service::MakeDir, dos_path); error != DosError::None)
        return error;
    Resolved path;
    if (DosError error = s.resolve(dos_path, &path); error != DosError::None)
        return error;
    DriveState& drive = s.drive_state(path.drive);
    if (path.exists() || path.device != Device::None || s.read_only_drive(path.drive) ||
        !drive.space->room_for_directory())
        return DosError::AccessDenied;
    const std::string host_name = path.new_host_name();
    if (::mkdirat(path.parent.get(), host_name.c_str(), 0777) != 0)
        return errno == ENAMETOOLONG ? DosError::PathNotFound : DosError::AccessDenied;
    s.names.added(path.parent.get(), host_name);
    drive.space->directory_added();
    return DosError::None;
}

DosError FileSystem::remove_directory(std::string_view dos_path) {
    Impl& s = *m_impl;
    if (DosError error = s.fault(Service::RemoveDir, dos_path); error != DosError::None)
        return error;
    Resolved path;
    if (DosError error = s.resolve(dos_path, &path); error != DosError::None)
        return error;
    if (!path.exists() && path.device == Device::None)
        return DosError::PathNotFound;
    if (path.is_root || !path.is_directory() || s.read_only_drive(path.drive) ||
        s.entry_read_only(path))
        return DosError::AccessDenied;
    DriveState& drive = s.drive_state(path.drive);
    // DOS keeps a drive's current directory alive: it cannot be removed from under it.
    if (same_names(drive.current, path.dos_names, path.dos_names.size()))
        return DosError::CurrentDirectory;
    // A file being written inside is in the folder for DOS, although not yet on the host.
    s.settle_replacements(path.entry->st);
    if (::unlinkat(path.parent.get(), path.entry->host_name.c_str(), AT_REMOVEDIR) != 0)
        return DosError::AccessDenied;
    s.names.removed(path.parent.get(), path.entry->host_name);
    s.folders.clear();
    drive.attributes->forget(path.relative());
    drive.space->directory_removed();
    return DosError::None;
}

DosError FileSystem::remove_file(std::string_view dos_path) {
    Impl& s = *m_impl;
    if (DosError error = s.fault(Service::Unlink, dos_path); error != DosError::None)
        return error;
    Resolved path;
    if (DosError error = s.resolve(dos_path, &path); error != DosError::None)
        return error;
    if (path.device != Device::None || path.is_directory() || (path.entry && !path.is_file()))
        return DosError::AccessDenied;
    if (!path.entry)
        return DosError::FileNotFound;
    if (s.read_only_drive(path.drive) || s.entry_read_only(path))
        return DosError::AccessDenied;
    if (::unlinkat(path.parent.get(), path.entry->host_name.c_str(), 0) != 0)
        return dos_error_from_host(errno, DosError::AccessDenied);
    DriveState& drive = s.drive_state(path.drive);
    s.names.removed(path.parent.get(), path.entry->host_name);
    drive.attributes->forget(path.relative());
    drive.space->file_resized(static_cast<uint64_t>(path.entry->st.st_size), 0);
    return DosError::None;
}

DosError FileSystem::rename(std::string_view from, std::string_view to) {
    Impl& s = *m_impl;
    if (DosError error = s.fault(Service::Rename, from); error != DosError::None)
        return error;
    Resolved source;
    Resolved target;
    if (DosError error = s.resolve(from, &source); error != DosError::None)
        return error;
    if (DosError error = s.resolve(to, &target); error != DosError::None)
        return error;
    if (source.drive != target.drive)
        return DosError::NotSameDevice;
    if (source.device != Device::None || target.device != Device::None || source.is_root ||
        target.is_root)
        return DosError::AccessDenied;
    if (!source.entry)
        return DosError::FileNotFound;
    if (s.read_only_drive(source.drive) || target.entry ||
        !(source.is_file() || source.is_directory()))
        return DosError::AccessDenied;
    std::string new_name = target.new_host_name();
    if (::renameat2(source.parent.get(), source.entry->host_name.c_str(), target.parent.get(),
                    new_name.c_str(), RENAME_NOREPLACE) != 0)
        return DosError::AccessDenied;
    s.names.forget(source.parent.get());
    s.names.forget(target.parent.get());
    s.folders.clear();
    std::string target_relative =
        target.parent_relative.empty() ? new_name : target.parent_relative + "/" + new_name;
    s.drive_state(source.drive).attributes->moved(source.relative(), target_relative);
    return DosError::None;
}

DosError FileSystem::set_attributes(std::string_view dos_path, uint8_t attributes) {
    Impl& s = *m_impl;
    if (DosError error = s.fault(Service::SetAttributes, dos_path); error != DosError::None)
        return error;
    Resolved path;
    if (DosError error = s.resolve(dos_path, &path); error != DosError::None)
        return error;
    if (path.device != Device::None || path.is_root)
        return DosError::AccessDenied;
    if (!path.entry)
        return DosError::FileNotFound;
    if (!(path.is_file() || path.is_directory()) || s.read_only_drive(path.drive))
        return DosError::AccessDenied;
    UniqueFd fd(s.host.open_beneath(path.parent.get(), path.entry->host_name, O_PATH));
    if (!fd)
        return DosError::AccessDenied;
    uint8_t kept = attributes & (attr::hidden | attr::system | attr::archive);
    if (path.is_directory()) {
        kept |= attributes & attr::read_only;
    } else {
        mode_t mode = path.entry->st.st_mode & 07777;
        mode = (attributes & attr::read_only) ? (mode & ~0222) : (mode | S_IWUSR);
        UniqueFd data(s.host.open_beneath(path.parent.get(), path.entry->host_name, O_RDONLY));
        if (!data || ::fchmod(data.get(), mode) != 0)
            return DosError::AccessDenied;
    }
    if (!s.drive_state(path.drive).attributes->set(fd.get(), path.relative(), kept))
        return DosError::AccessDenied;
    return DosError::None;
}

DosError FileSystem::change_directory(std::string_view dos_path) {
    Impl& s = *m_impl;
    if (DosError error = s.fault(Service::ChangeDir, dos_path); error != DosError::None)
        return error;
    Resolved path;
    if (DosError error = s.resolve(dos_path, &path); error != DosError::None)
        return error;
    if (!path.is_directory() || path.device != Device::None)
        return DosError::PathNotFound;
    s.drive_state(path.drive).current = path.is_root ? std::vector<std::string>() : path.dos_names;
    return DosError::None;
}

std::optional<std::string> FileSystem::current_directory(int drive, DosError* error) {
    Impl& s = *m_impl;
    int index = drive == 0 ? s.current_drive : drive - 1;
    const char letter[3] = {static_cast<char>('A' + std::clamp(index, 0, 25)), ':', '\0'};
    DosError result = s.fault(Service::CurrentDir, letter);
    if (result == DosError::None)
        result = s.check_drive(index);
    if (error)
        *error = result;
    if (result != DosError::None)
        return std::nullopt;
    std::string text{static_cast<char>('A' + index), ':', '\\'};
    const auto& current = s.drive_state(index).current;
    for (size_t i = 0; i < current.size(); ++i) {
        if (i)
            text += '\\';
        text += current[i];
    }
    return text;
}

int FileSystem::current_drive() const {
    return m_impl->current_drive + 1;
}

DosError FileSystem::set_current_drive(int drive) {
    // Selecting a drive never touches its disk, so an empty floppy drive can be selected.
    if (drive < 1 || drive > 26 ||
        m_impl->drives[static_cast<size_t>(drive - 1)].config.kind == base::DriveKind::None)
        return DosError::InvalidDrive;
    m_impl->current_drive = drive - 1;
    return DosError::None;
}

DosError FileSystem::disk_free(int drive, DiskFreeInfo* info) {
    Impl& s = *m_impl;
    int index = drive == 0 ? s.current_drive : drive - 1;
    const char letter[3] = {static_cast<char>('A' + std::clamp(index, 0, 25)), ':', '\0'};
    if (DosError error = s.fault(Service::DiskFree, letter); error != DosError::None)
        return error;
    if (DosError error = s.check_drive(index); error != DosError::None)
        return error;
    if (!s.open_root(index))
        return DosError::NotReady;
    DiskFreeInfo result = s.drive_state(index).space->report();
    if (result.bytes_per_sector == 0)
        return DosError::NotReady;
    if (s.read_only_drive(index))
        result.avail_clusters = 0;
    if (info)
        *info = result;
    return DosError::None;
}

} // namespace dos
