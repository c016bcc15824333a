// The space of one drive. A drive with a capacity is a disk of that size, measured in
// clusters as FAT does (every file takes whole clusters, every sub-directory one): the used
// clusters are counted once from the host folder and then kept up to date by the services
// that change sizes. A drive without a capacity reports the host's figures.
#pragma once

#include "dos/file_system.h"

#include <cstdint>
#include <optional>
#include <string>

namespace dos {

struct DiskGeometry {
    uint32_t bytes_per_sector = 512;
    uint32_t sectors_per_cluster = 1;
    uint32_t total_clusters = 0;
    uint64_t cluster_bytes() const { return uint64_t{bytes_per_sector} * sectors_per_cluster; }
};

// The FAT16 layout of a disk of that many bytes: the fewest sectors per cluster (1 to 64)
// that keep it within 65524 clusters; larger disks are clamped to about 2 GB.
DiskGeometry geometry_for(uint64_t total_bytes);

class DriveSpace {
  public:
    DriveSpace(std::optional<uint64_t> capacity, std::string host_folder);

    bool limited() const { return m_capacity.has_value(); }
    DiskFreeInfo report();

    // The largest size a file of current_size may grow to; no limit without a capacity.
    uint64_t max_file_size(uint64_t current_size);
    bool room_for_directory();
    // Counts the used clusters now, before a change the count must not see from the host.
    void count_now() {
        if (limited())
            used_clusters();
    }
    void file_resized(uint64_t old_size, uint64_t new_size);
    void directory_added();
    void directory_removed();

  private:
    uint64_t clusters(uint64_t size) const;
    uint64_t used_clusters();
    uint64_t free_clusters();

    std::optional<uint64_t> m_capacity;
    std::string m_host_folder;
    DiskGeometry m_geometry;
    std::optional<uint64_t> m_used; // counted on first need
};

} // namespace dos
