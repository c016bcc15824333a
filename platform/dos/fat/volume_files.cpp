// Files: open, read, write, seek, length, close and discard; files written beside their place
// and put there; the clusters they claim; whole files.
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

Handle* Volume::Impl::handle(FileId file) {
    auto it = handles.find(file);
    return it == handles.end() ? nullptr : &it->second;
}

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

bool Volume::Impl::update_entry(const Node& node, bool stamp) {
    const Directory dir = folder(node.folder);
    std::optional<DirectoryEntry> entry = read_slot(dir, node.slot);
    if (!entry)
        return false;
    entry->set_first_cluster(node.chain.empty() ? 0 : node.chain.front());
    entry->set_size(node.size);
    entry->set_attributes(entry->attributes() | entry_attr::archive);
    if (stamp) {
        const Timestamp time = now();
        entry->set_time_and_date(time.dos_date, time.dos_time);
    }
    return write_slot(dir, node.slot, *entry);
}

bool Volume::Impl::place(Node& node, Placing placing) {
    if (!node.pending)
        return true;
    node.pending = false;
    const bool chained = node.chain.empty() || write_chain(node.chain);
    for (uint32_t cluster : node.chain)
        unclaim(cluster);
    if (!chained)
        return false;
    const Directory dir = folder(node.folder);
    if (node.made) {
        DirectoryEntry entry = node.new_entry;
        const Timestamp time = now();
        entry.set_time_and_date(time.dos_date, time.dos_time);
        entry.set_first_cluster(node.chain.empty() ? 0 : node.chain.front());
        entry.set_size(node.size);
        if (!write_new_slot(dir, node.slot, entry))
            return false;
    } else if (!update_entry(node, true)) {
        return false;
    }
    if (placing == Placing::AtClose && node.kept) {
        const bool freed = node.kept->given_up || free_chain(node.kept->chain);
        node.kept.reset();
        return freed;
    }
    return true;
}

void Volume::Impl::forget_node(const std::shared_ptr<Node>& node) {
    nodes.erase(std::remove(nodes.begin(), nodes.end(), node), nodes.end());
}

FileId Volume::open(std::string_view path, const OpenRequest& request, DosError* error) {
    Impl& s = *m_impl;
    auto fail = [&](DosError result) -> FileId {
        if (error)
            *error = result;
        return 0;
    };
    Lookup lookup;
    if (DosError result = s.walk(path, &lookup); result != DosError::None)
        return fail(result);
    if (lookup.is_root)
        return fail(DosError::AccessDenied);
    const bool writes = request.access != Access::Read;
    const bool truncates = request.creation == Creation::CreateOrTruncate ||
                           request.creation == Creation::TruncateExisting;
    const FileId id = s.next_id++;
    std::shared_ptr<Node> node;
    bool emptied_in_place = false;
    if (lookup.found) {
        const DirectoryEntry& entry = lookup.found->entry;
        if (entry.is_directory())
            return fail(DosError::AccessDenied);
        if (request.creation == Creation::CreateNew)
            return fail(DosError::FileExists);
        if ((writes || truncates) &&
            ((entry.attributes() & entry_attr::read_only) || !s.writable()))
            return fail(DosError::AccessDenied);
        node = s.node_at(lookup.found->folder, lookup.found->slot);
        if (!node) {
            node = std::make_shared<Node>();
            node->folder = lookup.found->folder;
            node->slot = lookup.found->slot;
            const uint64_t cluster_bytes = s.layout.cluster_bytes();
            const uint32_t needed =
                static_cast<uint32_t>((uint64_t{entry.size()} + cluster_bytes - 1) / cluster_bytes);
            if (needed > 0)
                node->chain = s.table.chain(entry.first_cluster(), needed).clusters;
            // A damaged file reads as far as its chain goes.
            node->size = static_cast<uint32_t>(
                std::min<uint64_t>(entry.size(), node->chain.size() * cluster_bytes));
            s.nodes.push_back(node);
        }
        if (truncates) {
            if (writes && node->handles == 0) {
                node->pending = true;
                node->owner = id;
                node->kept = KeptContent{entry, std::move(node->chain), false};
                node->chain.clear();
                node->size = 0;
            } else if (DosError result = s.resize_node(*node, 0); result != DosError::None) {
                if (node->handles == 0)
                    s.forget_node(node);
                return fail(result);
            } else {
                // Emptied in place, as another open shares the file: that cannot be undone.
                emptied_in_place = true;
            }
        }
    } else {
        if (request.creation == Creation::OpenExisting ||
            request.creation == Creation::TruncateExisting)
            return fail(DosError::FileNotFound);
        if (!s.writable())
            return fail(DosError::AccessDenied);
        DosError result;
        std::optional<uint32_t> slot = s.reserve_slot(lookup.parent, &result);
        if (!slot)
            return fail(result);
        node = std::make_shared<Node>();
        node->folder = lookup.parent;
        node->slot = *slot;
        node->made = true;
        node->owner = id;
        const Timestamp time = s.now();
        node->new_entry = DirectoryEntry::make(
            lookup.name,
            static_cast<uint8_t>(entry_attr::archive |
                                 (request.read_only ? entry_attr::read_only : 0)),
            time.dos_date, time.dos_time);
        node->pending = true;
        s.nodes.push_back(node);
        // Nothing is written through a handle that cannot write: the empty file is placed now.
        if (!writes && !s.place(*node, Impl::Placing::Early)) {
            s.forget_node(node);
            return fail(DosError::AccessDenied);
        }
    }
    ++node->handles;
    Handle handle;
    handle.node = node;
    handle.readable = request.access != Access::Write;
    handle.writable = writes;
    handle.append = request.append;
    handle.wrote = emptied_in_place;
    s.handles.emplace(id, std::move(handle));
    if (error)
        *error = DosError::None;
    return id;
}

