// The file allocation table, held whole in memory as the first copy's bytes: entries read
// and set there, and the sectors that changed written to every copy, the first one first, so
// that the first FAT is never behind the others.
#pragma once

#include "dos/fat/boot_sector.h"
#include "dos/fat/image_device.h"

#include <cstdint>
#include <vector>

namespace dos::fat {

class AllocationTable {
  public:
    AllocationTable(const Layout& layout, std::vector<uint8_t> first_copy);

    uint32_t entry(uint32_t cluster) const;
    void set(uint32_t cluster, uint32_t value);

    uint32_t end_mark() const { return m_kind == FatKind::Fat12 ? 0xFFF : 0xFFFF; }
    bool ends_chain(uint32_t value) const { return value >= (end_mark() & ~7u); }
    bool is_bad(uint32_t value) const { return value == end_mark() - 8; }
    uint32_t free_count() const { return m_free; }

    // A cluster chain as far as it is sound, at most max_clusters long.
    struct Chain {
        enum class End {
            Mark,   // the chain ends with an end mark within max_clusters
            Longer, // it goes on past max_clusters
            Loop,   // it comes back to one of its own clusters
            Broken, // it leads to a free or bad cluster, a reserved value or outside the volume
        };
        std::vector<uint32_t> clusters;
        End end = End::Mark;
    };
    Chain chain(uint32_t first, uint32_t max_clusters) const;

    // Writes every changed sector: to the first FAT, then to each other copy, each run of
    // adjacent sectors in one write (so a FAT12 entry across two sectors is never split).
    bool flush(ImageDevice& device);
    bool changed() const;
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

  private:
    void mark_changed(size_t byte);

    FatKind m_kind;
    uint32_t m_max_cluster;
    uint32_t m_fat_start;
    uint32_t m_fat_count;
    uint32_t m_sectors_per_fat;
    uint32_t m_sector_bytes;
    std::vector<uint8_t> m_bytes;
    std::vector<bool> m_changed; // by sector of one copy
    uint32_t m_free = 0;
    mutable std::vector<uint32_t> m_seen; // by cluster: the walk that last passed it
    mutable uint32_t m_walk = 0;
};

} // namespace dos::fat
