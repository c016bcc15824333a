// What the host folder drives of one file system share: the lookups they keep, the files
// being written beside their place on any of them, and the names of the temporaries. Two
// drive folders may be links to one host folder, so all of this is kept across drives.
#pragma once

#include "dos/folder_cache.h"
#include "dos/host_access.h"
#include "dos/name_cache.h"

#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace dos {

class HostFolderFile;

// A host file by its identity.
struct HostFileKey {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const HostFileKey&) const = default;
};

class HostFolders {
  public:
    explicit HostFolders(const HostAccess& host) : m_host(host) {}
    HostFolders(const HostFolders&) = delete;
    HostFolders& operator=(const HostFolders&) = delete;

    const HostAccess& host() const { return m_host; }
    NameCache& names() { return m_names; }
    FolderCache& folders() { return m_folders; }

    // ":replace-PID-N" with this session's pid and the next number (temporary_files.h).
    std::string temporary_name();
    // A new file beside the others of parent_fd under a name no DOS path reaches; its host
    // name goes to *name. Fails with errno set.
    UniqueFd create_temporary(int parent_fd, int flags, mode_t mode, std::string* name);

    // The files being written beside their place: any other use of their folder puts them
    // there first, as an emptied file written in place would show.
    void pending_added(HostFolderFile* file) { m_pending.push_back(file); }
    void pending_ended(HostFolderFile* file);
    void settle(int folder_fd);
    void settle(const struct stat& folder);

    // Every open file, so that one written in place tells the others on the same host file
    // (what they read ahead is stale, the size is new), and so that what waits in memory can
    // be written out at once: before the host's free space is told and before a crash.
    void opened(HostFolderFile* file) { m_open.push_back(file); }
    void closed(HostFolderFile* file);
    void written_in_place(const HostFolderFile* by, const HostFileKey& key, uint64_t size);
    void write_out_all();

  private:
    const HostAccess& m_host;
    NameCache m_names;
    FolderCache m_folders;
    std::vector<HostFolderFile*> m_pending;
    std::vector<HostFolderFile*> m_open;
    pid_t m_pid = ::getpid();
    uint64_t m_temporary_counter = 0;
};

} // namespace dos
