#include "dos/buffered_host_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace dos {

namespace {

ssize_t read_at(int fd, char* buffer, size_t count, uint64_t at) {
    ssize_t got;
    do
        got = ::pread(fd, buffer, count, static_cast<off_t>(at));
    while (got < 0 && errno == EINTR);
    return got;
}

bool disk_full(int error) {
    return error == ENOSPC || error == EDQUOT;
}

} // namespace

BufferedHostFile::BufferedHostFile(UniqueFd fd, uint64_t size, ReadAhead read_ahead)
    : m_fd(std::move(fd)), m_size(size), m_read_ahead(read_ahead == ReadAhead::Yes) {}

int64_t BufferedHostFile::read(void* buffer, size_t count) {
    // A handle that reads what it wrote finds it on the host.
    if (m_held_length > 0 && !write_held())
        return -1;
    char* out = static_cast<char*>(buffer);
    if (!m_read_ahead) {
        const ssize_t got = read_at(fd(), out, count, m_position);
        if (got > 0)
            m_position += static_cast<uint64_t>(got);
        return got;
    }
    size_t done = 0;
    while (done < count) {
        const uint64_t buffered_end = m_read_start + m_read_length;
        if (m_position >= m_read_start && m_position < buffered_end) {
            const size_t offset = static_cast<size_t>(m_position - m_read_start);
            const size_t part = std::min(count - done, m_read_length - offset);
            std::memcpy(out + done, m_read_buffer.get() + offset, part);
            done += part;
            m_position += part;
            continue;
        }
        // The end that the last fill met: nothing in this process has written the file since
        // (changed_elsewhere), so asking the host again would only hear it once more.
        if (m_read_to_end && m_position >= buffered_end)
            break;
        const size_t wanted = count - done;
        if (wanted >= buffer_size) {
            const ssize_t got = read_at(fd(), out + done, wanted, m_position);
            if (got < 0)
                return done > 0 ? static_cast<int64_t>(done) : -1;
            done += static_cast<size_t>(got);
            m_position += static_cast<uint64_t>(got);
            if (static_cast<size_t>(got) < wanted) {
                // The end, met here: a read from it answers at once.
                m_read_start = m_position;
                m_read_length = 0;
                m_read_to_end = true;
                break;
            }
            continue;
        }
        if (!m_read_buffer)
            m_read_buffer = std::make_unique<char[]>(buffer_size);
        const ssize_t got = read_at(fd(), m_read_buffer.get(), buffer_size, m_position);
        if (got < 0) {
            m_read_length = 0;
            m_read_to_end = false;
            return done > 0 ? static_cast<int64_t>(done) : -1;
        }
        m_read_start = m_position;
        m_read_length = static_cast<size_t>(got);
        m_read_to_end = m_read_length < buffer_size;
        if (got == 0)
            break;
    }
    return static_cast<int64_t>(done);
}

int64_t BufferedHostFile::write(const void* buffer, size_t count, Behind behind) {
    const char* bytes = static_cast<const char*>(buffer);
    // Only a file written sequentially past the first buffer's worth is held: a small file
    // goes out in the one write it takes anyway, with nothing to reserve or give back.
    const bool hold = behind == Behind::Allowed && !m_no_reserving && count < buffer_size &&
                      m_written_direct >= buffer_size;
    if (!hold) {
        if (m_held_length > 0 && !write_out())
            return -1;
        const int64_t done = write_through(bytes, count);
        if (done > 0)
            m_written_direct += static_cast<uint64_t>(done);
        return done;
    }
    if (m_held_length > 0 &&
        (m_position != m_held_start + m_held_length || m_held_length + count > buffer_size) &&
        !write_held())
        return -1;
    if (!reserve(m_position + count)) {
        // No room reserved: what is held goes out and the reservation is given back, so that
        // this write meets the host's free space exactly as an unbuffered one would.
        if (!write_out())
            return -1;
        return write_through(bytes, count);
    }
    if (!m_write_buffer)
        m_write_buffer = std::make_unique<char[]>(buffer_size);
    if (m_held_length == 0)
        m_held_start = m_position;
    std::memcpy(m_write_buffer.get() + m_held_length, bytes, count);
    m_held_length += count;
    m_position += count;
    m_size = std::max(m_size, m_position);
    return static_cast<int64_t>(count);
}

int64_t BufferedHostFile::write_through(const char* bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t wrote =
            ::pwrite(fd(), bytes + done, count - done, static_cast<off_t>(m_position + done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            // A full disk is a short write, even of nothing; any other refusal is a failure.
            if (done == 0 && wrote < 0 && !disk_full(errno))
                return -1;
            break;
        }
        done += static_cast<size_t>(wrote);
    }
    m_position += done;
    m_size = std::max(m_size, m_position);
    return static_cast<int64_t>(done);
}

bool BufferedHostFile::reserve(uint64_t end) {
    if (end <= m_reserved)
        return true;
    const uint64_t from = std::max(m_reserved, m_position);
    const uint64_t step = std::clamp<uint64_t>(m_size, buffer_size, max_reserve_step);
    const uint64_t to = std::max(end, from + step);
    int result;
    do
        result = ::fallocate(fd(), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from),
                             static_cast<off_t>(to - from));
    while (result != 0 && errno == EINTR);
    if (result == 0) {
        m_reserved = to;
        return true;
    }
    // A host that reserves nothing, or a disk that is nearly full: from here on every write
    // meets the host's free space itself.
    // What a refused reservation took of the disk is given back with the rest.
    m_no_reserving = true;
    m_reserved = std::max(m_reserved, to);
    return false;
}

void BufferedHostFile::release_reserved() {
    // Cutting a file to its own size gives back the blocks reserved beyond its end.
    if (m_reserved > m_size)
        while (::ftruncate(fd(), static_cast<off_t>(m_size)) != 0 && errno == EINTR) {
        }
    m_reserved = 0;
}

bool BufferedHostFile::write_held() {
    size_t done = 0;
    while (done < m_held_length) {
        const ssize_t wrote = ::pwrite(fd(), m_write_buffer.get() + done, m_held_length - done,
                                       static_cast<off_t>(m_held_start + done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            m_failed = true;
            m_held_length = 0;
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    m_held_length = 0;
    return true;
}

bool BufferedHostFile::write_out() {
    const bool whole = m_held_length == 0 || write_held();
    if (m_reserved > 0)
        release_reserved();
    return whole && !m_failed;
}

void BufferedHostFile::drop_held() {
    m_held_length = 0;
}

void BufferedHostFile::changed_elsewhere(uint64_t size) {
    m_read_length = 0;
    m_read_to_end = false;
    m_size = size;
}

} // namespace dos
