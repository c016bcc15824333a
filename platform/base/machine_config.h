// The settings of an emulated PC, read from the machine folder's machine.ini on the host.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

enum class DriveKind { None, Floppy, Fixed, CdRom };

struct DriveConfig {
    DriveKind kind = DriveKind::None;
    std::optional<uint64_t> capacity; // bytes; none means the host's free space counts
    bool absent = false;              // no disk in the drive ("A=floppy absent")
    std::string host_folder;          // DIR/<letter>, absolute
    // A FAT disk image in the machine folder that holds the drive instead of its folder
    // ("A=floppy image A.IMG"): a plain file name there; empty for a folder drive.
    std::string image;

    bool is_image() const { return !image.empty(); }
};

// Injected faults, from machine.ini's [faults] section (see docs/reliability.md):
//
//   [faults]
//   SERVICE=TRIGGER [ERROR]  a DOS service fails: TRIGGER is N (its Nth call), N- (every call
//                            from the Nth on), a DOS path pattern with * and ? (every call
//                            on a matching path, compared without case against the path as
//                            the program names it), or PATTERN:N / PATTERN:N- (counting only
//                            the calls on matching paths); ERROR is the DOS error number,
//                            default 5.
//                            SERVICE: open close read write seek stat delete rename mkdir
//                            rmdir chdir getcwd find diskfree attrib readfile replacefile.
//                            A failing write is short: half of the bytes reach the disk.
//                            The key may be given several times.
//   crash=N                  the process ends at once (exit status 86) at the Nth DOS call
//                            of any service; a write of that call stores half its bytes first
//   crash_write=N            the process ends at once at the Nth write to a disk image drive
//                            (counted from the session's start, its mount included), before
//                            that write reaches the image
//   log=FILE                 a host file in the machine folder: each fault that fires, and at
//                            the session's end the count of DOS calls and the handles left open
//   log_calls=yes            the log names every DOS call as well
struct FaultRule {
    std::string service;      // as written, lower case
    uint64_t nth = 0;         // 0: every call on a matching path
    bool onwards = false;     // "N-": the Nth call and every one after it
    std::string path_pattern; // cp1252 as written; empty: every path
    int error = 5;
};

struct FaultConfig {
    std::vector<FaultRule> rules;
    uint64_t crash_at = 0;       // 0: never
    uint64_t crash_at_write = 0; // the Nth write to a disk image; 0: never
    std::string log_file;        // relative to the machine folder; empty: no log
    bool log_calls = false;

    bool any() const {
        return !rules.empty() || crash_at != 0 || crash_at_write != 0 || !log_file.empty();
    }
};

struct MachineConfig {
    std::string host_root;         // the machine folder, absolute, no trailing slash
    uint16_t dos_version = 0x0616; // major in the high byte, minor in the low byte
    int colors = 16;               // what NUMCOLORS reports
    int screen_width = 640;
    int screen_height = 480;
    std::array<DriveConfig, 26> drives; // index 0 is A:
    FaultConfig faults;

    const DriveConfig& drive(char letter) const;
    DriveConfig& drive(char letter);
    std::string windows_directory() const { return "C:\\WINDOWS"; }
};

// Reads DIR/machine.ini; a missing file or key keeps the default. Errors (an unreadable
// file, a malformed value) are described in *error and give nothing.
std::optional<MachineConfig> load_machine_config(const std::string& host_root, std::string* error);

// Whether a fresh machine's floppy is its folder A or a formatted image A.IMG beside it.
enum class FreshFloppy { Folder, Image };

// The image file of a fresh machine's floppy (FreshFloppy::Image).
inline constexpr const char* fresh_floppy_image = "A.IMG";

// True for a name machine.ini may give a drive's image: one plain file name in the machine
// folder, none of the machine's own files (machine.ini, the dot files).
bool valid_image_name(std::string_view name);

// The machine.ini text of a fresh machine.
std::string default_machine_ini(FreshFloppy floppy = FreshFloppy::Folder);

} // namespace base
