// The handle services: open, read, write, seek and close on the FileSystem's handle table.
// Writes on a drive with a capacity are cut to what fits, as on a full disk. A file made or
// emptied for writing is written beside its place and put there at close.
#include "dos/file_system.h"

#include "dos/file_system_impl.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dos {

namespace {

constexpr int first_handle = 5; // 0 to 4 are the standard devices

// A handle service's failure: the error for a caller who asked for it, and -1 as the count.
int64_t failed(DosError* error, DosError result) {
    if (error)
        *error = result;
    return -1;
}

// The injected fault for service on a handle, named by its file's path when the handle is open.
DosError fault_for(const FileSystem::Impl& s, Service service, const OpenFile* file) {
    return s.fault(service, file ? file->dos_path : std::string_view());
}

// The open file behind handle once an injected fault and a bad handle have been ruled out;
// otherwise null, with *error saying which.
OpenFile* file_for(FileSystem::Impl& s, int handle, Service service, DosError* error) {
    OpenFile* file = s.open_file(handle);
    if (DosError result = fault_for(s, service, file); result != DosError::None) {
        failed(error, result);
        return nullptr;
    }
    if (!file)
        failed(error, DosError::InvalidHandle);
    return file;
}

} // namespace

OpenFile* FileSystem::Impl::open_file(int handle) {
    if (handle < first_handle || handle >= static_cast<int>(handles.size()))
        return nullptr;
    auto& slot = handles[static_cast<size_t>(handle)];
    return slot ? &*slot : nullptr;
}

bool FileSystem::is_open(int handle) const {
    return m_impl->open_file(handle) != nullptr;
}

