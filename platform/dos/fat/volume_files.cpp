// Files: open, read, write, seek, length, close and discard; files written beside their place
// and put there; whole files.
#include "dos/fat/fat_volume.h"

#include "dos/fat/volume_impl.h"

#include <algorithm>
#include <limits>

namespace dos::fat {

namespace {

// Lets the calls that return a count or position report an error in one statement: -1 is the
// result, and the reason is stored only if the caller gave a place for it.
int64_t failed(DosError* error, DosError result) {
    if (error)
        *error = result;
    return -1;
}

} // namespace

// Null for an id that was never given out or is already closed; the public calls turn that into
// InvalidHandle.
Handle* Volume::Impl::handle(FileId file) {
    auto it = handles.find(file);
    return it == handles.end() ? nullptr : &it->second;
}

// Brings the entry on the disk in line with the node. The slot is read afresh and changed, not
// rebuilt, so its name and other attributes survive. The stamp is left alone while a file grows or
// shrinks, and set when it is placed or closed.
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

// Puts a pending file on the disk in an order that survives a cut: its chain first, then the entry
// that names it, and the old chain freed last. A cut in between leaves lost clusters, never an
// entry naming free ones. Placed early, the node keeps its old content so that discard can still
// switch back.
bool Volume::Impl::place(Node& node, Placing placing) {
    if (!node.pending)
        return true;
    node.pending = false;
    const bool chained = node.chain.empty() || write_chain(node.chain);
    // The claims can go once the chain is written, as the table entries are then no longer 0 and
    // claim_cluster passes them over. They go after a failure too, or the free count would stay
    // too low.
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
        // Content given up earlier has had its chain freed already, so there is nothing left to
        // free.
        const bool freed = node.kept->given_up || free_chain(node.kept->chain);
        node.kept.reset();
        return freed;
    }
    return true;
}

// The caller must pass a pointer of its own, not a reference to the element in nodes: remove
// shifts elements while it still compares against the argument.
void Volume::Impl::forget_node(const std::shared_ptr<Node>& node) {
    nodes.erase(std::remove(nodes.begin(), nodes.end(), node), nodes.end());
}

