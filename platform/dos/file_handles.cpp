// The handle services: open, read, write, seek and close on the FileSystem's handle table.
// The DOS rules are checked here; the file itself is the drive's (drive.h).
#include "dos/file_system.h"

#include "dos/file_system_impl.h"

#include <algorithm>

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
    file.dos_path = std::string(dos_path);
    if (path.device != Device::Nul) {
        if (path.device != Device::None || path.is_directory() || (path.entry && !path.is_file()))
            return fail(DosError::AccessDenied);
        Drive& drive = s.drive(path.drive);
        bool truncates = request.creation == Creation::CreateOrTruncate ||
                         request.creation == Creation::TruncateExisting;
        if (path.entry) {
            if (request.creation == Creation::CreateNew)
                return fail(DosError::FileExists);
            if ((file.writable || truncates) && (drive.read_only() || s.entry_read_only(path)))
                return fail(DosError::AccessDenied);
        } else {
            if (request.creation == Creation::OpenExisting ||
                request.creation == Creation::TruncateExisting)
                return fail(DosError::FileNotFound);
            if (drive.read_only())
                return fail(DosError::AccessDenied);
        }
        DosError result = DosError::None;
        file.file = drive.open(path, request, &result);
        if (!file.file)
            return fail(result);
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
            if (file->file)
                file->file->abandon();
            s.handles[static_cast<size_t>(handle)].reset();
        }
        return result;
    }
    if (!file)
        return DosError::InvalidHandle;
    const bool placed = !file->file || file->file->close();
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
    const bool undone = !file->file || file->file->discard();
    s.handles[static_cast<size_t>(handle)].reset();
    if (injected != DosError::None)
        return injected;
    return undone ? DosError::None : DosError::AccessDenied;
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
    if (!file->file || count == 0)
        return 0;
    return file->file->read(buffer, count, error);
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
    if (!file->file || count == 0)
        return static_cast<int64_t>(count);

    // An injected fault (or a crash in the middle of this write) stores only half.
    const bool torn = injected != DosError::None || s.crash_pending();
    const int64_t done = file->file->write(buffer, torn ? count / 2 : count, error);
    if (done < 0)
        return -1;
    if (s.crash_pending())
        s.crash_now();
    if (static_cast<size_t>(done) < count && error)
        *error = injected != DosError::None ? injected : DosError::DiskFull;
    return done;
}

int64_t FileSystem::seek(int handle, int64_t offset, SeekOrigin origin, DosError* error) {
    Impl& s = *m_impl;
    OpenFile* file = file_for(s, handle, Service::Seek, error);
    if (!file)
        return -1;
    if (error)
        *error = DosError::None;
    if (!file->file)
        return 0;
    return file->file->seek(offset, origin, error);
}

int64_t FileSystem::file_length(int handle, DosError* error) {
    Impl& s = *m_impl;
    OpenFile* file = file_for(s, handle, Service::Seek, error);
    if (!file)
        return -1;
    if (error)
        *error = DosError::None;
    if (!file->file)
        return 0;
    return file->file->length(error);
}

} // namespace dos
