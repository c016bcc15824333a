/*
 * Walks the folder tree from the root and sorts what it meets into trims, lost clusters and
 * damage, changing nothing on the image itself. Folders wait on a stack; each one taken off claims
 * its own chain in a shared ownership map, then its slots send sub-folders back to the stack and
 * files to a size check that claims their clusters in the same map. The sweep for lost clusters
 * reads that map, so it must come after the stack is empty.
 */
#include "dos/fat/volume_check.h"

#include "dos/fat/directory.h"
#include "dos/fat/directory_entry.h"

#include <utility>

namespace dos::fat {

namespace {

constexpr size_t max_damage_reports = 16;

// Serves for a single run, as run moves the findings out. The ownership map is indexed by the
// cluster number itself, hence one element more than the highest number.
class Checker {
  public:
    Checker(const Layout& layout, const AllocationTable& table, ImageDevice& device)
        : m_layout(layout), m_table(table), m_device(device),
          m_owned(size_t{layout.max_cluster()} + 1) {}

    CheckFindings run() {
        // Each folder is queued once it is found and walked once its chain is owned, so a
        // folder met twice (inside itself, or in two places) is damage, never walked again.
        std::vector<std::pair<uint32_t, std::string>> folders{{root_folder, ""}};
        while (!folders.empty()) {
            auto [first, path] = std::move(folders.back());
            folders.pop_back();
            walk_folder(first, path, &folders);
        }
        // Data clusters are numbered from 2. Clusters marked bad are not free either, but no file
        // lost them, so they are left out.
        for (uint32_t cluster = 2; cluster <= m_layout.max_cluster(); ++cluster) {
            const uint32_t value = m_table.entry(cluster);
            if (!m_owned[cluster] && value != 0 && !m_table.is_bad(value))
                m_findings.lost.push_back(cluster);
        }
        return std::move(m_findings);
    }

  private:
    void damage(const std::string& path, const std::string& what) {
        if (m_findings.damage.size() < max_damage_reports)
            m_findings.damage.push_back((path.empty() ? "\\" : path) + ": " + what);
    }

    // Marks clusters as owned; false when one is owned already.
    bool own(const std::vector<uint32_t>& clusters) {
        bool alone = true;
        for (uint32_t cluster : clusters) {
            // Marking goes on past a clash, so the rest of the chain does not turn up as lost as
            // well.
            if (m_owned[cluster])
                alone = false;
            m_owned[cluster] = true;
        }
        return alone;
    }

    void walk_folder(uint32_t first, const std::string& path,
                     std::vector<std::pair<uint32_t, std::string>>* folders) {
        const Directory dir(m_layout, m_table, first);
        if (!dir.is_root()) {
            // A broken chain is reported, yet its slots are still walked as far as it goes, so
            // that the files found there claim their clusters.
            if (!dir.sound())
                damage(path, "its folder's cluster chain is broken or loops");
            if (!own(dir.clusters())) {
                damage(path, "its folder shares clusters with another entry, or lies inside "
                             "itself");
                return;
            }
        }
        for (uint32_t slot = 0; slot < dir.slot_count(); ++slot) {
            const uint8_t* sector = m_device.sector(dir.sector_of(slot));
            if (!sector) {
                damage(path, "its folder cannot be read");
                return;
            }
            const DirectoryEntry entry(sector + dir.offset_of(slot));
            if (entry.is_end())
                return;
            if (!entry.is_file_or_folder() || entry.is_dot())
                continue;
            const std::string name = path + "\\" + display_name(entry.name());
            if (entry.is_directory())
                queue_folder(entry, name, folders);
            else
                check_file(entry, first, slot, name);
        }
    }

    void queue_folder(const DirectoryEntry& entry, const std::string& name,
                      std::vector<std::pair<uint32_t, std::string>>* folders) {
        const uint32_t cluster = entry.first_cluster();
        if (!m_layout.valid_cluster(cluster)) {
            damage(name, "a folder without a valid cluster");
            return;
        }
        // This catches a cluster owned so far. Two entries naming a folder still on the stack are
        // both queued, and own stops the second when it is taken off.
        if (m_owned[cluster]) {
            damage(name, "a folder in two places, or inside itself");
            return;
        }
        folders->emplace_back(cluster, name);
    }

    void check_file(const DirectoryEntry& entry, uint32_t folder, uint32_t slot,
                    const std::string& name) {
        const uint32_t cluster = entry.first_cluster();
        const uint64_t cluster_bytes = m_layout.cluster_bytes();
        // Rounded up to whole clusters: with 2048-byte clusters, 4097 bytes need (4097 + 2047) /
        // 2048 = 3. The sum is made in 64 bits so that a size near 4 GiB cannot wrap.
        const uint32_t needed =
            static_cast<uint32_t>((uint64_t{entry.size()} + cluster_bytes - 1) / cluster_bytes);
        // An empty file claims nothing: clusters its entry still names are left for the sweep, and
        // the trim with keep 0 clears the entry.
        if (needed == 0) {
            if (cluster != 0)
                m_findings.trims.push_back({folder, slot, 0, 0});
            return;
        }
        if (!m_layout.valid_cluster(cluster)) {
            damage(name, std::to_string(entry.size()) + " bytes without a valid cluster");
            return;
        }
        const AllocationTable::Chain chain = m_table.chain(cluster, needed);
        if (!own(chain.clusters))
            damage(name, "its clusters belong to another chain too");
        using End = AllocationTable::Chain::End;
        if (chain.clusters.size() < needed || chain.end == End::Loop || chain.end == End::Broken) {
            damage(name, std::to_string(entry.size()) + " bytes, but its chain is " +
                             (chain.end == End::Loop     ? "a loop"
                              : chain.end == End::Broken ? "broken"
                                                         : "shorter"));
            return;
        }
        if (chain.end == End::Longer)
            m_findings.trims.push_back({folder, slot, needed, chain.clusters.back()});
    }

    const Layout& m_layout;
    const AllocationTable& m_table;
    ImageDevice& m_device;
    std::vector<bool> m_owned;
    CheckFindings m_findings;
};

} // namespace

CheckFindings check_volume(const Layout& layout, const AllocationTable& table,
                           ImageDevice& device) {
    return Checker(layout, table, device).run();
}

} // namespace dos::fat
