// Directory entries and directories: make, remove, rename, attributes, the current drive and
// directories, and the free space of a drive.
#include "dos/file_system.h"

#include "dos/file_system_impl.h"

#include <algorithm>

namespace dos {

namespace {

// Compares only the first count components, so it asks whether one path begins with the other.
// With a = {A, B}, b = {A} and count 1 the answer is true. A list shorter than count never
// matches, and that test also keeps the loop's indexing in range.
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
    // Making every level of a target folder before each file mostly meets folders that are
    // there and kept open: one check answers those.
    int drive_index = 0;
    // This shortcut may only end the call with the answer the full path would give: a folder that
    // exists is AccessDenied either way. An error from name_forms is not reported here; the call
    // goes on and resolve judges the name itself.
    std::vector<NameForm> forms;
    if (s.name_forms(dos_path, &drive_index, &forms, Wildcards::Refused, Impl::DiskNeeded::Yes) ==
            DosError::None &&
        std::none_of(forms.begin(), forms.end(),
                     [](const NameForm& form) { return device_of(form.dos) != Device::None; }) &&
        s.drive(drive_index).holds_folder(forms))
        return DosError::AccessDenied;
    Resolved path;
    if (DosError error = s.resolve(dos_path, &path); error != DosError::None)
        return error;
    Drive& drive = s.drive(path.drive);
    // A file or directory already there, a device name and a read-only drive all give the same
    // error, so a caller cannot tell from it that the folder exists.
    if (path.exists() || path.device != Device::None || drive.read_only())
        return DosError::AccessDenied;
    return drive.make_directory(path);
}

DosError FileSystem::remove_directory(std::string_view dos_path) {
    Impl& s = *m_impl;
    if (DosError error = s.fault(Service::RemoveDir, dos_path); error != DosError::None)
        return error;
    Resolved path;
    if (DosError error = s.resolve(dos_path, &path); error != DosError::None)
        return error;
    // A missing path is answered before the drive or its attributes are looked at. A device name
    // is let through, so that it is not reported as a missing path.
    if (!path.exists() && path.device == Device::None)
        return DosError::PathNotFound;
    Drive& drive = s.drive(path.drive);
    if (path.is_root || !path.is_directory() || drive.read_only() || s.entry_read_only(path))
        return DosError::AccessDenied;
    // DOS keeps a drive's current directory alive: it cannot be removed from under it.
    const DriveState& state = s.drives[static_cast<size_t>(path.drive)];
    // Only the current directory of the path's own drive counts. The count is the length of the
    // path being removed, so its parents are protected too: with A\B\C current, removing A\B
    // compares two names and is refused, while A\B\D differs in the third and goes on.
    if (same_names(state.current, path.dos_names, path.dos_names.size()))
        return DosError::CurrentDirectory;
    return drive.remove_directory(path);
}

DosError FileSystem::remove_file(std::string_view dos_path) {
    Impl& s = *m_impl;
    if (DosError error = s.fault(Service::Unlink, dos_path); error != DosError::None)
        return error;
    Resolved path;
    if (DosError error = s.resolve(dos_path, &path); error != DosError::None)
        return error;
    // The last test asks for an entry first, so that a name with nothing behind it falls through
    // to FileNotFound below instead of being refused as something other than a file.
    if (path.device != Device::None || path.is_directory() || (path.entry && !path.is_file()))
        return DosError::AccessDenied;
    if (!path.entry)
        return DosError::FileNotFound;
    Drive& drive = s.drive(path.drive);
    if (drive.read_only() || s.entry_read_only(path))
        return DosError::AccessDenied;
    return drive.remove_file(path);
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
    // The drives are compared before the source is known to exist, so a missing file renamed to
    // another drive gives NotSameDevice and not FileNotFound.
    if (source.drive != target.drive)
        return DosError::NotSameDevice;
    if (source.device != Device::None || target.device != Device::None || source.is_root ||
        target.is_root)
        return DosError::AccessDenied;
    if (!source.entry)
        return DosError::FileNotFound;
    Drive& drive = s.drive(source.drive);
    // An existing target is refused, never replaced. The source's own read-only attribute is not
    // asked about here, unlike in remove_file and remove_directory.
    if (drive.read_only() || target.entry || !(source.is_file() || source.is_directory()))
        return DosError::AccessDenied;
    return drive.rename(source, target);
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
    Drive& drive = s.drive(path.drive);
    // The entry's read-only attribute is deliberately no obstacle in this test: if it were, a
    // read-only entry could never have that attribute cleared through this call.
    if (!(path.is_file() || path.is_directory()) || drive.read_only())
        return DosError::AccessDenied;
    return drive.set_attributes(path, attributes);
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
    // The directory is recorded for the path's drive alone and current_drive stays as it is, so
    // changing to a folder on D: while C: is current shows only once D: is selected or asked
    // about. The root is kept as an empty list, which current_directory relies on.
    s.drives[static_cast<size_t>(path.drive)].current =
        path.is_root ? std::vector<std::string>() : path.dos_names;
    return DosError::None;
}

std::optional<std::string> FileSystem::current_directory(int drive, DosError* error) {
    Impl& s = *m_impl;
    int index = drive == 0 ? s.current_drive : drive - 1;
    // The clamp serves only the letter handed to fault. The unclamped index goes to check_drive:
    // drive 30 gives index 29, is named Z: here, and is still judged as 29.
    const char letter[3] = {static_cast<char>('A' + std::clamp(index, 0, 25)), ':', '\0'};
    DosError result = s.fault(Service::CurrentDir, letter);
    if (result == DosError::None)
        result = s.check_drive(index);
    if (error)
        *error = result;
    if (result != DosError::None)
        return std::nullopt;
    std::string text{static_cast<char>('A' + index), ':', '\\'};
    const auto& current = s.drives[static_cast<size_t>(index)].current;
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
        m_impl->machine.drives[static_cast<size_t>(drive - 1)].kind == base::DriveKind::None)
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
    Drive& disk = s.drive(index);
    DiskFreeInfo result;
    if (DosError error = disk.free_space(&result); error != DosError::None)
        return error;
    // Nothing can be written to the CD.
    if (disk.read_only())
        result.avail_clusters = 0;
    // The caller's structure is written only on success, and a null info turns the call into a
    // mere check of the drive.
    if (info)
        *info = result;
    return DosError::None;
}

} // namespace dos
