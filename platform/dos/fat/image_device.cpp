/*
 * Reads and writes the sectors of a disk image through a descriptor, with a least-recently-used
 * cache in front of single-sector reads. sector() fills the cache on a miss, while read() and
 * read_at() go straight to the image. write() changes the image first and then the copies already
 * cached, and patch() is built from sector() and write(). After one failed write, write() refuses
 * every later call, but reads go on.
 */
#include "dos/fat/image_device.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace dos::fat {

namespace {

// pread may deliver less than asked, hence the loop. End of file before the count is a failure,
// and out may then be partly filled.
bool read_fully(int fd, uint8_t* out, size_t bytes, uint64_t offset) {
    while (bytes > 0) {
        ssize_t got = ::pread(fd, out, bytes, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        bytes -= static_cast<size_t>(got);
        offset += static_cast<uint64_t>(got);
    }
    return true;
}

// On false, a leading part of the bytes may already be in the image.
bool write_fully(int fd, const uint8_t* bytes, size_t count, uint64_t offset) {
    while (count > 0) {
        ssize_t wrote = ::pwrite(fd, bytes, count, static_cast<off_t>(offset));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        bytes += wrote;
        count -= static_cast<size_t>(wrote);
        offset += static_cast<uint64_t>(wrote);
    }
    return true;
}

} // namespace

ImageDevice::ImageDevice(int fd, uint32_t sector_bytes, uint32_t total_sectors,
                         size_t cache_sectors, WriteHook hook)
    : m_fd(fd), m_sector_bytes(sector_bytes), m_total_sectors(total_sectors),
      m_hook(std::move(hook)), m_cache(cache_sectors), m_scratch(sector_bytes) {
    for (Slot& slot : m_cache)
        slot.bytes.resize(sector_bytes);
}

// A slot with used 0 is empty, and its sector number means nothing.
ImageDevice::Slot* ImageDevice::cached(uint32_t sector) {
    // A folder is read entry by entry: the sector asked for is most often the last one.
    if (m_recent && m_recent->used != 0 && m_recent->sector == sector)
        return m_recent;
    for (Slot& slot : m_cache) {
        if (slot.used != 0 && slot.sector == sector) {
            m_recent = &slot;
            return &slot;
        }
    }
    return nullptr;
}

// Empty slots go first, as their 0 is the lowest stamp. The cache must have at least one slot.
ImageDevice::Slot& ImageDevice::victim() {
    return *std::min_element(m_cache.begin(), m_cache.end(),
                             [](const Slot& a, const Slot& b) { return a.used < b.used; });
}

// The pointer holds only until the next call: a miss may reuse the slot, and without a cache each
// read overwrites m_scratch.
const uint8_t* ImageDevice::sector(uint32_t sector) {
    if (sector >= m_total_sectors)
        return nullptr;
    if (m_cache.empty())
        return read(sector, 1, m_scratch.data()) ? m_scratch.data() : nullptr;
    if (Slot* slot = cached(sector)) {
        slot->used = ++m_clock;
        return slot->bytes.data();
    }
    Slot& slot = victim();
    // Emptied before the read, since a failed one may leave mixed bytes under the old sector's
    // number.
    slot.used = 0;
    if (!read(sector, 1, slot.bytes.data()))
        return nullptr;
    slot.sector = sector;
    slot.used = ++m_clock;
    m_recent = &slot;
    return slot.bytes.data();
}

bool ImageDevice::read(uint32_t first_sector, uint32_t count, uint8_t* out) const {
    // Subtracting avoids a sum that could wrap: of 100 sectors, first 98 with count 3 is refused,
    // as 3 > 2.
    if (first_sector >= m_total_sectors || count > m_total_sectors - first_sector)
        return false;
    return read_fully(m_fd, out, size_t{count} * m_sector_bytes,
                      uint64_t{first_sector} * m_sector_bytes);
}

bool ImageDevice::read_at(uint64_t offset, size_t bytes, uint8_t* out) const {
    const uint64_t volume = uint64_t{m_total_sectors} * m_sector_bytes;
    if (offset > volume || bytes > volume - offset)
        return false;
    return read_fully(m_fd, out, bytes, offset);
}

bool ImageDevice::write(uint32_t first_sector, uint32_t count, const uint8_t* bytes) {
    if (m_failed || first_sector >= m_total_sectors || count > m_total_sectors - first_sector)
        return false;
    const uint64_t offset = uint64_t{first_sector} * m_sector_bytes;
    const size_t length = size_t{count} * m_sector_bytes;
    // The hook runs before any byte is written, and its false counts as a failed write.
    if ((m_hook && !m_hook(offset, length)) || !write_fully(m_fd, bytes, length, offset)) {
        // What reached the image of a refused write is unknown: no cached copy is trusted.
        m_failed = true;
        for (Slot& slot : m_cache)
            slot.used = 0;
        return false;
    }
    ++m_writes;
    // Sectors not cached stay out, and a refreshed slot keeps its age.
    for (uint32_t i = 0; i < count; ++i)
        if (Slot* slot = cached(first_sector + i))
            std::memcpy(slot->bytes.data(), bytes + size_t{i} * m_sector_bytes, m_sector_bytes);
    return true;
}

bool ImageDevice::patch(uint32_t sector, uint32_t offset, const uint8_t* bytes, uint32_t count) {
    if (offset > m_sector_bytes || count > m_sector_bytes - offset)
        return false;
    const uint8_t* current = this->sector(sector);
    if (!current)
        return false;
    // Changed in a copy, because a write refused at once would otherwise leave the cache ahead of
    // the image.
    std::vector<uint8_t> copy(current, current + m_sector_bytes);
    std::memcpy(copy.data() + offset, bytes, count);
    return write(sector, 1, copy.data());
}

} // namespace dos::fat
