// The settings of an emulated PC, read from the machine folder's machine.ini on the host.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kernel {

enum class DriveKind { None, Floppy, Fixed, CdRom };

struct DriveConfig {
    DriveKind kind = DriveKind::None;
    std::optional<uint64_t> capacity; // bytes; none means the host's free space counts
    bool absent = false;              // no disk in the drive ("A=floppy absent")
    std::string host_folder;          // DIR/<letter>, absolute
};

struct MachineConfig {
    std::string host_root;         // the machine folder, absolute, no trailing slash
    uint16_t dos_version = 0x0616; // major in the high byte, minor in the low byte
    int colors = 16;               // what NUMCOLORS reports
    int screen_width = 640;
    int screen_height = 480;
    std::array<DriveConfig, 26> drives; // index 0 is A:

    const DriveConfig& drive(char letter) const;
    DriveConfig& drive(char letter);
    std::string windows_directory() const { return "C:\\WINDOWS"; }
};

// Reads DIR/machine.ini; a missing file or key keeps the default. Errors (an unreadable
// file, a malformed value) are described in *error and give nothing.
std::optional<MachineConfig> load_machine_config(const std::string& host_root, std::string* error);

// The machine.ini text of a fresh machine.
std::string default_machine_ini();

} // namespace kernel
