// Where the slots of one directory lie: the fixed root region, or the clusters of a
// sub-directory's chain (as far as it is sound, and at most the 65536 entries DOS allows).
#pragma once

#include "dos/fat/allocation_table.h"
#include "dos/fat/boot_sector.h"

#include <cstdint>
#include <vector>

namespace dos::fat {

constexpr uint32_t root_folder = 0; // the root directory, which has no cluster
constexpr uint32_t max_directory_entries = 65536;

class Directory {
  public:
    Directory(const Layout& layout, const AllocationTable& table, uint32_t first_cluster);

    uint32_t first_cluster() const { return m_first; }
    bool is_root() const { return m_first == root_folder; }
    uint32_t slot_count() const { return m_slots; }
    uint32_t sector_of(uint32_t slot) const;
    uint32_t offset_of(uint32_t slot) const { return (slot * entry_bytes) % m_sector_bytes; }
    // The clusters of a sub-directory, in order; empty for the root.
    const std::vector<uint32_t>& clusters() const { return m_clusters; }
    // False when the chain is broken or loops: nothing may be added to it.
    bool sound() const { return m_sound; }
    // A root directory is fixed; a sub-directory may grow by a cluster up to DOS's limit.
    bool can_grow() const;

  private:
    const Layout& m_layout;
    uint32_t m_first;
    uint32_t m_sector_bytes;
    std::vector<uint32_t> m_clusters;
    uint32_t m_slots = 0;
    bool m_sound = true;
};

} // namespace dos::fat
