// Group files are written whole to a temporary beside them and renamed into place, so that a
// disk that fills up midway leaves the old file, not a torn one. PROGMAN.INI goes through the
// profile functions, which replace the file in one step and keep its other sections.
#include "shell/group_store.h"

#include "dos/file_system.h"

#include "shell/group_file.h"
#include "win16/dos.h"
#include "win16/kernel.h"

#include <cstdio>
#include <optional>
#include <string_view>

namespace progman {

namespace {

constexpr const char* groups_section = "Groups";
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

// The whole file goes to a temporary beside it, which then takes the old one's place in one
// step, so that a crash leaves either the old group or the new one.
bool write_file(const std::string& path, std::string_view bytes) {
    return dos::fs().replace_file(path, bytes) == 0;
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
    // Only what changed is written: a group the user made read-only stays as it is.
    for (const shell::ProgramGroup& group : groups.groups()) {
        const std::string path = group_file_path(group.file_name);
        const std::string bytes = shell::write_group_file(group);
        if (read_file(path) != bytes)
            ok = write_file(path, bytes) && ok;
    }

    // The section is written anew, so that its keys stay numbered in the groups' order.
    // Deleting a section of a file that does not exist yet fails harmlessly.
    WritePrivateProfileString(groups_section, nullptr, nullptr, progman_ini);
    int number = 1;
    auto list = [&](const std::string& file_name) {
        char key[24];
        snprintf(key, sizeof key, "Group%d", number++);
        ok = WritePrivateProfileString(groups_section, key, file_name.c_str(), progman_ini) && ok;
    };
    for (const shell::ProgramGroup& group : groups.groups())
        list(group.file_name);
    for (const std::string& file_name : groups.unloaded())
        list(file_name);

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