DosError Volume::close(FileId file) {
    Impl& s = *m_impl;
    Handle* handle = s.handle(file);
    if (!handle)
        return DosError::InvalidHandle;
    std::shared_ptr<Node> node = handle->node;
    bool placed = true;
    if (node->owner == file) {
        if (node->pending) {
            placed = s.place(*node, Impl::Placing::AtClose);
        } else if (node->kept) {
            placed = node->kept->given_up || s.free_chain(node->kept->chain);
            node->kept.reset();
        } else if (handle->wrote) {
            placed = s.update_entry(*node, true);
        }
        node->owner = 0;
        node->made = false;
    } else if (handle->wrote) {
        // DOS stamps a file written through a handle when the handle is closed.
        placed = s.update_entry(*node, true);
    }
    s.handles.erase(file);
    if (--node->handles == 0)
        s.forget_node(node);
    return placed ? DosError::None : DosError::AccessDenied;
}

DosError Volume::discard(FileId file) {
    Impl& s = *m_impl;
    Handle* handle = s.handle(file);
    if (!handle)
        return DosError::InvalidHandle;
    std::shared_ptr<Node> node = handle->node;
    if (node->owner != file || node->handles > 1) {
        // Written in place, or shared with another open: what was written stays.
        const bool wrote = handle->wrote || (node->owner == file && (node->made || node->kept));
        const DosError closed = close(file);
        return closed != DosError::None ? closed : wrote ? DosError::AccessDenied : DosError::None;
    }
    bool undone = true;
    if (node->pending) {
        for (uint32_t cluster : node->chain)
            s.unclaim(cluster);
        undone = !(node->kept && node->kept->given_up);
    } else if (node->made) {
        const Directory dir = s.folder(node->folder);
        std::optional<DirectoryEntry> entry = s.read_slot(dir, node->slot);
        undone = entry && s.delete_entry(Located{node->folder, node->slot, node->slot, *entry}) &&
                 s.free_chain(node->chain);
    } else if (node->kept && !node->kept->given_up) {
        // Placed early: the entry switches back to the old chain in one write.
        const Directory dir = s.folder(node->folder);
        std::optional<DirectoryEntry> entry = s.read_slot(dir, node->slot);
        undone = entry.has_value();
        if (undone) {
            const DirectoryEntry& old = node->kept->entry;
            entry->set_first_cluster(old.first_cluster());
            entry->set_size(old.size());
            entry->set_time_and_date(old.date(), old.time());
            undone = s.write_slot(dir, node->slot, *entry) && s.free_chain(node->chain);
        }
    } else {
        undone = false;
    }
    s.handles.erase(file);
    s.forget_node(node);
    return undone ? DosError::None : DosError::AccessDenied;
}

