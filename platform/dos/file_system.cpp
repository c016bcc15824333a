// The FileSystem object: drives, path resolution, whole-file and directory services, the
// current drive and directories, free space, and the current instance.
#include "dos/file_system.h"

#include "dos/file_system_impl.h"
#include "kernel/codepage.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dos {

namespace {

FileSystem* g_current = nullptr;

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

bool same_names(const std::vector<std::string>& a, const std::vector<std::string>& b,
                size_t count) {
    if (a.size() < count || b.size() < count)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (!equal_ignoring_case(a[i], b[i]))
            return false;
    return true;
}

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

FileSystem::Impl::Impl(kernel::MachineConfig machine_config, FileSystemOptions opts)
    : machine(std::move(machine_config)), options(opts), host(opts.confinement) {
    for (size_t i = 0; i < drives.size(); ++i) {
        DriveState& drive = drives[i];
        drive.config = machine.drives[i];
        drive.space = std::make_unique<DriveSpace>(drive.config.capacity, drive.config.host_folder);
        drive.attributes = std::make_unique<DriveAttributes>(
            opts.attributes,
            machine.host_root + "/.dosattrib/" + static_cast<char>('A' + static_cast<int>(i)));
    }
    handles.resize(static_cast<size_t>(std::max(opts.handle_limit, 5)));
}

DosError FileSystem::Impl::fault(Service service, std::string_view dos_path) const {
    return fault_hook ? fault_hook(service, dos_path) : DosError::None;
}

DosError FileSystem::Impl::check_drive(int drive) const {
    if (drive < 0 || drive >= 26)
        return DosError::InvalidDrive;
    const auto& config = drives[static_cast<size_t>(drive)].config;
    if (config.kind == kernel::DriveKind::None)
        return DosError::InvalidDrive;
    if (config.absent)
        return DosError::NotReady;
    return DosError::None;
}

UniqueFd FileSystem::Impl::open_root(int drive) const {
    const auto& folder = drives[static_cast<size_t>(drive)].config.host_folder;
    return UniqueFd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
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
    uint8_t bits = 0;
    UniqueFd fd(host.open_beneath(parent_fd, host_name, O_PATH));
    if (fd)
        bits = drive_state(drive).attributes->get(fd.get(), relative);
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

// Drive, then components: "." dropped, ".." climbing but never above the root, every other
// name checked and formed by the DOS version's rules. The folders on the way are looked up
// case-insensitively and opened one at a time beneath the drive folder.
DosError FileSystem::Impl::resolve(std::string_view dos_path, Resolved* out, Wildcards wildcards) {
    int drive = current_drive;
    if (dos_path.size() >= 2 && dos_path[1] == ':') {
        char letter = dos_path[0];
        if (letter >= 'a' && letter <= 'z')
            letter = static_cast<char>(letter - 32);
        if (letter < 'A' || letter > 'Z')
            return DosError::InvalidDrive;
        drive = letter - 'A';
        dos_path.remove_prefix(2);
    }
    if (DosError error = check_drive(drive); error != DosError::None)
        return error;
    if (dos_path.size() >= 2 && is_separator(dos_path[0]) && is_separator(dos_path[1]))
        return DosError::PathNotFound; // a network path: there is no network
    if (dos_path.find('\0') != std::string_view::npos)
        return DosError::PathNotFound;

    std::vector<NameForm> forms;
    if (dos_path.empty() || !is_separator(dos_path[0]))
        for (const auto& name : drive_state(drive).current)
            forms.push_back(NameForm{name, name});
    size_t start = 0;
    while (start <= dos_path.size()) {
        size_t end = start;
        while (end < dos_path.size() && !is_separator(dos_path[end]))
            ++end;
        std::string_view part = dos_path.substr(start, end - start);
        bool last = end >= dos_path.size();
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!forms.empty())
                forms.pop_back();
            continue;
        }
        auto form = normalise_name(part, long_names(), last ? wildcards : Wildcards::Refused);
        if (!form)
            return DosError::PathNotFound;
        forms.push_back(std::move(*form));
    }

