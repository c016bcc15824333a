// Mounting a volume, its check and repairs, and finding entries: paths, folders, listings.
#include "dos/fat/fat_volume.h"

#include "dos/fat/volume_check.h"
#include "dos/fat/volume_impl.h"

#include <algorithm>
#include <ctime>
#include <sys/stat.h>

namespace dos::fat {

namespace {

std::unique_ptr<Volume> refuse(std::string* reason, std::string text) {
    if (reason)
        *reason = std::move(text);
    return nullptr;
}

// Repairs what a crash can leave, in an order that is itself safe to cut: chains cut at
// their file's size first, then the clusters no chain reaches freed, then the other FAT
// copies made equal to the first.
void repair(Volume::Impl& s, const CheckFindings& findings) {
    // Any failed step ends the repair at once, so that no later step builds on one that did not
    // reach the disk.
    for (const CheckFindings::Trim& trim : findings.trims) {
        // With nothing to keep there is no cluster to carry an end mark, so the entry itself must
        // stop pointing at the chain.
        if (trim.keep == 0) {
            const Directory dir = s.folder(trim.folder);
            std::optional<DirectoryEntry> entry = s.read_slot(dir, trim.slot);
            if (!entry)
                return;
            entry->set_first_cluster(0);
            if (!s.write_slot(dir, trim.slot, *entry))
                return;
        } else {
            // The clusters behind the cut are not freed at this point; they only lose their link
            // to the file.
            s.table.set(trim.last_kept, s.table.end_mark());
        }
        ++s.report.chains_trimmed;
    }
    // The shortened chains are written before any cluster is freed, in a flush of their own. With
    // a single flush, a cut between two sectors could leave a file's chain leading into free
    // clusters.
    if (!s.table.flush(s.device))
        return;
    for (uint32_t cluster : findings.lost)
        s.table.set(cluster, 0);
    if (!s.table.flush(s.device))
        return;
    s.report.lost_clusters_freed = static_cast<uint32_t>(findings.lost.size());

    // A flush writes only the sectors changed in memory, so copies that already differed elsewhere
    // still do. Each sector is compared with the table, which now equals the first FAT, and only
    // those that differ are written.
    const uint32_t bps = s.layout.bytes_per_sector;
    std::vector<uint8_t> copy(size_t{s.layout.sectors_per_fat} * bps);
    for (uint32_t n = 1; n < s.layout.fat_count; ++n) {
        const uint32_t start = s.layout.fat_start() + n * s.layout.sectors_per_fat;
        if (!s.device.read(start, s.layout.sectors_per_fat, copy.data()))
            return;
        for (uint32_t sector = 0; sector < s.layout.sectors_per_fat; ++sector) {
            const uint8_t* first = s.table.bytes().data() + size_t{sector} * bps;
            if (std::equal(first, first + bps, copy.data() + size_t{sector} * bps))
                continue;
            if (!s.device.write(start + sector, 1, first))
                return;
            ++s.report.fat_sectors_copied;
        }
    }
}

} // namespace

Timestamp local_time_now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!::localtime_r(&now, &local))
        return {};
    // The year has seven bits counted from 1980, so 2107 is the last that fits.
    const int year = std::clamp(local.tm_year + 1900, 1980, 2107);
    Timestamp stamp;
    // 15 March 2024 gives 44 << 9 | 3 << 5 | 15, which is 0x586F.
    stamp.dos_date =
        static_cast<uint16_t>((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
    // Seconds are stored in steps of two. A leap second (60) is lowered to 59 first, so the field
    // never exceeds 29.
    stamp.dos_time = static_cast<uint16_t>(local.tm_hour << 11 | local.tm_min << 5 |
                                           std::min(local.tm_sec, 59) / 2);
    return stamp;
}

EntryInfo entry_info(const DirectoryEntry& entry) {
    EntryInfo info;
    info.name = display_name(entry.name());
    info.attributes = entry.attributes();
    info.size = entry.is_directory() ? 0 : entry.size();
    info.dos_time = entry.time();
    info.dos_date = entry.date();
    return info;
}

// The device is set up from the member options, because the parameter has been moved from by then;
// options must therefore be declared before device in the class. The vector claimed has one
// element more than the highest cluster number, so that number is a valid index.
Volume::Impl::Impl(int fd_, MountOptions options_, const Layout& layout_, std::vector<uint8_t> fat)
    : fd(fd_), options(std::move(options_)), layout(layout_),
      device(fd_, layout_.bytes_per_sector, layout_.total_sectors, options.cache_sectors,
             options.write_hook),
      table(layout_, std::move(fat)), claimed(size_t{layout_.max_cluster()} + 1) {}

// Worked out on each call rather than stored, so damage put in the report or a failed device stops
// writing without a flag to keep in step.
bool Volume::Impl::writable() const {
    return options.access == VolumeAccess::ReadWrite && report.damage.empty() && !device.failed();
}

Timestamp Volume::Impl::now() const {
    return options.clock ? options.clock() : local_time_now();
}

// Goes from the image size to the boot sector, the layout, the FAT and then the check, each step
// needing the one before. Up to the check nothing is written, and a step that fails returns null
// with the reason.
std::unique_ptr<Volume> Volume::mount(int fd, MountOptions options, std::string* reason) {
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return refuse(reason, "the image cannot be reached");
    const uint64_t image_bytes = static_cast<uint64_t>(st.st_size);
    std::vector<uint8_t> boot(512);
    {
        // The real sector size is not known yet, so the boot sector is read through a temporary
        // device of 512-byte sectors. It has one sector at most: an image of 300 bytes gives 0.
        ImageDevice probe(fd, 512, static_cast<uint32_t>(std::min<uint64_t>(image_bytes / 512, 1)),
                          0, {});
        if (!probe.read(0, 1, boot.data()))
            return refuse(reason, "the image is shorter than a boot sector");
    }
    std::optional<Layout> layout = read_layout(boot, image_bytes, reason);
    if (!layout)
        return nullptr;
    std::vector<uint8_t> fat(size_t{layout->sectors_per_fat} * layout->bytes_per_sector);
    {
        // A second temporary device, now with the volume's own sector size, because the table must
        // be filled before Impl can be built.
        ImageDevice reader(fd, layout->bytes_per_sector, layout->total_sectors, 0, {});
        if (!reader.read(layout->fat_start(), layout->sectors_per_fat, fat.data()))
            return refuse(reason, "the FAT cannot be read");
    }
    auto impl = std::make_unique<Impl>(fd, std::move(options), *layout, std::move(fat));
    CheckFindings findings = check_volume(impl->layout, impl->table, impl->device);
    // The damage must be in the report before writable is asked: a damaged volume is then mounted
    // read-only and not repaired, since repairs based on doubtful chains could destroy data.
    impl->report.damage = std::move(findings.damage);
    if (impl->writable())
        repair(*impl, findings);
    return std::unique_ptr<Volume>(new Volume(std::move(impl)));
}

Volume::Volume(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

Volume::~Volume() {
    // Starts from the first handle each time instead of keeping an iterator, which would not
    // survive the removal. The loop ends only because close takes the handle out of the map, so it
    // must do that even when it reports an error.
    while (!m_impl->handles.empty())
        close(m_impl->handles.begin()->first);
}

const Layout& Volume::layout() const {
    return m_impl->layout;
}

const CheckReport& Volume::check() const {
    return m_impl->report;
}

bool Volume::read_only() const {
    return !m_impl->writable();
}

std::string Volume::label() const {
    Impl& s = *m_impl;
    // A label entry in the root directory takes precedence; the one from the boot sector is used
    // when there is none.
    const Directory root = s.folder(root_folder);
    for (uint32_t slot = 0; slot < root.slot_count(); ++slot) {
        std::optional<DirectoryEntry> entry = s.read_slot(root, slot);
        if (!entry || entry->is_end())
            break;
        if (entry->is_volume_label()) {
            const ShortName name = entry->name();
            // A label uses all 11 bytes as one text, so display_name, which would put a dot after
            // the eighth, is not used.
            std::string text(reinterpret_cast<const char*>(name.data()), name.size());
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
            return text;
        }
    }
    return s.layout.label;
}

std::optional<DirectoryEntry> Volume::Impl::read_slot(const Directory& dir, uint32_t slot) {
    if (slot >= dir.slot_count())
        return std::nullopt;
    const uint8_t* sector = device.sector(dir.sector_of(slot));
    if (!sector)
        return std::nullopt;
    // The entry copies its 32 bytes, so it stays usable after later calls to the device.
    return DirectoryEntry(sector + dir.offset_of(slot));
}

bool Volume::Impl::write_slot(const Directory& dir, uint32_t slot, const DirectoryEntry& entry) {
    if (slot >= dir.slot_count())
        return false;
    // An entry never crosses a sector boundary, as 32 divides every accepted sector size.
    return device.patch(dir.sector_of(slot), dir.offset_of(slot), entry.bytes().data(),
                        entry_bytes);
}

bool Volume::Impl::write_new_slot(const Directory& dir, uint32_t slot,
                                  const DirectoryEntry& entry) {
    // A deleted slot, or the last slot of the directory, is simply overwritten: the first does not
    // move the end, and after the second the slot count is the end.
    std::optional<DirectoryEntry> there = read_slot(dir, slot);
    if (!there)
        return false;
    // Whatever lies past the end marker was never in use; once this slot is taken, the next
    // one must say where the folder ends.
    if (there->is_end() && slot + 1 < dir.slot_count()) {
        std::optional<DirectoryEntry> next = read_slot(dir, slot + 1);
        if (!next)
            return false;
        if (!next->is_end()) {
            if (dir.sector_of(slot + 1) == dir.sector_of(slot)) {
                // The second half stays zero and so is the new end marker. Both slots go out in
                // one patch, so the entry is not written without the marker behind it.
                uint8_t pair[2 * entry_bytes] = {};
                std::copy(entry.bytes().begin(), entry.bytes().end(), pair);
                return device.patch(dir.sector_of(slot), dir.offset_of(slot), pair, sizeof pair);
            }
            // The next slot lies in another sector, as slots 15 and 16 do with 512-byte sectors.
            // The marker goes first: if the work stops between the two writes, the old end marker
            // at this slot still ends the folder and the stale entries behind it stay hidden.
            if (!write_slot(dir, slot + 1, DirectoryEntry()))
                return false;
        }
    }
    return write_slot(dir, slot, entry);
}

// The name must be in upper case, as short_name_of returns it, because it is compared with the
// folded form. On the way, the function remembers where the current run of long-name pieces began,
// so that a caller can treat the pieces and their short entry as one.
bool Volume::Impl::find(const Directory& dir, const ShortName& name, Located* out) {
    uint32_t run_first = 0;
    bool in_run = false;
    uint8_t run_checksum = 0;
    for (uint32_t slot = 0; slot < dir.slot_count(); ++slot) {
        std::optional<DirectoryEntry> entry = read_slot(dir, slot);
        if (!entry || entry->is_end())
            return false;
        if (entry->is_long_name()) {
            // A piece with another checksum belongs to another name and starts a new run.
            if (!in_run || entry->long_name_checksum_field() != run_checksum) {
                in_run = true;
                run_first = slot;
                run_checksum = entry->long_name_checksum_field();
            }
            continue;
        }
        const bool had_run = in_run;
        // Reset before the entry is judged, so a deleted slot or a volume label also cuts pieces
        // off from a later entry.
        in_run = false;
        if (!entry->is_file_or_folder() || entry->is_dot())
            continue;
        if (entry->folded_name() != name)
            continue;
        out->folder = dir.first_cluster();
        out->slot = slot;
        // With pieces in slots 3 and 4 and the short entry in 5, this gives 3 when the checksum
        // fits and 5 when the pieces belong to some other name.
        out->long_name_first =
            had_run && run_checksum == long_name_checksum(entry->name()) ? run_first : slot;
        out->entry = *entry;
        return true;
    }
    return false;
}

std::optional<uint32_t> Volume::Impl::folder_of(const DirectoryEntry& entry) const {
    // A directory entry with cluster 0 is refused here; otherwise it would pass for root_folder
    // and lead back to the root.
    if (!entry.is_directory() || !layout.valid_cluster(entry.first_cluster()))
        return std::nullopt;
    return entry.first_cluster();
}

std::shared_ptr<Node> Volume::Impl::node_at(uint32_t folder, uint32_t slot) const {
    for (const auto& node : nodes)
        if (node->folder == folder && node->slot == slot)
            return node;
    return nullptr;
}

void Volume::Impl::settle(uint32_t folder) {
    // Loops over a copy of the list, so place may change nodes meanwhile, and the copied pointers
    // keep each node alive until the loop is done.
    for (const auto& node : std::vector<std::shared_ptr<Node>>(nodes))
        if (node->pending && node->folder == folder)
            place(*node, Placing::Early);
}

// Success does not mean that the name exists: when only the last component is missing, found stays
// empty, while parent and name are filled in for a caller that wants to create it. A missing or
// unusable folder on the way gives PathNotFound.
DosError Volume::Impl::walk(std::string_view path, Lookup* out) {
    *out = Lookup();
    while (!path.empty() && (path.front() == '\\' || path.front() == '/'))
        path.remove_prefix(1);
    if (path.empty()) {
        out->is_root = true;
        return DosError::None;
    }
    uint32_t folder = root_folder;
    while (true) {
        const size_t cut = path.find_first_of("\\/");
        const std::string_view component = path.substr(0, cut);
        // Empty components, "." and ".." yield no name, so a path must already be resolved when it
        // comes here.
        std::optional<ShortName> name = short_name_of(component);
        if (!name)
            return DosError::PathNotFound;
        // One trailing separator is accepted: "GAMES\" is the same as "GAMES". A second one leaves
        // an empty component, which ends in PathNotFound.
        const bool last = cut == std::string_view::npos || path.substr(cut + 1).empty();
        if (last) {
            // Pending nodes of this folder are placed before the search, so that it can find them.
            settle(folder);
            out->parent = folder;
            out->name = *name;
            Located located;
            if (find(this->folder(folder), *name, &located))
                out->found = located;
            return DosError::None;
        }
        Located located;
        if (!find(this->folder(folder), *name, &located))
            return DosError::PathNotFound;
        std::optional<uint32_t> inner = folder_of(located.entry);
        if (!inner)
            return DosError::PathNotFound;
        folder = *inner;
        path.remove_prefix(cut + 1);
    }
}

DosError Volume::stat(std::string_view path, EntryInfo* entry) {
    Impl& s = *m_impl;
    Lookup lookup;
    if (DosError error = s.walk(path, &lookup); error != DosError::None)
        return error;
    if (lookup.is_root) {
        // The root has no directory entry of its own, so its information is made up here.
        if (entry)
            *entry = EntryInfo{"", attr::directory, 0, 0, 0};
        return DosError::None;
    }
    if (!lookup.found)
        return DosError::FileNotFound;
    if (entry)
        *entry = entry_info(lookup.found->entry);
    return DosError::None;
}

DosError Volume::list(std::string_view folder_path, std::vector<EntryInfo>* entries) {
    Impl& s = *m_impl;
    entries->clear();
    Lookup lookup;
    if (DosError error = s.walk(folder_path, &lookup); error != DosError::None)
        return error;
    uint32_t folder = root_folder;
    if (!lookup.is_root) {
        // A missing name and a file both give PathNotFound, because a listing needs a folder.
        std::optional<uint32_t> inner =
            lookup.found ? s.folder_of(lookup.found->entry) : std::nullopt;
        if (!inner)
            return DosError::PathNotFound;
        folder = *inner;
    }
    // Must come before the Directory is built: it reads the chain once and would miss a cluster
    // added while nodes are placed.
    s.settle(folder);
    const Directory dir = s.folder(folder);
    for (uint32_t slot = 0; slot < dir.slot_count(); ++slot) {
        std::optional<DirectoryEntry> entry = s.read_slot(dir, slot);
        if (!entry || entry->is_end())
            break;
        if (!entry->is_file_or_folder())
            continue;
        EntryInfo info = entry_info(*entry);
        // Names no DOS path could reach (written by other systems: a blank or a dot inside,
        // characters DOS refuses) are not listed.
        if (entry->is_dot()) {
            // is_dot looks at the first byte only, so a stored name such as ".ABC" arrives here as
            // well and is dropped.
            if (info.name != "." && info.name != "..")
                continue;
        } else if (short_name_of(info.name) != entry->folded_name()) {
            // The shown name must convert back to the same 11 bytes. A name stored in lower case
            // passes, since both sides are in upper case.
            continue;
        }
        entries->push_back(std::move(info));
    }
    return DosError::None;
}

DiskFreeInfo Volume::free_space() const {
    const Impl& s = *m_impl;
    DiskFreeInfo info;
    // A mounted volume has at most 65524 clusters, so the count fits 16 bits.
    info.total_clusters = static_cast<uint16_t>(s.layout.cluster_count);
    // With 100 free entries in the table, 8 claimed clusters and 3 kept ones, 95 are reported.
    info.avail_clusters =
        static_cast<uint16_t>(s.table.free_count() - s.claimed_count + s.kept_clusters());
    info.sectors_per_cluster = static_cast<uint16_t>(s.layout.sectors_per_cluster);
    info.bytes_per_sector = static_cast<uint16_t>(s.layout.bytes_per_sector);
    return info;
}

} // namespace dos::fat
