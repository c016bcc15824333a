#include "dos/host_folder_file.h"

#include "dos/host_folder_drive.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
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
    : m_drive(drive), m_relative(std::move(relative)), m_append(append) {
    m_drive.shared().opened(this);
}

HostFolderFile::~HostFolderFile() {
    if (m_replaces)
        m_drive.shared().pending_ended(this);
    m_drive.shared().closed(this);
}

void HostFolderFile::learn_key() {
    struct stat st;
    if (::fstat(m_io.fd(), &st) == 0)
        m_key = HostFileKey{st.st_dev, st.st_ino};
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
    // No O_APPEND: the position is kept here, and an append writes at the size kept.
    int flags = request.access == Access::Read    ? O_RDONLY
                : request.access == Access::Write ? O_WRONLY
                                                  : O_RDWR;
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
    const auto read_ahead = request.access == Access::Read ? BufferedHostFile::ReadAhead::Yes
                                                           : BufferedHostFile::ReadAhead::No;
    UniqueFd fd;
    if (replaces) {
        // The emptied file's clusters are free from now on, although the host keeps its
        // contents until close.
        drive.space().count_now();
        Replacement replacement{place.parent, {}, host_name};
        const int access_flags = flags & ~(O_CREAT | O_EXCL);
        // A file with no name yet leaves nothing behind when the session ends abruptly;
        // where the host cannot make one, a named temporary does the same work.
        fd.reset(::openat(parent, ".", access_flags | O_TMPFILE | O_CLOEXEC, mode));
        if (!fd)
            fd = shared.create_temporary(parent, access_flags, mode, &replacement.temporary);
        if (fd) {
            // An emptied file keeps its attributes.
            if (entry)
                drive.attribute_store().set(
                    fd.get(), file->m_relative,
                    drive.attributes_of(parent, host_name, file->m_relative, entry->st));
            file->m_io = BufferedHostFile(std::move(fd), 0, read_ahead);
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
        fd.reset(shared.host().open_beneath(parent, host_name, flags, mode));
        if (!fd)
            return fail(dos_error_from_host(errno, DosError::AccessDenied));
        const uint64_t size =
            entry && !truncates ? static_cast<uint64_t>(entry->st.st_size) : uint64_t{0};
        file->m_io = BufferedHostFile(std::move(fd), size, read_ahead);
        if (entry)
            file->m_key = HostFileKey{entry->st.st_dev, entry->st.st_ino};
        else
            file->learn_key();
        // Emptied in place: the other handles on it read nothing more.
        if (entry && truncates)
            shared.written_in_place(file.get(), *file->m_key, 0);
    }
    if (!entry) {
        if (!replaces) {
            shared.names().added(parent, host_name);
            file->m_undo = Undo{place.parent, host_name, std::nullopt, {}, true};
        }
        drive.attribute_store().set(file->m_io.fd(), file->m_relative, attr::archive);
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
    // What the program wrote that cannot all reach the host never takes the place: the old
    // file (or none) stays, and the close fails.
    if (!m_io.write_out()) {
        if (m_replaces)
            undo_open();
        drop_undo();
        m_io.close();
        return false;
    }
    const bool placed = finish_replacement(Placing::AtClose);
    drop_undo();
    m_io.close();
    return placed;
}

bool HostFolderFile::discard() {
    m_io.drop_held();
    const bool undone = undo_open();
    m_io.close();
    return undone;
}

void HostFolderFile::abandon() {
    m_io.drop_held();
    if (m_replaces)
        undo_open();
    drop_undo();
    m_io.close();
}

bool HostFolderFile::pending_in(const struct stat& folder) const {
    struct stat there;
    return m_replaces && ::fstat(m_replaces->parent.get(), &there) == 0 &&
           there.st_dev == folder.st_dev && there.st_ino == folder.st_ino;
}

void HostFolderFile::place_early() {
    // Whatever looks at the folder now sees the whole file; a file that cannot be written out
    // whole is given up instead, and its close fails.
    if (!m_io.write_out()) {
        undo_open();
        return;
    }
    if (finish_replacement(Placing::Early))
        learn_key();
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
        const std::string self = "/proc/self/fd/" + std::to_string(m_io.fd());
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
    bool undone = true;
    if (m_replaces) {
        if (!m_replaces->temporary.empty())
            ::unlinkat(parent, m_replaces->temporary.c_str(), 0);
        end_replacement();
    } else if (undo.placed) {
        // Only while the place still holds this file: whatever took it since stays.
        struct stat there;
        undone = m_key &&
                 ::fstatat(parent, undo.target.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
                 HostFileKey{there.st_dev, there.st_ino} == *m_key;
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
    if (undone)
        m_drive.space().file_resized(m_io.size(), undo.old_size.value_or(0));
    drop_undo();
    return undone;
}

int64_t HostFolderFile::read(void* buffer, size_t count, DosError* error) {
    const int64_t got = m_io.read(buffer, count);
    if (got < 0)
        return failed(error, DosError::AccessDenied);
    return got;
}

int64_t HostFolderFile::write(const void* buffer, size_t count, DosError* error) {
    // The size and position are kept here, so a drive with a capacity cuts a write to what
    // fits without asking the host.
    DriveSpace& space = m_drive.space();
    if (m_append)
        m_io.set_position(m_io.size());
    const uint64_t size = m_io.size();
    const uint64_t position = m_io.position();
    size_t allowed = count;
    if (space.limited()) {
        uint64_t limit = space.max_file_size(size);
        if (position + count > size && position + count > limit)
            allowed = position >= limit ? 0 : static_cast<size_t>(limit - position);
    }
    if (allowed == 0)
        return 0;
    // Only a file nobody else can see yet may wait in memory.
    const int64_t done = m_io.write(buffer, allowed,
                                    m_replaces ? BufferedHostFile::Behind::Allowed
                                               : BufferedHostFile::Behind::Refused);
    if (done < 0)
        return failed(error, DosError::AccessDenied);
    if (done > 0) {
        m_written = true;
        if (space.limited())
            space.file_resized(size, m_io.size());
        if (!m_replaces && m_key)
            m_drive.shared().written_in_place(this, *m_key, m_io.size());
        if (!m_archive_marked) {
            // DOS marks a file for the next backup whenever it is written.
            DriveAttributes& attributes = m_drive.attribute_store();
            uint8_t bits = attributes.get(m_io.fd(), m_relative);
            attributes.set(m_io.fd(), m_relative, static_cast<uint8_t>(bits | attr::archive));
            m_archive_marked = true;
        }
    }
    return done;
}

int64_t HostFolderFile::seek(int64_t offset, SeekOrigin origin, DosError* error) {
    const auto base = static_cast<int64_t>(origin == SeekOrigin::Start     ? 0
                                           : origin == SeekOrigin::Current ? m_io.position()
                                                                           : m_io.size());
    if (offset > 0 ? base > std::numeric_limits<int64_t>::max() - offset : base + offset < 0)
        return failed(error, DosError::InvalidParameter);
    // A seek ends a run of writes: what waits in memory goes out first.
    m_io.write_out();
    m_io.set_position(static_cast<uint64_t>(base + offset));
    return base + offset;
}

int64_t HostFolderFile::length(DosError*) {
    return static_cast<int64_t>(m_io.size());
}

} // namespace dos
