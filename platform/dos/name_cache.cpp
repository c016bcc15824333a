/*
 * Finds a host entry for a DOS name whatever its case, trying the exact spellings first and then a
 * listing of the folder keyed by upper-case name. Listings are kept by device and inode and hold
 * as long as the folder's modification time is unchanged. After the drive changes a folder itself,
 * added and removed correct the kept listing, but only if the last find compared it with the host;
 * otherwise it is dropped.
 */
#include "dos/name_cache.h"

#include "base/codepage.h"
#include "dos/dos_name.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace dos {

namespace {

// Takes only a plain name inside the folder, so a slash or a dot name cannot lead out of it. A
// link is reported itself, not its target.
bool stat_entry(int dir_fd, const std::string& host_name, HostEntry* out) {
    if (host_name.empty() || host_name.find('/') != std::string::npos || host_name == "." ||
        host_name == "..")
        return false;
    struct stat st;
    if (::fstatat(dir_fd, host_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    out->host_name = host_name;
    out->st = st;
    return true;
}

} // namespace

std::optional<HostEntry> NameCache::find(int dir_fd, std::string_view typed_cp1252,
                                         std::string_view upper_cp1252) {
    m_checked.reset();
    // Right after a miss in this folder the next name is most likely new as well: the kept
    // listing, checked against the folder's time, tells that with one call instead of two.
    if (m_missed && m_missed->fd == dir_fd) {
        struct stat dir_stat;
        if (::fstat(dir_fd, &dir_stat) == 0) {
            // The descriptor number may have been reused for another folder since the miss, so the
            // identity is compared too.
            const Key key{dir_stat.st_dev, dir_stat.st_ino};
            auto it = m_folders.find(key);
            if (key == m_missed->key && it != m_folders.end() &&
                it->second.mtime.tv_sec == dir_stat.st_mtim.tv_sec &&
                it->second.mtime.tv_nsec == dir_stat.st_mtim.tv_nsec &&
                !it->second.by_upper_name.contains(upper_ascii(upper_cp1252))) {
                m_checked = key;
                return std::nullopt;
            }
        }
        m_missed.reset();
    }
    HostEntry entry;
    std::string typed = codepage::cp1252_to_utf8(typed_cp1252);
    if (stat_entry(dir_fd, typed, &entry))
        return entry;
    std::string upper = codepage::cp1252_to_utf8(upper_cp1252);
    if (upper != typed && stat_entry(dir_fd, upper, &entry))
        return entry;

    // Taken before the folder is read: a change during the reading then leaves an older time in
    // the listing, and the next comparison has it read again.
    struct stat dir_stat;
    if (::fstat(dir_fd, &dir_stat) != 0)
        return std::nullopt;
    Folder* folder = listing(dir_fd, dir_stat);
    if (!folder)
        return std::nullopt;
    auto it = folder->by_upper_name.find(upper_ascii(upper_cp1252));
    if (it == folder->by_upper_name.end()) {
        m_missed = Missed{dir_fd, Key{dir_stat.st_dev, dir_stat.st_ino}};
        return std::nullopt;
    }
    if (stat_entry(dir_fd, it->second, &entry))
        return entry;
    // The name went away behind our back: read the folder again next time.
    m_folders.erase(Key{dir_stat.st_dev, dir_stat.st_ino});
    return std::nullopt;
}

NameCache::Folder* NameCache::listing(int dir_fd, const struct stat& dir_stat) {
    Key key{dir_stat.st_dev, dir_stat.st_ino};
    auto it = m_folders.find(key);
    if (it != m_folders.end() && it->second.mtime.tv_sec == dir_stat.st_mtim.tv_sec &&
        it->second.mtime.tv_nsec == dir_stat.st_mtim.tv_nsec) {
        m_checked = key;
        return &it->second;
    }

    // A descriptor of its own, since closedir closes it while dir_fd stays the caller's.
    int list_fd = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (list_fd < 0)
        return nullptr;
    DIR* dir = ::fdopendir(list_fd);
    if (!dir) {
        ::close(list_fd);
        return nullptr;
    }
    ++m_scans;
    // This empties the whole cache, so Folder pointers returned earlier are no longer valid.
    if (m_folders.size() >= max_folders)
        m_folders.clear();
    Folder& folder = m_folders[key];
    folder.by_upper_name.clear();
    folder.mtime = dir_stat.st_mtim;
    while (dirent* d = ::readdir(dir)) {
        std::string_view host = d->d_name;
        if (host == "." || host == "..")
            continue;
        auto cp = codepage::utf8_to_cp1252(host);
        if (!cp || is_unreachable_name(*cp))
            continue;
        // Of host names that differ only in case the first one read stays: a.txt and A.TXT both
        // have the key A.TXT.
        folder.by_upper_name.emplace(upper_ascii(*cp), std::string(host));
    }
    ::closedir(dir);
    m_checked = key;
    return &folder;
}

NameCache::Folder* NameCache::kept_listing(int dir_fd) {
    struct stat dir_stat;
    if (::fstat(dir_fd, &dir_stat) != 0)
        return nullptr;
    const Key key{dir_stat.st_dev, dir_stat.st_ino};
    auto it = m_folders.find(key);
    if (it == m_folders.end())
        return nullptr;
    if (m_checked != key) {
        m_folders.erase(it); // it may have missed a change made on the host meanwhile
        return nullptr;
    }
    // The drive's own change moved the folder's time; taking the new one over saves a rescan at
    // the next lookup.
    it->second.mtime = dir_stat.st_mtim;
    return &it->second;
}

// To be called after the change on the host, so that kept_listing picks up the folder's new time.
void NameCache::added(int dir_fd, const std::string& host_name) {
    Folder* folder = kept_listing(dir_fd);
    if (!folder)
        return;
    auto cp = codepage::utf8_to_cp1252(host_name);
    if (cp && !is_unreachable_name(*cp))
        folder->by_upper_name.insert_or_assign(upper_ascii(*cp), host_name);
}

void NameCache::removed(int dir_fd, const std::string& host_name) {
    Folder* folder = kept_listing(dir_fd);
    if (!folder)
        return;
    if (auto cp = codepage::utf8_to_cp1252(host_name))
        folder->by_upper_name.erase(upper_ascii(*cp));
}

void NameCache::forget(int dir_fd) {
    struct stat dir_stat;
    if (::fstat(dir_fd, &dir_stat) == 0)
        m_folders.erase(Key{dir_stat.st_dev, dir_stat.st_ino});
}

} // namespace dos
