// The file a recording goes to, written as the session goes: each line reaches the file when it
// is added, so a session that is killed leaves the steps it took.
#pragma once

#include <memory>
#include <string>

namespace launcher {

class RecordingFile {
  public:
    // Made (or emptied) at path; nothing when it cannot be written, with the reason in error.
    static std::unique_ptr<RecordingFile> open(const std::string& path, std::string* error);
    ~RecordingFile();
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    // A whole line; its line end is added.
    void add_line(const std::string& line);
    // The next line added may be taken back with replace_marked.
    void mark();
    // The line added after the mark, and any after it, give way to this one: a click that the
    // next press turns into a double click.
    void replace_marked(const std::string& line);

    // What went wrong writing, once something did; empty while all went well.
    const std::string& error() const { return m_error; }

  private:
    explicit RecordingFile(int fd) : m_fd(fd) {}
    void write_out(const std::string& text);

    int m_fd = -1;
    long long m_size = 0;
    long long m_mark = -1;
    std::string m_error;
};

} // namespace launcher
