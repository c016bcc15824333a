// Damage made by hand on a small image: FAT entries and directory entries changed in place,
// at the offsets its own layout gives.
#pragma once

#include "fat_tools.h"

#include <cstdint>
#include <string>

namespace fattest {

class ImagePoker {
  public:
    explicit ImagePoker(std::string image);

    const dos::fat::Layout& layout() const { return m_layout; }
    // Sets a FAT12 or FAT16 entry in every FAT copy, or in the first one only.
    enum class Copies { All, First };
    void set_fat(uint32_t cluster, uint32_t value, Copies copies = Copies::All);
    uint32_t fat(uint32_t cluster) const;
    // Byte offsets of a directory slot in the root and in a cluster.
    uint64_t root_slot(uint32_t slot) const;
    uint64_t cluster_slot(uint32_t cluster, uint32_t slot) const;
    void set_first_cluster(uint64_t slot_offset, uint32_t cluster);
    void set_size(uint64_t slot_offset, uint32_t size);
    // A whole 32-byte entry: name (11 bytes), attributes, first cluster, size.
    void put_entry(uint64_t slot_offset, std::string_view name11, uint8_t attributes,
                   uint32_t cluster, uint32_t size);

  private:
    std::string m_image;
    dos::fat::Layout m_layout;
};

} // namespace fattest
