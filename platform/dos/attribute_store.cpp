#include "dos/attribute_store.h"

#include "dos/temporary_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace dos {

namespace {

constexpr const char* xattr_name = "user.DOSATTRIB";
constexpr const char* side_folder_name = ".dosattrib";

std::string proc_path(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

bool unsupported(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

// An entry's attribute read through its folder: getxattrat where the host has it (Linux
// 6.13), which spares every read the walk through /proc; elsewhere that walk.
ssize_t entry_attribute(int dir_fd, const std::string& host_name, char* value, size_t size) {
#if defined(__linux__)
    static bool at_call = true;
    if (at_call) {
        struct {
            uint64_t value;
            uint32_t size;
            uint32_t flags;
        } args{reinterpret_cast<uintptr_t>(value), static_cast<uint32_t>(size), 0};
        constexpr long getxattrat_call = 464; // one number on every architecture
        long got = ::syscall(getxattrat_call, dir_fd, host_name.c_str(), AT_SYMLINK_NOFOLLOW,
                             xattr_name, &args, sizeof args);
        // A host without the call, or a sandbox that refuses calls it does not know.
        if (got >= 0 || (errno != ENOSYS && errno != EPERM))
            return got;
        at_call = false;
    }
#endif
    return ::lgetxattr((proc_path(dir_fd) + "/" + host_name).c_str(), xattr_name, value, size);
}

} // namespace

DriveAttributes::DriveAttributes(AttributeStore mode, const HostAccess& host,
                                 std::string machine_root, char letter)
    : m_mode(mode), m_host(host), m_machine_root(std::move(machine_root)), m_letter(1, letter) {}

uint8_t DriveAttributes::get(int fd, const std::string& relative) {
    // A descriptor's own /proc link is followed; an entry named in its folder never is.
    const std::string path = proc_path(fd);
    return read_bits(
        [&](char* value, size_t size) { return ::getxattr(path.c_str(), xattr_name, value, size); },
        relative);
}

uint8_t DriveAttributes::get_entry(int dir_fd, const std::string& host_name,
                                   const std::string& relative) {
    return read_bits(
        [&](char* value, size_t size) { return entry_attribute(dir_fd, host_name, value, size); },
        relative);
}

uint8_t DriveAttributes::read_bits(const std::function<ssize_t(char*, size_t)>& read_value,
                                   const std::string& relative) {
    if (m_mode == AttributeStore::SideFile) {
        load_side_file();
        auto it = m_side.find(relative);
        return it == m_side.end() ? 0 : it->second;
    }
    char value[64];
    ssize_t size = read_value(value, sizeof value - 1);
    if (size < 0) {
        if (m_mode == AttributeStore::Auto && unsupported(errno)) {
            m_mode = AttributeStore::SideFile;
            return read_bits(read_value, relative);
        }
        return 0;
    }
    value[size] = '\0';
    // Only the hex text form is ours to read; other forms count as no attributes.
    if (size < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X'))
        return 0;
    return static_cast<uint8_t>(std::strtoul(value + 2, nullptr, 16) & 0x27);
}

bool DriveAttributes::set(int fd, const std::string& relative, uint8_t bits) {
    bits &= 0x27;
    if (m_mode != AttributeStore::SideFile) {
        std::string path = proc_path(fd);
        int result;
        if (bits == 0) {
            result = ::removexattr(path.c_str(), xattr_name);
            if (result != 0 && errno == ENODATA)
                result = 0;
        } else {
            char value[8];
            std::snprintf(value, sizeof value, "0x%x", bits);
            const size_t length = std::char_traits<char>::length(value);
            // An open file takes it directly; only a path-only descriptor (EBADF) needs the
            // walk through /proc.
            result = ::fsetxattr(fd, xattr_name, value, length, 0);
            if (result != 0 && errno == EBADF)
                result = ::setxattr(path.c_str(), xattr_name, value, length, 0);
        }
        if (result == 0)
            return true;
        if (!(m_mode == AttributeStore::Auto && unsupported(errno)))
            return false;
        m_mode = AttributeStore::SideFile;
    }
    load_side_file();
    const auto before = m_side.find(relative);
    const uint8_t old_bits = before == m_side.end() ? 0 : before->second;
    auto keep = [&](uint8_t value) {
        if (value == 0)
            m_side.erase(relative);
        else
            m_side[relative] = value;
    };
    keep(bits);
    if (save_side_file())
        return true;
    keep(old_bits); // what the file does not hold, the entry does not have
    return false;
}

void DriveAttributes::forget(const std::string& relative) {
    if (m_mode != AttributeStore::SideFile)
        return; // the extended attribute goes with the host entry
    load_side_file();
    if (m_side.erase(relative))
        save_side_file();
}

void DriveAttributes::moved(const std::string& from, const std::string& to) {
    if (m_mode != AttributeStore::SideFile)
        return;
    load_side_file();
    std::map<std::string, uint8_t> moved_entries;
    std::string prefix = from + "/";
    for (auto it = m_side.begin(); it != m_side.end();) {
        if (it->first == from || it->first.starts_with(prefix)) {
            moved_entries[to + it->first.substr(from.size())] = it->second;
            it = m_side.erase(it);
        } else {
            ++it;
        }
    }
    if (moved_entries.empty())
        return;
    m_side.merge(moved_entries);
    save_side_file();
}

// One line per entry: "0x22 RELATIVE/HOST/PATH".
void DriveAttributes::load_side_file() {
    if (m_loaded)
        return;
    m_loaded = true;
    // A side file that is a link, or behind one, is none of ours: it reads as no attributes,
    // and the next save puts a file of ours in its place.
    UniqueFd folder = side_folder(MakeFolder::No);
    UniqueFd file(folder ? m_host.open_beneath(folder.get(), m_letter, O_RDONLY) : -1);
    if (!file)
        return;
    std::string text;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        auto space = line.find(' ');
        if (space == std::string::npos || space < 3)
            continue;
        auto bits = static_cast<uint8_t>(std::strtoul(line.c_str() + 2, nullptr, 16) & 0x27);
        if (bits)
            m_side[line.substr(space + 1)] = bits;
    }
}

// The whole file is written under a fresh name beside it and renamed over it, all through the
// folder held open: a link planted at either name, or at the folder, is never written through.
bool DriveAttributes::save_side_file() {
    UniqueFd folder = side_folder(MakeFolder::Yes);
    if (!folder)
        return false;
    std::ostringstream text;
    for (const auto& [relative, bits] : m_side) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%x", bits);
        text << hex << ' ' << relative << '\n';
    }
    const std::string bytes = text.str();
    std::string temporary;
    UniqueFd out = create_temporary_file(m_host, folder.get(), O_WRONLY, 0644, ::getpid(),
                                         &m_serial, &temporary);
    if (!out)
        return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(out.get(), bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            break;
        done += static_cast<size_t>(wrote);
    }
    out.reset();
    if (done != bytes.size() ||
        ::renameat(folder.get(), temporary.c_str(), folder.get(), m_letter.c_str()) != 0) {
        ::unlinkat(folder.get(), temporary.c_str(), 0);
        return false;
    }
    return true;
}

void DriveAttributes::remove_stale_temporaries(const HostAccess& host,
                                               const std::string& machine_root) {
    if (UniqueFd machine{::open(machine_root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)})
        if (UniqueFd side{host.open_beneath(machine.get(), side_folder_name, O_PATH | O_DIRECTORY)})
            dos::remove_stale_temporaries(side.get());
}

UniqueFd DriveAttributes::side_folder(MakeFolder make) const {
    UniqueFd machine(::open(m_machine_root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!machine)
        return machine;
    // mkdirat makes a folder or fails; it never follows a link standing at the name.
    if (make == MakeFolder::Yes)
        ::mkdirat(machine.get(), side_folder_name, 0755);
    return UniqueFd(m_host.open_beneath(machine.get(), side_folder_name, O_PATH | O_DIRECTORY));
}

} // namespace dos