    Resolved result;
    result.drive = drive;
    result.parent = open_root(drive);
    if (!result.parent)
        return DosError::NotReady; // the drive folder itself is missing
    if (forms.empty()) {
        result.is_root = true;
        *out = std::move(result);
        return DosError::None;
    }
    for (size_t i = 0; i + 1 < forms.size(); ++i) {
        if (device_of(forms[i].dos) != Device::None)
            return DosError::PathNotFound;
        auto entry = names.find(result.parent.get(), forms[i].typed, forms[i].dos);
        if (!entry || !S_ISDIR(entry->st.st_mode))
            return DosError::PathNotFound;
        UniqueFd child(
            host.open_beneath(result.parent.get(), entry->host_name, O_PATH | O_DIRECTORY));
        if (!child)
            return DosError::PathNotFound;
        result.parent = std::move(child);
        result.parent_relative = result.parent_relative.empty()
                                     ? entry->host_name
                                     : result.parent_relative + "/" + entry->host_name;
        result.dos_names.push_back(dos_name_of_host(entry->host_name, forms[i]));
    }
    result.last = forms.back();
    result.device = device_of(result.last.dos);
    bool pattern = result.last.dos.find_first_of("*?") != std::string::npos;
    if (result.device == Device::None && !pattern)
        result.entry = names.find(result.parent.get(), result.last.typed, result.last.dos);
    result.dos_names.push_back(result.entry ? dos_name_of_host(result.entry->host_name, result.last)
                                            : result.last.dos);
    *out = std::move(result);
    return DosError::None;
}

// --- FileSystem ---------------------------------------------------------------------------

FileSystem::FileSystem(kernel::MachineConfig machine, FileSystemOptions options)
    : m_impl(std::make_unique<Impl>(std::move(machine), options)) {}

FileSystem::~FileSystem() {
    if (g_current == this)
        g_current = nullptr;
}

const kernel::MachineConfig& FileSystem::machine() const {
    return m_impl->machine;
}

void FileSystem::set_fault_hook(FaultHook hook) {
    m_impl->fault_hook = std::move(hook);
}

std::optional<std::string> FileSystem::full_path(std::string_view dos_path, DosError* error) {
    Resolved path;
    DosError result = m_impl->resolve(dos_path, &path);
    if (error)
        *error = result;
    if (result != DosError::None)
        return std::nullopt;
    std::string text{static_cast<char>('A' + path.drive), ':', '\\'};
    for (size_t i = 0; i < path.dos_names.size(); ++i) {
        if (i)
            text += '\\';
        text += path.dos_names[i];
    }
    return text;
}

std::optional<std::string> FileSystem::host_path(std::string_view dos_path, DosError* error) {
    Resolved path;
    DosError result = m_impl->resolve(dos_path, &path);
    if (result == DosError::None && path.device != Device::None)
        result = DosError::AccessDenied;
    if (error)
        *error = result;
    if (result != DosError::None)
        return std::nullopt;
    std::string host = m_impl->drive_state(path.drive).config.host_folder;
    if (!path.is_root)
        host += "/" + path.relative();
    return host;
}

std::optional<EntryInfo> FileSystem::stat(std::string_view dos_path, DosError* error) {
    DosError result = m_impl->fault(Service::Stat, dos_path);
    Resolved path;
    if (result == DosError::None)
        result = m_impl->resolve(dos_path, &path);
    std::optional<EntryInfo> info;
    if (result == DosError::None) {
        if (path.device == Device::Nul) {
            info = EntryInfo{path.last.dos, 0, 0, 0, 0};
        } else if (path.device == Device::Other) {
            result = DosError::AccessDenied;
        } else if (path.is_root) {
            struct stat st;
            ::fstat(path.parent.get(), &st);
            info = entry_info("", attr::directory, st);
        } else if (!path.entry ||
                   !(S_ISREG(path.entry->st.st_mode) || S_ISDIR(path.entry->st.st_mode))) {
            // Links and other host oddities are not DOS entries.
            result = path.entry ? DosError::AccessDenied : DosError::FileNotFound;
        } else {
            info = entry_info(path.dos_names.back(),
                              m_impl->attributes_of(path.drive, path.parent.get(),
                                                    path.entry->host_name, path.relative(),
                                                    path.entry->st),
                              path.entry->st);
        }
    }
    if (error)
        *error = result;
    return info;
}

