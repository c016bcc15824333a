// The program-facing handle, directory, search and free-space calls of win16/dos.h, on the
// current FileSystem. They never throw; a failure sets the session's last error.
#include "win16/dos.h"

#include "dos/file_system.h"

#include <cstring>

namespace dos {

namespace {

// Stands at the start of find_t's reserved bytes, where findnext looks for it before it takes the
// search id that follows.
constexpr char search_mark[2] = {'Q', 'X'};

// Gives -1 in every case, so callers can return it directly. Without a session there is nowhere to
// record the error, and only the -1 tells of the failure.
int fail(FileSystem* f, DosError error) {
    if (f)
        f->set_error(error);
    return -1;
}

int answer(FileSystem* f, DosError error) {
    return error == DosError::None ? 0 : fail(f, error);
}

} // namespace

int last_error() {
    FileSystem* f = current_fs();
    return f ? f->c_error() : ERR_INVAL;
}

void set_last_error(int error) {
    if (FileSystem* f = current_fs())
        f->set_c_error(error);
}

// Without a session this gives 0, while last_error gives ERR_INVAL.
unsigned last_dos_error() {
    FileSystem* f = current_fs();
    return f ? static_cast<unsigned>(to_int(f->dos_error())) : 0u;
}

int open(const char* path, unsigned flags, unsigned permission) {
    FileSystem* f = current_fs();
    // The two lowest bits hold the access mode, and 3 is none of the three modes, so it is refused
    // here before the selection below could take it for read and write.
    if (!f || !path || (flags & 3) == 3)
        return fail(f, DosError::InvalidParameter);
    OpenRequest request;
    request.access = (flags & 3) == OPEN_READ    ? Access::Read
                     : (flags & 3) == OPEN_WRITE ? Access::Write
                                                 : Access::ReadWrite;
    bool create = flags & OPEN_CREATE;
    bool truncate = flags & OPEN_TRUNCATE;
    // The order decides between combined flags: exclusive creation wins over truncation, and
    // OPEN_EXCLUSIVE without OPEN_CREATE has no effect. With neither create nor truncate, the
    // request keeps its default creation.
    if (create && (flags & OPEN_EXCLUSIVE))
        request.creation = Creation::CreateNew;
    else if (create && truncate)
        request.creation = Creation::CreateOrTruncate;
    else if (create)
        request.creation = Creation::OpenOrCreate;
    else if (truncate)
        request.creation = Creation::TruncateExisting;
    request.append = flags & OPEN_APPEND;
    request.read_only = !(permission & PERM_WRITE);
    DosError error = DosError::None;
    int handle = f->open(path, request, &error);
    return handle < 0 ? fail(f, error) : handle;
}

int close(int handle) {
    FileSystem* f = current_fs();
    return f ? answer(f, f->close(handle)) : fail(f, DosError::InvalidHandle);
}

int discard(int handle) {
    FileSystem* f = current_fs();
    return f ? answer(f, f->discard(handle)) : fail(f, DosError::InvalidHandle);
}

int read(int handle, void* buffer, unsigned count) {
    FileSystem* f = current_fs();
    // A null buffer is accepted when count is 0, since no byte would be stored.
    if (!f || (!buffer && count))
        return fail(f, DosError::InvalidParameter);
    DosError error = DosError::None;
    int64_t got = f->read(handle, buffer, count, &error);
    return got < 0 ? fail(f, error) : static_cast<int>(got);
}

int write(int handle, const void* buffer, unsigned count) {
    FileSystem* f = current_fs();
    if (!f || (!buffer && count))
        return fail(f, DosError::InvalidParameter);
    DosError error = DosError::None;
    int64_t wrote = f->write(handle, buffer, count, &error);
    if (wrote < 0)
        return fail(f, error);
    if (error != DosError::None)
        f->set_error(error); // a short write: the count tells, the error says why
    return static_cast<int>(wrote);
}

int32_t lseek(int handle, int32_t offset, int origin) {
    FileSystem* f = current_fs();
    // The range check is what makes the cast to SeekOrigin below valid; it needs the SEEK_FROM
    // constants to run in the same order and with the same values as that enum.
    if (!f || origin < SEEK_FROM_START || origin > SEEK_FROM_END)
        return fail(f, DosError::InvalidParameter);
    DosError error = DosError::None;
    int64_t position = f->seek(handle, offset, static_cast<SeekOrigin>(origin), &error);
    if (position > INT32_MAX)
        return fail(f, DosError::InvalidParameter);
    return position < 0 ? fail(f, error) : static_cast<int32_t>(position);
}

int32_t filelength(int handle) {
    FileSystem* f = current_fs();
    if (!f)
        return fail(f, DosError::InvalidHandle);
    DosError error = DosError::None;
    int64_t length = f->file_length(handle, &error);
    // A length beyond 2147483647 is reported as that number, whereas lseek fails for a position
    // that does not fit.
    return length < 0 ? fail(f, error) : static_cast<int32_t>(std::min<int64_t>(length, INT32_MAX));
}

int access(const char* path, int mode) {
    FileSystem* f = current_fs();
    if (!f || !path)
        return fail(f, DosError::InvalidParameter);
    DosError error = DosError::None;
    auto info = f->stat(path, &error);
    if (!info)
        return fail(f, error);
    // Any mode first requires that stat finds the path; only the write bit asks for more, and
    // other bits are ignored.
    if ((mode & ACCESS_WRITE) && (info->attributes & ATTR_READONLY))
        return fail(f, DosError::AccessDenied);
    return 0;
}

int unlink(const char* path) {
    FileSystem* f = current_fs();
    // The pointer is tested before the call because remove_file takes a string_view, which must
    // not be built from a null pointer. The path calls below do the same.
    return f && path ? answer(f, f->remove_file(path)) : fail(f, DosError::InvalidParameter);
}

int rename(const char* old_path, const char* new_path) {
    FileSystem* f = current_fs();
    return f && old_path && new_path ? answer(f, f->rename(old_path, new_path))
                                     : fail(f, DosError::InvalidParameter);
}

int mkdir(const char* path) {
    FileSystem* f = current_fs();
    return f && path ? answer(f, f->make_directory(path)) : fail(f, DosError::InvalidParameter);
}

int rmdir(const char* path) {
    FileSystem* f = current_fs();
    return f && path ? answer(f, f->remove_directory(path)) : fail(f, DosError::InvalidParameter);
}

int chdir(const char* path) {
    FileSystem* f = current_fs();
    return f && path ? answer(f, f->change_directory(path)) : fail(f, DosError::InvalidParameter);
}

int chdrive(int drive) {
    FileSystem* f = current_fs();
    return f ? answer(f, f->set_current_drive(drive)) : fail(f, DosError::InvalidDrive);
}

int getdrive() {
    FileSystem* f = current_fs();
    // Drives count from 1, so 0 cannot be mistaken for one.
    return f ? f->current_drive() : 0;
}

char* getcwd(char* buffer, int size) {
    FileSystem* f = current_fs();
    if (!f || !buffer || size <= 0) {
        fail(f, DosError::InvalidParameter);
        return nullptr;
    }
    DosError error = DosError::None;
    auto text = f->current_directory(0, &error);
    if (!text) {
        fail(f, error);
        return nullptr;
    }
    // The terminator needs room as well: C:\WORK has 7 characters and needs a size of 8. When it
    // does not fit, the buffer is left untouched, and the C error is set directly instead of
    // through a DosError.
    if (text->size() + 1 > static_cast<size_t>(size)) {
        f->set_c_error(ERR_RANGE);
        return nullptr;
    }
    std::memcpy(buffer, text->c_str(), text->size() + 1);
    return buffer;
}

char* fullpath(char* buffer, const char* path, int size) {
    FileSystem* f = current_fs();
    if (!f || !buffer || !path || size <= 0) {
        fail(f, DosError::InvalidParameter);
        return nullptr;
    }
    DosError error = DosError::None;
    auto text = f->full_name(path, &error);
    if (!text) {
        fail(f, error);
        return nullptr;
    }
    // Same rule as in getcwd: the whole name with its terminator, or nothing written.
    if (text->size() + 1 > static_cast<size_t>(size)) {
        f->set_c_error(ERR_RANGE);
        return nullptr;
    }
    std::memcpy(buffer, text->c_str(), text->size() + 1);
    return buffer;
}

namespace {

void fill_find(find_t* info, const EntryInfo& entry, uint32_t id) {
    std::memset(info->reserved, 0, sizeof info->reserved);
    std::memcpy(info->reserved, search_mark, sizeof search_mark);
    // The id lies right behind the two mark bytes, an offset that need not suit a uint32_t, so it
    // is copied bytewise both here and in findnext.
    std::memcpy(info->reserved + sizeof search_mark, &id, sizeof id);
    info->attrib = entry.attributes;
    info->wr_time = entry.dos_time;
    info->wr_date = entry.dos_date;
    info->size = entry.size;
    std::memset(info->name, 0, sizeof info->name);
    // At most one byte less than the field is copied; the zeros set just before then end the name
    // even when it is cut.
    std::memcpy(info->name, entry.name.data(), std::min(entry.name.size(), sizeof info->name - 1));
}

// Unlike fail, this returns the DOS code itself, so the caller learns the reason even without a
// session.
unsigned find_answer(FileSystem* f, DosError error) {
    if (error != DosError::None && f)
        f->set_error(error);
    return static_cast<unsigned>(to_int(error));
}

} // namespace

unsigned findfirst(const char* pattern, unsigned attributes, find_t* info) {
    FileSystem* f = current_fs();
    if (!f || !pattern || !info)
        return find_answer(f, DosError::InvalidParameter);
    EntryInfo entry;
    uint32_t id = 0;
    DosError error = f->find_first(pattern, static_cast<uint8_t>(attributes), &entry, &id);
    // On failure the caller's block stays as it was, without a mark or id from this search.
    if (error == DosError::None)
        fill_find(info, entry, id);
    return find_answer(f, error);
}

unsigned findnext(find_t* info) {
    FileSystem* f = current_fs();
    if (!f || !info)
        return find_answer(f, DosError::InvalidParameter);
    // A block that carries no mark ends the caller's loop as an exhausted search would. The
    // reserved bytes must therefore reach this call unchanged from findfirst.
    if (std::memcmp(info->reserved, search_mark, sizeof search_mark) != 0)
        return find_answer(f, DosError::NoMoreFiles);
    uint32_t id = 0;
    std::memcpy(&id, info->reserved + sizeof search_mark, sizeof id);
    EntryInfo entry;
    DosError error = f->find_next(id, &entry);
    if (error == DosError::None)
        fill_find(info, entry, id);
    return find_answer(f, error);
}

unsigned getdiskfree(unsigned drive, diskfree_t* info) {
    FileSystem* f = current_fs();
    // Testing the unsigned number before the cast keeps huge values from turning into negative
    // drives. 0 passes and means the current drive.
    if (!f || !info || drive > 26)
        return find_answer(f, DosError::InvalidDrive);
    DiskFreeInfo space;
    DosError error = f->disk_free(static_cast<int>(drive), &space);
    if (error == DosError::None) {
        info->total_clusters = space.total_clusters;
        info->avail_clusters = space.avail_clusters;
        info->sectors_per_cluster = space.sectors_per_cluster;
        info->bytes_per_sector = space.bytes_per_sector;
    }
    return find_answer(f, error);
}

unsigned getfileattr(const char* path, unsigned* attributes) {
    FileSystem* f = current_fs();
    if (!f || !path || !attributes)
        return find_answer(f, DosError::InvalidParameter);
    DosError error = DosError::None;
    auto info = f->stat(path, &error);
    if (info)
        *attributes = info->attributes;
    return find_answer(f, error);
}

unsigned setfileattr(const char* path, unsigned attributes) {
    FileSystem* f = current_fs();
    if (!f || !path)
        return find_answer(f, DosError::InvalidParameter);
    // The cast keeps the low eight bits only: 0x120 is passed on as 0x20.
    return find_answer(f, f->set_attributes(path, static_cast<uint8_t>(attributes)));
}

} // namespace dos
