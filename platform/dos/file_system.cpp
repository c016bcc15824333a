// The FileSystem object: its drives and state, the checks every service shares, the C
// library's error state, and the current instance.
#include "dos/file_system.h"

#include "dos/attribute_store.h"
#include "dos/file_system_impl.h"
#include "dos/host_folder_drive.h"
#include "dos/image_drive.h"

#include <algorithm>

namespace dos {

namespace {

FileSystem* g_current = nullptr;

// The drive of one [drives] line: a disk image where the line names one, else a host folder,
// whatever the device; none for a letter that has no drive.
std::unique_ptr<Drive> make_drive(const base::DriveConfig& config, HostFolders& host_folders,
                                  const FileSystemOptions& options, const std::string& machine_root,
                                  char letter, const std::shared_ptr<FaultInjector>& injector) {
    if (config.kind == base::DriveKind::None)
        return nullptr;
    if (config.is_image()) {
        fat::WriteHook hook;
        if (injector)
            hook = [injector](uint64_t, size_t) {
                injector->image_write();
                return true;
            };
        return std::make_unique<ImageDrive>(config, host_folders.host(), machine_root, letter,
                                            options.images, std::move(hook));
    }
    return std::make_unique<HostFolderDrive>(config, host_folders, options.attributes, machine_root,
                                             letter);
}

} // namespace

// --- The state ----------------------------------------------------------------------------

FileSystem::Impl::Impl(base::MachineConfig machine_config, FileSystemOptions opts)
    : machine(std::move(machine_config)), options(opts), host(opts.confinement),
      host_folders(host) {
    // Before the drives: an image's writes, its mount's repairs among them, are crash points.
    if (machine.faults.any()) {
        injector = std::make_shared<FaultInjector>(machine.faults, host, machine.host_root);
        injector->set_before_end([this] { host_folders.write_out_all(); });
        fault_hook = [injector = injector](Service service, std::string_view dos_path) {
            return injector->check(service, dos_path);
        };
    }
    for (size_t i = 0; i < drives.size(); ++i)
        drives[i].drive = make_drive(machine.drives[i], host_folders, opts, machine.host_root,
                                     static_cast<char>('A' + static_cast<int>(i)), injector);
    handles.resize(static_cast<size_t>(std::max(opts.handle_limit, 5)));
    // What a session killed in the middle of its writing left goes before this one starts.
    for (DriveState& drive : drives)
        if (drive.drive)
            drive.drive->recover();
    DriveAttributes::remove_stale_temporaries(host, machine.host_root);
}

DosError FileSystem::Impl::fault(Service service, std::string_view dos_path) const {
    return fault_hook ? fault_hook(service, dos_path) : DosError::None;
}

DosError FileSystem::Impl::check_drive(int drive) const {
    if (drive < 0 || drive >= 26)
        return DosError::InvalidDrive;
    const auto& config = machine.drives[static_cast<size_t>(drive)];
    if (config.kind == base::DriveKind::None)
        return DosError::InvalidDrive;
    if (config.absent || !drives[static_cast<size_t>(drive)].drive->ready())
        return DosError::NotReady;
    return DosError::None;
}

bool FileSystem::Impl::entry_read_only(const Resolved& path) {
    return path.entry && drive(path.drive).read_only_entry(path);
}

// --- FileSystem ---------------------------------------------------------------------------

FileSystem::FileSystem(base::MachineConfig machine, FileSystemOptions options)
    : m_impl(std::make_unique<Impl>(std::move(machine), options)) {}

FileSystem::~FileSystem() {
    const std::string left_open = m_impl->injector ? open_handles() : std::string();
    // Files a program left open are closed as DOS closes them when the program ends.
    for (auto& slot : m_impl->handles)
        if (slot && slot->file)
            slot->file->close();
    // After the closes, whose writes to an image are counted too.
    if (m_impl->injector)
        m_impl->injector->write_summary(left_open);
    if (g_current == this)
        g_current = nullptr;
}

const base::MachineConfig& FileSystem::machine() const {
    return m_impl->machine;
}

std::vector<std::string> FileSystem::drive_notices() const {
    std::vector<std::string> notices;
    for (const DriveState& state : m_impl->drives)
        if (state.drive && !state.drive->notice().empty())
            notices.push_back(state.drive->notice());
    return notices;
}

std::string FileSystem::open_handles() const {
    std::string list;
    for (size_t i = 0; i < m_impl->handles.size(); ++i) {
        if (!m_impl->handles[i])
            continue;
        if (!list.empty())
            list += ", ";
        list += std::to_string(i) + " \"" + m_impl->handles[i]->dos_path + "\"";
    }
    return list;
}

void FileSystem::set_fault_hook(FaultHook hook) {
    m_impl->fault_hook = std::move(hook);
}

void FileSystem::set_error(DosError error) {
    m_impl->last_dos_error = error;
    m_impl->last_c_error = errno_from_dos(error);
}

void FileSystem::set_c_error(int c_error) {
    m_impl->last_c_error = c_error;
}

int FileSystem::c_error() const {
    return m_impl->last_c_error;
}

DosError FileSystem::dos_error() const {
    return m_impl->last_dos_error;
}

// --- The current instance -----------------------------------------------------------------

FileSystem& fs() {
    return *g_current;
}

FileSystem* current_fs() {
    return g_current;
}

ScopedFileSystem::ScopedFileSystem(FileSystem& file_system) : m_previous(g_current) {
    g_current = &file_system;
}

ScopedFileSystem::~ScopedFileSystem() {
    g_current = m_previous;
}

} // namespace dos