bool FileSystem::exists(std::string_view dos_path) {
    return stat(dos_path, nullptr).has_value();
}

std::optional<std::string> FileSystem::read_file(std::string_view dos_path, int* dos_error) {
    auto fail = [&](DosError error) -> std::optional<std::string> {
        if (dos_error)
            *dos_error = to_int(error);
        return std::nullopt;
    };
    if (DosError error = m_impl->fault(Service::ReadFile, dos_path); error != DosError::None)
        return fail(error);
    Resolved path;
    if (DosError error = m_impl->resolve(dos_path, &path); error != DosError::None)
        return fail(error);
    if (dos_error)
        *dos_error = 0;
    if (path.device == Device::Nul)
        return std::string();
    if (path.device != Device::None || path.is_directory() || (path.entry && !path.is_file()))
        return fail(DosError::AccessDenied);
    if (!path.entry)
        return fail(DosError::FileNotFound);
    UniqueFd fd(m_impl->host.open_beneath(path.parent.get(), path.entry->host_name, O_RDONLY));
    if (!fd)
        return fail(dos_error_from_host(errno, DosError::AccessDenied));
    std::string bytes;
    char buffer[16384];
    for (;;) {
        ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fail(DosError::AccessDenied);
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    return bytes;
}

int FileSystem::replace_file(std::string_view dos_path, std::string_view bytes) {
    Impl& s = *m_impl;
    if (DosError error = s.fault(Service::ReplaceFile, dos_path); error != DosError::None)
        return to_int(error);
    Resolved path;
    if (DosError error = s.resolve(dos_path, &path); error != DosError::None)
        return to_int(error);
    if (path.device == Device::Nul)
        return 0;
    if (path.device != Device::None || s.read_only_drive(path.drive) || path.is_directory() ||
        (path.entry && !path.is_file()) || s.entry_read_only(path))
        return to_int(DosError::AccessDenied);
    DriveState& drive = s.drive_state(path.drive);
    uint64_t old_size = path.entry ? static_cast<uint64_t>(path.entry->st.st_size) : 0;
    if (bytes.size() > drive.space->max_file_size(old_size))
        return to_int(DosError::DiskFull);

    // The temporary's name holds a colon, so no DOS path can ever reach it.
    std::string temporary;
    UniqueFd fd;
    for (int attempt = 0; attempt < 100 && !fd; ++attempt) {
        temporary =
            ":replace-" + std::to_string(::getpid()) + "-" + std::to_string(++s.temporary_counter);
        fd.reset(
            s.host.open_beneath(path.parent.get(), temporary, O_WRONLY | O_CREAT | O_EXCL, 0666));
        if (!fd && errno != EEXIST)
            return to_int(dos_error_from_host(errno, DosError::AccessDenied));
    }
    if (!fd)
        return to_int(DosError::AccessDenied);
    auto discard = [&](DosError error) {
        fd.reset();
        ::unlinkat(path.parent.get(), temporary.c_str(), 0);
        return to_int(error);
    };
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return discard(wrote < 0 ? dos_error_from_host(errno, DosError::DiskFull)
                                     : DosError::DiskFull);
        done += static_cast<size_t>(wrote);
    }
    if (::fsync(fd.get()) != 0)
        return discard(dos_error_from_host(errno, DosError::DiskFull));
    uint8_t kept = path.entry
                       ? s.attributes_of(path.drive, path.parent.get(), path.entry->host_name,
                                         path.relative(), path.entry->st) &
                             (attr::hidden | attr::system)
                       : 0;
    std::string final_name = path.entry ? path.entry->host_name : path.new_host_name();
    if (::renameat(path.parent.get(), temporary.c_str(), path.parent.get(), final_name.c_str()) !=
        0)
        return discard(dos_error_from_host(errno, DosError::AccessDenied));
    fd.reset();
    s.names.forget(path.parent.get());
    std::string relative =
        path.parent_relative.empty() ? final_name : path.parent_relative + "/" + final_name;
    if (UniqueFd placed{s.host.open_beneath(path.parent.get(), final_name, O_PATH)})
        drive.attributes->set(placed.get(), relative, kept | attr::archive);
    drive.space->file_resized(old_size, bytes.size());
    return 0;
}

