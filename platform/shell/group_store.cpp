// Program Manager's files are written whole, each through one handle as a program writes a
// file: the DOS layer puts a file made or emptied so in its place at close, so a crash leaves
// the old file or the new one. Across files the order keeps every listed group with its
// file: the groups' files first, then PROGMAN.INI, and only then the deleted groups' files go.
#include "shell/group_store.h"

#include "shell/group_file.h"
#include "win16/dos.h"
#include "win16/kernel.h"

#include <optional>
#include <string_view>

namespace progman {

namespace {

constexpr int path_buffer_size = 260;

std::string windows_directory() {
    char buffer[path_buffer_size] = {};
    UINT length = GetWindowsDirectory(buffer, sizeof buffer);
    if (length == 0 || length >= sizeof buffer)
        return "C:\\WINDOWS";
    return buffer;
}

std::optional<std::string> read_file(const std::string& path) {
    const int handle = dos::open(path.c_str(), dos::OPEN_READ | dos::OPEN_BINARY);
    if (handle < 0)
        return std::nullopt;
    std::string bytes;
    char chunk[4096];
    int n = 0;
    while ((n = dos::read(handle, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, static_cast<size_t>(n));
    dos::close(handle);
    if (n < 0)
        return std::nullopt;
    return bytes;
}

// Puts bytes in the place of what the file holds. A text that does not fit (a full disk) is
// given up rather than closed, so the old file stays as it was, or none stays.
bool write_file(const std::string& path, std::string_view bytes) {
    const int handle = dos::open(path.c_str(), dos::OPEN_WRITE | dos::OPEN_CREATE |
                                                   dos::OPEN_TRUNCATE | dos::OPEN_BINARY);
    if (handle < 0)
        return false;
    if (dos::write(handle, bytes.data(), static_cast<unsigned>(bytes.size())) !=
        static_cast<int>(bytes.size())) {
        dos::discard(handle);
        return false;
    }
    return dos::close(handle) == 0;
}

// Whether a group file's text already holds the group, in whatever form it was written.
bool holds(const std::optional<std::string>& text, const shell::ProgramGroup& group) {
    if (!text)
        return false;
    auto held = shell::read_group_file(*text, nullptr);
    if (!held)
        return false;
    held->file_name = group.file_name;
    return *held == group;
}

bool same_file(const std::string& a, const std::string& b) {
    return lstrcmpi(group_file_path(a).c_str(), group_file_path(b).c_str()) == 0;
}

} // namespace

std::string group_file_path(const std::string& file_name) {
    if (file_name.find_first_of("\\/:") != std::string::npos)
        return file_name;
    return windows_directory() + "\\" + file_name;
}

shell::ProgramGroups load_groups(std::vector<std::string>* problems) {
    shell::ProgramGroups groups;
    auto report = [&](std::string line) {
        if (problems)
            problems->push_back(std::move(line));
    };
    auto ini = read_file(windows_directory() + "\\" + progman_ini);
    if (!ini)
        return groups;
    for (const std::string& file_name : shell::read_progman_ini(*ini)) {
        // A file that cannot be read now stays listed for a later start that can read it.
        auto text = read_file(group_file_path(file_name));
        if (!text) {
            report(file_name + ": cannot be read");
            groups.keep_unloaded(file_name);
            continue;
        }
        std::string error;
        auto group = shell::read_group_file(*text, &error);
        if (!group) {
            report(file_name + ": " + error);
            groups.keep_unloaded(file_name);
            continue;
        }
        group->file_name = file_name;
        std::string name = group->name;
        if (!groups.add_loaded(std::move(*group)))
            report(file_name + ": a second group named " + name);
    }
    return groups;
}

bool save_groups(const shell::ProgramGroups& groups,
                 const std::vector<std::string>& previous_files) {
    bool ok = true;
    std::vector<std::string> listed;
    std::vector<std::string> made; // files that were not there before
    for (const shell::ProgramGroup& group : groups.groups()) {
        const std::string path = group_file_path(group.file_name);
        const std::optional<std::string> current = read_file(path);
        // Only what changed is written: a group the user made read-only, or wrote in a form
        // of their own, stays as it is.
        if (!holds(current, group)) {
            if (write_file(path, shell::write_group_file(group))) {
                if (!current)
                    made.push_back(path);
            } else {
                ok = false;
                // A new group whose file could not be written is not listed without it.
                if (!current)
                    continue;
            }
        }
        listed.push_back(group.file_name);
    }
    listed.insert(listed.end(), groups.unloaded().begin(), groups.unloaded().end());

    const std::string ini_path = windows_directory() + "\\" + progman_ini;
    const std::optional<std::string> ini = read_file(ini_path);
    // One that is there but cannot be read is not replaced by one without its other sections.
    const bool unreadable = !ini && dos::access(ini_path.c_str(), dos::ACCESS_EXISTS) == 0;
    const std::string text = shell::rewrite_progman_ini(ini.value_or(""), listed);
    if (unreadable || (text != ini.value_or("") && !write_file(ini_path, text))) {
        // No list names the new files, so they need not stay.
        for (const std::string& path : made)
            dos::unlink(path.c_str());
        return false;
    }

    // Only now that PROGMAN.INI no longer lists them may the deleted groups' files go.
    for (const std::string& old : previous_files) {
        bool kept = false;
        for (const shell::ProgramGroup& group : groups.groups())
            kept = kept || same_file(group.file_name, old);
        const std::string path = group_file_path(old);
        if (!kept && dos::access(path.c_str(), dos::ACCESS_EXISTS) == 0)
            ok = dos::unlink(path.c_str()) == 0 && ok;
    }
    return ok;
}

std::vector<std::string> group_file_names(const shell::ProgramGroups& groups) {
    std::vector<std::string> names;
    for (const shell::ProgramGroup& group : groups.groups())
        names.push_back(group.file_name);
    return names;
}

} // namespace progman
