// The profile files a session looked at last, kept parsed while each is still the file that was
// read: a profile call on an unchanged file asks the DOS layer only which file the path holds,
// and never reads it again, however many calls came before.
#pragma once

#include "dos/file_system.h"
#include "kernel/profile_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kernel {

class ProfileCache {
  public:
    // The profile file at the DOS path as it stands: the copy kept while the path holds the
    // file it was read from, else read now. *error gets 0 or the DOS error; a file that cannot
    // be read reads as empty.
    profile::ParsedProfile& file(dos::FileSystem& fs, const std::string& path, int* error);
    // The copy of path, edited, is now the file there, which has that identity.
    void written(const std::string& path, const std::optional<dos::FileIdentity>& identity);
    // The copy of path no longer stands for the file: an edit that could not be written.
    void forget(const std::string& path);

    // How many times a file was read whole; the tests use it to see that unchanged files are not.
    uint64_t reads() const { return m_reads; }

  private:
    struct Entry {
        std::string key; // the path in upper case
        std::optional<dos::FileIdentity> identity;
        profile::ParsedProfile profile;
        uint64_t used = 0;
    };
    static constexpr size_t max_files = 4;

    Entry* find(const std::string& path);

    std::vector<Entry> m_entries;
    uint64_t m_clock = 0;
    uint64_t m_reads = 0;
};

} // namespace kernel