int FileSystem::open(std::string_view dos_path, const OpenRequest& request, DosError* error) {
    Impl& s = *m_impl;
    auto fail = [&](DosError result) {
        if (error)
            *error = result;
        return -1;
    };
    if (DosError result = s.fault(Service::Open, dos_path); result != DosError::None)
        return fail(result);
    int handle = -1;
    for (int i = first_handle; i < static_cast<int>(s.handles.size()); ++i) {
        if (!s.handles[static_cast<size_t>(i)]) {
            handle = i;
            break;
        }
    }
    if (handle < 0)
        return fail(DosError::TooManyOpenFiles);
    Resolved path;
    if (DosError result = s.resolve(dos_path, &path); result != DosError::None)
        return fail(result);

    OpenFile file;
    file.drive = path.drive;
    file.readable = request.access != Access::Read ? request.access == Access::ReadWrite : true;
    file.writable = request.access != Access::Read;
    file.append = request.append;
    file.dos_path = std::string(dos_path);
    if (path.device == Device::Nul) {
        file.nul = true;
    } else {
        if (path.device != Device::None || path.is_directory() || (path.entry && !path.is_file()))
            return fail(DosError::AccessDenied);
        bool truncates = request.creation == Creation::CreateOrTruncate ||
                         request.creation == Creation::TruncateExisting;
        if (path.entry) {
            if (request.creation == Creation::CreateNew)
                return fail(DosError::FileExists);
            if ((file.writable || truncates) &&
                (s.read_only_drive(path.drive) || s.entry_read_only(path)))
                return fail(DosError::AccessDenied);
        } else {
            if (request.creation == Creation::OpenExisting ||
                request.creation == Creation::TruncateExisting)
                return fail(DosError::FileNotFound);
            if (s.read_only_drive(path.drive))
                return fail(DosError::AccessDenied);
        }
        int flags = request.access == Access::Read    ? O_RDONLY
                    : request.access == Access::Write ? O_WRONLY
                                                      : O_RDWR;
        if (request.append)
            flags |= O_APPEND;
        // A file that is made or emptied for writing is written beside its place and put
        // there at close.
        bool replaces = file.writable && (!path.entry || truncates);
        std::string host_name;
        if (path.entry) {
            host_name = path.entry->host_name;
        } else {
            host_name = path.new_host_name();
            flags |= O_CREAT | O_EXCL;
        }
        file.relative =
            path.parent_relative.empty() ? host_name : path.parent_relative + "/" + host_name;
        DriveState& drive = s.drive_state(path.drive);
        const mode_t mode = path.entry          ? path.entry->st.st_mode & 07777
                            : request.read_only ? 0444
                                                : 0666;
        if (replaces) {
            // The emptied file's clusters are free from now on, although the host keeps its
            // contents until close.
            drive.space->count_now();
            Replacement replacement{path.parent, {}, host_name};
            const int access_flags = flags & ~(O_CREAT | O_EXCL);
            // A file with no name yet leaves nothing behind when the session ends abruptly;
            // where the host cannot make one, a named temporary does the same work.
            file.fd.reset(
                ::openat(path.parent.get(), ".", access_flags | O_TMPFILE | O_CLOEXEC, mode));
            if (!file.fd)
                file.fd = s.create_temporary(path.parent.get(), access_flags, mode,
                                             &replacement.temporary);
            if (file.fd) {
                // An emptied file keeps its attributes.
                if (path.entry)
                    drive.attributes->set(file.fd.get(), file.relative,
                                          s.attributes_of(path.drive, path.parent.get(), host_name,
                                                          file.relative, path.entry->st));
                file.replaces = std::move(replacement);
                ++s.pending_replacements;
                file.undo = Undo{path.parent, host_name, {}, {}, false};
                if (path.entry)
                    file.undo->old_size = static_cast<uint64_t>(path.entry->st.st_size);
            } else if (path.entry) {
                // A host folder that takes no new names still lets its files be rewritten.
                replaces = false;
            } else {
                return fail(dos_error_from_host(errno, DosError::AccessDenied));
            }
        }
        if (!replaces) {
            if (path.entry && truncates)
                flags |= O_TRUNC;
            file.fd.reset(s.host.open_beneath(path.parent.get(), host_name, flags, mode));
            if (!file.fd)
                return fail(dos_error_from_host(errno, DosError::AccessDenied));
        }
        if (!path.entry) {
            if (!replaces) {
                s.names.added(path.parent.get(), host_name);
                file.undo = Undo{path.parent, host_name, std::nullopt, {}, true};
            }
            drive.attributes->set(file.fd.get(), file.relative, attr::archive);
            file.archive_marked = true;
        } else if (truncates) {
            drive.space->file_resized(static_cast<uint64_t>(path.entry->st.st_size), 0);
        }
    }
    s.handles[static_cast<size_t>(handle)] = std::move(file);
    if (error)
        *error = DosError::None;
    return handle;
}

DosError FileSystem::close(int handle) {
    Impl& s = *m_impl;
    OpenFile* file = s.open_file(handle);
    // An injected fault stands for a host that will not put the file in place: the handle is
    // closed all the same, as DOS frees it, and a file written beside its place stays unplaced.
    if (DosError result = fault_for(s, Service::Close, file); result != DosError::None) {
        if (file) {
            if (file->replaces)
                s.undo_open(*file);
            s.drop_undo(*file);
            s.handles[static_cast<size_t>(handle)].reset();
        }
        return result;
    }
    if (!file)
        return DosError::InvalidHandle;
    const bool placed = s.finish_replacement(*file);
    s.drop_undo(*file);
    s.handles[static_cast<size_t>(handle)].reset();
    return placed ? DosError::None : DosError::AccessDenied;
}

DosError FileSystem::discard(int handle) {
    Impl& s = *m_impl;
    OpenFile* file = s.open_file(handle);
    const DosError injected = fault_for(s, Service::Close, file);
    if (!file)
        return injected != DosError::None ? injected : DosError::InvalidHandle;
    // Giving a file up never leaves it half kept, whatever the close would have answered.
    const bool undone = s.undo_open(*file);
    s.handles[static_cast<size_t>(handle)].reset();
    if (injected != DosError::None)
        return injected;
    return undone ? DosError::None : DosError::AccessDenied;
}

