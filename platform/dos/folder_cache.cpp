#include "dos/folder_cache.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace dos {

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

} // namespace dos
