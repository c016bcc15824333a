/*
 * Resolves a DOS path to a program module: the path is made full, the file is read, its first line
 * is parsed and the name is looked up among the current kernel's modules. Each step that fails
 * returns at once with its exec_ code.
 */
#include "kernel/program_file.h"

#include "dos/file_system.h"
#include "kernel/ansi_text.h"
#include "kernel/kernel.h"

namespace kernel {

namespace {

constexpr std::string_view stub_prefix = "QUILLEX PROGRAM ";

// DOS errors other than these three count as a missing file.
UINT exec_error(int dos_error) {
    switch (static_cast<dos::DosError>(dos_error)) {
    case dos::DosError::PathNotFound:
    case dos::DosError::InvalidDrive:
    case dos::DosError::NotReady:
        return exec_path_not_found;
    default:
        return exec_file_not_found;
    }
}

} // namespace

std::optional<std::string> parse_program_stub(std::string_view bytes) {
    // With no LF, the whole file is taken as the line.
    std::string_view line = bytes.substr(0, bytes.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.substr(0, stub_prefix.size()) != stub_prefix)
        return std::nullopt;
    // The prefix matched, so the line is at least that long and substr cannot go out of range.
    std::string_view name = line.substr(stub_prefix.size());
    if (name.empty() || name.size() > 32)
        return std::nullopt;
    // Even a trailing blank makes the line invalid, as nothing is trimmed.
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_'))
            return std::nullopt;
    return ansi_upper(name);
}

ProgramLookup read_program_file(std::string_view dos_path) {
    ProgramLookup lookup;
    dos::FileSystem* fs = dos::current_fs();
    if (!fs) {
        lookup.error = exec_file_not_found;
        return lookup;
    }
    dos::DosError path_error = dos::DosError::None;
    auto full = fs->full_path(dos_path, &path_error);
    if (!full) {
        lookup.error = exec_error(dos::to_int(path_error));
        return lookup;
    }
    int error = 0;
    auto bytes = fs->read_file(*full, &error);
    if (!bytes) {
        lookup.error = exec_error(error);
        return lookup;
    }
    auto name = parse_program_stub(*bytes);
    Kernel* k = current_kernel();
    // A bad stub, an absent kernel and an unknown module all end in the same error.
    const ModuleImage* image = name && k ? k->modules().find(*name) : nullptr;
    if (!image) {
        lookup.error = exec_invalid_program;
        return lookup;
    }
    lookup.module_name = *name;
    lookup.module_file = ansi_upper(*full);
    lookup.image = image;
    return lookup;
}

} // namespace kernel
