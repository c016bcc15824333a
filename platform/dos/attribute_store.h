// Where the DOS attribute bits that a host file system cannot express are kept: hidden,
// system and archive for files, and those with read-only for directories (a file's read-only
// bit is its host write permission). File servers keep them in the extended attribute
// user.DOSATTRIB as hex text; where the host refuses extended attributes, a side file per
// drive outside the drive folder holds them instead.
#pragma once

#include "dos/file_system.h"
#include "dos/host_access.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace dos {

class DriveAttributes {
  public:
    // The side file, when needed, is machine_root/.dosattrib/<letter>, reached through host
    // so that no link on its way is followed.
    DriveAttributes(AttributeStore mode, const HostAccess& host, std::string machine_root,
                    char letter);

    // fd: the entry itself (O_PATH will do); relative: its host path below the drive folder.
    uint8_t get(int fd, const std::string& relative);
    // The same for the entry host_name (one component, no link) of an open folder, without
    // opening the entry itself: a search asks this of every name it reports.
    uint8_t get_entry(int dir_fd, const std::string& host_name, const std::string& relative);
    bool set(int fd, const std::string& relative, uint8_t bits);
    // The entry is gone or moved (a directory's entries move with it).
    void forget(const std::string& relative);
    void moved(const std::string& from, const std::string& to);

    bool uses_side_file() const { return m_mode == AttributeStore::SideFile; }

    // Removes the temporaries that a session ended abruptly left beside the side files of
    // the machine machine_root.
    static void remove_stale_temporaries(const HostAccess& host, const std::string& machine_root);

  private:
    // read_value reads the extended attribute as getxattr does.
    uint8_t read_bits(const std::function<ssize_t(char*, size_t)>& read_value,
                      const std::string& relative);
    void load_side_file();
    bool save_side_file();
    enum class MakeFolder { No, Yes };
    // DIR/.dosattrib held open, none when it is missing or a link.
    UniqueFd side_folder(MakeFolder make) const;

    AttributeStore m_mode;
    const HostAccess& m_host;
    std::string m_machine_root;
    std::string m_letter;
    uint64_t m_serial = 0; // the side file's temporaries
    bool m_loaded = false;
    std::map<std::string, uint8_t> m_side; // relative host path → bits
};

} // namespace dos
