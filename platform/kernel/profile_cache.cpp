/*
 * Keeps parsed profile files by upper-case path and parses one again only when the file system
 * reports it changed. A caller may edit the profile that file() returns, but must then call
 * written() after saving it or forget() if saving failed.
 */
#include "kernel/profile_cache.h"

#include "kernel/ansi_text.h"

#include <algorithm>

namespace kernel {

ProfileCache::Entry* ProfileCache::find(const std::string& path) {
    const std::string key = ansi_upper(path);
    for (Entry& entry : m_entries)
        if (entry.key == key)
            return &entry;
    return nullptr;
}

profile::ParsedProfile& ProfileCache::file(dos::FileSystem& fs, const std::string& path,
                                           int* error) {
    Entry* entry = find(path);
    if (!entry) {
        // When full, the entry with the lowest use stamp goes, so a reference from an earlier call
        // may dangle.
        if (m_entries.size() >= max_files)
            m_entries.erase(
                std::min_element(m_entries.begin(), m_entries.end(),
                                 [](const Entry& a, const Entry& b) { return a.used < b.used; }));
        m_entries.push_back(Entry{ansi_upper(path), std::nullopt, {}, 0});
        entry = &m_entries.back();
    }
    entry->used = ++m_clock;
    dos::WholeFile read = fs.read_file_unless(path, entry->identity);
    *error = read.error;
    if (read.unchanged)
        return entry->profile;
    if (read.error == 0)
        ++m_reads;
    // After a failed read no identity is kept, so the next call has none to match against.
    entry->identity = read.error == 0 ? read.identity : std::nullopt;
    entry->profile = profile::ParsedProfile(std::move(read.bytes));
    return entry->profile;
}

void ProfileCache::written(const std::string& path,
                           const std::optional<dos::FileIdentity>& identity) {
    if (Entry* entry = find(path))
        entry->identity = identity;
}

void ProfileCache::forget(const std::string& path) {
    if (Entry* entry = find(path)) {
        entry->identity.reset();
        entry->profile = profile::ParsedProfile();
    }
}

} // namespace kernel
