// A FAT12 or FAT16 volume in a disk image: what the image drives are built on.
//
// What it guarantees:
// - The image is reached only through the descriptor handed to mount, with pread and pwrite
//   at offsets. The descriptor stays the caller's, open for the volume's whole life.
// - Paths are relative to the root: 8.3 names in any case separated by backslashes, "" for
//   the root itself. Drive letters, "." and ".." are the caller's to resolve; a component that
//   is no valid 8.3 name gives PathNotFound. Names are stored in upper case (bytes above 0x7F
//   as given) and listed in directory order, "." and ".." first in a sub-directory.
// - No long-name entry is ever written: below DOS 7.0 DOS wrote none, and from 7.0 on the
//   image drive takes 8.3 names only. The long-name entries of other files stay as they are;
//   a file deleted or renamed loses its own, which would no longer match it.
// - Every change is on the image before the call returns, ordered so that a crash at any
//   write leaves at worst lost clusters (no cross-link, no file of mixed content), every file
//   whole with its old or its new content:
//     a new file: its data, its chain in every FAT copy (the first copy first), its entry;
//     a file replaced whole: the new data in new clusters, their chain, the entry switched to
//       them in one sector write, then the old chain freed;
//     a delete: the entry (its long-name pieces first), then its chain freed;
//     a folder made: its cluster with "." and "..", its chain, then its entry;
//     a file or folder grown in place: new clusters, their chain, the link from the old last
//       cluster, then the new size (a cut before the size leaves a chain longer than the file,
//       the file's old content: the check trims it);
//     a file moved to another folder: copied to new clusters under its new entry, then the old
//       entry and chain removed (on a disk without room for the copy, the old entry goes
//       first: a cut between the two leaves the file's clusters lost).
//   A crash means the process ending: nothing is forced to the host's disk (no fsync), as
//   with the folder drives.
// - Mount checks the volume, walking every chain from the directories. What a crash can leave
//   is repaired: lost clusters freed, chains longer than their file trimmed, FAT copies made
//   equal to the first. Anything else (a chain that loops or is broken, a cluster in two
//   chains, a folder inside itself, a file larger than its chain) is damage: the volume is then
//   read only, nothing is repaired, and every file reads as far as its chain is sound. A boot
//   sector with impossible values is refused. No input makes the library loop without bound
//   or read outside the image.
// - A file made or emptied for writing (an open that creates or truncates, with write access)
//   is written beside its place, in clusters no entry names, and put there in one step at
//   close or when the volume is closed; discard gives it up, leaving no file or the old one.
//   Any other use of its folder (a lookup, a listing, a change, removing the folder) first
//   puts it in place, and its handle then writes the file itself (a crash from then on leaves
//   what was written so far, as DOS shows it); discarding it later still brings the old one
//   back, whose clusters were kept. An emptied file keeps its attributes.
//   Its old clusters count as free at once, as DOS reports them; when a write needs them, the
//   old file is given up first (its entry emptied in one write), and discard then answers
//   AccessDenied.
// - Errors are DOS's: FileNotFound, PathNotFound, AccessDenied (read-only file or folder, a
//   full root directory, a folder that is not empty, an open file deleted, a damaged or
//   read-only volume, a write the host refused), FileExists, InvalidHandle, DiskFull (a short
//   write). Once a write to the image fails, the volume refuses every later change.
#pragma once

#include "dos/fat/boot_sector.h"
#include "dos/fat/image_device.h"
#include "dos/file_system.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dos::fat {

struct Timestamp {
    uint16_t dos_date = 0; // (year - 1980) << 9 | month << 5 | day
    uint16_t dos_time = 0; // hours << 11 | minutes << 5 | seconds / 2
};

// The host's local time now, as DOS stamps entries.
Timestamp local_time_now();

enum class VolumeAccess { ReadWrite, ReadOnly };

struct MountOptions {
    VolumeAccess access = VolumeAccess::ReadWrite;
    std::function<Timestamp()> clock = local_time_now; // for entries made and files written
    size_t cache_sectors = 64;                         // directory sectors kept; 0 for none
    WriteHook write_hook;                              // tests cut the image with it
};

// What the mount-time check found and did.
struct CheckReport {
    uint32_t lost_clusters_freed = 0;
    uint32_t chains_trimmed = 0;
    uint32_t fat_sectors_copied = 0; // sectors of the other FAT copies made equal to the first
    std::vector<std::string> damage; // why the volume is read only; empty when it is sound
};

// An open file of a volume; 0 is none.
using FileId = uint32_t;

class Volume {
  public:
    // The volume in the image open on fd; null with *reason when its boot sector is refused
    // or the image cannot be read.
    static std::unique_ptr<Volume> mount(int fd, MountOptions options, std::string* reason);
    // Closes every file still open, as close does.
    ~Volume();
    Volume(const Volume&) = delete;
    Volume& operator=(const Volume&) = delete;

    const Layout& layout() const;
    const CheckReport& check() const;
    // No change is made: mounted read only, damaged, or a write to the image failed.
    bool read_only() const;
    std::string label() const; // the root's volume label entry, else the boot sector's

    // --- Entries. list includes "." and ".." in sub-directories; the volume label is no entry.
    DosError stat(std::string_view path, EntryInfo* entry);
    DosError list(std::string_view folder, std::vector<EntryInfo>* entries);
    DosError make_directory(std::string_view path);
    DosError remove_directory(std::string_view path);
    DosError remove_file(std::string_view path);
    // Within the volume; a folder is renamed only within its parent, as DOS allows.
    DosError rename(std::string_view from, std::string_view to);
    // Sets read-only, hidden, system and archive; the directory and volume bits stay.
    DosError set_attributes(std::string_view path, uint8_t attributes);
    // Clusters as DOS reports them (at most 65524 of at most 32 KB).
    DiskFreeInfo free_space() const;

    // --- Whole files.
    DosError read_file(std::string_view path, std::string* bytes);
    // Made or emptied and written as a handle would, then put in place; DiskFull when it does
    // not fit, leaving the old file (or none).
    DosError replace_file(std::string_view path, std::string_view bytes);

    // --- Files. request.read_only gives a file the open makes the read-only attribute.
    FileId open(std::string_view path, const OpenRequest& request, DosError* error);
    DosError close(FileId file);
    // Closes without keeping what was written, where that can be: AccessDenied for a file
    // written in place, or shared with another open, which then stays as written.
    DosError discard(FileId file);
    // Bytes read (0 at the end), or -1.
    int64_t read(FileId file, void* buffer, size_t count, DosError* error);
    // Bytes written, fewer than count when the disk is full (then *error is DiskFull), or -1.
    int64_t write(FileId file, const void* buffer, size_t count, DosError* error);
    // The new position, or -1 (InvalidParameter before the start).
    int64_t seek(FileId file, int64_t offset, SeekOrigin origin, DosError* error);
    int64_t length(FileId file, DosError* error);
    // Cuts or extends (with zeros) the file to size, as a write of no bytes does in DOS.
    DosError set_length(FileId file, uint32_t size);

    struct Impl;

  private:
    explicit Volume(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace dos::fat
