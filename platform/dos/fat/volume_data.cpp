// A file's clusters and data: clusters claimed for files written beside their place, the
// old content of emptied files given up when its clusters are needed, reads and writes of a
// chain's bytes, files grown and cut.
#include "dos/fat/fat_volume.h"

#include "dos/fat/volume_impl.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace dos::fat {

namespace {

constexpr uint64_t max_file_size = std::numeric_limits<uint32_t>::max();

int64_t failed(DosError* error, DosError result) {
    if (error)
        *error = result;
    return -1;
}

} // namespace

std::optional<uint32_t> Volume::Impl::claim_cluster() {
    const uint32_t max = layout.max_cluster();
    do {
        if (table.free_count() > claimed_count) {
            uint32_t cluster = next_cluster < 2 || next_cluster > max ? 2 : next_cluster;
            for (uint32_t n = 0; n < layout.cluster_count; ++n) {
                if (table.entry(cluster) == 0 && !claimed[cluster]) {
                    claimed[cluster] = true;
                    ++claimed_count;
                    next_cluster = cluster + 1;
                    return cluster;
                }
                cluster = cluster == max ? 2 : cluster + 1;
            }
        }
    } while (give_up_kept_content());
    return std::nullopt;
}

void Volume::Impl::unclaim(uint32_t cluster) {
    if (claimed[cluster]) {
        claimed[cluster] = false;
        --claimed_count;
    }
}

uint32_t Volume::Impl::kept_clusters() const {
    uint32_t count = 0;
    for (const auto& node : nodes)
        if (node->kept && !node->kept->given_up)
            count += static_cast<uint32_t>(node->kept->chain.size());
    return count;
}

// An emptied file's old clusters count as free, as DOS freed them at the open; a write that
// needs them takes them here, the old file given up first.
bool Volume::Impl::give_up_kept_content() {
    for (const auto& node : nodes) {
        if (!node->kept || node->kept->given_up || node->kept->chain.empty())
            continue;
        KeptContent& kept = *node->kept;
        if (node->pending) {
            // The entry still names the old chain: it is emptied first, in one write.
            const Directory dir = folder(node->folder);
            std::optional<DirectoryEntry> entry = read_slot(dir, node->slot);
            if (!entry)
                return false;
            entry->set_first_cluster(0);
            entry->set_size(0);
            if (!write_slot(dir, node->slot, *entry))
                return false;
        }
        if (!free_chain(kept.chain))
            return false;
        kept.chain.clear();
        kept.given_up = true;
        return true;
    }
    return false;
}

bool Volume::Impl::read_data(const std::vector<uint32_t>& chain, uint64_t position, uint8_t* out,
                             size_t count) {
    const uint64_t cluster_bytes = layout.cluster_bytes();
    while (count > 0) {
        size_t index = static_cast<size_t>(position / cluster_bytes);
        const uint64_t offset = position % cluster_bytes;
        if (index >= chain.size())
            return false;
        // Adjacent clusters are read in one call.
        size_t run = 1;
        while (index + run < chain.size() && chain[index + run] == chain[index] + run &&
               run * cluster_bytes < offset + count)
            ++run;
        const size_t bytes =
            static_cast<size_t>(std::min<uint64_t>(count, run * cluster_bytes - offset));
        if (!device.read_at(layout.offset_of(layout.cluster_sector(chain[index])) + offset, bytes,
                            out))
            return false;
        out += bytes;
        count -= bytes;
        position += bytes;
    }
    return true;
}

// Writes bytes at position, and zeros from the old size up to it: clusters wholly covered
// straight from the caller's bytes (adjacent ones in one write), others read, changed and
// written back. Clusters from first_new on are new, so nothing of theirs is read.
bool Volume::Impl::write_data(Node& node, size_t first_new, uint64_t position, const uint8_t* bytes,
                              size_t count, uint32_t old_size) {
    const uint64_t cluster_bytes = layout.cluster_bytes();
    const uint64_t start = std::min<uint64_t>(position, old_size);
    const uint64_t end = position + count;
    std::vector<uint8_t> buffer;
    size_t index = static_cast<size_t>(start / cluster_bytes);
    const size_t last = static_cast<size_t>((end - 1) / cluster_bytes);
    while (index <= last) {
        const uint64_t base = index * cluster_bytes;
        if (position <= base && end >= base + cluster_bytes) {
            size_t run = 1;
            while (index + run <= last && node.chain[index + run] == node.chain[index] + run &&
                   end >= base + (run + 1) * cluster_bytes)
                ++run;
            if (!device.write(layout.cluster_sector(node.chain[index]),
                              static_cast<uint32_t>(run * layout.sectors_per_cluster),
                              bytes + (base - position)))
                return false;
            index += run;
            continue;
        }
        buffer.assign(cluster_bytes, 0);
        const uint32_t sector = layout.cluster_sector(node.chain[index]);
        if (index < first_new && base < old_size &&
            !device.read(sector, layout.sectors_per_cluster, buffer.data()))
            return false;
        if (old_size < base + cluster_bytes) {
            const uint64_t zero_from = std::max<uint64_t>(old_size, base) - base;
            std::fill(buffer.begin() + static_cast<ptrdiff_t>(zero_from), buffer.end(), 0);
        }
        const uint64_t from = std::max(position, base);
        const uint64_t to = std::min(end, base + cluster_bytes);
        if (from < to)
            std::memcpy(buffer.data() + (from - base), bytes + (from - position), to - from);
        if (!device.write(sector, layout.sectors_per_cluster, buffer.data()))
            return false;
        ++index;
    }
    return true;
}

