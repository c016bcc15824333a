// The FileSystem object: its drives and state, the checks every service shares, the C
// library's error state, and the current instance.
#include "dos/file_system.h"

#include "base/codepage.h"
#include "dos/file_system_impl.h"
#include "dos/temporary_files.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dos {

namespace {

FileSystem* g_current = nullptr;

} // namespace

// --- Shared helpers -----------------------------------------------------------------------

std::string Resolved::relative() const {
    if (is_root)
        return std::string();
    std::string name = entry ? entry->host_name : new_host_name();
    return parent_relative.empty() ? name : parent_relative + "/" + name;
}

std::string Resolved::new_host_name() const {
    return codepage::cp1252_to_utf8(last.dos);
}

EntryInfo entry_info(const std::string& dos_name, uint8_t attributes, const struct stat& st) {
    EntryInfo info;
    info.name = dos_name;
    info.attributes = attributes;
    info.size =
        S_ISREG(st.st_mode) ? static_cast<uint32_t>(std::min<off_t>(st.st_size, 0xFFFFFFFF)) : 0;
    tm local{};
    time_t when = st.st_mtim.tv_sec;
    localtime_r(&when, &local);
    int year = std::clamp(local.tm_year + 1900, 1980, 2107);
    info.dos_date =
        static_cast<uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    info.dos_time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) |
                                          (std::min(local.tm_sec, 59) / 2));
    return info;
}

DosError dos_error_from_host(int host_errno, DosError fallback) {
    switch (host_errno) {
    case ENOENT:
        return DosError::FileNotFound;
    case ENOTDIR:
        return DosError::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ELOOP:
    case EXDEV:
    case EISDIR:
        return DosError::AccessDenied;
    case ENOSPC:
    case EDQUOT:
        return DosError::DiskFull;
    case EEXIST:
        return DosError::FileExists;
    case EMFILE:
    case ENFILE:
        return DosError::TooManyOpenFiles;
    default:
        return fallback;
    }
}

FileSystem::Impl::Impl(base::MachineConfig machine_config, FileSystemOptions opts)
    : machine(std::move(machine_config)), options(opts), host(opts.confinement) {
    for (size_t i = 0; i < drives.size(); ++i) {
        DriveState& drive = drives[i];
        drive.config = machine.drives[i];
        drive.space = std::make_unique<DriveSpace>(drive.config.capacity, drive.config.host_folder);
        drive.attributes = std::make_unique<DriveAttributes>(
            opts.attributes, host, machine.host_root, static_cast<char>('A' + static_cast<int>(i)));
    }
    handles.resize(static_cast<size_t>(std::max(opts.handle_limit, 5)));
    if (machine.faults.any()) {
        injector = std::make_shared<FaultInjector>(machine.faults, host, machine.host_root);
        fault_hook = [injector = injector](Service service, std::string_view dos_path) {
            return injector->check(service, dos_path);
        };
    }
    remove_stale_temporaries();
}

// What a session killed in the middle of its writing left under temporary names goes before
// this one starts: on every drive it may write to, and beside the attribute side files.
void FileSystem::Impl::remove_stale_temporaries() {
    for (size_t i = 0; i < drives.size(); ++i) {
        const base::DriveConfig& config = drives[i].config;
        if ((config.kind == base::DriveKind::Floppy || config.kind == base::DriveKind::Fixed) &&
            !config.absent)
            if (UniqueFd root = open_root(static_cast<int>(i)))
                dos::remove_stale_temporaries(root.get());
    }
    if (UniqueFd machine_folder{
            ::open(machine.host_root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)})
        if (UniqueFd side{
                host.open_beneath(machine_folder.get(), ".dosattrib", O_PATH | O_DIRECTORY)})
            dos::remove_stale_temporaries(side.get());
}

DosError FileSystem::Impl::fault(Service service, std::string_view dos_path) const {
    return fault_hook ? fault_hook(service, dos_path) : DosError::None;
}

DosError FileSystem::Impl::check_drive(int drive) const {
    if (drive < 0 || drive >= 26)
        return DosError::InvalidDrive;
    const auto& config = drives[static_cast<size_t>(drive)].config;
    if (config.kind == base::DriveKind::None)
        return DosError::InvalidDrive;
    if (config.absent)
        return DosError::NotReady;
    return DosError::None;
}

UniqueFd FileSystem::Impl::open_root(int drive) const {
    const auto& folder = drives[static_cast<size_t>(drive)].config.host_folder;
    return UniqueFd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

FolderFd FileSystem::Impl::root_folder(int drive) {
    FolderFd& kept = drive_state(drive).root;
    struct stat st;
    if (!kept || ::fstat(kept.get(), &st) != 0 || st.st_nlink == 0)
        kept = open_root(drive);
    return kept;
}

std::string FileSystem::Impl::dos_name_of_host(const std::string& host_name,
                                               const NameForm& fallback) const {
    auto cp = codepage::utf8_to_cp1252(host_name);
    if (!cp)
        return fallback.dos;
    return is_short_name(*cp) ? upper_ascii(*cp) : *cp;
}

uint8_t FileSystem::Impl::attributes_of(int drive, int parent_fd, const std::string& host_name,
                                        const std::string& relative, const struct stat& st) {
    uint8_t bits = drive_state(drive).attributes->get_entry(parent_fd, host_name, relative);
    if (S_ISDIR(st.st_mode))
        return static_cast<uint8_t>(
            (bits & (attr::read_only | attr::hidden | attr::system | attr::archive)) |
            attr::directory);
    bits &= attr::hidden | attr::system | attr::archive;
    if (!(st.st_mode & S_IWUSR) || read_only_drive(drive))
        bits |= attr::read_only;
    return bits;
}

bool FileSystem::Impl::entry_read_only(const Resolved& path) {
    if (!path.entry)
        return false;
    return attributes_of(path.drive, path.parent.get(), path.entry->host_name, path.relative(),
                         path.entry->st) &
           attr::read_only;
}

// --- FileSystem ---------------------------------------------------------------------------

FileSystem::FileSystem(base::MachineConfig machine, FileSystemOptions options)
    : m_impl(std::make_unique<Impl>(std::move(machine), options)) {}

FileSystem::~FileSystem() {
    if (m_impl->injector)
        m_impl->injector->write_summary(open_handles());
    // Files a program left open are closed as DOS closes them when the program ends.
    for (auto& slot : m_impl->handles)
        if (slot) {
            m_impl->finish_replacement(*slot);
            m_impl->drop_undo(*slot);
        }
    if (g_current == this)
        g_current = nullptr;
}

const base::MachineConfig& FileSystem::machine() const {
    return m_impl->machine;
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
