// The reads and writes of one open host file, with the handle's position and the file's size
// kept in the process, so that a write asks the host nothing but the write itself. A read-only
// handle reads ahead; a file nobody else can see yet (one written beside its place) may be
// written behind, in buffer_size pieces, once space for the bytes held is reserved on the host,
// so that a full disk still shows at the very write that does not fit.
#pragma once

#include "dos/host_access.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace dos {

class BufferedHostFile {
  public:
    // 64 KiB host calls ran steady on the hosts measured, where calls of 1 MiB were erratic
    // and 10 KiB ones (the programs' own chunks) cost the copy twice the time of cp.
    static constexpr size_t buffer_size = 64 * 1024;
    // Host space is reserved ahead in steps that grow with the file up to this: each
    // reservation costs a host call that may wait for the disk's journal, while what is
    // reserved beyond the end is given back whenever the file is written out.
    static constexpr uint64_t max_reserve_step = 8 * 1024 * 1024;
    enum class ReadAhead { No, Yes };

    BufferedHostFile() = default;
    BufferedHostFile(UniqueFd fd, uint64_t size, ReadAhead read_ahead);

    int fd() const { return m_fd.get(); }
    explicit operator bool() const { return m_fd.valid(); }
    uint64_t size() const { return m_size; }
    uint64_t position() const { return m_position; }
    void set_position(uint64_t position) { m_position = position; }
    // A write-out failed: what the program wrote is not all on the host.
    bool failed() const { return m_failed; }

    // Bytes read at the position (0 at the end), or -1 with errno set.
    int64_t read(void* buffer, size_t count);
    // Bytes written at the position, fewer when the host has no room for more, or -1 with
    // errno set when nothing could be written. Behind::Allowed lets the bytes wait in memory.
    enum class Behind { Refused, Allowed };
    int64_t write(const void* buffer, size_t count, Behind behind);
    // Writes what waits in memory and gives back host space reserved beyond the end, so that
    // the host holds exactly what unbuffered writes would have left; false when it could not.
    bool write_out();
    // Forgets what waits in memory, for a file that is given up.
    void drop_held();
    // Another handle changed the same host file: what was read ahead is stale.
    void changed_elsewhere(uint64_t size);
    void close() { m_fd.reset(); }

  private:
    bool write_held();
    int64_t write_through(const char* bytes, size_t count);
    // Host space for bytes up to end, reserved ahead; false when the host refused, after which
    // the file's writes go straight through and meet the full disk themselves.
    bool reserve(uint64_t end);
    void release_reserved();

    UniqueFd m_fd;
    uint64_t m_position = 0;
    uint64_t m_size = 0; // held bytes included
    bool m_read_ahead = false;
    bool m_failed = false;

    std::unique_ptr<char[]> m_read_buffer;
    uint64_t m_read_start = 0;
    size_t m_read_length = 0;
    bool m_read_to_end = false; // the last fill met the end of the file

    std::unique_ptr<char[]> m_write_buffer;
    uint64_t m_held_start = 0;
    size_t m_held_length = 0;
    uint64_t m_reserved = 0;       // host space reserved up to here, beyond what was written
    uint64_t m_written_direct = 0; // what went straight through before holding began
    bool m_no_reserving = false;   // the host cannot reserve space: never held
};

} // namespace dos
