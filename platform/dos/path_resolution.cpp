// DOS paths to entries: drive, current directory, "." and "..", the name rules of the DOS
// version, and then the drive's own lookup of the names.
#include "dos/file_system.h"

#include "base/codepage.h"
#include "dos/file_system_impl.h"

namespace dos {

namespace {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

} // namespace

// Drive, then components: "." dropped, ".." climbing but never above the root, every other
// name checked and formed by the DOS version's rules. Text alone: no folder is looked at, so
// that what a path names can be told before its folders exist.
DosError FileSystem::Impl::name_forms(std::string_view dos_path, int* drive_out,
                                      std::vector<NameForm>* forms, Wildcards wildcards,
                                      DiskNeeded disk) const {
    int drive = current_drive;
    const bool has_drive = dos_path.size() >= 2 && dos_path[1] == ':';
    if (has_drive) {
        char letter = dos_path[0];
        if (letter >= 'a' && letter <= 'z')
            letter = static_cast<char>(letter - 32);
        if (letter < 'A' || letter > 'Z')
            return DosError::InvalidDrive;
        drive = letter - 'A';
        dos_path.remove_prefix(2);
    }
    if (DosError error = check_drive(drive);
        error != DosError::None && (disk == DiskNeeded::Yes || error != DosError::NotReady))
        return error;
    if (!has_drive && dos_path.size() >= 2 && is_separator(dos_path[0]) &&
        is_separator(dos_path[1]))
        return DosError::PathNotFound; // a network path: there is no network
    if (dos_path.find('\0') != std::string_view::npos)
        return DosError::PathNotFound;

    forms->clear();
    if (dos_path.empty() || !is_separator(dos_path[0]))
        for (const auto& name : drives[static_cast<size_t>(drive)].current)
            forms->push_back(NameForm{name, name});
    size_t start = 0;
    while (start <= dos_path.size()) {
        size_t end = start;
        while (end < dos_path.size() && !is_separator(dos_path[end]))
            ++end;
        std::string_view part = dos_path.substr(start, end - start);
        bool last = end >= dos_path.size();
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!forms->empty())
                forms->pop_back();
            continue;
        }
        auto form = normalise_name(part, long_names(), last ? wildcards : Wildcards::Refused);
        if (!form)
            return DosError::PathNotFound;
        forms->push_back(std::move(*form));
    }
    *drive_out = drive;
    return DosError::None;
}

// The drive finds the names; a device name is never a folder on any of them.
DosError FileSystem::Impl::resolve(std::string_view dos_path, Resolved* out, Wildcards wildcards) {
    int drive_index = 0;
    std::vector<NameForm> forms;
    if (DosError error = name_forms(dos_path, &drive_index, &forms, wildcards, DiskNeeded::Yes);
        error != DosError::None)
        return error;
    Device device = Device::None;
    LastName last = LastName::LookUp;
    if (!forms.empty()) {
        device = device_of(forms.back().dos);
        if (device != Device::None || forms.back().dos.find_first_of("*?") != std::string::npos)
            last = LastName::Skip;
    }
    if (DosError error = drive(drive_index).locate(forms, last, out); error != DosError::None)
        return error;
    for (size_t i = 0; i + 1 < forms.size(); ++i)
        if (device_of(forms[i].dos) != Device::None)
            return DosError::PathNotFound;
    out->drive = drive_index;
    out->device = device;
    return DosError::None;
}

std::optional<std::string> FileSystem::full_path(std::string_view dos_path, DosError* error) {
    Resolved path;
    DosError result = m_impl->resolve(dos_path, &path);
    if (error)
        *error = result;
    if (result != DosError::None)
        return std::nullopt;
    std::string text{static_cast<char>('A' + path.drive), ':', '\\'};
    for (size_t i = 0; i < path.dos_names.size(); ++i) {
        if (i)
            text += '\\';
        text += path.dos_names[i];
    }
    return text;
}

std::optional<std::string> FileSystem::full_name(std::string_view dos_path, DosError* error) {
    int drive = 0;
    std::vector<NameForm> forms;
    DosError result =
        m_impl->name_forms(dos_path, &drive, &forms, Wildcards::Refused, Impl::DiskNeeded::No);
    if (error)
        *error = result;
    if (result != DosError::None)
        return std::nullopt;
    std::string text{static_cast<char>('A' + drive), ':', '\\'};
    for (size_t i = 0; i < forms.size(); ++i) {
        if (i)
            text += '\\';
        text += forms[i].dos;
    }
    return text;
}

std::optional<std::string> FileSystem::host_path(std::string_view dos_path, DosError* error) {
    Resolved path;
    DosError result = m_impl->resolve(dos_path, &path);
    if (result == DosError::None && path.device != Device::None)
        result = DosError::AccessDenied;
    // A link named by the last component is no DOS entry: its host path would lead out.
    if (result == DosError::None && path.entry == EntryKind::Other)
        result = DosError::AccessDenied;
    std::optional<std::string> host;
    if (result == DosError::None) {
        host = m_impl->drive(path.drive).host_path(path);
        if (!host)
            result = DosError::AccessDenied;
    }
    if (error)
        *error = result;
    return host;
}

std::optional<EntryInfo> FileSystem::stat(std::string_view dos_path, DosError* error) {
    DosError result = m_impl->fault(Service::Stat, dos_path);
    Resolved path;
    if (result == DosError::None)
        result = m_impl->resolve(dos_path, &path);
    std::optional<EntryInfo> info;
    if (result == DosError::None) {
        if (path.device == Device::Nul) {
            info = EntryInfo{path.last.dos, 0, 0, 0, 0};
        } else if (path.device == Device::Other) {
            result = DosError::AccessDenied;
        } else if (!path.is_root && (!path.entry || path.entry == EntryKind::Other)) {
            // Links and other host oddities are not DOS entries.
            result = path.entry ? DosError::AccessDenied : DosError::FileNotFound;
        } else {
            info = m_impl->drive(path.drive).describe(path);
        }
    }
    if (error)
        *error = result;
    return info;
}

bool FileSystem::exists(std::string_view dos_path) {
    return stat(dos_path, nullptr).has_value();
}

} // namespace dos
