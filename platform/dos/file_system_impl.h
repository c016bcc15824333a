// The state of a FileSystem, shared by the source files that implement its services.
#pragma once

#include "dos/attribute_store.h"
#include "dos/dos_name.h"
#include "dos/drive_space.h"
#include "dos/fault_injector.h"
#include "dos/file_system.h"
#include "dos/host_access.h"
#include "dos/name_cache.h"
#include "dos/stream.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace dos {

// A folder held open, by one resolution alone or shared with the folder cache.
class FolderFd {
  public:
    FolderFd() = default;
    FolderFd(UniqueFd fd) : m_fd(std::make_shared<UniqueFd>(std::move(fd))) {}
    int get() const { return m_fd ? m_fd->get() : -1; }
    explicit operator bool() const { return get() >= 0; }

  private:
    std::shared_ptr<UniqueFd> m_fd;
};

// The folders that paths went through lately, by drive and DOS names, so that a run of
// paths in one folder does not open every folder on the way again for each. An entry is
// used only while the host still has that very folder at that place.
class FolderCache {
  public:
    struct Folder {
        FolderFd fd;
        std::string relative;               // host path below the drive folder
        std::vector<std::string> dos_names; // as resolve reports them
        dev_t dev = 0;
        ino_t ino = 0;
    };
    // The folder of key, checked against the host through root_fd; null when unknown.
    const Folder* find(const std::string& key, int root_fd);
    void store(std::string key, Folder folder);
    void clear() { m_folders.clear(); }

  private:
    static constexpr size_t max_folders = 64;
    std::map<std::string, Folder> m_folders;
};

struct DriveState {
    base::DriveConfig config;
    std::vector<std::string> current; // DOS names of the current directory, from the root
    std::unique_ptr<DriveSpace> space;
    std::unique_ptr<DriveAttributes> attributes;
    FolderFd root; // the drive folder, kept open while the host keeps it
};

// A DOS path resolved to the host: the parent folder open, the last component looked up.
struct Resolved {
    int drive = 0;                      // 0 = A
    std::vector<std::string> dos_names; // every component as DOS shows it, the last included
    std::string parent_relative;        // the parent's host path below the drive folder
    FolderFd parent;                    // the parent folder (O_PATH); the root for the root
    bool is_root = false;               // the path names the drive's root directory
    NameForm last;                      // the last component as written
    Device device = Device::None;
    std::optional<HostEntry> entry; // the last component on the host, when it exists

    bool exists() const { return is_root || entry.has_value(); }
    bool is_directory() const { return is_root || (entry && S_ISDIR(entry->st.st_mode)); }
    bool is_file() const { return entry && S_ISREG(entry->st.st_mode); }
    std::string relative() const; // the entry's host path below the drive folder
    std::string new_host_name() const;
};

// An open that makes or empties a file for writing writes a new file beside its place
// instead, which takes that place in one step when the handle is closed: a crash meanwhile
// leaves the old file whole (or none) rather than emptied or torn.
struct Replacement {
    FolderFd parent;
    std::string temporary; // host name, holding a colon so that no DOS path reaches it;
                           // empty while the file has no name at all
    std::string target;    // host name of the place it takes
};

// What a handle's open changed, so that discarding the handle can take it back: the file it
// made or emptied, and, once another use of the folder put the new file in place early, the
// old file kept under a name no DOS path reaches.
struct Undo {
    FolderFd parent;
    std::string target;               // host name of the file
    std::optional<uint64_t> old_size; // the emptied file's size; none for a file made new
    std::string kept_old;             // host name of the old file once replaced early
    bool placed = false;              // the new file stands at target already
};

struct OpenFile {
    UniqueFd fd; // none for the NUL device
    int drive = 0;
    bool readable = false;
    bool writable = false;
    bool append = false;
    bool nul = false;
    bool archive_marked = false;
    std::string relative;
    std::string dos_path;
    std::optional<Replacement> replaces;
    std::optional<Undo> undo; // none for a file written in place
    bool written = false;
};

