// Program files on the machine are stub files whose first line names the module:
// "QUILLEX PROGRAM INSTALL". Starting a program reads that line through the DOS layer.
#pragma once

#include "win16/types.h"

#include <optional>
#include <string>
#include <string_view>

namespace kernel {

struct ModuleImage;

constexpr UINT exec_out_of_memory = 0;
constexpr UINT exec_file_not_found = 2;
constexpr UINT exec_path_not_found = 3;
constexpr UINT exec_invalid_program = 11;

// The module name of a stub file's bytes (upper case), nothing when the first line is not
// a stub line.
std::optional<std::string> parse_program_stub(std::string_view bytes);

struct ProgramLookup {
    UINT error = 0;                     // 0, or one of the exec_ codes above
    std::string module_name;            // set when error is 0
    std::string module_file;            // the full DOS path of the file, upper case
    const ModuleImage* image = nullptr; // the registered module; null means error 11
};

// Reads a program file through the DOS layer and finds its module in the current kernel.
// A missing file gives 2, a missing directory 3, a file that is no stub or names a module
// that is not linked in 11.
ProgramLookup read_program_file(std::string_view dos_path);

} // namespace kernel
