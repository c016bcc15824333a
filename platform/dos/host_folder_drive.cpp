#include "dos/host_folder_drive.h"

#include "base/codepage.h"
#include "dos/host_folder_file.h"
#include "dos/temporary_files.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dos {

namespace {

const HostPlace& place_of(const Location& at) {
    return static_cast<const HostPlace&>(*at.place);
}

// The host name a new entry at gets: its DOS name as the user typed it, in UTF-8.
std::string new_host_name(const Location& at) {
    return codepage::cp1252_to_utf8(at.last.dos);
}

std::string joined(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

// The entry's host path below the drive folder: the existing file's, or a new one's.
std::string relative_of(const Location& at) {
    if (at.is_root)
        return std::string();
    const HostPlace& place = place_of(at);
    return joined(place.parent_relative, place.entry ? place.entry->host_name : new_host_name(at));
}

std::optional<EntryKind> kind_of(const std::optional<HostEntry>& entry) {
    if (!entry)
        return std::nullopt;
    if (S_ISREG(entry->st.st_mode))
        return EntryKind::File;
    if (S_ISDIR(entry->st.st_mode))
        return EntryKind::Directory;
    return EntryKind::Other;
}

// The name DOS shows for a host name: an 8.3 name in upper case, a long name as it is.
std::string dos_name_of_host(const std::string& host_name, const NameForm& fallback) {
    auto cp = codepage::utf8_to_cp1252(host_name);
    if (!cp)
        return fallback.dos;
    return is_short_name(*cp) ? upper_ascii(*cp) : *cp;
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

// A folder's 8.3 names, listed once, in name order so that every run walks a tree the same
// way, with "." and ".." first in a sub-directory as a FAT directory holds them.
class HostListing final : public Listing {
  public:
    HostListing(HostFolderDrive& drive, FolderFd folder, std::string relative)
        : m_drive(drive), m_folder(std::move(folder)), m_relative(std::move(relative)) {}

    // False when the folder cannot be read.
    bool read(std::string_view pattern) {
        int list_fd = ::openat(m_folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (list_fd < 0)
            return false;
        DIR* dir = ::fdopendir(list_fd);
        if (!dir) {
            ::close(list_fd);
            return false;
        }
        while (dirent* d = ::readdir(dir)) {
            std::string_view host = d->d_name;
            if (host == "." || host == "..")
                continue;
            auto cp = codepage::utf8_to_cp1252(host);
            if (!cp || !is_short_name(*cp))
                continue; // long and unconvertible names have no 8.3 form to report
            std::string name = upper_ascii(*cp);
            if (matches_pattern(pattern, name))
                m_names.emplace_back(std::move(name), std::string(host));
        }
        ::closedir(dir);
        std::sort(m_names.begin(), m_names.end());
        if (!m_relative.empty()) {
            std::vector<std::pair<std::string, std::string>> dots;
            for (const char* dot : {".", ".."})
                if (matches_pattern(pattern, dot))
                    dots.emplace_back(dot, dot);
            m_names.insert(m_names.begin(), dots.begin(), dots.end());
        }
        return true;
    }

    size_t size() const override { return m_names.size(); }

    std::optional<EntryInfo> entry(size_t index) override {
        const auto& [dos_name, host_name] = m_names[index];
        struct stat st;
        if (::fstatat(m_folder.get(), host_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return std::nullopt;
        uint8_t bits;
        if (host_name == "." || host_name == "..")
            bits = attr::directory;
        else if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
            bits =
                m_drive.attributes_of(m_folder.get(), host_name, joined(m_relative, host_name), st);
        else
            return std::nullopt; // links and other host entries are not DOS entries
        return entry_info(dos_name, bits, st);
    }

  private:
    HostFolderDrive& m_drive;
    FolderFd m_folder;
    std::string m_relative;
    std::vector<std::pair<std::string, std::string>> m_names; // DOS name, host name
};

} // namespace

HostFolderDrive::HostFolderDrive(base::DriveConfig config, HostFolders& shared,
                                 AttributeStore attributes, const std::string& machine_root,
                                 char letter)
    : Drive(std::move(config)), m_shared(shared), m_letter(letter),
      m_space(this->config().capacity, this->config().host_folder),
      m_attributes(attributes, shared.host(), machine_root, letter) {}

// What a session killed in the middle of its writing left under temporary names goes before
// this one starts, on a drive it may write to.
void HostFolderDrive::recover() {
    const base::DriveConfig& drive = config();
    if ((drive.kind == base::DriveKind::Floppy || drive.kind == base::DriveKind::Fixed) &&
        !drive.absent)
        if (UniqueFd root = open_root())
            remove_stale_temporaries(root.get());
}

UniqueFd HostFolderDrive::open_root() const {
    return UniqueFd(::open(config().host_folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

FolderFd HostFolderDrive::root_folder() {
    struct stat st;
    if (!m_root || ::fstat(m_root.get(), &st) != 0 || st.st_nlink == 0)
        m_root = open_root();
    return m_root;
}

// The folders on the way are looked up case-insensitively and opened one at a time beneath
// the drive folder.
DosError HostFolderDrive::locate(const std::vector<NameForm>& forms, LastName last, Location* out) {
    auto place = std::make_unique<HostPlace>();
    Location& result = *out;
    // The folder of the last component, from the cache when the host still has it there; a
    // drive folder removed meanwhile fails that check too, so only a miss checks the root.
    std::string folder_key;
    size_t first = 0;
    const FolderCache::Folder* kept = nullptr;
    if (forms.size() > 1) {
        folder_key.push_back(m_letter);
        for (size_t i = 0; i + 1 < forms.size(); ++i) {
            folder_key += '\\';
            folder_key += forms[i].dos;
        }
        if (m_root)
            kept = m_shared.folders().find(folder_key, m_root.get());
    }
    if (kept) {
        place->parent = kept->fd;
        place->parent_relative = kept->relative;
        result.dos_names = kept->dos_names;
        first = forms.size() - 1;
    } else {
        place->parent = root_folder();
        if (!place->parent)
            return DosError::NotReady; // the drive folder itself is missing
        if (forms.empty()) {
            result.is_root = true;
            result.place = std::move(place);
            return DosError::None;
        }
    }
    NameCache& names = m_shared.names();
    ino_t folder_ino = 0;
    dev_t folder_dev = 0;
    for (size_t i = first; i + 1 < forms.size(); ++i) {
        auto entry = names.find(place->parent.get(), forms[i].typed, forms[i].dos);
        if (!entry || !S_ISDIR(entry->st.st_mode))
            return DosError::PathNotFound;
        UniqueFd child(m_shared.host().open_beneath(place->parent.get(), entry->host_name,
                                                    O_PATH | O_DIRECTORY));
        struct stat held;
        if (!child || ::fstat(child.get(), &held) != 0)
            return DosError::PathNotFound;
        place->parent = std::move(child);
        place->parent_relative = joined(place->parent_relative, entry->host_name);
        result.dos_names.push_back(dos_name_of_host(entry->host_name, forms[i]));
        folder_ino = held.st_ino;
        folder_dev = held.st_dev;
    }
    if (first == 0 && forms.size() > 1)
        m_shared.folders().store(std::move(folder_key),
                                 FolderCache::Folder{place->parent, place->parent_relative,
                                                     result.dos_names, folder_dev, folder_ino});
    m_shared.settle(place->parent.get());
    result.last = forms.back();
    if (last == LastName::LookUp)
        place->entry = names.find(place->parent.get(), result.last.typed, result.last.dos);
    result.entry = kind_of(place->entry);
    result.dos_names.push_back(place->entry ? dos_name_of_host(place->entry->host_name, result.last)
                                            : result.last.dos);
    result.place = std::move(place);
    return DosError::None;
}

// One check of the kept folder against the host, where a locate() would check its parent and
// look the name up there.
bool HostFolderDrive::holds_folder(const std::vector<NameForm>& forms) {
    if (forms.empty() || !m_root)
        return false;
    std::string key(1, m_letter);
    for (const NameForm& form : forms) {
        key += '\\';
        key += form.dos;
    }
    return m_shared.folders().find(key, m_root.get()) != nullptr;
}

uint8_t HostFolderDrive::attributes_of(int parent_fd, const std::string& host_name,
                                       const std::string& relative, const struct stat& st) {
    uint8_t bits = m_attributes.get_entry(parent_fd, host_name, relative);
    if (S_ISDIR(st.st_mode))
        return static_cast<uint8_t>(
            (bits & (attr::read_only | attr::hidden | attr::system | attr::archive)) |
            attr::directory);
    bits &= attr::hidden | attr::system | attr::archive;
    if (!(st.st_mode & S_IWUSR) || read_only())
        bits |= attr::read_only;
    return bits;
}

uint8_t HostFolderDrive::attributes(const Location& at) {
    const HostPlace& place = place_of(at);
    return attributes_of(place.parent.get(), place.entry->host_name, relative_of(at),
                         place.entry->st);
}

// A file's read-only bit is its host mode, which locate() has just read; only a folder's is
// kept among the stored attributes.
bool HostFolderDrive::read_only_entry(const Location& at) {
    const HostPlace& place = place_of(at);
    if (!S_ISREG(place.entry->st.st_mode))
        return attributes(at) & attr::read_only;
    return !(place.entry->st.st_mode & S_IWUSR) || read_only();
}

EntryInfo HostFolderDrive::describe(const Location& at) {
    const HostPlace& place = place_of(at);
    if (at.is_root) {
        struct stat st {};
        ::fstat(place.parent.get(), &st);
        return entry_info("", attr::directory, st);
    }
    return entry_info(at.dos_names.back(), attributes(at), place.entry->st);
}

std::unique_ptr<Listing> HostFolderDrive::list(const Location& at, std::string_view pattern,
                                               DosError* error) {
    const HostPlace& place = place_of(at);
    auto listing = std::make_unique<HostListing>(*this, place.parent, place.parent_relative);
    if (!listing->read(pattern)) {
        *error = DosError::PathNotFound;
        return nullptr;
    }
    return listing;
}

std::optional<std::string> HostFolderDrive::host_path(const Location& at) {
    std::string host = config().host_folder;
    if (!at.is_root)
        host += "/" + relative_of(at);
    return host;
}

// The host's own stat of the entry, taken by locate() just now: telling costs no host call.
std::optional<FileIdentity> HostFolderDrive::identity(const Location& at) {
    const HostPlace& place = place_of(at);
    if (at.is_root || !place.entry)
        return std::nullopt;
    const struct stat& st = place.entry->st;
    return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                        static_cast<uint64_t>(st.st_size),
                        static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

DosError HostFolderDrive::make_directory(const Location& at) {
    if (!m_space.room_for_directory())
        return DosError::AccessDenied;
    const HostPlace& place = place_of(at);
    const std::string host_name = new_host_name(at);
    if (::mkdirat(place.parent.get(), host_name.c_str(), 0777) != 0)
        return errno == ENAMETOOLONG ? DosError::PathNotFound : DosError::AccessDenied;
    m_shared.names().added(place.parent.get(), host_name);
    m_space.directory_added();
    return DosError::None;
}

DosError HostFolderDrive::remove_directory(const Location& at) {
    const HostPlace& place = place_of(at);
    // A file being written inside is in the folder for DOS, although not yet on the host.
    m_shared.settle(place.entry->st);
    if (::unlinkat(place.parent.get(), place.entry->host_name.c_str(), AT_REMOVEDIR) != 0)
        return DosError::AccessDenied;
    m_shared.names().removed(place.parent.get(), place.entry->host_name);
    m_shared.folders().clear();
    m_attributes.forget(relative_of(at));
    m_space.directory_removed();
    return DosError::None;
}

DosError HostFolderDrive::remove_file(const Location& at) {
    const HostPlace& place = place_of(at);
    if (::unlinkat(place.parent.get(), place.entry->host_name.c_str(), 0) != 0)
        return dos_error_from_host(errno, DosError::AccessDenied);
    m_shared.names().removed(place.parent.get(), place.entry->host_name);
    m_attributes.forget(relative_of(at));
    m_space.file_resized(static_cast<uint64_t>(place.entry->st.st_size), 0);
    return DosError::None;
}

DosError HostFolderDrive::rename(const Location& from, const Location& to) {
    const HostPlace& source = place_of(from);
    const HostPlace& target = place_of(to);
    const std::string new_name = new_host_name(to);
    if (::renameat2(source.parent.get(), source.entry->host_name.c_str(), target.parent.get(),
                    new_name.c_str(), RENAME_NOREPLACE) != 0)
        return DosError::AccessDenied;
    m_shared.names().forget(source.parent.get());
    m_shared.names().forget(target.parent.get());
    m_shared.folders().clear();
    m_attributes.moved(relative_of(from), joined(target.parent_relative, new_name));
    return DosError::None;
}

DosError HostFolderDrive::set_attributes(const Location& at, uint8_t bits) {
    const HostPlace& place = place_of(at);
    const HostAccess& host = m_shared.host();
    UniqueFd fd(host.open_beneath(place.parent.get(), place.entry->host_name, O_PATH));
    if (!fd)
        return DosError::AccessDenied;
    uint8_t kept = bits & (attr::hidden | attr::system | attr::archive);
    if (at.is_directory()) {
        kept |= bits & attr::read_only;
    } else {
        mode_t mode = place.entry->st.st_mode & 07777;
        mode = (bits & attr::read_only) ? (mode & ~0222) : (mode | S_IWUSR);
        UniqueFd data(host.open_beneath(place.parent.get(), place.entry->host_name, O_RDONLY));
        if (!data || ::fchmod(data.get(), mode) != 0)
            return DosError::AccessDenied;
    }
    if (!m_attributes.set(fd.get(), relative_of(at), kept))
        return DosError::AccessDenied;
    return DosError::None;
}

DosError HostFolderDrive::replace_file(const Location& at, std::string_view bytes,
                                       Completion completion) {
    const HostPlace& place = place_of(at);
    const int parent = place.parent.get();
    uint64_t old_size = place.entry ? static_cast<uint64_t>(place.entry->st.st_size) : 0;
    if (bytes.size() > m_space.max_file_size(old_size))
        return DosError::DiskFull;

    std::string temporary;
    UniqueFd fd = m_shared.create_temporary(parent, O_WRONLY, 0666, &temporary);
    if (!fd)
        return dos_error_from_host(errno, DosError::AccessDenied);
    auto discard = [&](DosError error) {
        fd.reset();
        ::unlinkat(parent, temporary.c_str(), 0);
        return error;
    };
    size_t done = 0;
    const size_t goal = completion == Completion::CutShort ? bytes.size() / 2 : bytes.size();
    while (done < goal) {
        ssize_t wrote = ::write(fd.get(), bytes.data() + done, goal - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return discard(wrote < 0 ? dos_error_from_host(errno, DosError::DiskFull)
                                     : DosError::DiskFull);
        done += static_cast<size_t>(wrote);
    }
    if (completion == Completion::CutShort)
        return DosError::None; // the target is never touched
    // No fsync: the rename alone keeps a reader from ever seeing a torn file, and forcing the
    // disk here also forced out every large copy the session had just written.
    const uint8_t kept =
        (place.entry ? attributes(at) & (attr::hidden | attr::system) : 0) | attr::archive;
    std::string final_name = place.entry ? place.entry->host_name : new_host_name(at);
    const std::string relative = joined(place.parent_relative, final_name);
    // The temporary's own descriptor takes the attributes, so the file arrives with them; a
    // side file names the place, so it is changed only once the file is there.
    const bool side_file = m_attributes.uses_side_file();
    if (!side_file)
        m_attributes.set(fd.get(), relative, kept);
    if (::renameat(parent, temporary.c_str(), parent, final_name.c_str()) != 0)
        return discard(dos_error_from_host(errno, DosError::AccessDenied));
    if (side_file)
        m_attributes.set(fd.get(), relative, kept);
    fd.reset();
    m_shared.names().added(parent, final_name);
    m_space.file_resized(old_size, bytes.size());
    return DosError::None;
}

std::unique_ptr<DriveFile> HostFolderDrive::open(const Location& at, const OpenRequest& request,
                                                 DosError* error) {
    const HostPlace& place = place_of(at);
    return HostFolderFile::open(
        *this, place, place.entry ? place.entry->host_name : new_host_name(at), request, error);
}

DosError HostFolderDrive::free_space(DiskFreeInfo* info) {
    // Space reserved for bytes still in memory is given back first: the host's figure is then
    // the one unbuffered writes would have left.
    m_shared.write_out_all();
    if (!open_root())
        return DosError::NotReady;
    DiskFreeInfo result = m_space.report();
    if (result.bytes_per_sector == 0)
        return DosError::NotReady;
    *info = result;
    return DosError::None;
}

} // namespace dos
