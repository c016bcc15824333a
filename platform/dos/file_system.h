// The DOS file services over the machine's drives (folders or disk images): path resolution,
// confinement, attributes, handles, searches and free space. The program-facing C-library services
// in win16/dos.h, the kernel's profile files and the launcher all go through the current one.
#pragma once

#include "base/machine_config.h"
#include "dos/dos_error.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// How host files are reached beneath a drive folder.
enum class Confinement {
    Auto,          // openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS where the kernel has it
    Openat2,       // openat2 only (fails every call where the kernel lacks it)
    ComponentWalk, // one component at a time with O_NOFOLLOW, on any kernel
};

// Where hidden, system and archive bits are kept.
enum class AttributeStore {
    Auto,              // the user.DOSATTRIB extended attribute, else the side file
    ExtendedAttribute, // the extended attribute only
    SideFile,          // DIR/.dosattrib/<letter>, a text file of ours per drive
};

// How drives that are disk images are used.
enum class ImageUse {
    Session,  // read and written; the mount-time check repairs what a crash left
    ReadOnly, // only read and never repaired: a look beside a session that may be writing it
};

struct FileSystemOptions {
    Confinement confinement = Confinement::Auto;
    AttributeStore attributes = AttributeStore::Auto;
    ImageUse images = ImageUse::Session;
    int handle_limit = 20; // DOS's FILES=20; handles 0 to 4 are the standard devices
};

// Every service passes through one check, named by this, before it touches the host; a fault
// injector installed there can make any service fail at the Nth call or for a given path.
// A machine.ini [faults] section installs one when the file system is made (fault_injector.h);
// set_fault_hook replaces it. A write whose check fails is short: half of its bytes are stored
// and the call answers that count with the error, as on a full disk.
enum class Service {
    Open,
    Close,
    Read,
    Write,
    Seek,
    Stat,
    Unlink,
    Rename,
    MakeDir,
    RemoveDir,
    ChangeDir,
    CurrentDir,
    Find,
    DiskFree,
    SetAttributes,
    ReadFile,
    ReplaceFile,
};
using FaultHook = std::function<DosError(Service service, std::string_view dos_path)>;

// DOS attribute bits.
namespace attr {
constexpr uint8_t read_only = 0x01;
constexpr uint8_t hidden = 0x02;
constexpr uint8_t system = 0x04;
constexpr uint8_t volume = 0x08;
constexpr uint8_t directory = 0x10;
constexpr uint8_t archive = 0x20;
} // namespace attr

// What the services know of one directory entry.
struct EntryInfo {
    std::string name;       // the DOS name (cp1252), as a search reports it
    uint8_t attributes = 0; // attr bits, directory included
    uint32_t size = 0;      // 0 for a directory
    uint16_t dos_time = 0;  // hours << 11 | minutes << 5 | seconds / 2, local time
    uint16_t dos_date = 0;  // (year - 1980) << 9 | month << 5 | day
};

// Free space as DOS reports it; the product of the first three is at most about 2 GB.
struct DiskFreeInfo {
    uint16_t total_clusters = 0;
    uint16_t avail_clusters = 0;
    uint16_t sectors_per_cluster = 0;
    uint16_t bytes_per_sector = 0;
};

// Which file a path held when it was looked at: when all of it is the same later, the file
// has not changed (its bytes were not written since, nor another file put in its place).
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modified_ns = 0;
    bool operator==(const FileIdentity&) const = default;
};

// A whole file read for a caller that may hold it already.
struct WholeFile {
    int error = 0;          // 0, or the DOS error
    bool unchanged = false; // still the file the caller knows: nothing was read
    std::string bytes;
    std::optional<FileIdentity> identity; // none where the drive cannot tell one
};

enum class Access { Read, Write, ReadWrite };

enum class Creation {
    OpenExisting,     // fails when missing
    OpenOrCreate,     // creates when missing
    CreateNew,        // fails with FileExists when present
    CreateOrTruncate, // creates when missing, empties when present
    TruncateExisting, // fails when missing, empties when present
};

struct OpenRequest {
    Access access = Access::Read;
    Creation creation = Creation::OpenExisting;
    bool append = false;    // every write goes to the end
    bool read_only = false; // a file created by this open gets the read-only attribute
};

enum class SeekOrigin { Start = 0, Current = 1, End = 2 };

class FileSystem {
  public:
    explicit FileSystem(base::MachineConfig machine, FileSystemOptions options = {});
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    const base::MachineConfig& machine() const;
    void set_fault_hook(FaultHook hook);
    // What the session should tell the user once about its drives' media, one line per drive
    // that has something to say (an image that is missing, refused or damaged).
    std::vector<std::string> drive_notices() const;

    // --- Paths. A DOS path is cp1252 text: an optional drive ("C:"), then components
    // separated by backslashes (forward slashes are taken too); without a root it starts at
    // the drive's current directory. Host paths are UTF-8.