struct Search {
    std::string pattern; // as the program gave it, for the fault hook
    FolderFd folder;
    int drive = 0;
    bool read_only_drive = false;
    std::string relative;
    uint8_t mask = 0;
    std::vector<std::pair<std::string, std::string>> names; // DOS name, host name
    size_t next = 0;
};

struct StreamDeleter {
    void operator()(FILE* stream) const { delete stream; }
};

struct FileSystem::Impl {
    Impl(base::MachineConfig machine_config, FileSystemOptions options);

    base::MachineConfig machine;
    FileSystemOptions options;
    HostAccess host;
    NameCache names;
    FolderCache folders;
    std::array<DriveState, 26> drives;
    int current_drive = 2; // C:
    FaultHook fault_hook;
    std::shared_ptr<FaultInjector> injector; // machine.ini's [faults], when it has any
    std::vector<std::optional<OpenFile>> handles;
    std::map<uint32_t, Search> searches;
    uint32_t next_search_id = 1;
    std::vector<std::unique_ptr<FILE, StreamDeleter>> streams;
    uint64_t temporary_counter = 0;
    pid_t pid = ::getpid(); // for the temporaries' names
    size_t pending_replacements = 0;
    DosError last_dos_error = DosError::None;
    int last_c_error = 0;

    bool long_names() const { return machine.dos_version >= 0x0700; }
    DosError fault(Service service, std::string_view dos_path) const;
    void remove_stale_temporaries();
    // A crash=N fault stopped at this call so that it can store part of its work first.
    bool crash_pending() const { return injector && injector->crash_pending(); }
    [[noreturn]] void crash_now() { injector->end_now(); }
    // InvalidDrive for a drive that is not there, NotReady for an absent disk.
    DosError check_drive(int drive) const;
    bool read_only_drive(int drive) const {
        return drives[static_cast<size_t>(drive)].config.kind == base::DriveKind::CdRom;
    }
    UniqueFd open_root(int drive) const;
    // The drive folder for a resolution: the one kept open, or opened again when the host
    // has removed it meanwhile; none when it is missing.
    FolderFd root_folder(int drive);
    // The drive and the names a path leads to, from its text and the drive's current
    // directory alone; DiskNeeded::No answers for a drive whose disk is out too.
    enum class DiskNeeded { Yes, No };
    DosError name_forms(std::string_view dos_path, int* drive, std::vector<NameForm>* forms,
                        Wildcards wildcards, DiskNeeded disk) const;
    DosError resolve(std::string_view dos_path, Resolved* out,
                     Wildcards wildcards = Wildcards::Refused);
    std::string dos_name_of_host(const std::string& host_name, const NameForm& fallback) const;
    uint8_t attributes_of(int drive, int parent_fd, const std::string& host_name,
                          const std::string& relative, const struct stat& st);
    bool entry_read_only(const Resolved& path);
    DriveState& drive_state(int drive) { return drives[static_cast<size_t>(drive)]; }
    OpenFile* open_file(int handle);
    std::string temporary_name();
    // A new file beside the others of parent_fd under a name no DOS path reaches; its host
    // name goes to *name. Fails with errno set.
    UniqueFd create_temporary(int parent_fd, int flags, mode_t mode, std::string* name);
    // Puts an open file's replacement in place of the file it replaces; false when the host
    // refused, and the old file then stays. Early: another use of the folder needs it there
    // before the handle is closed, and the old file is kept until then.
    enum class Placing { AtClose, Early };
    bool finish_replacement(OpenFile& file, Placing placing = Placing::AtClose);
    // Takes back what a handle's open changed, as far as the host still lets it; true when the
    // file is as it was before the open.
    bool undo_open(OpenFile& file);
    // Forgets what an open changed once its handle is closed for good.
    void drop_undo(OpenFile& file);
    bool place_replacement(OpenFile& file, Replacement& replacement);
    // Any other use of a folder sees the replacements written there so far as done, just as
    // an emptied file written in place would show.
    void settle_replacements(int parent_fd);
    void settle_replacements(const struct stat& folder);
};

EntryInfo entry_info(const std::string& dos_name, uint8_t attributes, const struct stat& st);
DosError dos_error_from_host(int host_errno, DosError fallback);

} // namespace dos