// Opens share one Node per directory slot, so that each handle sees the same size and chain. The
// id is also stored as the node's owner when this open creates or empties the file, which gives
// that handle alone the right to undo it. A result of 0 means failure.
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
        // Emptying counts as a change even through a read handle, so it needs a writable file and
        // volume too.
        if ((writes || truncates) &&
            ((entry.attributes() & entry_attr::read_only) || !s.writable()))
            return fail(DosError::AccessDenied);
        node = s.node_at(lookup.found->folder, lookup.found->slot);
        if (!node) {
            node = std::make_shared<Node>();
            node->folder = lookup.found->folder;
            node->slot = lookup.found->slot;
            const uint64_t cluster_bytes = s.layout.cluster_bytes();
            // The chain is followed only as far as the size needs. With 2048-byte clusters, 5000
            // bytes need (5000 + 2047) / 2048 = 3; if only 2 are found, the size in memory becomes
            // 4096, so reads never run past the chain.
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
            // No handles means the node was made just above and nobody else sees the old content.
            // It is then set aside rather than freed: the entry on the disk goes on naming it
            // until the new file is placed, or until its clusters are needed.
            if (writes && node->handles == 0) {
                node->pending = true;
                node->owner = id;
                node->kept = KeptContent{entry, std::move(node->chain), false};
                node->chain.clear();
                node->size = 0;
            } else if (DosError result = s.resize_node(*node, 0); result != DosError::None) {
                // A node that this call added would otherwise stay in the list with no handle to
                // remove it.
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
        // The slot is only found free here, not written. Adding the node to the list below is what
        // holds it, as reserve_slot passes over slots that have a node.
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
    // Counted only after the last exit that can fail, so a refused open leaves the count as it
    // was.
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
    // This copy keeps the node alive once the handle and the list entry are gone.
    std::shared_ptr<Node> node = handle->node;
    bool placed = true;
    // The owner's close settles the file for good: a pending one is placed, and one placed early
    // has its old chain freed. Clearing owner and made afterwards means that no handle still open
    // can undo it.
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
    // The handle goes even when placing failed, so a file cannot be closed a second time to try
    // again.
    s.handles.erase(file);
    if (--node->handles == 0)
        s.forget_node(node);
    return placed ? DosError::None : DosError::AccessDenied;
}

// Undoes what the owning open did, as long as no other handle shares the file. The result is None
// only when the earlier state is back; AccessDenied means that something stays changed, but the
// handle is closed either way.
DosError Volume::discard(FileId file) {
    Impl& s = *m_impl;
    Handle* handle = s.handle(file);
    if (!handle)
        return DosError::InvalidHandle;
    std::shared_ptr<Node> node = handle->node;
    if (node->owner != file || node->handles > 1) {
        // Written in place, or shared with another open: what was written stays.
        const bool wrote = handle->wrote || (node->owner == file && (node->made || node->kept));
        // What was written is worked out before this call, as close erases the handle and clears
        // made and kept.
        const DosError closed = close(file);
        return closed != DosError::None ? closed : wrote ? DosError::AccessDenied : DosError::None;
    }
    bool undone = true;
    if (node->pending) {
        // The new clusters were only claimed, with no chain in the table, so dropping the claims
        // frees them. The entry still names the old content, unless that was given up to make
        // room.
        for (uint32_t cluster : node->chain)
            s.unclaim(cluster);
        undone = !(node->kept && node->kept->given_up);
    } else if (node->made) {
        const Directory dir = s.folder(node->folder);
        std::optional<DirectoryEntry> entry = s.read_slot(dir, node->slot);
        // Passing the slot as its own first long-name slot makes delete_entry skip the long-name
        // pass, as a file made here has a short entry only. The chain is freed after the entry
        // that names it.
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
        // The old clusters are already given up, so there is no chain to switch back to.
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
    // At or past the end a read gives 0 bytes and no error; seek may have put the position there.
    if (handle->position >= node.size || count == 0)
        return 0;
    // Cut to what the file holds: at position 900 of 1000 bytes, a request for 300 reads 100.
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
    // The end is looked up at each write, since another handle may have grown the file in between.
    if (handle->append)
        handle->position = node.size;
    const int64_t wrote =
        s.write_node(node, handle->position, static_cast<const uint8_t*>(buffer), count, error);
    // A full disk can give a short count together with DiskFull, so the position moves by what was
    // written, not by what was asked.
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
    // The base is never negative, so only a positive offset can overflow, and it is compared
    // before anything is added. From the end of a 100-byte file, -30 gives 70 while -101 is
    // refused and the position stays. Going past the end is allowed and does not change the size.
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

// The position is not moved, so after a cut it may lie past the end, where reads give 0 bytes and
// a write first fills the gap with zeros.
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
    // Cut to the count actually read. After a failed read the string keeps the file's length, so
    // its content counts only when None is returned.
    bytes->resize(static_cast<size_t>(got));
    return DosError::None;
}

// The old content stays in place until close puts the new file there, provided no other handle
// shares the file and its clusters are not needed for the new one.
DosError Volume::replace_file(std::string_view path, std::string_view bytes) {
    OpenRequest request;
    request.access = Access::Write;
    request.creation = Creation::CreateOrTruncate;
    DosError error;
    const FileId file = open(path, request, &error);
    if (!file)
        return error;
    const int64_t wrote = bytes.empty() ? 0 : write(file, bytes.data(), bytes.size(), &error);
    // A short write counts as failure: if 4096 of 5000 bytes fit, the file is discarded and
    // DiskFull returned, rather than a truncated file being left in place.
    if (wrote != static_cast<int64_t>(bytes.size())) {
        discard(file);
        return wrote < 0 ? error : DosError::DiskFull;
    }
    return close(file);
}

} // namespace dos::fat