DosError FileSystem::make_directory(std::string_view dos_path) {
    Impl& s = *m_impl;
    if (DosError error = s.fault(Service::MakeDir, dos_path); error != DosError::None)
        return error;
    Resolved path;
    if (DosError error = s.resolve(dos_path, &path); error != DosError::None)
        return error;
    DriveState& drive = s.drive_state(path.drive);
    if (path.exists() || path.device != Device::None || s.read_only_drive(path.drive) ||
        !drive.space->room_for_directory())
        return DosError::AccessDenied;
    if (::mkdirat(path.parent.get(), path.new_host_name().c_str(), 0777) != 0)
        return errno == ENAMETOOLONG ? DosError::PathNotFound : DosError::AccessDenied;
    s.names.forget(path.parent.get());
    drive.space->directory_added();
    return DosError::None;
}

DosError FileSystem::remove_directory(std::string_view dos_path) {
    Impl& s = *m_impl;
    if (DosError error = s.fault(Service::RemoveDir, dos_path); error != DosError::None)
        return error;
    Resolved path;
    if (DosError error = s.resolve(dos_path, &path); error != DosError::None)
        return error;
    if (!path.exists() && path.device == Device::None)
        return DosError::PathNotFound;
    if (path.is_root || !path.is_directory() || s.read_only_drive(path.drive) ||
        s.entry_read_only(path))
        return DosError::AccessDenied;
    DriveState& drive = s.drive_state(path.drive);
    // DOS keeps a drive's current directory alive: it cannot be removed from under it.
    if (same_names(drive.current, path.dos_names, path.dos_names.size()))
        return DosError::CurrentDirectory;
    if (::unlinkat(path.parent.get(), path.entry->host_name.c_str(), AT_REMOVEDIR) != 0)
        return DosError::AccessDenied;
    s.names.forget(path.parent.get());
    drive.attributes->forget(path.relative());
    drive.space->directory_removed();
    return DosError::None;
}

DosError FileSystem::remove_file(std::string_view dos_path) {
    Impl& s = *m_impl;
    if (DosError error = s.fault(Service::Unlink, dos_path); error != DosError::None)
        return error;
    Resolved path;
    if (DosError error = s.resolve(dos_path, &path); error != DosError::None)
        return error;
    if (path.device != Device::None || path.is_directory() || (path.entry && !path.is_file()))
        return DosError::AccessDenied;
    if (!path.entry)
        return DosError::FileNotFound;
    if (s.read_only_drive(path.drive) || s.entry_read_only(path))
        return DosError::AccessDenied;
    if (::unlinkat(path.parent.get(), path.entry->host_name.c_str(), 0) != 0)
        return dos_error_from_host(errno, DosError::AccessDenied);
    DriveState& drive = s.drive_state(path.drive);
    s.names.forget(path.parent.get());
    drive.attributes->forget(path.relative());
    drive.space->file_resized(static_cast<uint64_t>(path.entry->st.st_size), 0);
    return DosError::None;
}

DosError FileSystem::rename(std::string_view from, std::string_view to) {
    Impl& s = *m_impl;
    if (DosError error = s.fault(Service::Rename, from); error != DosError::None)
        return error;
    Resolved source;
    Resolved target;
    if (DosError error = s.resolve(from, &source); error != DosError::None)
        return error;
    if (DosError error = s.resolve(to, &target); error != DosError::None)
        return error;
    if (source.drive != target.drive)
        return DosError::NotSameDevice;
    if (source.device != Device::None || target.device != Device::None || source.is_root ||
        target.is_root)
        return DosError::AccessDenied;
    if (!source.entry)
        return DosError::FileNotFound;
    if (s.read_only_drive(source.drive) || target.entry ||
        !(source.is_file() || source.is_directory()))
        return DosError::AccessDenied;
    std::string new_name = target.new_host_name();
    if (::renameat2(source.parent.get(), source.entry->host_name.c_str(), target.parent.get(),
                    new_name.c_str(), RENAME_NOREPLACE) != 0)
        return DosError::AccessDenied;
    s.names.forget(source.parent.get());
    s.names.forget(target.parent.get());
    std::string target_relative =
        target.parent_relative.empty() ? new_name : target.parent_relative + "/" + new_name;
    s.drive_state(source.drive).attributes->moved(source.relative(), target_relative);
    return DosError::None;
}