    // "C:\DIR\NAME" for the path as DOS shows it (8.3 names in upper case); the entry need not
    // exist, but its directory must.
    std::optional<std::string> full_path(std::string_view dos_path, DosError* error);
    // "C:\DIR\NAME" for what the path names, "." and ".." resolved as every service resolves
    // them, from its text and the drive's current directory alone: the folders on the way need
    // not exist, and the disk need not be in its drive. Fails only for a drive that is not
    // there or a name no DOS path may hold.
    std::optional<std::string> full_name(std::string_view dos_path, DosError* error);
    // The absolute host path of an entry beneath its drive folder: the existing file's host
    // name, or the name a new file would get. For the launcher's own host-side work; nothing
    // outside the drive folder is ever answered, but what is done with the answer is no
    // longer confined, so the programs' file work goes through the services instead.
    std::optional<std::string> host_path(std::string_view dos_path, DosError* error);
    std::optional<EntryInfo> stat(std::string_view dos_path, DosError* error);
    bool exists(std::string_view dos_path);

    // --- Whole files, for the kernel's profile files and the program loader.

    // The whole file, binary. *dos_error (may be null) gets 0 or the DOS error.
    std::optional<std::string> read_file(std::string_view dos_path, int* dos_error);
    // The same, one call of the same service, but a file that is still the one known is not
    // read at all (unchanged), so that a caller may keep what it parsed of it.
    WholeFile read_file_unless(std::string_view dos_path, const std::optional<FileIdentity>& known);
    // Writes a temporary file in the same directory and renames it over the target, so that a
    // failure never leaves a torn file. Answers 0 or the DOS error (AccessDenied for a
    // read-only drive or file, DiskFull when it does not fit; the temporary is removed).
    // *written (may be null) gets the identity of the file now in place, where there is one.
    int replace_file(std::string_view dos_path, std::string_view bytes,
                     std::optional<FileIdentity>* written = nullptr);

    // --- Directory entries.
    DosError make_directory(std::string_view dos_path);
    DosError remove_directory(std::string_view dos_path);
    DosError remove_file(std::string_view dos_path);
    DosError rename(std::string_view from, std::string_view to); // same drive only
    // Sets read-only, hidden, system and archive (volume and directory bits are ignored).
    DosError set_attributes(std::string_view dos_path, uint8_t attributes);

    // --- Current drive and directories. Drives are numbered 1 = A; 0 means the current one.
    DosError change_directory(std::string_view dos_path); // the drive named, not the current
    std::optional<std::string> current_directory(int drive, DosError* error); // "C:\QLX4"
    int current_drive() const;
    DosError set_current_drive(int drive);

    // --- Handles: numbers from 5 below the handle limit; -1 on failure with *error set.
    int open(std::string_view dos_path, const OpenRequest& request, DosError* error);
    DosError close(int handle);
    // Closes a handle without keeping what was written through it: a file that its open made
    // is gone again, one that its open emptied holds its old content. AccessDenied when that
    // cannot be (the handle wrote into a file in place); the handle is closed all the same.
    DosError discard(int handle);
    // Bytes read (0 at the end of the file), or -1.
    int64_t read(int handle, void* buffer, size_t count, DosError* error);
    // Bytes written, fewer than count when the disk is full (then *error is DiskFull), or -1.
    int64_t write(int handle, const void* buffer, size_t count, DosError* error);
    // The new position, or -1.
    int64_t seek(int handle, int64_t offset, SeekOrigin origin, DosError* error);
    int64_t file_length(int handle, DosError* error);
    bool is_open(int handle) const;
    // The handles still open, as "7 \"C:\\QLX4\\X.DAT\", 9 \"...\""; empty when none is.
    std::string open_handles() const;

    // --- Searches. A pattern's last component may hold * and ?; a search state lives in the
    // FileSystem under the id that find_first answers, until it reports NoMoreFiles.
    DosError find_first(std::string_view dos_pattern, uint8_t attributes, EntryInfo* entry,
                        uint32_t* search_id);
    DosError find_next(uint32_t search_id, EntryInfo* entry);

    // --- Free space of drive (1 = A, 0 = current).
    DosError disk_free(int drive, DiskFreeInfo* info);

    // --- The C library's error state of the session (errno and the DOS code behind it).
    void set_error(DosError error);
    void set_c_error(int c_error);
    int c_error() const;
    DosError dos_error() const;

    // The state behind the services, for this layer's own source files.
    struct Impl;
    Impl& internals() { return *m_impl; }

  private:
    std::unique_ptr<Impl> m_impl;
};

// The current file system: the one the session or a test installed. fs() must only be
// called while one is installed; current_fs() answers null when none is.
FileSystem& fs();
FileSystem* current_fs();

// Installs a file system as the current one for its lifetime, restoring the previous one.
class ScopedFileSystem {
  public:
    explicit ScopedFileSystem(FileSystem& file_system);
    ~ScopedFileSystem();
    ScopedFileSystem(const ScopedFileSystem&) = delete;
    ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

  private:
    FileSystem* m_previous;
};

} // namespace dos
