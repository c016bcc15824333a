// The disk image under a volume, reached only through the descriptor its owner handed in:
// sectors read and written at their offsets with pread and pwrite, the metadata sectors
// kept in a small cache that every write goes through to the image at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace dos::fat {

// Called before each write to the image with its offset and length. Answering false cuts
// the image there, as a crash would: that write and every later one are never made.
using WriteHook = std::function<bool(uint64_t offset, size_t bytes)>;

class ImageDevice {
  public:
    ImageDevice(int fd, uint32_t sector_bytes, uint32_t total_sectors, size_t cache_sectors,
                WriteHook hook);

    uint32_t sector_bytes() const { return m_sector_bytes; }

    // A sector through the cache, for directories; null when the image cannot be read there.
    const uint8_t* sector(uint32_t sector);
    // Sectors straight from the image, for the FAT and whole clusters.
    bool read(uint32_t first_sector, uint32_t count, uint8_t* out) const;
    // Bytes at any offset within the volume, for file data.
    bool read_at(uint64_t offset, size_t bytes, uint8_t* out) const;
    // Writes whole sectors in one write, through the cache. False when the hook cut the
    // image or the host refused: the device is then failed and writes nothing more.
    bool write(uint32_t first_sector, uint32_t count, const uint8_t* bytes);
    // Bytes within one sector, read through the cache and written back as the whole sector.
    bool patch(uint32_t sector, uint32_t offset, const uint8_t* bytes, uint32_t count);

    bool failed() const { return m_failed; }
    uint64_t writes() const { return m_writes; }

  private:
    struct Slot {
        uint32_t sector = 0;
        uint64_t used = 0; // the use count when last touched, 0 for an empty slot
        std::vector<uint8_t> bytes;
    };
    Slot* cached(uint32_t sector);
    Slot& victim();

    int m_fd;
    uint32_t m_sector_bytes;
    uint32_t m_total_sectors;
    WriteHook m_hook;
    std::vector<Slot> m_cache;
    Slot* m_recent = nullptr;
    std::vector<uint8_t> m_scratch; // the one sector read when the cache is off
    uint64_t m_clock = 0;
    uint64_t m_writes = 0;
    bool m_failed = false;
};

} // namespace dos::fat
