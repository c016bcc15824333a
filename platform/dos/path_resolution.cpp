// DOS paths to host entries: drive, current directory, "." and "..", the name rules of the
// DOS version, and a case-insensitive walk that opens one folder at a time beneath the drive.
#include "dos/file_system.h"

#include "base/codepage.h"
#include "dos/file_system_impl.h"

#include <fcntl.h>
#include <sys/stat.h>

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

// The folders on the way are looked up case-insensitively and opened one at a time beneath
// the drive folder.
DosError FileSystem::Impl::resolve(std::string_view dos_path, Resolved* out, Wildcards wildcards) {
    int drive = 0;
    std::vector<NameForm> forms;
    if (DosError error = name_forms(dos_path, &drive, &forms, wildcards, DiskNeeded::Yes);
        error != DosError::None)
        return error;

    Resolved result;
    result.drive = drive;
    // The folder of the last component, from the cache when the host still has it there; a
    // drive folder removed meanwhile fails that check too, so only a miss checks the root.
    std::string folder_key;
    size_t first = 0;
    const FolderCache::Folder* kept = nullptr;
    if (forms.size() > 1) {
        folder_key.push_back(static_cast<char>('A' + drive));
        for (size_t i = 0; i + 1 < forms.size(); ++i) {
            folder_key += '\\';
            folder_key += forms[i].dos;
        }
        if (const FolderFd& root = drive_state(drive).root)
            kept = folders.find(folder_key, root.get());
    }
    if (kept) {
        result.parent = kept->fd;
        result.parent_relative = kept->relative;
        result.dos_names = kept->dos_names;
        first = forms.size() - 1;
    } else {
        result.parent = root_folder(drive);
        if (!result.parent)
            return DosError::NotReady; // the drive folder itself is missing
        if (forms.empty()) {
            result.is_root = true;
            *out = std::move(result);
            return DosError::None;
        }
    }
    ino_t folder_ino = 0;
    dev_t folder_dev = 0;
    for (size_t i = first; i + 1 < forms.size(); ++i) {
        if (device_of(forms[i].dos) != Device::None)
            return DosError::PathNotFound;
        auto entry = names.find(result.parent.get(), forms[i].typed, forms[i].dos);
        if (!entry || !S_ISDIR(entry->st.st_mode))
            return DosError::PathNotFound;
        UniqueFd child(
            host.open_beneath(result.parent.get(), entry->host_name, O_PATH | O_DIRECTORY));
        struct stat held;
        if (!child || ::fstat(child.get(), &held) != 0)
            return DosError::PathNotFound;
        result.parent = std::move(child);
        result.parent_relative = result.parent_relative.empty()
                                     ? entry->host_name
                                     : result.parent_relative + "/" + entry->host_name;
        result.dos_names.push_back(dos_name_of_host(entry->host_name, forms[i]));
        folder_ino = held.st_ino;
        folder_dev = held.st_dev;
    }
    if (first == 0 && forms.size() > 1)
        folders.store(std::move(folder_key),
                      FolderCache::Folder{result.parent, result.parent_relative, result.dos_names,
                                          folder_dev, folder_ino});
    settle_replacements(result.parent.get());
    result.last = forms.back();
    result.device = device_of(result.last.dos);
    bool pattern = result.last.dos.find_first_of("*?") != std::string::npos;
    if (result.device == Device::None && !pattern)
        result.entry = names.find(result.parent.get(), result.last.typed, result.last.dos);
    result.dos_names.push_back(result.entry ? dos_name_of_host(result.entry->host_name, result.last)
                                            : result.last.dos);
    *out = std::move(result);
    return DosError::None;
}

const FolderCache::Folder* FolderCache::find(const std::string& key, int root_fd) {
    auto it = m_folders.find(key);
    if (it == m_folders.end())
        return nullptr;
    // Still that folder at that place: the identity is the held folder's own, which cannot
    // pass to another folder while it is held, so a match also means it was not removed.
    struct stat here;
    if (::fstatat(root_fd, it->second.relative.c_str(), &here, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISDIR(here.st_mode) || here.st_ino != it->second.ino || here.st_dev != it->second.dev) {
        m_folders.erase(it);
        return nullptr;
    }
    return &it->second;
}

void FolderCache::store(std::string key, Folder folder) {
    if (m_folders.size() >= max_folders)
        m_folders.clear();
    m_folders.insert_or_assign(std::move(key), std::move(folder));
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
    if (result == DosError::None && path.entry &&
        !(S_ISREG(path.entry->st.st_mode) || S_ISDIR(path.entry->st.st_mode)))
        result = DosError::AccessDenied;
    if (error)
        *error = result;
    if (result != DosError::None)
        return std::nullopt;
    std::string host = m_impl->drive_state(path.drive).config.host_folder;
    if (!path.is_root)
        host += "/" + path.relative();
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
        } else if (path.is_root) {
            struct stat st;
            ::fstat(path.parent.get(), &st);
            info = entry_info("", attr::directory, st);
        } else if (!path.entry ||
                   !(S_ISREG(path.entry->st.st_mode) || S_ISDIR(path.entry->st.st_mode))) {
            // Links and other host oddities are not DOS entries.
            result = path.entry ? DosError::AccessDenied : DosError::FileNotFound;
        } else {
            info = entry_info(path.dos_names.back(),
                              m_impl->attributes_of(path.drive, path.parent.get(),
                                                    path.entry->host_name, path.relative(),
                                                    path.entry->st),
                              path.entry->st);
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
