// The launcher's command line, parsed into plain data so that the commands, and the tests,
// never look at argv themselves.
//
//   quillex [run] [PROGRAM] [options]   run PROGRAM in a session; default D:\INSTALL.EXE
//   quillex demo [DIR]                  unattended walkthrough on a fresh machine
//   quillex machine create DIR [--floppy-image]   make a fresh machine
//   quillex machine reset DIR           make a machine fresh again, keeping its machine.ini
//   quillex machine image DIR LETTER FILE   write a drive as a FAT disk image
//   quillex groups [--machine DIR]      print Program Manager's groups
//   quillex --help, quillex COMMAND --help, quillex help [COMMAND]
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace launcher {

enum class Command { Run, Demo, MachineCreate, MachineReset, MachineImage, Groups, Help };

enum class Display {
    Auto,     // a window where a display server is reachable, else the browser
    Window,   // an SDL2 window
    Browser,  // a page served on 127.0.0.1
    Headless, // no screen; frames are composed only for screenshots
};

inline constexpr std::string_view default_machine_folder = "machine";

struct RunOptions {
    std::string program;                                       // DOS path, short names resolved
    std::string machine = std::string(default_machine_folder); // host folder, made on first use
    Display display = Display::Auto;
    std::optional<uint16_t> port; // browser front-end; none = any free
    int scale = 0;                // the window's whole factor at start; 0: the largest that fits
    std::string script;           // host path; empty: a user plays
    std::string trace;            // host path, "-" stdout; empty: none
    std::string screenshots;      // host folder; empty: none
    bool progman = true;          // false with --no-progman
};

struct CommandLine {
    Command command = Command::Run;
    RunOptions run;            // Command::Run
    std::string directory;     // Demo (empty: default), MachineCreate, MachineReset, MachineImage
    bool floppy_image = false; // MachineCreate: A: is a blank floppy image, not a folder
    char drive = 0;            // MachineImage: the drive letter, upper case
    std::string image_file;    // MachineImage: the host file to write
    std::string machine = std::string(default_machine_folder); // Groups
    std::string help_topic; // Help: "", run, demo, machine, groups
};

// Either a command line or the reason it is not one (for "quillex: REASON").
struct ParsedCommandLine {
    std::optional<CommandLine> command_line;
    std::string error;
};

// args are the arguments after the program name.
ParsedCommandLine parse_command_line(std::span<const std::string_view> args);

// The help of one command ("" for the overview), ending in a line end.
std::string help_text(std::string_view topic);

} // namespace launcher
