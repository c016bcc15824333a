/*
 * Turns a slot number into a sector, for the fixed root region or for a cluster chain that is read
 * once at construction, so that a chain changed later needs a new Directory.
 */
#include "dos/fat/directory.h"

namespace dos::fat {

Directory::Directory(const Layout& layout, const AllocationTable& table, uint32_t first_cluster)
    : m_layout(layout), m_first(first_cluster), m_sector_bytes(layout.bytes_per_sector) {
    if (is_root()) {
        m_slots = layout.root_entries;
        return;
    }
    const uint32_t per_cluster = layout.cluster_bytes() / entry_bytes;
    const uint32_t max_clusters = (max_directory_entries + per_cluster - 1) / per_cluster;
    AllocationTable::Chain chain = table.chain(first_cluster, max_clusters);
    // A chain longer than the limit counts as unsound too, since only an end mark within it will
    // do.
    m_sound = chain.end == AllocationTable::Chain::End::Mark;
    m_clusters = std::move(chain.clusters);
    m_slots = static_cast<uint32_t>(m_clusters.size()) * per_cluster;
    if (m_slots > max_directory_entries)
        m_slots = max_directory_entries;
}

// The slot must be below slot_count, or the index runs past m_clusters.
uint32_t Directory::sector_of(uint32_t slot) const {
    const uint32_t byte = slot * entry_bytes;
    if (is_root())
        return m_layout.root_start() + byte / m_sector_bytes;
    const uint32_t cluster = m_clusters[byte / m_layout.cluster_bytes()];
    return m_layout.cluster_sector(cluster) + (byte % m_layout.cluster_bytes()) / m_sector_bytes;
}

bool Directory::can_grow() const {
    return !is_root() && m_sound &&
           (m_slots + m_layout.cluster_bytes() / entry_bytes) <= max_directory_entries;
}

} // namespace dos::fat
