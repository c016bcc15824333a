// The launcher's view of the groups: Program Manager's own reader, on a machine of its own
// for the duration of the call.
#include "app/group_listing.h"

#include "base/codepage.h"
#include "dos/file_system.h"
#include "kernel/kernel.h"
#include "shell/group_store.h"

#include <filesystem>

namespace launcher {

int print_groups(const std::string& machine_dir, std::ostream& out, std::string* error) {
    std::string reason;
    std::error_code ec;
    if (!std::filesystem::is_directory(machine_dir, ec)) {
        if (error)
            *error = "no machine folder " + machine_dir;
        return 1;
    }
    auto config = base::load_machine_config(machine_dir, &reason);
    if (!config) {
        if (error)
            *error = reason;
        return 1;
    }
    // A session may be writing the machine's images meanwhile: they are only read.
    dos::FileSystemOptions options;
    options.images = dos::ImageUse::ReadOnly;
    dos::FileSystem file_system(*config, options);
    dos::ScopedFileSystem fs_scope(file_system);
    kernel::Kernel machine_kernel(*config);
    kernel::KernelScope kernel_scope(machine_kernel);

    std::vector<std::string> problems;
    const shell::ProgramGroups groups = progman::load_groups(&problems);
    for (const shell::ProgramGroup& group : groups.groups()) {
        out << codepage::cp1252_to_utf8(group.name) << '\n';
        for (const shell::ProgramItem& item : group.items)
            out << '\t' << codepage::cp1252_to_utf8(item.title) << '\t'
                << codepage::cp1252_to_utf8(item.command_line) << '\n';
    }
    // A group that PROGMAN.INI lists but that cannot be read is said, not passed over.
    if (!problems.empty()) {
        if (error) {
            *error = "group files that cannot be read: ";
            for (size_t i = 0; i < problems.size(); ++i)
                *error += (i > 0 ? "; " : "") + codepage::cp1252_to_utf8(problems[i]);
        }
        return 1;
    }
    return 0;
}

} // namespace launcher
