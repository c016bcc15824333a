#include "dos/host_folder_file.h"

#include "dos/host_folder_drive.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace dos {

namespace {

int64_t failed(DosError* error, DosError result) {
    if (error)
        *error = result;
    return -1;
}

} // namespace

HostFolderFile::HostFolderFile(HostFolderDrive& drive, std::string relative, bool append)
    : m_drive(drive), m_relative(std::move(relative)), m_append(append) {}

HostFolderFile::~HostFolderFile() {
    if (m_replaces)
        m_drive.shared().pending_ended(this);
}

std::unique_ptr<HostFolderFile> HostFolderFile::open(HostFolderDrive& drive, const HostPlace& place,
                                                     const std::string& host_name,
                                                     const OpenRequest& request, DosError* error) {
    auto fail = [&](DosError result) {
        if (error)
            *error = result;
        return nullptr;
    };
    const std::optional<HostEntry>& entry = place.entry;
    const bool writable = request.access != Access::Read;
    const bool truncates = request.creation == Creation::CreateOrTruncate ||
                           request.creation == Creation::TruncateExisting;
    int flags = request.access == Access::Read    ? O_RDONLY
                : request.access == Access::Write ? O_WRONLY
                                                  : O_RDWR;
    if (request.append)
        flags |= O_APPEND;
    // A file that is made or emptied for writing is written beside its place and put there
    // at close.
    bool replaces = writable && (!entry || truncates);
    if (!entry)
        flags |= O_CREAT | O_EXCL;
    std::unique_ptr<HostFolderFile> file(new HostFolderFile(
        drive, place.parent_relative.empty() ? host_name : place.parent_relative + "/" + host_name,
        request.append));
    HostFolders& shared = drive.shared();
    const int parent = place.parent.get();
    const mode_t mode = entry ? entry->st.st_mode & 07777 : request.read_only ? 0444 : 0666;
    if (replaces) {
        // The emptied file's clusters are free from now on, although the host keeps its
        // contents until close.
        drive.space().count_now();
        Replacement replacement{place.parent, {}, host_name};
        const int access_flags = flags & ~(O_CREAT | O_EXCL);
        // A file with no name yet leaves nothing behind when the session ends abruptly;
        // where the host cannot make one, a named temporary does the same work.
        file->m_fd.reset(::openat(parent, ".", access_flags | O_TMPFILE | O_CLOEXEC, mode));
        if (!file->m_fd)
            file->m_fd =
                shared.create_temporary(parent, access_flags, mode, &replacement.temporary);
        if (file->m_fd) {
            // An emptied file keeps its attributes.
            if (entry)
                drive.attribute_store().set(
                    file->m_fd.get(), file->m_relative,
                    drive.attributes_of(parent, host_name, file->m_relative, entry->st));
            file->set_replacement(std::move(replacement));
            file->m_undo = Undo{place.parent, host_name, {}, {}, false};
            if (entry)
                file->m_undo->old_size = static_cast<uint64_t>(entry->st.st_size);
        } else if (entry) {
            // A host folder that takes no new names still lets its files be rewritten.
            replaces = false;
        } else {
            return fail(dos_error_from_host(errno, DosError::AccessDenied));
        }
    }
    if (!replaces) {
        if (entry && truncates)
            flags |= O_TRUNC;
        file->m_fd.reset(shared.host().open_beneath(parent, host_name, flags, mode));
        if (!file->m_fd)
            return fail(dos_error_from_host(errno, DosError::AccessDenied));
    }
    if (!entry) {
        if (!replaces) {
            shared.names().added(parent, host_name);
            file->m_undo = Undo{place.parent, host_name, std::nullopt, {}, true};
        }
        drive.attribute_store().set(file->m_fd.get(), file->m_relative, attr::archive);
        file->m_archive_marked = true;
    } else if (truncates) {
        drive.space().file_resized(static_cast<uint64_t>(entry->st.st_size), 0);
    }
    return file;
}

