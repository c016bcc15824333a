// Changes to entries: folders made and removed, files removed, renamed and moved, attributes;
// and the steps they share (a free slot, a chain written or freed, an entry deleted).
#include "dos/fat/fat_volume.h"

#include "dos/fat/volume_impl.h"

#include <cstring>

namespace dos::fat {

namespace {

constexpr uint8_t settable_attributes =
    entry_attr::read_only | entry_attr::hidden | entry_attr::system | entry_attr::archive;

} // namespace

bool Volume::Impl::write_chain(const std::vector<uint32_t>& chain) {
    for (size_t i = 0; i < chain.size(); ++i)
        table.set(chain[i], i + 1 < chain.size() ? chain[i + 1] : table.end_mark());
    return table.flush(device);
}

bool Volume::Impl::free_chain(const std::vector<uint32_t>& chain) {
    for (uint32_t cluster : chain)
        table.set(cluster, 0);
    return table.flush(device);
}

std::optional<uint32_t> Volume::Impl::reserve_slot(uint32_t folder, DosError* error) {
    *error = DosError::AccessDenied;
    const Directory dir = this->folder(folder);
    if (!dir.sound())
        return std::nullopt;
    for (uint32_t slot = 0; slot < dir.slot_count(); ++slot) {
        std::optional<DirectoryEntry> entry = read_slot(dir, slot);
        if (!entry)
            return std::nullopt;
        if (entry->is_free() && !node_at(folder, slot))
            return slot;
    }
    if (!dir.can_grow())
        return std::nullopt;
    // A full sub-directory takes one more cluster of empty slots: written, given its end
    // mark, and only then linked, so a cut leaves a lost cluster or a longer empty folder.
    std::optional<uint32_t> cluster = claim_cluster();
    if (!cluster)
        return std::nullopt;
    const std::vector<uint8_t> zeros(layout.cluster_bytes());
    const bool grown =
        device.write(layout.cluster_sector(*cluster), layout.sectors_per_cluster, zeros.data()) &&
        write_chain({*cluster});
    unclaim(*cluster);
    if (!grown)
        return std::nullopt;
    table.set(dir.clusters().back(), *cluster);
    if (!table.flush(device))
        return std::nullopt;
    *error = DosError::None;
    return dir.slot_count();
}

bool Volume::Impl::delete_entry(const Located& located) {
    const Directory dir = folder(located.folder);
    // The long-name pieces go first: a cut then leaves the short entry alone, which every
    // reader takes as it is, never pieces that belong to nothing.
    for (uint32_t slot = located.long_name_first; slot < located.slot; ++slot) {
        std::optional<DirectoryEntry> piece = read_slot(dir, slot);
        if (!piece)
            return false;
        piece->mark_deleted();
        if (!write_slot(dir, slot, *piece))
            return false;
    }
    DirectoryEntry entry = located.entry;
    entry.mark_deleted();
    return write_slot(dir, located.slot, entry);
}

DosError Volume::make_directory(std::string_view path) {
    Impl& s = *m_impl;
    Lookup lookup;
    if (DosError error = s.walk(path, &lookup); error != DosError::None)
        return error;
    if (lookup.is_root || lookup.found || !s.writable())
        return DosError::AccessDenied;
    if (s.table.free_count() - s.claimed_count + s.kept_clusters() == 0)
        return DosError::AccessDenied;
    DosError error;
    std::optional<uint32_t> slot = s.reserve_slot(lookup.parent, &error);
    if (!slot)
        return error;
    std::optional<uint32_t> cluster = s.claim_cluster();
    if (!cluster)
        return DosError::AccessDenied;
    const Timestamp stamp = s.now();
    std::vector<uint8_t> bytes(s.layout.cluster_bytes());
    ShortName dot;
    dot.fill(' ');
    dot[0] = '.';
    DirectoryEntry self =
        DirectoryEntry::make(dot, entry_attr::directory, stamp.dos_date, stamp.dos_time);
    self.set_first_cluster(*cluster);
    dot[1] = '.';
    DirectoryEntry parent =
        DirectoryEntry::make(dot, entry_attr::directory, stamp.dos_date, stamp.dos_time);
    parent.set_first_cluster(lookup.parent);
    std::memcpy(bytes.data(), self.bytes().data(), entry_bytes);
    std::memcpy(bytes.data() + entry_bytes, parent.bytes().data(), entry_bytes);
    const bool written = s.device.write(s.layout.cluster_sector(*cluster),
                                        s.layout.sectors_per_cluster, bytes.data()) &&
                         s.write_chain({*cluster});
    s.unclaim(*cluster);
    if (!written)
        return DosError::AccessDenied;
    DirectoryEntry entry =
        DirectoryEntry::make(lookup.name, entry_attr::directory, stamp.dos_date, stamp.dos_time);
    entry.set_first_cluster(*cluster);
    if (!s.write_new_slot(s.folder(lookup.parent), *slot, entry))
        return DosError::AccessDenied;
    return DosError::None;
}

DosError Volume::remove_directory(std::string_view path) {
    Impl& s = *m_impl;
    Lookup lookup;
    if (DosError error = s.walk(path, &lookup); error != DosError::None)
        return error;
    if (!lookup.is_root && !lookup.found)
        return DosError::PathNotFound;
    if (lookup.is_root || !lookup.found->entry.is_directory() ||
        (lookup.found->entry.attributes() & entry_attr::read_only) || !s.writable())
        return DosError::AccessDenied;
    std::optional<uint32_t> inner = s.folder_of(lookup.found->entry);
    if (!inner)
        return DosError::AccessDenied;
    // A file being written inside is in the folder for DOS, although not yet on the disk.
    s.settle(*inner);
    const Directory dir = s.folder(*inner);
    for (uint32_t slot = 0; slot < dir.slot_count(); ++slot) {
        std::optional<DirectoryEntry> entry = s.read_slot(dir, slot);
        if (!entry)
            return DosError::AccessDenied;
        if (entry->is_end())
            break;
        if (entry->is_file_or_folder() && !entry->is_dot())
            return DosError::AccessDenied;
    }
    if (!s.delete_entry(*lookup.found) || !s.free_chain(dir.clusters()))
        return DosError::AccessDenied;
    return DosError::None;
}

DosError Volume::remove_file(std::string_view path) {
    Impl& s = *m_impl;
    Lookup lookup;
    if (DosError error = s.walk(path, &lookup); error != DosError::None)
        return error;
    if (lookup.is_root)
        return DosError::AccessDenied;
    if (!lookup.found)
        return DosError::FileNotFound;
    const Located& located = *lookup.found;
    if (located.entry.is_directory() || (located.entry.attributes() & entry_attr::read_only) ||
        s.node_at(located.folder, located.slot) || !s.writable())
        return DosError::AccessDenied;
    const AllocationTable::Chain chain =
        s.table.chain(located.entry.first_cluster(), s.layout.cluster_count);
    if (!s.delete_entry(located))
        return DosError::AccessDenied;
    if (located.entry.first_cluster() != 0 && !s.free_chain(chain.clusters))
        return DosError::AccessDenied;
    return DosError::None;
}

DosError Volume::rename(std::string_view from, std::string_view to) {
    Impl& s = *m_impl;
    Lookup source;
    if (DosError error = s.walk(from, &source); error != DosError::None)
        return error;
    Lookup target;
    if (DosError error = s.walk(to, &target); error != DosError::None)
        return error;
    if (source.is_root || target.is_root)
        return DosError::AccessDenied;
    if (!source.found)
        return DosError::FileNotFound;
    if (target.found || !s.writable())
        return DosError::AccessDenied;
    // The target's walk may have put a file of the source's folder in place: look again.
    Located located;
    if (!s.find(s.folder(source.parent), source.name, &located))
        return DosError::FileNotFound;
    const Directory from_dir = s.folder(source.parent);
    if (source.parent == target.parent) {
        // The short entry takes its new name in one sector write; its old long name, which
        // would no longer match, goes first.
        for (uint32_t slot = located.long_name_first; slot < located.slot; ++slot) {
            std::optional<DirectoryEntry> piece = s.read_slot(from_dir, slot);
            if (!piece)
                return DosError::AccessDenied;
            piece->mark_deleted();
            if (!s.write_slot(from_dir, slot, *piece))
                return DosError::AccessDenied;
        }
        DirectoryEntry entry = located.entry;
        entry.set_name(target.name);
        if (!s.write_slot(from_dir, located.slot, entry))
            return DosError::AccessDenied;
        return DosError::None;
    }
    // DOS moves files between folders but renames a folder only where it is.
    if (located.entry.is_directory() || s.node_at(located.folder, located.slot))
        return DosError::AccessDenied;
    DosError error;
    std::optional<uint32_t> slot = s.reserve_slot(target.parent, &error);
    if (!slot)
        return error;
    const Directory to_dir = s.folder(target.parent);
    DirectoryEntry moved = located.entry;
    moved.set_name(target.name);
    std::vector<uint32_t> old_clusters;
    if (located.entry.first_cluster() != 0)
        old_clusters =
            s.table.chain(located.entry.first_cluster(), s.layout.cluster_count).clusters;

    // The file is copied to clusters of its own under its new entry before the old entry
    // goes, so that a cut leaves it in one place or in both, never two entries on one chain.
    std::vector<uint32_t> copy;
    bool room = true;
    for (size_t i = 0; i < old_clusters.size() && room; ++i) {
        std::optional<uint32_t> cluster = s.claim_cluster();
        if (cluster)
            copy.push_back(*cluster);
        else
            room = false;
    }
    if (!room) {
        for (uint32_t cluster : copy)
            s.unclaim(cluster);
        // No room for a copy: the entry moves as DOS moves it, old place first.
        if (!s.delete_entry(located) || !s.write_new_slot(to_dir, *slot, moved))
            return DosError::AccessDenied;
        return DosError::None;
    }
    std::vector<uint8_t> buffer(s.layout.cluster_bytes());
    bool copied = true;
    for (size_t i = 0; i < copy.size() && copied; ++i)
        copied = s.device.read(s.layout.cluster_sector(old_clusters[i]),
                               s.layout.sectors_per_cluster, buffer.data()) &&
                 s.device.write(s.layout.cluster_sector(copy[i]), s.layout.sectors_per_cluster,
                                buffer.data());
    copied = copied && s.write_chain(copy);
    for (uint32_t cluster : copy)
        s.unclaim(cluster);
    if (!copied)
        return DosError::AccessDenied;
    moved.set_first_cluster(copy.empty() ? 0 : copy.front());
    if (!s.write_new_slot(to_dir, *slot, moved) || !s.delete_entry(located) ||
        !s.free_chain(old_clusters))
        return DosError::AccessDenied;
    return DosError::None;
}

DosError Volume::set_attributes(std::string_view path, uint8_t attributes) {
    Impl& s = *m_impl;
    Lookup lookup;
    if (DosError error = s.walk(path, &lookup); error != DosError::None)
        return error;
    if (lookup.is_root)
        return DosError::AccessDenied;
    if (!lookup.found)
        return DosError::FileNotFound;
    if (!s.writable())
        return DosError::AccessDenied;
    DirectoryEntry entry = lookup.found->entry;
    entry.set_attributes(static_cast<uint8_t>((entry.attributes() & ~settable_attributes) |
                                              (attributes & settable_attributes)));
    if (!s.write_slot(s.folder(lookup.parent), lookup.found->slot, entry))
        return DosError::AccessDenied;
    return DosError::None;
}

} // namespace dos::fat
