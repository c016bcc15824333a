// Starting what an item or the Run dialog names: a program through WinExec, a document
// through the program that WIN.INI's [Extensions] associate with its extension:
//
//     [Extensions]
//     wri=write.exe ^.wri        ^ stands for the document's path without its extension
//
// A document whose extension has no association goes to WinExec as it stands, which refuses
// it as no program.
#include "shell/progman_ids.h"
#include "shell/progman_state.h"
#include "win16/dos.h"

#include <string_view>

namespace progman {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

bool same_text(std::string_view a, std::string_view b) {
    return a.size() == b.size() && lstrcmpi(std::string(a).c_str(), std::string(b).c_str()) == 0;
}

// The extension of a command line's first word, without the dot; empty when it has none.
std::string_view extension_of(std::string_view file) {
    const size_t last = file.find_last_of("\\/:");
    const size_t dot = file.rfind('.');
    if (dot == std::string_view::npos || (last != std::string_view::npos && dot < last))
        return {};
    return file.substr(dot + 1);
}

// The command line that opens a document, or the line as it was for a program or a document
// with no association.
std::string associated_command(const std::string& command_line) {
    std::string_view line = command_line;
    while (!line.empty() && is_blank(line.front()))
        line.remove_prefix(1);
    const std::string_view file = line.substr(0, line.find_first_of(" \t"));
    const std::string_view extension = extension_of(file);
    if (extension.empty())
        return command_line;
    for (const char* program : {"EXE", "COM", "BAT", "PIF"})
        if (same_text(extension, program))
            return command_line;
    char association[260] = {};
    if (GetProfileString("Extensions", std::string(extension).c_str(), "", association,
                         sizeof association) == 0)
        return command_line;
    // The ^ with the extension after it stands for the document as named; a bare ^ for its
    // path without the extension.
    const std::string_view stem = file.substr(0, file.size() - extension.size() - 1);
    const std::string dotted = "." + std::string(extension);
    std::string command;
    for (std::string_view rest = association; !rest.empty();) {
        if (rest.front() != '^') {
            command += rest.front();
            rest.remove_prefix(1);
            continue;
        }
        rest.remove_prefix(1);
        if (rest.size() >= dotted.size() && same_text(rest.substr(0, dotted.size()), dotted)) {
            command += file;
            rest.remove_prefix(dotted.size());
        } else {
            command += stem;
        }
    }
    // An association without a ^ gets the document after its program.
    if (std::string_view(association).find('^') == std::string_view::npos)
        command += " " + std::string(file);
    return command;
}

std::string start_failure_text(const std::string& command_line, UINT error) {
    switch (error) {
    case 2:
        return format_text(IDS_NOT_FOUND, command_line);
    case 3:
        return format_text(IDS_PATH_NOT_FOUND, command_line);
    case 11:
        return format_text(IDS_NOT_A_PROGRAM, command_line);
    default:
        return format_text(IDS_CANNOT_START, command_line, error);
    }
}

} // namespace

bool start_item(const shell::ProgramItem& item) {
    // The item's working directory is the current one when its program starts.
    const std::string& directory = item.default_directory;
    if (!directory.empty()) {
        if (directory.size() >= 2 && directory[1] == ':')
            dos::chdrive((directory[0] & 0x1F));
        dos::chdir(directory.c_str());
    }
    const std::string command = associated_command(item.command_line);
    ProgramState& p = program();
    // Minimize on Use puts Program Manager away before the program shows over it.
    const bool minimize_self = p.settings.min_on_run && p.main && !IsIconic(p.main);
    if (minimize_self)
        ShowWindow(p.main, SW_MINIMIZE);
    const UINT result =
        WinExec(command.c_str(), item.minimize ? SW_SHOWMINNOACTIVE : SW_SHOWNORMAL);
    if (result >= 32)
        return true;
    if (minimize_self && p.main && IsWindow(p.main))
        ShowWindow(p.main, SW_RESTORE);
    const std::string text = start_failure_text(item.command_line, result);
    MessageBox(p.main, text.c_str(), load_text(IDS_PROGRAM_MANAGER).c_str(),
               MB_OK | MB_ICONEXCLAMATION);
    return false;
}

} // namespace progman