void HostFolderFile::set_replacement(Replacement replacement) {
    m_replaces = std::move(replacement);
    m_drive.shared().pending_added(this);
}

void HostFolderFile::end_replacement() {
    m_replaces.reset();
    m_drive.shared().pending_ended(this);
}

bool HostFolderFile::close() {
    const bool placed = finish_replacement(Placing::AtClose);
    drop_undo();
    m_fd.reset();
    return placed;
}

bool HostFolderFile::discard() {
    const bool undone = undo_open();
    m_fd.reset();
    return undone;
}

void HostFolderFile::abandon() {
    if (m_replaces)
        undo_open();
    drop_undo();
    m_fd.reset();
}

bool HostFolderFile::pending_in(const struct stat& folder) const {
    struct stat there;
    return m_replaces && ::fstat(m_replaces->parent.get(), &there) == 0 &&
           there.st_dev == folder.st_dev && there.st_ino == folder.st_ino;
}

void HostFolderFile::place_early() {
    finish_replacement(Placing::Early);
}

bool HostFolderFile::finish_replacement(Placing placing) {
    if (!m_replaces)
        return true;
    Replacement replacement = std::move(*m_replaces);
    end_replacement();
    const int parent = replacement.parent.get();
    // Placed before the file is closed, the new file may still be discarded: the old one
    // stays reachable under a name of ours until then.
    if (placing == Placing::Early && m_undo && m_undo->old_size) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = m_drive.shared().temporary_name();
            if (::linkat(parent, replacement.target.c_str(), parent, name.c_str(), 0) == 0) {
                m_undo->kept_old = std::move(name);
                break;
            }
            if (errno != EEXIST)
                break;
        }
    }
    const bool placed = place_replacement(replacement);
    if (m_undo && placed) {
        m_undo->placed = true;
    } else if (m_undo && !m_undo->kept_old.empty()) {
        ::unlinkat(parent, m_undo->kept_old.c_str(), 0);
        m_undo->kept_old.clear();
    }
    return placed;
}

