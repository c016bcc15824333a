// One kind of drive behind the DOS services: where a drive keeps its entries and files (a host
// folder, or a FAT disk image) is this interface's business, and the services never see it.
//
// The contract:
// - The services check a call by the DOS rules before they ask the drive: the drive letter
//   and its disk, the names of the path (legal, cut to 8.3, device names, wildcards), the
//   read-only attribute and the read-only medium, a directory that is current. A drive is
//   asked only what those rules let through, and it never repeats them.
// - locate() turns the components of a path below the drive's root into a Location; every
//   other call takes a Location that this same drive answered and nothing has changed on the
//   drive since (the services locate again for each call). The Location carries what the
//   services look at (the names as DOS shows them, whether the entry exists and what it is)
//   and a DrivePlace that only the drive reads.
// - Errors are DOS errors: a drive answers DosError values, never host error numbers, and
//   never throws. NotReady means the medium is not there (a host folder removed meanwhile).
// - What the drive changes it keeps account of itself: free space, attributes, what it
//   caches. A write that does not fit is short, never refused; a whole-file replacement that
//   does not fit is refused with DiskFull before anything is written.
// - A file opened to be made or emptied for writing is written beside its place and takes
//   that place at DriveFile::close() in one step; until then every other call on the drive
//   that reaches its folder sees it as though it stood there already. DriveFile::discard()
//   takes back what the open changed; DriveFile::abandon() leaves the place as a host that
//   refused to put the file there would. A drive may keep a file's bytes in memory (read-ahead,
//   write-behind) as long as every other call on it sees them as written.
#pragma once

#include "base/machine_config.h"
#include "dos/dos_error.h"
#include "dos/dos_name.h"
#include "dos/file_system.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// What stands at a name that a drive found.
enum class EntryKind {
    File,
    Directory,
    Other, // a link or another host oddity: no DOS entry, refused by every service
};

// The drive's own record of where a path led; each kind of drive derives its own.
class DrivePlace {
  public:
    virtual ~DrivePlace() = default;
};

// A path as a drive found it.
struct Location {
    std::vector<std::string> dos_names; // every component as DOS shows it, the last included
    bool is_root = false;               // the path names the drive's root directory
    NameForm last;                      // the last component as written; empty for the root
    std::optional<EntryKind> entry;     // what stands at the last component, when anything does
    std::unique_ptr<DrivePlace> place;

    bool exists() const { return is_root || entry.has_value(); }
    bool is_directory() const { return is_root || entry == EntryKind::Directory; }
    bool is_file() const { return entry == EntryKind::File; }
};

// Whether locate() looks the last component up: not for a search pattern or a device name,
// whose folder alone matters.
enum class LastName { LookUp, Skip };

// How far replace_file() goes: the whole way, or as a session ended in the middle of its
// write leaves it, half of the bytes beside the place and the place untouched.
enum class Completion { Whole, CutShort };

// The names of a folder as a search reports them, taken once when the search starts; each is
// looked at again when the search reaches it.
class Listing {
  public:
    virtual ~Listing() = default;
    virtual size_t size() const = 0;
    // The entry at index as it is now (its DOS name, attributes, size and time); none when it
    // has gone meanwhile or is no DOS entry.
    virtual std::optional<EntryInfo> entry(size_t index) = 0;
};

// A file that a handle holds open on a drive.
class DriveFile {
  public:
    virtual ~DriveFile() = default;
    // Bytes read at the position (0 at the end of the file), or -1 with *error set.
    virtual int64_t read(void* buffer, size_t count, DosError* error) = 0;
    // Bytes written at the position (at the end for an append), fewer than count when the
    // disk is full, or -1 with *error set when nothing could be written.
    virtual int64_t write(const void* buffer, size_t count, DosError* error) = 0;
    // The new position, or -1 with *error set.
    virtual int64_t seek(int64_t offset, SeekOrigin origin, DosError* error) = 0;
    virtual int64_t length(DosError* error) = 0;

