/*
 * Decodes the little-endian parameter block of a boot sector into a Layout and checks it before
 * anything is computed from it. The order of the checks matters: sizes that later steps divide by
 * are tested first, then the areas are placed, and the clusters that remain decide the FAT width.
 * A failed check leaves through refuse, so a Layout that is returned has passed them all.
 */
#include "dos/fat/boot_sector.h"

#include <bit>

namespace dos::fat {

namespace {

uint32_t word_at(std::span<const uint8_t> bytes, size_t offset) {
    return uint32_t{bytes[offset]} | uint32_t{bytes[offset + 1]} << 8;
}

uint32_t dword_at(std::span<const uint8_t> bytes, size_t offset) {
    return word_at(bytes, offset) | word_at(bytes, offset + 2) << 16;
}

// The reason is optional: a null pointer drops the text, and the result is empty either way.
std::optional<Layout> refuse(std::string* reason, std::string text) {
    if (reason)
        *reason = std::move(text);
    return std::nullopt;
}

} // namespace

// A FAT12 entry takes one and a half bytes, rounded up at the end: 3 clusters make 5 entries and
// need 8 bytes, against 10 for FAT16.
uint64_t fat_bytes_needed(FatKind kind, uint32_t cluster_count) {
    const uint64_t entries = uint64_t{cluster_count} + 2;
    return kind == FatKind::Fat12 ? (entries * 3 + 1) / 2 : entries * 2;
}

std::optional<Layout> read_layout(std::span<const uint8_t> boot, uint64_t image_bytes,
                                  std::string* reason) {
    if (boot.size() < 512)
        return refuse(reason, "the image is shorter than a boot sector");
    Layout layout;
    layout.bytes_per_sector = word_at(boot, 11);
    layout.sectors_per_cluster = boot[13];
    layout.reserved_sectors = word_at(boot, 14);
    layout.fat_count = boot[16];
    layout.root_entries = word_at(boot, 17);
    layout.total_sectors = word_at(boot, 19);
    layout.media = boot[21];
    layout.sectors_per_fat = word_at(boot, 22);
    // The 16-bit sector count is zero when the volume needs the 32-bit one.
    if (layout.total_sectors == 0)
        layout.total_sectors = dword_at(boot, 32);

    const uint32_t bps = layout.bytes_per_sector;
    if (bps != 512 && bps != 1024 && bps != 2048 && bps != 4096)
        return refuse(reason, "bytes per sector " + std::to_string(bps) +
                                  " (512, 1024, 2048 or 4096 expected)");
    const uint32_t spc = layout.sectors_per_cluster;
    if (spc == 0 || !std::has_single_bit(spc))
        return refuse(reason,
                      "sectors per cluster " + std::to_string(spc) + " (a power of two expected)");
    if (layout.cluster_bytes() > max_cluster_bytes)
        return refuse(reason, "clusters of " + std::to_string(layout.cluster_bytes()) +
                                  " bytes (at most 32768)");
    if (layout.reserved_sectors == 0)
        return refuse(reason, "no reserved sector for the boot sector");
    if (layout.fat_count == 0 || layout.fat_count > 4)
        return refuse(reason, std::to_string(layout.fat_count) + " FATs (1 to 4 expected)");
    if (layout.sectors_per_fat == 0)
        return refuse(reason, "no sectors per FAT (a FAT32 volume, which DOS does not read)");
    if (layout.root_entries == 0)
        return refuse(reason, "no root directory entries");
    if (layout.total_sectors == 0)
        return refuse(reason, "no sectors");
    if (layout.volume_bytes() > image_bytes)
        return refuse(reason, "the volume's " + std::to_string(layout.volume_bytes()) +
                                  " bytes do not fit the image's " + std::to_string(image_bytes));
    // The unsigned subtraction below would wrap around without this check.
    if (layout.data_start() >= layout.total_sectors)
        return refuse(reason, "no room for data after the FATs and the root directory");

    // Sectors left over that fill no whole cluster are not counted. A disk of 2880 sectors with 1
    // reserved, 2 FATs of 9 and 224 root entries (14 sectors) has its data at sector 33, which
    // leaves 2847 one-sector clusters: FAT12.
    const uint32_t clusters = (layout.total_sectors - layout.data_start()) / spc;
    if (clusters == 0)
        return refuse(reason, "no cluster");
    if (clusters >= fat16_cluster_limit)
        return refuse(reason, std::to_string(clusters) + " clusters (a FAT32 volume)");
    layout.cluster_count = clusters;
    layout.kind = clusters < fat12_cluster_limit ? FatKind::Fat12 : FatKind::Fat16;
    // AllocationTable reads entries up to the last cluster without a range check and depends on
    // this.
    if (fat_bytes_needed(layout.kind, clusters) > uint64_t{layout.sectors_per_fat} * bps)
        return refuse(reason, "a FAT of " + std::to_string(layout.sectors_per_fat) +
                                  " sectors is too small for " + std::to_string(clusters) +
                                  " clusters");

    // The extended parameter block (DOS 4.0 on) names the volume.
    if (boot[38] == 0x29) {
        layout.serial = dword_at(boot, 39);
        std::string label(reinterpret_cast<const char*>(boot.data() + 43), 11);
        // The field is padded to 11 bytes, so the padding must go before the comparison with "NO
        // NAME".
        while (!label.empty() && (label.back() == ' ' || label.back() == '\0'))
            label.pop_back();
        if (label != "NO NAME")
            layout.label = label;
    }
    return layout;
}

} // namespace dos::fat
