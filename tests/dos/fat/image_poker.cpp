/*
 * Reads and rewrites FAT entries and directory slots directly in an image file, going around the
 * volume library. The constructor mounts the image once to copy its layout, and the other methods
 * turn cluster and slot numbers into byte offsets with it. The slot methods return offsets that
 * the entry setters take. Writes go to the file at once through poke, so no writable volume should
 * be mounted on the image meanwhile.
 */
#include "image_poker.h"

#include <gtest/gtest.h>

namespace fattest {

namespace {

// Little-endian bytes of a value, lowest first: le(0x1234, 2) gives 34 12. At most four bytes, as
// a longer shift would pass the width of the value.
std::string le(uint32_t value, size_t bytes) {
    std::string out;
    for (size_t i = 0; i < bytes; ++i)
        out += static_cast<char>(value >> (8 * i));
    return out;
}

} // namespace

ImagePoker::ImagePoker(std::string image) : m_image(std::move(image)) {
    // Read only, so that looking at the layout does not repair damage already on the image. The
    // probe is unmounted when the constructor returns.
    Mounted probe(m_image, read_only_mount());
    EXPECT_TRUE(probe) << probe.refusal();
    if (probe)
        m_layout = probe->layout();
}

// Reads the first FAT copy, from the file as it is now, so earlier changes are seen.
uint32_t ImagePoker::fat(uint32_t cluster) const {
    const std::string bytes = host_bytes(m_image);
    const uint64_t start = m_layout.offset_of(m_layout.fat_start());
    if (m_layout.kind == dos::fat::FatKind::Fat16)
        return static_cast<uint8_t>(bytes[start + cluster * 2]) |
               static_cast<uint8_t>(bytes[start + cluster * 2 + 1]) << 8;
    // FAT12 packs two entries into three bytes, so an entry starts at one and a half times its
    // number. Clusters 100 and 101 start at bytes 150 and 151 and share byte 151: the even one
    // takes the low 12 bits of its pair, the odd one the high 12.
    const uint64_t at = start + cluster + cluster / 2;
    const uint32_t pair = static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1])
                                                                << 8;
    return cluster & 1 ? pair >> 4 : pair & 0xFFF;
}

void ImagePoker::set_fat(uint32_t cluster, uint32_t value, Copies copies) {
    // One snapshot serves all copies, because each pass reads and changes bytes of its own FAT.
    const std::string bytes = host_bytes(m_image);
    const uint32_t count = copies == Copies::All ? m_layout.fat_count : 1;
    for (uint32_t copy = 0; copy < count; ++copy) {
        const uint64_t start =
            m_layout.offset_of(m_layout.fat_start() + copy * m_layout.sectors_per_fat);
        if (m_layout.kind == dos::fat::FatKind::Fat16) {
            poke(m_image, start + cluster * 2, le(value, 2));
            continue;
        }
        const uint64_t at = start + cluster + cluster / 2;
        uint8_t low = static_cast<uint8_t>(bytes[at]);
        uint8_t high = static_cast<uint8_t>(bytes[at + 1]);
        // The nibble shared with the neighbouring entry is kept. Setting cluster 101 to 0x066 puts
        // 6 in the upper half of the first byte and 0x06 in the second.
        if (cluster & 1) {
            low = static_cast<uint8_t>((low & 0x0F) | (value << 4));
            high = static_cast<uint8_t>(value >> 4);
        } else {
            low = static_cast<uint8_t>(value);
            high = static_cast<uint8_t>((high & 0xF0) | ((value >> 8) & 0x0F));
        }
        poke(m_image, at, std::string{static_cast<char>(low), static_cast<char>(high)});
    }
}

uint64_t ImagePoker::root_slot(uint32_t slot) const {
    return m_layout.offset_of(m_layout.root_start()) + slot * 32;
}

uint64_t ImagePoker::cluster_slot(uint32_t cluster, uint32_t slot) const {
    return m_layout.offset_of(m_layout.cluster_sector(cluster)) + slot * 32;
}

void ImagePoker::set_first_cluster(uint64_t slot_offset, uint32_t cluster) {
    poke(m_image, slot_offset + 26, le(cluster, 2));
}

void ImagePoker::set_size(uint64_t slot_offset, uint32_t size) {
    poke(m_image, slot_offset + 28, le(size, 4));
}

// The name must be 11 bytes, padded with spaces and without a dot; a shorter one would shrink the
// string and shift the fields behind it. Bytes not set here, the stamps among them, are zero.
void ImagePoker::put_entry(uint64_t slot_offset, std::string_view name11, uint8_t attributes,
                           uint32_t cluster, uint32_t size) {
    std::string entry(32, '\0');
    entry.replace(0, 11, std::string(name11).substr(0, 11));
    entry[11] = static_cast<char>(attributes);
    entry.replace(26, 2, le(cluster, 2));
    entry.replace(28, 4, le(size, 4));
    poke(m_image, slot_offset, entry);
}

} // namespace fattest
