// Find first / find next. A search lists its folder once, at find first, keeping the names
// that DOS can see and that match the pattern, in name order so that every run walks a tree
// the same way; each entry is looked at again when find next reaches it, so that entries
// deleted meanwhile are passed over and the attributes are current.
#include "dos/file_system.h"

#include "base/codepage.h"
#include "dos/file_system_impl.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dos {

namespace {

constexpr size_t max_searches = 64; // DOS has no "find close": the oldest are dropped

} // namespace

DosError FileSystem::find_first(std::string_view dos_pattern, uint8_t attributes, EntryInfo* entry,
                                uint32_t* search_id) {
    Impl& s = *m_impl;
    if (DosError error = s.fault(Service::Find, dos_pattern); error != DosError::None)
        return error;
    Resolved path;
    if (DosError error = s.resolve(dos_pattern, &path, Wildcards::Allowed); error != DosError::None)
        return error;
    // There are no volume labels to find.
    if (path.is_root || attributes == attr::volume)
        return DosError::FileNotFound;

    Search search;
    search.pattern = std::string(dos_pattern);
    search.drive = path.drive;
    search.read_only_drive = s.read_only_drive(path.drive);
    search.relative = path.parent_relative;
    search.mask = attributes;
    int list_fd = ::openat(path.parent.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (list_fd < 0)
        return DosError::PathNotFound;
    DIR* dir = ::fdopendir(list_fd);
    if (!dir) {
        ::close(list_fd);
        return DosError::PathNotFound;
    }
    const std::string& pattern = path.last.dos;
    while (dirent* d = ::readdir(dir)) {
        std::string_view host = d->d_name;
        if (host == "." || host == "..")
            continue;
        auto cp = codepage::utf8_to_cp1252(host);
        if (!cp || !is_short_name(*cp))
            continue; // long and unconvertible names have no 8.3 form to report
        std::string name = upper_ascii(*cp);
        if (matches_pattern(pattern, name))
            search.names.emplace_back(std::move(name), std::string(host));
    }
    ::closedir(dir);
    std::sort(search.names.begin(), search.names.end());
    if (!path.parent_relative.empty()) {
        // The folder's own entries come first, as a FAT directory holds them.
        std::vector<std::pair<std::string, std::string>> dots;
        for (const char* dot : {".", ".."})
            if (matches_pattern(pattern, dot))
                dots.emplace_back(dot, dot);
        search.names.insert(search.names.begin(), dots.begin(), dots.end());
    }
    search.folder = std::move(path.parent);

    uint32_t id = s.next_search_id++;
    if (s.next_search_id == 0)
        s.next_search_id = 1;
    if (s.searches.size() >= max_searches)
        s.searches.erase(s.searches.begin());
    s.searches.emplace(id, std::move(search));
    DosError error = find_next(id, entry);
    if (error == DosError::NoMoreFiles)
        return DosError::FileNotFound;
    if (search_id)
        *search_id = id;
    return error;
}

DosError FileSystem::find_next(uint32_t search_id, EntryInfo* entry) {
    Impl& s = *m_impl;
    auto it = s.searches.find(search_id);
    if (DosError error =
            s.fault(Service::Find, it == s.searches.end() ? std::string_view()
                                                          : std::string_view(it->second.pattern));
        error != DosError::None)
        return error;
    if (it == s.searches.end())
        return DosError::NoMoreFiles;
    Search& search = it->second;
    constexpr uint8_t selective = attr::hidden | attr::system | attr::directory;
    while (search.next < search.names.size()) {
        const auto& [dos_name, host_name] = search.names[search.next++];
        struct stat st;
        if (::fstatat(search.folder.get(), host_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        uint8_t bits;
        if (host_name == "." || host_name == "..") {
            bits = attr::directory;
        } else if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
            std::string relative =
                search.relative.empty() ? host_name : search.relative + "/" + host_name;
            bits = s.attributes_of(search.drive, search.folder.get(), host_name, relative, st);
        } else {
            continue; // links and other host entries are not DOS entries
        }
        if ((bits & selective & ~search.mask) != 0)
            continue;
        if (entry)
            *entry = entry_info(dos_name, bits, st);
        return DosError::None;
    }
    s.searches.erase(it);
    return DosError::NoMoreFiles;
}

} // namespace dos
