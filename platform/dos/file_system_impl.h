// The state of a FileSystem, shared by the source files that implement its services: the
// drives, the current drive and directories, the handle table, the searches and the C
// library's error state. What a drive holds is its own (drive.h).
#pragma once

#include "dos/dos_name.h"
#include "dos/drive.h"
#include "dos/fault_injector.h"
#include "dos/file_system.h"
#include "dos/host_access.h"
#include "dos/host_folders.h"
#include "dos/stream.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dos {

struct DriveState {
    std::unique_ptr<Drive> drive;     // none for a drive of kind none
    std::vector<std::string> current; // DOS names of the current directory, from the root
};

// A DOS path resolved on its drive.
struct Resolved : Location {
    int drive = 0; // 0 = A
    Device device = Device::None;
};

struct OpenFile {
    std::unique_ptr<DriveFile> file; // none for the NUL device
    int drive = 0;
    bool readable = false;
    bool writable = false;
    std::string dos_path;
};

struct Search {
    std::string pattern; // as the program gave it, for the fault hook
    uint8_t mask = 0;
    std::unique_ptr<Listing> listing;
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
    HostFolders host_folders; // what the host folder drives share
    // The drives outlive the handles and searches on them, which are declared after them.
    std::array<DriveState, 26> drives;
    int current_drive = 2; // C:
    FaultHook fault_hook;
    std::shared_ptr<FaultInjector> injector; // machine.ini's [faults], when it has any
    std::vector<std::optional<OpenFile>> handles;
    std::map<uint32_t, Search> searches;
    uint32_t next_search_id = 1;
    std::vector<std::unique_ptr<FILE, StreamDeleter>> streams;
    DosError last_dos_error = DosError::None;
    int last_c_error = 0;

    bool long_names() const { return machine.dos_version >= 0x0700; }
    DosError fault(Service service, std::string_view dos_path) const;
    // A crash=N fault stopped at this call so that it can store part of its work first.
    bool crash_pending() const { return injector && injector->crash_pending(); }
    [[noreturn]] void crash_now() { injector->end_now(); }
    // InvalidDrive for a drive that is not there, NotReady for an absent disk.
    DosError check_drive(int drive) const;
    // The drive of a path that resolved, or of a drive that passed check_drive.
    Drive& drive(int drive) { return *drives[static_cast<size_t>(drive)].drive; }
    // The drive and the names a path leads to, from its text and the drive's current
    // directory alone; DiskNeeded::No answers for a drive whose disk is out too.
    enum class DiskNeeded { Yes, No };
    DosError name_forms(std::string_view dos_path, int* drive, std::vector<NameForm>* forms,
                        Wildcards wildcards, DiskNeeded disk) const;
    DosError resolve(std::string_view dos_path, Resolved* out,
                     Wildcards wildcards = Wildcards::Refused);
    // True for an existing entry whose read-only bit is set.
    bool entry_read_only(const Resolved& path);
    OpenFile* open_file(int handle);
};

} // namespace dos
