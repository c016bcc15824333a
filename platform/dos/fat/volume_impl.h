// The state behind a Volume, shared by the source files that implement its services.
#pragma once

#include "dos/fat/allocation_table.h"
#include "dos/fat/directory.h"
#include "dos/fat/directory_entry.h"
#include "dos/fat/fat_volume.h"
#include "dos/fat/image_device.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace dos::fat {

// An entry found in a folder, with the long-name pieces that belong to it.
struct Located {
    uint32_t folder = root_folder; // the folder's first cluster
    uint32_t slot = 0;
    uint32_t long_name_first = 0; // the first slot of its long-name pieces; slot when none
    DirectoryEntry entry;
};

// Where a path leads: the folder that holds (or would hold) its last component.
struct Lookup {
    bool is_root = false;
    uint32_t parent = root_folder;
    ShortName name{};
    std::optional<Located> found;
};

// The content an emptied file had, kept until the handle that emptied it ends.
struct KeptContent {
    DirectoryEntry entry; // as it was before the open
    std::vector<uint32_t> chain;
    bool given_up = false; // its clusters were needed for the new content
};

// An open file, shared by every handle on the same entry.
struct Node {
    uint32_t folder = root_folder;
    uint32_t slot = 0;
    std::vector<uint32_t> chain;
    uint32_t size = 0;
    int handles = 0;
    // Written beside its place: the chain is only claimed, the entry not yet switched to it.
    bool pending = false;
    FileId owner = 0; // the handle whose open made or emptied it, while that can be undone
    bool made = false;
    DirectoryEntry new_entry;        // a made file's entry, until it is placed
    std::optional<KeptContent> kept; // an emptied file's old content
};

struct Handle {
    std::shared_ptr<Node> node;
    uint64_t position = 0;
    bool readable = false;
    bool writable = false;
    bool append = false;
    bool wrote = false;
};

struct Volume::Impl {
    Impl(int fd, MountOptions options, const Layout& layout, std::vector<uint8_t> fat);

    int fd;
    MountOptions options;
    Layout layout;
    ImageDevice device;
    AllocationTable table;
    CheckReport report;
    std::vector<bool> claimed; // by cluster: held for a file written beside its place
    uint32_t claimed_count = 0;
    uint32_t next_cluster = 2; // where the search for a free cluster starts
    std::map<FileId, Handle> handles;
    FileId next_id = 1;
    std::vector<std::shared_ptr<Node>> nodes;

    bool writable() const;
    Timestamp now() const;

    // --- Folders and entries (fat_volume.cpp).
    Directory folder(uint32_t first_cluster) const {
        return Directory(layout, table, first_cluster);
    }
    std::optional<DirectoryEntry> read_slot(const Directory& dir, uint32_t slot);
    bool write_slot(const Directory& dir, uint32_t slot, const DirectoryEntry& entry);
    // A new entry in a free slot: an end marker's next slot is marked the end first.
    bool write_new_slot(const Directory& dir, uint32_t slot, const DirectoryEntry& entry);
    bool find(const Directory& dir, const ShortName& name, Located* out);
    // The folder's entry for every node written beside its place there, put there now.
    void settle(uint32_t folder);
    // Follows a path; the folder of its last component is settled first.
    DosError walk(std::string_view path, Lookup* out);
    // The folder a directory entry names; nothing for a sub-directory with no cluster.
    std::optional<uint32_t> folder_of(const DirectoryEntry& entry) const;
    std::shared_ptr<Node> node_at(uint32_t folder, uint32_t slot) const;

    // --- Changes (volume_changes.cpp).
    // A free slot in the folder, the folder grown by a cluster when it has none.
    std::optional<uint32_t> reserve_slot(uint32_t folder, DosError* error);
    // The entry's long-name pieces, then the entry itself, marked deleted.
    bool delete_entry(const Located& located);
    bool free_chain(const std::vector<uint32_t>& chain);
    // Links clusters into one chain ending with an end mark, and writes the FAT.
    bool write_chain(const std::vector<uint32_t>& chain);

    // --- Clusters and data (volume_data.cpp).
    // A free cluster held for this volume's own use; a kept old content is given up for one
    // when no other is left.
    std::optional<uint32_t> claim_cluster();
    void unclaim(uint32_t cluster);
    uint32_t kept_clusters() const; // the old contents' clusters, which count as free
    bool give_up_kept_content();
    bool read_data(const std::vector<uint32_t>& chain, uint64_t position, uint8_t* out,
                   size_t count);
    // The bytes, and zeros from the old size up to position, into the node's clusters, of
    // which those from first_new on are new.
    bool write_data(Node& node, size_t first_new, uint64_t position, const uint8_t* bytes,
                    size_t count, uint32_t old_size);
    // A write: clusters claimed, data written and, for a file in place, its chain and entry.
    int64_t write_node(Node& node, uint64_t position, const uint8_t* bytes, size_t count,
                       DosError* error);
    DosError resize_node(Node& node, uint32_t size);

    // --- Files (volume_files.cpp).
    enum class Placing { AtClose, Early };
    // Puts a file written beside its place there: its chain, then its entry; at close the
    // old content's chain is freed, early it is kept for discard.
    bool place(Node& node, Placing placing);
    // The node's first cluster, size and archive bit in its entry (and the time, stamped).
    bool update_entry(const Node& node, bool stamp);
    void forget_node(const std::shared_ptr<Node>& node);
    Handle* handle(FileId file);
};

EntryInfo entry_info(const DirectoryEntry& entry);

} // namespace dos::fat
