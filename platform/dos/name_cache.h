// Case-insensitive lookup of names in host folders. A lookup tries the exact name and its
// upper-case form with one stat each; only when both miss does it read the folder, and the
// folder's names are then kept, keyed by the folder's identity and checked against its
// modification time, so that repeated misses never rescan it. After a miss, the next lookup
// in that folder asks the kept listing first, so that a run of new names costs one call each.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unordered_map>

namespace dos {

struct HostEntry {
    std::string host_name; // UTF-8, as the host folder holds it
    struct stat st {};
};

class NameCache {
  public:
    // Finds the entry of dir_fd (an open directory, O_PATH will do) whose name equals the
    // cp1252 name apart from the case of ASCII letters. typed is tried first, then the
    // upper-case form, then the folder's listing.
    std::optional<HostEntry> find(int dir_fd, std::string_view typed_cp1252,
                                  std::string_view upper_cp1252);

    // Forgets what is known of a folder after the platform changed it.
    void forget(int dir_fd);
    // The platform itself has just made or removed host_name in dir_fd, right after a lookup
    // there: a listing that was current stays current, so that filling a folder one new file
    // at a time does not read it again for every name.
    void added(int dir_fd, const std::string& host_name);
    void removed(int dir_fd, const std::string& host_name);
    void clear() { m_folders.clear(); }

    // How many folder listings were read; the tests use it to see that lookups do not rescan.
    uint64_t scans() const { return m_scans; }

  private:
    struct Key {
        dev_t dev;
        ino_t ino;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const {
            return std::hash<uint64_t>()(static_cast<uint64_t>(key.ino) * 31 +
                                         static_cast<uint64_t>(key.dev));
        }
    };
    struct Folder {
        timespec mtime{};
        std::unordered_map<std::string, std::string> by_upper_name; // cp1252 upper → host
    };
    static constexpr size_t max_folders = 256;

    Folder* listing(int dir_fd, const struct stat& dir_stat);
    // The folder's listing, its time moved on to the folder's own; null when none is kept.
    Folder* kept_listing(int dir_fd);

    std::unordered_map<Key, Folder, KeyHash> m_folders;
    // The folder whose listing the latest lookup checked against the folder's time, if it
    // went that far: only such a listing is known to be whole when the platform changes it.
    std::optional<Key> m_checked;
    // The folder of the latest lookup, if it missed there by the listing; a name that is
    // not in that listing is answered from it first (a descriptor is checked to be that
    // folder still).
    struct Missed {
        int fd;
        Key key;
    };
    std::optional<Missed> m_missed;
    uint64_t m_scans = 0;
};

} // namespace dos