int64_t Volume::read(FileId file, void* buffer, size_t count, DosError* error) {
    Impl& s = *m_impl;
    Handle* handle = s.handle(file);
    if (!handle)
        return failed(error, DosError::InvalidHandle);
    if (!handle->readable)
        return failed(error, DosError::AccessDenied);
    if (error)
        *error = DosError::None;
    const Node& node = *handle->node;
    if (handle->position >= node.size || count == 0)
        return 0;
    const size_t bytes =
        static_cast<size_t>(std::min<uint64_t>(count, node.size - handle->position));
    if (!s.read_data(node.chain, handle->position, static_cast<uint8_t*>(buffer), bytes))
        return failed(error, DosError::AccessDenied);
    handle->position += bytes;
    return static_cast<int64_t>(bytes);
}

int64_t Volume::write(FileId file, const void* buffer, size_t count, DosError* error) {
    Impl& s = *m_impl;
    Handle* handle = s.handle(file);
    if (!handle)
        return failed(error, DosError::InvalidHandle);
    if (!handle->writable || !s.writable())
        return failed(error, DosError::AccessDenied);
    Node& node = *handle->node;
    if (handle->append)
        handle->position = node.size;
    const int64_t wrote =
        s.write_node(node, handle->position, static_cast<const uint8_t*>(buffer), count, error);
    if (wrote > 0) {
        handle->position += static_cast<uint64_t>(wrote);
        handle->wrote = true;
    }
    return wrote;
}

int64_t Volume::seek(FileId file, int64_t offset, SeekOrigin origin, DosError* error) {
    Impl& s = *m_impl;
    Handle* handle = s.handle(file);
    if (!handle)
        return failed(error, DosError::InvalidHandle);
    const int64_t base = origin == SeekOrigin::Start     ? 0
                         : origin == SeekOrigin::Current ? static_cast<int64_t>(handle->position)
                                                         : int64_t{handle->node->size};
    if ((offset < 0 && base + offset < 0) ||
        (offset > 0 && offset > std::numeric_limits<int64_t>::max() - base))
        return failed(error, DosError::InvalidParameter);
    handle->position = static_cast<uint64_t>(base + offset);
    if (error)
        *error = DosError::None;
    return base + offset;
}

int64_t Volume::length(FileId file, DosError* error) {
    Impl& s = *m_impl;
    Handle* handle = s.handle(file);
    if (!handle)
        return failed(error, DosError::InvalidHandle);
    if (error)
        *error = DosError::None;
    return handle->node->size;
}

DosError Volume::set_length(FileId file, uint32_t size) {
    Impl& s = *m_impl;
    Handle* handle = s.handle(file);
    if (!handle)
        return DosError::InvalidHandle;
    if (!handle->writable || !s.writable())
        return DosError::AccessDenied;
    const DosError result = s.resize_node(*handle->node, size);
    if (result == DosError::None)
        handle->wrote = true;
    return result;
}

DosError Volume::read_file(std::string_view path, std::string* bytes) {
    DosError error;
    const FileId file = open(path, OpenRequest{}, &error);
    if (!file)
        return error;
    bytes->resize(static_cast<size_t>(length(file, nullptr)));
    const int64_t got = bytes->empty() ? 0 : read(file, bytes->data(), bytes->size(), &error);
    close(file);
    if (got < 0)
        return error;
    bytes->resize(static_cast<size_t>(got));
    return DosError::None;
}

DosError Volume::replace_file(std::string_view path, std::string_view bytes) {
    OpenRequest request;
    request.access = Access::Write;
    request.creation = Creation::CreateOrTruncate;
    DosError error;
    const FileId file = open(path, request, &error);
    if (!file)
        return error;
    const int64_t wrote = bytes.empty() ? 0 : write(file, bytes.data(), bytes.size(), &error);
    if (wrote != static_cast<int64_t>(bytes.size())) {
        discard(file);
        return wrote < 0 ? error : DosError::DiskFull;
    }
    return close(file);
}

} // namespace dos::fat
