// Find first / find next. A search takes its folder's matching names from the drive once, at
// find first; each entry is looked at again when find next reaches it, so that entries deleted
// meanwhile are passed over and the attributes are current.
#include "dos/file_system.h"

#include "base/codepage.h"
#include "dos/file_system_impl.h"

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
    search.mask = attributes;
    DosError error = DosError::None;
    search.listing = s.drive(path.drive).list(path, path.last.dos, &error);
    if (!search.listing)
        return error;

    uint32_t id = s.next_search_id++;
    if (s.next_search_id == 0)
        s.next_search_id = 1;
    if (s.searches.size() >= max_searches)
        s.searches.erase(s.searches.begin());
    s.searches.emplace(id, std::move(search));
    error = find_next(id, entry);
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
    // Ordinary files are always found; these only when the mask names them.
    constexpr uint8_t selective = attr::hidden | attr::system | attr::directory;
    while (search.next < search.listing->size()) {
        std::optional<EntryInfo> found = search.listing->entry(search.next++);
        if (!found || (found->attributes & selective & ~search.mask) != 0)
            continue;
        if (entry)
            *entry = std::move(*found);
        return DosError::None;
    }
    s.searches.erase(it);
    return DosError::NoMoreFiles;
}

} // namespace dos
