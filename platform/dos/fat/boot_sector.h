// The boot sector's parameter block and the layout of the volume it describes: where the
// FATs, the root directory and the clusters lie, and how wide a FAT entry is. Values that no
// DOS volume can have are refused with the reason.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace dos::fat {

// FAT12 or FAT16, decided by the number of clusters alone, as DOS decides it.
enum class FatKind { Fat12, Fat16 };

constexpr uint32_t fat12_cluster_limit = 4085;  // fewer clusters than this: FAT12
constexpr uint32_t fat16_cluster_limit = 65525; // fewer than this: FAT16; more is FAT32
constexpr uint32_t entry_bytes = 32;            // one directory entry
constexpr uint32_t max_cluster_bytes = 32768;   // the largest cluster DOS reads

struct Layout {
    uint32_t bytes_per_sector = 512;
    uint32_t sectors_per_cluster = 1;
    uint32_t reserved_sectors = 1;
    uint32_t fat_count = 2;
    uint32_t sectors_per_fat = 0;
    uint32_t root_entries = 0;
    uint32_t total_sectors = 0;
    uint8_t media = 0xF8;
    FatKind kind = FatKind::Fat12;
    uint32_t cluster_count = 0; // data clusters, numbered 2 to cluster_count + 1
    uint32_t serial = 0;        // from the extended parameter block; 0 without one
    std::string label;          // the same; "NO NAME" and blanks give ""

    uint32_t fat_start() const { return reserved_sectors; }
    uint32_t root_start() const { return reserved_sectors + fat_count * sectors_per_fat; }
    uint32_t root_sectors() const {
        return (root_entries * entry_bytes + bytes_per_sector - 1) / bytes_per_sector;
    }
    uint32_t data_start() const { return root_start() + root_sectors(); }
    uint32_t cluster_bytes() const { return bytes_per_sector * sectors_per_cluster; }
    uint32_t max_cluster() const { return cluster_count + 1; }
    bool valid_cluster(uint32_t cluster) const { return cluster >= 2 && cluster <= max_cluster(); }
    uint32_t cluster_sector(uint32_t cluster) const {
        return data_start() + (cluster - 2) * sectors_per_cluster;
    }
    uint64_t offset_of(uint32_t sector) const { return uint64_t{sector} * bytes_per_sector; }
    uint64_t volume_bytes() const { return offset_of(total_sectors); }
};

// The layout that a boot sector gives a volume in an image file of image_bytes; nothing,
// with *reason, when the values are impossible: bytes per sector other than 512, 1024, 2048
// or 4096, sectors per cluster zero or not a power of two or clusters above 32 KB, no FAT
// or no root directory, a FAT too small for the clusters, a volume larger than the image
// file, or more clusters than FAT16 holds. boot holds at least the first 512 bytes.
std::optional<Layout> read_layout(std::span<const uint8_t> boot, uint64_t image_bytes,
                                  std::string* reason);

// The bytes a FAT of that kind needs for cluster_count clusters and the two reserved entries.
uint64_t fat_bytes_needed(FatKind kind, uint32_t cluster_count);

} // namespace dos::fat