bool FileSystem::Impl::finish_replacement(OpenFile& file, Placing placing) {
    if (!file.replaces)
        return true;
    Replacement replacement = std::move(*file.replaces);
    file.replaces.reset();
    --pending_replacements;
    const int parent = replacement.parent.get();
    // Placed before its handle is closed, the new file may still be discarded: the old one
    // stays reachable under a name of ours until then.
    if (placing == Placing::Early && file.undo && file.undo->old_size) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = temporary_name();
            if (::linkat(parent, replacement.target.c_str(), parent, name.c_str(), 0) == 0) {
                file.undo->kept_old = std::move(name);
                break;
            }
            if (errno != EEXIST)
                break;
        }
    }
    const bool placed = place_replacement(file, replacement);
    if (file.undo && placed) {
        file.undo->placed = true;
    } else if (file.undo && !file.undo->kept_old.empty()) {
        ::unlinkat(parent, file.undo->kept_old.c_str(), 0);
        file.undo->kept_old.clear();
    }
    return placed;
}

bool FileSystem::Impl::place_replacement(OpenFile& file, Replacement& replacement) {
    const int parent = replacement.parent.get();
    if (replacement.temporary.empty()) {
        // A file without a name takes a free place directly; an occupied one through a name
        // of its own and a rename, which replaces in one step.
        const std::string self = "/proc/self/fd/" + std::to_string(file.fd.get());
        if (::linkat(AT_FDCWD, self.c_str(), parent, replacement.target.c_str(),
                     AT_SYMLINK_FOLLOW) == 0) {
            names.added(parent, replacement.target);
            return true;
        }
        if (errno != EEXIST)
            return false;
        for (int attempt = 0; attempt < 100 && replacement.temporary.empty(); ++attempt) {
            std::string name = temporary_name();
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

void FileSystem::Impl::drop_undo(OpenFile& file) {
    if (file.undo && !file.undo->kept_old.empty())
        ::unlinkat(file.undo->parent.get(), file.undo->kept_old.c_str(), 0);
    file.undo.reset();
}

bool FileSystem::Impl::undo_open(OpenFile& file) {
    if (!file.undo)
        return !file.written; // written in place: nothing takes that back
    Undo& undo = *file.undo;
    const int parent = undo.parent.get();
    struct stat ours {};
    const bool sized = ::fstat(file.fd.get(), &ours) == 0;
    bool undone = true;
    if (file.replaces) {
        if (!file.replaces->temporary.empty())
            ::unlinkat(parent, file.replaces->temporary.c_str(), 0);
        file.replaces.reset();
        --pending_replacements;
    } else if (undo.placed) {
        // Only while the place still holds this handle's file: whatever took it since stays.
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
                names.removed(parent, undo.target);
        }
    }
    if (undone && sized)
        drive_state(file.drive)
            .space->file_resized(static_cast<uint64_t>(ours.st_size), undo.old_size.value_or(0));
    drop_undo(file);
    return undone;
}

void FileSystem::Impl::settle_replacements(int parent_fd) {
    struct stat here;
    if (pending_replacements > 0 && ::fstat(parent_fd, &here) == 0)
        settle_replacements(here);
}

void FileSystem::Impl::settle_replacements(const struct stat& folder) {
    if (pending_replacements == 0)
        return;
    for (auto& slot : handles) {
        struct stat there;
        if (slot && slot->replaces && ::fstat(slot->replaces->parent.get(), &there) == 0 &&
            there.st_dev == folder.st_dev && there.st_ino == folder.st_ino)
            finish_replacement(*slot, Placing::Early);
    }
}

int64_t FileSystem::read(int handle, void* buffer, size_t count, DosError* error) {
    Impl& s = *m_impl;
    OpenFile* file = file_for(s, handle, Service::Read, error);
    if (!file)
        return -1;
    if (!file->readable)
        return failed(error, DosError::AccessDenied);
    if (error)
        *error = DosError::None;
    if (file->nul || count == 0)
        return 0;
    ssize_t got;
    do
        got = ::read(file->fd.get(), buffer, count);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        return failed(error, DosError::AccessDenied);
    return got;
}

int64_t FileSystem::write(int handle, const void* buffer, size_t count, DosError* error) {
    Impl& s = *m_impl;
    OpenFile* file = s.open_file(handle);
    // An injected write fault tears the write below instead of refusing it.
    const DosError injected = fault_for(s, Service::Write, file);
    if (!file)
        return failed(error, DosError::InvalidHandle);
    if (!file->writable)
        return failed(error, DosError::AccessDenied);
    if (error)
        *error = DosError::None;
    if (file->nul || count == 0)
        return static_cast<int64_t>(count);

    // Only a drive with a capacity needs the size and position, to cut a write to what fits;
    // elsewhere a copy's every chunk would pay two more calls for nothing.
    DriveSpace& space = *s.drive_state(file->drive).space;
    uint64_t size = 0;
    uint64_t position = 0;
    size_t allowed = count;
    if (space.limited()) {
        struct stat st;
        if (::fstat(file->fd.get(), &st) != 0)
            return failed(error, DosError::AccessDenied);
        size = static_cast<uint64_t>(st.st_size);
        off_t here = file->append ? st.st_size : ::lseek(file->fd.get(), 0, SEEK_CUR);
        if (here < 0)
            return failed(error, DosError::AccessDenied);
        position = static_cast<uint64_t>(here);
        uint64_t limit = space.max_file_size(size);
        if (position + count > size && position + count > limit)
            allowed = position >= limit ? 0 : static_cast<size_t>(limit - position);
    }
    // An injected fault (or a crash in the middle of this write) stores only half.
    const bool torn = injected != DosError::None || s.crash_pending();
    if (torn)
        allowed = std::min(allowed, count / 2);

    size_t done = 0;
    const char* bytes = static_cast<const char*>(buffer);
    while (done < allowed) {
        ssize_t wrote = ::write(file->fd.get(), bytes + done, allowed - done);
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
        file->written = true;
        if (space.limited())
            space.file_resized(size, std::max(size, position + done));
        if (!file->archive_marked) {
            // DOS marks a file for the next backup whenever it is written.
            DriveAttributes& attributes = *s.drive_state(file->drive).attributes;
            uint8_t bits = attributes.get(file->fd.get(), file->relative);
            attributes.set(file->fd.get(), file->relative,
                           static_cast<uint8_t>(bits | attr::archive));
            file->archive_marked = true;
        }
    }
    if (s.crash_pending())
        s.crash_now();
    if (done < count && error)
        *error = injected != DosError::None ? injected : DosError::DiskFull;
    return static_cast<int64_t>(done);
}

int64_t FileSystem::seek(int handle, int64_t offset, SeekOrigin origin, DosError* error) {
    Impl& s = *m_impl;
    OpenFile* file = file_for(s, handle, Service::Seek, error);
    if (!file)
        return -1;
    if (error)
        *error = DosError::None;
    if (file->nul)
        return 0;
    int whence = origin == SeekOrigin::Start     ? SEEK_SET
                 : origin == SeekOrigin::Current ? SEEK_CUR
                                                 : SEEK_END;
    off_t position = ::lseek(file->fd.get(), static_cast<off_t>(offset), whence);
    if (position < 0)
        return failed(error, DosError::InvalidParameter);
    return position;
}

int64_t FileSystem::file_length(int handle, DosError* error) {
    Impl& s = *m_impl;
    OpenFile* file = file_for(s, handle, Service::Seek, error);
    if (!file)
        return -1;
    if (error)
        *error = DosError::None;
    if (file->nul)
        return 0;
    struct stat st;
    if (::fstat(file->fd.get(), &st) != 0)
        return failed(error, DosError::AccessDenied);
    return st.st_size;
}

} // namespace dos