    // One of these ends the file's use; the services destroy it right after.
    // Keeps what was written, putting a file written beside its place there; false when the
    // place could not be taken (the old file, or none, then stays).
    virtual bool close() = 0;
    // Keeps nothing: a file the open made is gone again, one it emptied holds its old bytes;
    // false when that cannot be (the file was written in place).
    virtual bool discard() = 0;
    // Leaves a file written beside its place unplaced, as a host that will not put it there.
    virtual void abandon() = 0;
};

class Drive {
  public:
    explicit Drive(base::DriveConfig config) : m_config(std::move(config)) {}
    virtual ~Drive() = default;
    Drive(const Drive&) = delete;
    Drive& operator=(const Drive&) = delete;

    const base::DriveConfig& config() const { return m_config; }
    // The CD: the services refuse every change before they ask the drive.
    bool read_only() const { return m_config.kind == base::DriveKind::CdRom; }

    // Clears away what a session that ended abruptly left on the medium; once, at the start.
    virtual void recover() = 0;
    // False when the medium cannot be used at all (an image missing or refused): the services
    // then fail every call on the drive with NotReady, as for a drive with no disk.
    virtual bool ready() const { return true; }
    // What the user should be told of the medium once, at the start: why it is not ready, or
    // why it can only be read; empty when all is well.
    virtual std::string notice() const { return {}; }

    // --- Entries.
    // names: the components below the root, "." and ".." resolved; the folders on the way
    // must exist (PathNotFound otherwise).
    virtual DosError locate(const std::vector<NameForm>& names, LastName last, Location* out) = 0;
    // Whether the path is a folder the drive keeps at hand and has found still there, which
    // answers with less than a locate() would; false says nothing.
    virtual bool holds_folder(const std::vector<NameForm>&) { return false; }
    // The entry's (or the root's) name, attributes, size and time, as a search reports them.
    virtual EntryInfo describe(const Location& at) = 0;
    // The attribute bits of an existing entry, read-only and directory included.
    virtual uint8_t attributes(const Location& at) = 0;
    // Whether an existing entry is read-only; a drive may tell it more cheaply than by all of
    // its attributes.
    virtual bool read_only_entry(const Location& at) { return attributes(at) & attr::read_only; }
    // The names in the folder of at's last component that match pattern; PathNotFound when
    // the folder cannot be read.
    virtual std::unique_ptr<Listing> list(const Location& at, std::string_view pattern,
                                          DosError* error) = 0;
    // The host path of the entry, or of a new one; none for a drive that has no host path.
    virtual std::optional<std::string> host_path(const Location& at) = 0;
    // Which file an existing file entry is, as locate() found it (FileIdentity); none where
    // the drive cannot tell, and then every whole-file read reads the file.
    virtual std::optional<FileIdentity> identity(const Location&) { return std::nullopt; }

    // --- Changes. Each answers None or the DOS error.
    virtual DosError make_directory(const Location& at) = 0; // at does not exist
    virtual DosError remove_directory(const Location& at) = 0;
    virtual DosError remove_file(const Location& at) = 0;
    // Both on this drive; to does not exist.
    virtual DosError rename(const Location& from, const Location& to) = 0;
    // Read-only, hidden, system and archive (the other bits are ignored).
    virtual DosError set_attributes(const Location& at, uint8_t bits) = 0;
    // The file at (made or replaced) holds bytes: written beside its place and put there in
    // one step, so a failure leaves the old file, or none, whole.
    virtual DosError replace_file(const Location& at, std::string_view bytes,
                                  Completion completion) = 0;

    // --- Files. at is a file, or nothing when the request may create one.
    virtual std::unique_ptr<DriveFile> open(const Location& at, const OpenRequest& request,
                                            DosError* error) = 0;

    // --- Free space: clusters, sectors per cluster, bytes per sector.
    virtual DosError free_space(DiskFreeInfo* info) = 0;

  private:
    base::DriveConfig m_config;
};

} // namespace dos