int64_t Volume::Impl::write_node(Node& node, uint64_t position, const uint8_t* bytes, size_t count,
                                 DosError* error) {
    if (error)
        *error = DosError::None;
    if (count == 0)
        return 0;
    bool cut = false;
    if (position >= max_file_size) {
        if (error)
            *error = DosError::DiskFull;
        return 0;
    }
    if (count > max_file_size - position) {
        count = static_cast<size_t>(max_file_size - position);
        cut = true;
    }
    const uint64_t cluster_bytes = layout.cluster_bytes();
    const uint32_t old_size = node.size;
    const size_t first_new = node.chain.size();
    uint64_t end = position + count;
    const size_t needed = static_cast<size_t>(
        (std::max<uint64_t>(end, old_size) + cluster_bytes - 1) / cluster_bytes);
    while (node.chain.size() < needed) {
        std::optional<uint32_t> cluster = claim_cluster();
        if (!cluster)
            break;
        node.chain.push_back(*cluster);
    }
    auto release_new = [&] {
        for (size_t i = first_new; i < node.chain.size(); ++i)
            unclaim(node.chain[i]);
        node.chain.resize(first_new);
    };
    if (node.chain.size() < needed) {
        const uint64_t room = node.chain.size() * cluster_bytes;
        cut = true;
        if (position >= room) {
            release_new();
            if (error)
                *error = DosError::DiskFull;
            return 0;
        }
        count = static_cast<size_t>(room - position);
        end = room;
    }
    if (!write_data(node, first_new, position, bytes, count, old_size)) {
        release_new();
        return failed(error, DosError::AccessDenied);
    }
    node.size = static_cast<uint32_t>(std::max<uint64_t>(end, old_size));
    if (!node.pending) {
        // Grown in place: the new clusters get their chain, then the link from the old end,
        // then the entry its new size.
        bool written = true;
        if (node.chain.size() > first_new) {
            const std::vector<uint32_t> added(
                node.chain.begin() + static_cast<ptrdiff_t>(first_new), node.chain.end());
            written = write_chain(added);
            for (uint32_t cluster : added)
                unclaim(cluster);
            if (written && first_new > 0) {
                table.set(node.chain[first_new - 1], node.chain[first_new]);
                written = table.flush(device);
            }
        }
        if (!written || (node.size != old_size && !update_entry(node, false)))
            return failed(error, DosError::AccessDenied);
    }
    if (cut && error)
        *error = DosError::DiskFull;
    return static_cast<int64_t>(count);
}

DosError Volume::Impl::resize_node(Node& node, uint32_t size) {
    if (size == node.size)
        return DosError::None;
    if (size > node.size) {
        // Growing is a write of one zero byte at the end: the gap before it is zeroed too.
        const uint8_t zero = 0;
        DosError error;
        const int64_t wrote = write_node(node, size - 1, &zero, 1, &error);
        return wrote == 1 ? DosError::None : wrote == 0 ? DosError::DiskFull : error;
    }
    const uint64_t cluster_bytes = layout.cluster_bytes();
    const size_t keep = static_cast<size_t>((uint64_t{size} + cluster_bytes - 1) / cluster_bytes);
    const std::vector<uint32_t> tail(node.chain.begin() + static_cast<ptrdiff_t>(keep),
                                     node.chain.end());
    node.size = size;
    node.chain.resize(keep);
    if (node.pending) {
        for (uint32_t cluster : tail)
            unclaim(cluster);
        return DosError::None;
    }
    // The entry first: a cut then leaves a chain longer than the file, never shorter.
    if (!update_entry(node, false))
        return DosError::AccessDenied;
    if (!tail.empty()) {
        if (keep > 0) {
            table.set(node.chain.back(), table.end_mark());
            if (!table.flush(device))
                return DosError::AccessDenied;
        }
        if (!free_chain(tail))
            return DosError::AccessDenied;
    }
    return DosError::None;
}

} // namespace dos::fat
