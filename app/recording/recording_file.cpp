/*
 * Writes lines straight to a file descriptor, with no buffer of its own, and can cut the file back
 * to a remembered offset. New text goes through write_out, which keeps the byte count that mark
 * copies. After the first failure nothing more is written.
 */
#include "app/recording/recording_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace launcher {

std::unique_ptr<RecordingFile> RecordingFile::open(const std::string& path, std::string* error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error)
            *error = std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    if (fstat(fd, &info) == 0 && !S_ISREG(info.st_mode)) {
        // A pipe or a terminal cannot take back a line, and a device is nobody's script.
        ::close(fd);
        if (error)
            *error = "it is not a regular file";
        return nullptr;
    }
    return std::unique_ptr<RecordingFile>(new RecordingFile(fd));
}

RecordingFile::~RecordingFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void RecordingFile::add_line(const std::string& line) {
    write_out(line + "\n");
}

void RecordingFile::mark() {
    m_mark = m_size;
}

void RecordingFile::replace_marked(const std::string& line) {
    if (m_mark < 0) {
        add_line(line);
        return;
    }
    // Cutting the file does not move the write offset, so without the seek the next line would
    // land beyond a gap of zero bytes.
    if (m_error.empty() &&
        (ftruncate(m_fd, m_mark) != 0 || lseek(m_fd, m_mark, SEEK_SET) != m_mark))
        m_error = std::strerror(errno);
    // With the mark at 40 and 12 bytes after it, the size falls from 52 to 40, and a 9-byte
    // replacement makes it 49. The mark stays at 40.
    m_size = m_mark;
    add_line(line);
}

void RecordingFile::write_out(const std::string& text) {
    if (!m_error.empty())
        return;
    size_t done = 0;
    while (done < text.size()) {
        // A write may take only part of the text, so the next one starts at done.
        const ssize_t wrote = ::write(m_fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            m_error = wrote < 0 ? std::strerror(errno) : "the disk is full";
            return;
        }
        done += static_cast<size_t>(wrote);
    }
    m_size += static_cast<long long>(text.size());
}

} // namespace launcher