bool HostFolderFile::place_replacement(Replacement& replacement) {
    const int parent = replacement.parent.get();
    NameCache& names = m_drive.shared().names();
    if (replacement.temporary.empty()) {
        // A file without a name takes a free place directly; an occupied one through a name
        // of its own and a rename, which replaces in one step.
        const std::string self = "/proc/self/fd/" + std::to_string(m_fd.get());
        if (::linkat(AT_FDCWD, self.c_str(), parent, replacement.target.c_str(),
                     AT_SYMLINK_FOLLOW) == 0) {
            names.added(parent, replacement.target);
            return true;
        }
        if (errno != EEXIST)
            return false;
        for (int attempt = 0; attempt < 100 && replacement.temporary.empty(); ++attempt) {
            std::string name = m_drive.shared().temporary_name();
            if (::linkat(AT_FDCWD, self.c_str(), parent, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                replacement.temporary = std::move(name);
            else if (errno != EEXIST)
                return false;
        }
        if (replacement.temporary.empty())
            return false;
    }
    if (::renameat(parent, replacement.temporary.c_str(), parent, replacement.target.c_str()) !=
        0) {
        ::unlinkat(parent, replacement.temporary.c_str(), 0);
        return false;
    }
    names.added(parent, replacement.target);
    return true;
}

void HostFolderFile::drop_undo() {
    if (m_undo && !m_undo->kept_old.empty())
        ::unlinkat(m_undo->parent.get(), m_undo->kept_old.c_str(), 0);
    m_undo.reset();
}

bool HostFolderFile::undo_open() {
    if (!m_undo)
        return !m_written; // written in place: nothing takes that back
    Undo& undo = *m_undo;
    const int parent = undo.parent.get();
    struct stat ours {};
    const bool sized = ::fstat(m_fd.get(), &ours) == 0;
    bool undone = true;
    if (m_replaces) {
        if (!m_replaces->temporary.empty())
            ::unlinkat(parent, m_replaces->temporary.c_str(), 0);
        end_replacement();
    } else if (undo.placed) {
        // Only while the place still holds this file: whatever took it since stays.
        struct stat there;
        undone = sized &&
                 ::fstatat(parent, undo.target.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
                 there.st_dev == ours.st_dev && there.st_ino == ours.st_ino;
        if (undone && !undo.kept_old.empty()) {
            undone = ::renameat(parent, undo.kept_old.c_str(), parent, undo.target.c_str()) == 0;
            if (undone)
                undo.kept_old.clear();
        } else if (undone) {
            undone = ::unlinkat(parent, undo.target.c_str(), 0) == 0;
            if (undone)
                m_drive.shared().names().removed(parent, undo.target);
        }
    }
    if (undone && sized)
        m_drive.space().file_resized(static_cast<uint64_t>(ours.st_size),
                                     undo.old_size.value_or(0));
    drop_undo();
    return undone;
}

int64_t HostFolderFile::read(void* buffer, size_t count, DosError* error) {
    ssize_t got;
    do
        got = ::read(m_fd.get(), buffer, count);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        return failed(error, DosError::AccessDenied);
    return got;
}

int64_t HostFolderFile::write(const void* buffer, size_t count, DosError* error) {
    // Only a drive with a capacity needs the size and position, to cut a write to what fits;
    // elsewhere a copy's every chunk would pay two more calls for nothing.
    DriveSpace& space = m_drive.space();
    uint64_t size = 0;
    uint64_t position = 0;
    size_t allowed = count;
    if (space.limited()) {
        struct stat st;
        if (::fstat(m_fd.get(), &st) != 0)
            return failed(error, DosError::AccessDenied);
        size = static_cast<uint64_t>(st.st_size);
        off_t here = m_append ? st.st_size : ::lseek(m_fd.get(), 0, SEEK_CUR);
        if (here < 0)
            return failed(error, DosError::AccessDenied);
        position = static_cast<uint64_t>(here);
        uint64_t limit = space.max_file_size(size);
        if (position + count > size && position + count > limit)
            allowed = position >= limit ? 0 : static_cast<size_t>(limit - position);
    }
    size_t done = 0;
    const char* bytes = static_cast<const char*>(buffer);
    while (done < allowed) {
        ssize_t wrote = ::write(m_fd.get(), bytes + done, allowed - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            if (done == 0 && wrote < 0 && errno != ENOSPC && errno != EDQUOT)
                return failed(error, DosError::AccessDenied);
            break;
        }
        done += static_cast<size_t>(wrote);
    }
    if (done > 0) {
        m_written = true;
        if (space.limited())
            space.file_resized(size, std::max(size, position + done));
        if (!m_archive_marked) {
            // DOS marks a file for the next backup whenever it is written.
            DriveAttributes& attributes = m_drive.attribute_store();
            uint8_t bits = attributes.get(m_fd.get(), m_relative);
            attributes.set(m_fd.get(), m_relative, static_cast<uint8_t>(bits | attr::archive));
            m_archive_marked = true;
        }
    }
    return static_cast<int64_t>(done);
}

int64_t HostFolderFile::seek(int64_t offset, SeekOrigin origin, DosError* error) {
    int whence = origin == SeekOrigin::Start     ? SEEK_SET
                 : origin == SeekOrigin::Current ? SEEK_CUR
                                                 : SEEK_END;
    off_t position = ::lseek(m_fd.get(), static_cast<off_t>(offset), whence);
    if (position < 0)
        return failed(error, DosError::InvalidParameter);
    return position;
}

int64_t HostFolderFile::length(DosError* error) {
    struct stat st;
    if (::fstat(m_fd.get(), &st) != 0)
        return failed(error, DosError::AccessDenied);
    return st.st_size;
}

} // namespace dos
