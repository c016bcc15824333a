/*
 * Keeps the two lists by which files open on the folder drives learn of each other, and makes the
 * temporaries' names. Neither list owns its files: a pointer must be taken off before its file is
 * destroyed. Using a folder starts with settle, which puts waiting files in place; a write in
 * place is passed on to the other handles.
 */
#include "dos/host_folders.h"

#include "dos/host_folder_file.h"
#include "dos/temporary_files.h"

#include <algorithm>

namespace dos {

std::string HostFolders::temporary_name() {
    return temporary_file_name(m_pid, ++m_temporary_counter);
}

UniqueFd HostFolders::create_temporary(int parent_fd, int flags, mode_t mode, std::string* name) {
    return create_temporary_file(m_host, parent_fd, flags, mode, m_pid, &m_temporary_counter, name);
}

void HostFolders::pending_ended(HostFolderFile* file) {
    auto it = std::find(m_pending.begin(), m_pending.end(), file);
    if (it != m_pending.end())
        m_pending.erase(it);
}

void HostFolders::closed(HostFolderFile* file) {
    auto it = std::find(m_open.begin(), m_open.end(), file);
    if (it != m_open.end())
        m_open.erase(it);
}

void HostFolders::written_in_place(const HostFolderFile* by, const HostFileKey& key,
                                   uint64_t size) {
    for (HostFolderFile* file : m_open)
        if (file != by && file->key() == key)
            file->changed_elsewhere(size);
}

void HostFolders::write_out_all() {
    for (HostFolderFile* file : m_open)
        file->write_out();
}

void HostFolders::settle(int folder_fd) {
    struct stat here;
    if (!m_pending.empty() && ::fstat(folder_fd, &here) == 0)
        settle(here);
}

void HostFolders::settle(const struct stat& folder) {
    // Placing a file ends its pending state, which takes it off the list.
    for (size_t i = 0; i < m_pending.size();) {
        HostFolderFile* file = m_pending[i];
        if (file->pending_in(folder))
            file->place_early();
        // Moves on only when the file kept its slot. A placed file was erased and the next slid
        // down: with A and B waiting and A placed, i stays 0 and B comes next.
        if (i < m_pending.size() && m_pending[i] == file)
            ++i;
    }
}

} // namespace dos
