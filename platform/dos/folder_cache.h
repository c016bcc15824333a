// The folders that paths on host folder drives went through lately, held open, so that a run
// of paths in one folder does not open every folder on the way again for each.
#pragma once

#include "dos/host_access.h"

#include <map>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace dos {

// A folder held open, by one resolution alone or shared with the folder cache.
class FolderFd {
  public:
    FolderFd() = default;
    FolderFd(UniqueFd fd) : m_fd(std::make_shared<UniqueFd>(std::move(fd))) {}
    int get() const { return m_fd ? m_fd->get() : -1; }
    explicit operator bool() const { return get() >= 0; }

  private:
    std::shared_ptr<UniqueFd> m_fd;
};

// Folders by drive and DOS names. An entry is used only while the host still has that very
// folder at that place.
class FolderCache {
  public:
    struct Folder {
        FolderFd fd;
        std::string relative;               // host path below the drive folder
        std::vector<std::string> dos_names; // as a resolution reports them
        dev_t dev = 0;
        ino_t ino = 0;
    };
    // The folder of key, checked against the host through root_fd; null when unknown.
    const Folder* find(const std::string& key, int root_fd);
    void store(std::string key, Folder folder);
    void clear() { m_folders.clear(); }

  private:
    static constexpr size_t max_folders = 64;
    std::map<std::string, Folder> m_folders;
};

} // namespace dos
