// WinExec: the program file is read here, the task is run by the session's starter.
#include "win16/kernel.h"

#include "dos/file_system.h"
#include "kernel/kernel.h"
#include "kernel/program_file.h"

#include <string>
#include <vector>

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// Where a program named without a directory is looked for: the current directory, the
// Windows and system directories, then the directory of the calling program.
std::string locate(kernel::Kernel& k, const std::string& program) {
    if (program.find_first_of("\\/:") != std::string::npos)
        return program;
    dos::FileSystem* fs = dos::current_fs();
    if (!fs)
        return program;
    std::string windows = k.machine().windows_directory();
    std::vector<std::string> candidates = {program, windows + "\\" + program,
                                           windows + "\\SYSTEM\\" + program};
    if (kernel::Task* task = k.tasks().current()) {
        auto slash = task->module_file.rfind('\\');
        if (slash != std::string::npos)
            candidates.push_back(task->module_file.substr(0, slash + 1) + program);
    }
    for (const auto& candidate : candidates)
        if (fs->exists(candidate))
            return candidate;
    return program;
}

} // namespace

UINT WinExec(LPCSTR command_line, UINT show) {
    kernel::Kernel* k = kernel::current_kernel();
    if (!k)
        return kernel::exec_out_of_memory;
    std::string_view line(command_line ? command_line : "");
    size_t begin = 0;
    while (begin < line.size() && is_blank(line[begin]))
        ++begin;
    size_t end = begin;
    while (end < line.size() && !is_blank(line[end]))
        ++end;
    std::string program(line.substr(begin, end - begin));
    while (end < line.size() && is_blank(line[end]))
        ++end;
    std::string arguments(line.substr(end));

    UINT result = kernel::exec_file_not_found;
    if (!program.empty()) {
        // A name without an extension is a program file of the usual kind.
        auto last = program.find_last_of("\\/:");
        if (program.find('.', last == std::string::npos ? 0 : last + 1) == std::string::npos)
            program += ".EXE";
        kernel::ProgramLookup lookup = kernel::read_program_file(locate(*k, program));
        if (lookup.error)
            result = lookup.error;
        else if (!k->program_starter())
            result = kernel::exec_out_of_memory;
        else
            result = k->program_starter()(
                {lookup.image, lookup.module_file, arguments, static_cast<int>(show)});
    }
    kernel::trace::exec(line, static_cast<int>(show), result);
    return result;
}
