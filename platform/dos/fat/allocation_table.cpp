/*
 * Reads and changes FAT12 and FAT16 entries in a memory image of one FAT, and follows cluster
 * chains through it. A change by set also updates the free count and marks the sectors it touched;
 * nothing reaches the disk until flush writes the marked sectors to each copy. A chain walk leaves
 * the entries alone but stamps clusters in shared scratch state, so two walks on one table must
 * not run at the same time, although chain is const.
 */
#include "dos/fat/allocation_table.h"

#include <algorithm>

namespace dos::fat {

AllocationTable::AllocationTable(const Layout& layout, std::vector<uint8_t> first_copy)
    : m_kind(layout.kind), m_max_cluster(layout.max_cluster()), m_fat_start(layout.fat_start()),
      m_fat_count(layout.fat_count), m_sectors_per_fat(layout.sectors_per_fat),
      m_sector_bytes(layout.bytes_per_sector), m_bytes(std::move(first_copy)),
      m_changed(layout.sectors_per_fat), m_seen(size_t{layout.max_cluster()} + 1) {
    for (uint32_t cluster = 2; cluster <= m_max_cluster; ++cluster)
        if (entry(cluster) == 0)
            ++m_free;
}

// There is no range check here: the cluster must be at most m_max_cluster. FAT12 packs two entries
// into three bytes, so clusters 4 and 5 start at bytes 6 and 7; the even one is the low 12 bits of
// its byte pair, the odd one the high 12.
uint32_t AllocationTable::entry(uint32_t cluster) const {
    if (m_kind == FatKind::Fat16)
        return uint32_t{m_bytes[size_t{cluster} * 2]} | uint32_t{m_bytes[size_t{cluster} * 2 + 1]}
                                                            << 8;
    const size_t at = size_t{cluster} + cluster / 2;
    const uint32_t pair = uint32_t{m_bytes[at]} | uint32_t{m_bytes[at + 1]} << 8;
    return cluster & 1 ? pair >> 4 : pair & 0xFFF;
}

void AllocationTable::set(uint32_t cluster, uint32_t value) {
    if (cluster < 2 || cluster > m_max_cluster)
        return;
    const uint32_t old = entry(cluster);
    if (old == value)
        return;
    if (m_kind == FatKind::Fat16) {
        const size_t at = size_t{cluster} * 2;
        m_bytes[at] = static_cast<uint8_t>(value);
        m_bytes[at + 1] = static_cast<uint8_t>(value >> 8);
        mark_changed(at);
    } else {
        const size_t at = size_t{cluster} + cluster / 2;
        // Without the mask, high bits of the value would spill into the neighbour's half of the
        // shared byte.
        value &= 0xFFF;
        if (cluster & 1) {
            m_bytes[at] = static_cast<uint8_t>((m_bytes[at] & 0x0F) | (value << 4));
            m_bytes[at + 1] = static_cast<uint8_t>(value >> 4);
        } else {
            m_bytes[at] = static_cast<uint8_t>(value);
            m_bytes[at + 1] = static_cast<uint8_t>((m_bytes[at + 1] & 0xF0) | (value >> 8));
        }
        // The two bytes may lie in different sectors: with 512-byte sectors, cluster 341 takes
        // bytes 511 and 512.
        mark_changed(at);
        mark_changed(at + 1);
    }
    if (old == 0)
        --m_free;
    else if (value == 0)
        ++m_free;
}

void AllocationTable::mark_changed(size_t byte) {
    m_changed[byte / m_sector_bytes] = true;
}

AllocationTable::Chain AllocationTable::chain(uint32_t first, uint32_t max_clusters) const {
    Chain chain;
    if (++m_walk == 0) { // the stamps wrapped: start them again
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_walk = 1;
    }
    uint32_t cluster = first;
    while (true) {
        // This also catches free and bad entries: cluster numbers end at 65525 (0xFFF5) at most,
        // below the bad mark 0xFFF7.
        if (cluster < 2 || cluster > m_max_cluster) {
            chain.end = Chain::End::Broken;
            return chain;
        }
        if (m_seen[cluster] == m_walk) {
            chain.end = Chain::End::Loop;
            return chain;
        }
        // Tested after the loop check, so a chain that closes on itself exactly at the limit is a
        // Loop, not Longer.
        if (chain.clusters.size() == max_clusters) {
            chain.end = Chain::End::Longer;
            return chain;
        }
        m_seen[cluster] = m_walk;
        chain.clusters.push_back(cluster);
        const uint32_t next = entry(cluster);
        if (ends_chain(next)) {
            chain.end = Chain::End::Mark;
            return chain;
        }
        cluster = next;
    }
}

bool AllocationTable::changed() const {
    return std::find(m_changed.begin(), m_changed.end(), true) != m_changed.end();
}

bool AllocationTable::flush(ImageDevice& device) {
    for (uint32_t copy = 0; copy < m_fat_count; ++copy) {
        uint32_t sector = 0;
        while (sector < m_sectors_per_fat) {
            if (!m_changed[sector]) {
                ++sector;
                continue;
            }
            uint32_t run = 1;
            while (sector + run < m_sectors_per_fat && m_changed[sector + run])
                ++run;
            if (!device.write(m_fat_start + copy * m_sectors_per_fat + sector, run,
                              m_bytes.data() + size_t{sector} * m_sector_bytes))
                return false;
            sector += run;
        }
    }
    // The marks are cleared only once every copy is written, so after a failure the next flush
    // writes all of these sectors again.
    std::fill(m_changed.begin(), m_changed.end(), false);
    return true;
}

} // namespace dos::fat