DosError FileSystem::set_attributes(std::string_view dos_path, uint8_t attributes) {
    Impl& s = *m_impl;
    if (DosError error = s.fault(Service::SetAttributes, dos_path); error != DosError::None)
        return error;
    Resolved path;
    if (DosError error = s.resolve(dos_path, &path); error != DosError::None)
        return error;
    if (path.device != Device::None || path.is_root)
        return DosError::AccessDenied;
    if (!path.entry)
        return DosError::FileNotFound;
    if (!(path.is_file() || path.is_directory()) || s.read_only_drive(path.drive))
        return DosError::AccessDenied;
    UniqueFd fd(s.host.open_beneath(path.parent.get(), path.entry->host_name, O_PATH));
    if (!fd)
        return DosError::AccessDenied;
    uint8_t kept = attributes & (attr::hidden | attr::system | attr::archive);
    if (path.is_directory()) {
        kept |= attributes & attr::read_only;
    } else {
        mode_t mode = path.entry->st.st_mode & 07777;
        mode = (attributes & attr::read_only) ? (mode & ~0222) : (mode | S_IWUSR);
        UniqueFd data(s.host.open_beneath(path.parent.get(), path.entry->host_name, O_RDONLY));
        if (!data || ::fchmod(data.get(), mode) != 0)
            return DosError::AccessDenied;
    }
    if (!s.drive_state(path.drive).attributes->set(fd.get(), path.relative(), kept))
        return DosError::AccessDenied;
    return DosError::None;
}

DosError FileSystem::change_directory(std::string_view dos_path) {
    Impl& s = *m_impl;
    if (DosError error = s.fault(Service::ChangeDir, dos_path); error != DosError::None)
        return error;
    Resolved path;
    if (DosError error = s.resolve(dos_path, &path); error != DosError::None)
        return error;
    if (!path.is_directory() || path.device != Device::None)
        return DosError::PathNotFound;
    s.drive_state(path.drive).current = path.is_root ? std::vector<std::string>() : path.dos_names;
    return DosError::None;
}

std::optional<std::string> FileSystem::current_directory(int drive, DosError* error) {
    Impl& s = *m_impl;
    int index = drive == 0 ? s.current_drive : drive - 1;
    DosError result = s.fault(Service::CurrentDir, std::string_view());
    if (result == DosError::None)
        result = s.check_drive(index);
    if (error)
        *error = result;
    if (result != DosError::None)
        return std::nullopt;
    std::string text{static_cast<char>('A' + index), ':', '\\'};
    const auto& current = s.drive_state(index).current;
    for (size_t i = 0; i < current.size(); ++i) {
        if (i)
            text += '\\';
        text += current[i];
    }
    return text;
}

int FileSystem::current_drive() const {
    return m_impl->current_drive + 1;
}

DosError FileSystem::set_current_drive(int drive) {
    // Selecting a drive never touches its disk, so an empty floppy drive can be selected.
    if (drive < 1 || drive > 26 ||
        m_impl->drives[static_cast<size_t>(drive - 1)].config.kind == kernel::DriveKind::None)
        return DosError::InvalidDrive;
    m_impl->current_drive = drive - 1;
    return DosError::None;
}

DosError FileSystem::disk_free(int drive, DiskFreeInfo* info) {
    Impl& s = *m_impl;
    int index = drive == 0 ? s.current_drive : drive - 1;
    if (DosError error = s.fault(Service::DiskFree, std::string_view()); error != DosError::None)
        return error;
    if (DosError error = s.check_drive(index); error != DosError::None)
        return error;
    if (!s.open_root(index))
        return DosError::NotReady;
    DiskFreeInfo result = s.drive_state(index).space->report();
    if (result.bytes_per_sector == 0)
        return DosError::NotReady;
    if (s.read_only_drive(index))
        result.avail_clusters = 0;
    if (info)
        *info = result;
    return DosError::None;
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
