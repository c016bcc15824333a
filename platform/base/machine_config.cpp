// machine.ini is our own host-side file; it is parsed here with a small reader of its own,
// independent of the profile API that the programs use on the machine's drives.
#include "base/machine_config.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

namespace base {

namespace {

// Strips white space from both ends and returns a copy. Text that is all white space makes the two
// indexes meet and gives an empty string. The cast to unsigned char is needed because isspace is
// undefined for negative values, which bytes above 0x7F become where char is signed.
std::string trim(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return std::string(text.substr(begin, end - begin));
}

// Changes bytes one for one, so the length stays the same and an offset found in the lowered text
// also fits the original; the screen setting below relies on that.
std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Accepts decimal digits only and requires the whole text to be consumed: a sign, a space or
// trailing letters make it fail, as does a number too large for 64 bits. A failure can still
// change out, since "12AB" stores 12 before the leftover letters are noticed, so callers must not
// use out after false.
bool parse_uint(std::string_view text, uint64_t& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size() && !text.empty();
}

// "KIND [CAPACITY] [absent]" or, for a floppy or a hard disk, "KIND image FILE".
bool parse_drive(const std::string& value, DriveConfig& drive, std::string* why) {
    // The drive comes in holding its present settings, so a line that names no capacity keeps the
    // one already there: a plain "A=floppy" still has 1457664 bytes. The caller passes a copy,
    // which lets the early returns below leave a half-changed drive behind without harm.
    std::istringstream words(value);
    std::string kind;
    words >> kind;
    kind = lower(kind);
    if (kind == "floppy")
        drive.kind = DriveKind::Floppy;
    else if (kind == "fixed")
        drive.kind = DriveKind::Fixed;
    else if (kind == "cdrom")
        drive.kind = DriveKind::CdRom;
    else if (kind == "none")
        drive.kind = DriveKind::None;
    else
        return false;
    // The image is the one setting dropped up front, so that a later line for the same drive
    // without "image" turns it back into a folder drive. It also makes the test for a second
    // "image" word work.
    drive.image.clear();
    // Remembers that this line itself gave a capacity or "absent". The fields cannot tell, because
    // they may hold values from the defaults or an earlier line.
    bool sized = false;
    std::string word;
    while (words >> word) {
        uint64_t capacity = 0;
        if (lower(word) == "image") {
            std::string name;
            if (!(words >> name) || !drive.image.empty())
                return false;
            if (drive.kind != DriveKind::Floppy && drive.kind != DriveKind::Fixed) {
                *why = "only a floppy or a fixed disk can be an image";
                return false;
            }
            if (!valid_image_name(name)) {
                *why = "an image is a file name in the machine folder";
                return false;
            }
            drive.image = name;
        } else if (lower(word) == "absent") {
            drive.absent = true;
            sized = true;
        } else if (parse_uint(word, capacity)) {
            drive.capacity = capacity;
            sized = true;
        } else {
            return false;
        }
    }
    // The image's own geometry gives the capacity, and an image is a disk in its drive.
    if (drive.is_image()) {
        if (sized) {
            *why = "an image sets its own capacity and is never absent";
            return false;
        }
        // Clears what the defaults or an earlier line left, such as the 1457664 bytes of drive A,
        // which would otherwise stand beside the image.
        drive.capacity.reset();
        drive.absent = false;
    }
    return true;
}

constexpr std::string_view fault_services[] = {
    "open",  "close", "read",   "write", "seek",     "stat",   "delete",   "rename",     "mkdir",
    "rmdir", "chdir", "getcwd", "find",  "diskfree", "attrib", "readfile", "replacefile"};

// Handles one line of the faults section. The single-valued keys are tried first; any other key
// must be one of the service names and appends one rule, so repeated keys add up in the order of
// the file. Zero is refused for the crash counters because it means "never" in FaultConfig.
bool parse_fault(FaultConfig& faults, const std::string& key, const std::string& value) {
    if (key == "crash")
        return parse_uint(value, faults.crash_at) && faults.crash_at > 0;
    if (key == "crash_write")
        return parse_uint(value, faults.crash_at_write) && faults.crash_at_write > 0;
    if (key == "log_calls") {
        faults.log_calls = lower(value) == "yes";
        return faults.log_calls || lower(value) == "no";
    }
    if (key == "log") {
        // The log stays inside the machine folder.
        if (value.empty() || value.front() == '/' || value.find("..") != std::string::npos)
            return false;
        faults.log_file = value;
        return true;
    }
    bool known = false;
    for (auto name : fault_services)
        known = known || key == name;
    if (!known)
        return false;
    // As an example, "*.DAT:3- 32" is taken apart from the right: error 32, then the pattern
    // "*.DAT", then the trailing dash for onwards, and last the number 3.
    FaultRule rule;
    rule.service = key;
    std::string trigger = value;
    // Only the last blank separates the error number, so whatever follows it must be a number from
    // 1 to 255. A pattern containing a blank therefore needs an explicit error number after it.
    auto space = value.find_last_of(" \t");
    if (space != std::string::npos) {
        uint64_t error = 0;
        if (!parse_uint(trim(value.substr(space + 1)), error) || error == 0 || error > 255)
            return false;
        rule.error = static_cast<int>(error);
        trigger = trim(value.substr(0, space));
    }
    if (trigger.empty())
        return false;
    // "PATTERN:N" counts only the calls on matching paths; a colon past the drive's is never
    // part of a DOS path.
    std::string number = trigger;
    // The search runs from the right, and position 1 does not count: in "C:\X.TXT" the only colon
    // belongs to the drive and the whole text stays a pattern, while "C:\X.TXT:2" splits at the
    // later colon into the path and 2.
    auto colon = trigger.rfind(':');
    if (colon != std::string::npos && colon > 1) {
        rule.path_pattern = trigger.substr(0, colon);
        number = trigger.substr(colon + 1);
    }
    if (!number.empty() && number.back() == '-') {
        rule.onwards = true;
        number.pop_back();
    }
    if (parse_uint(number, rule.nth) && rule.nth > 0) {
        faults.rules.push_back(rule);
        return true;
    }
    // A dash or a split-off pattern promises a count, so a failed number is an error here.
    // Otherwise the trigger is a bare pattern.
    if (rule.onwards || !rule.path_pattern.empty())
        return false;
    // The failed parse may have left leading digits in nth: "12AB" would leave 12, and the rule
    // would no longer mean every call on a matching path.
    rule.nth = 0;
    rule.path_pattern = trigger;
    faults.rules.push_back(rule);
    return true;
}

// Applies one key to the configuration and returns false for a bad value. The section and key must
// already be in lower case, and why must not be null, since the drive checks write to it without
// testing it. Unknown sections are accepted and ignored, and so are keys that stand before the
// first section header.
bool parse_setting(MachineConfig& config, const std::string& section, const std::string& key,
                   const std::string& value, std::string* why) {
    if (section == "machine") {
        if (key == "dos") {
            auto dot = value.find('.');
            uint64_t major = 0;
            uint64_t minor = 0;
            if (dot == std::string::npos || !parse_uint(value.substr(0, dot), major) ||
                !parse_uint(value.substr(dot + 1), minor) || major > 255 || minor > 255)
                return false;
            // The two parts are separate whole numbers, not a decimal fraction: "6.22" gives 6 and
            // 22, stored as 0x0616, while "6.2" gives 0x0602.
            config.dos_version = static_cast<uint16_t>((major << 8) | minor);
            return true;
        }
        if (key == "colors") {
            uint64_t colors = 0;
            if (!parse_uint(value, colors) || colors < 2 || colors > 1u << 24)
                return false;
            config.colors = static_cast<int>(colors);
            return true;
        }
        if (key == "screen") {
            auto x = lower(value).find('x');
            uint64_t w = 0;
            uint64_t h = 0;
            if (x == std::string::npos || !parse_uint(value.substr(0, x), w) ||
                !parse_uint(value.substr(x + 1), h) || w < 320 || h < 200 || w > 4096 || h > 4096)
                return false;
            config.screen_width = static_cast<int>(w);
            config.screen_height = static_cast<int>(h);
            return true;
        }
        return true; // unknown keys are kept for later versions
    }
    if (section == "drives") {
        if (key.size() != 1 || !std::isalpha(static_cast<unsigned char>(key[0])))
            return false;
        // Works on a copy, which is stored only after the line has parsed and no other drive is
        // found to hold the same image.
        DriveConfig drive = config.drive(key[0]);
        if (!parse_drive(value, drive, why))
            return false;
        // Two volumes on one file would each overwrite what the other wrote.
        for (char other = 'A'; other <= 'Z'; ++other)
            if (other != std::toupper(static_cast<unsigned char>(key[0])) && drive.is_image() &&
                config.drive(other).image == drive.image) {
                *why = "the image is drive " + std::string(1, other) + ": already";
                return false;
            }
        config.drive(key[0]) = std::move(drive);
        return true;
    }
    if (section == "faults")
        return parse_fault(config.faults, key, value);
    return true;
}

} // namespace

// Upper and lower case give the same entry, 'c' and 'C' both index 2. The letter must be from A to
// Z, because nothing here checks the index; parse_setting tests its key before calling.
const DriveConfig& MachineConfig::drive(char letter) const {
    return drives[static_cast<size_t>(std::toupper(static_cast<unsigned char>(letter)) - 'A')];
}

DriveConfig& MachineConfig::drive(char letter) {
    return drives[static_cast<size_t>(std::toupper(static_cast<unsigned char>(letter)) - 'A')];
}

std::optional<MachineConfig> load_machine_config(const std::string& host_root, std::string* error) {
    MachineConfig config;
    config.host_root = host_root;
    // Stops at one character so that a root of "/" is not reduced to an empty string.
    while (config.host_root.size() > 1 && config.host_root.back() == '/')
        config.host_root.pop_back();
    // Until machine.ini says otherwise, a machine has the three drives of a fresh one.
    config.drive('A').kind = DriveKind::Floppy;
    config.drive('A').capacity = 1457664;
    config.drive('C').kind = DriveKind::Fixed;
    config.drive('D').kind = DriveKind::CdRom;

    std::ifstream file(config.host_root + "/machine.ini");
    if (file) {
        std::string line;
        std::string section;
        int number = 0;
        while (std::getline(file, line)) {
            ++number;
            // Comments are cut before anything else is looked at, so no value can contain a
            // semicolon.
            auto comment = line.find(';');
            if (comment != std::string::npos)
                line.erase(comment);
            line = trim(line);
            if (line.empty())
                continue;
            if (line.front() == '[') {
                if (line.back() != ']') {
                    if (error)
                        *error = "machine.ini:" + std::to_string(number) + ": unclosed section";
                    return std::nullopt;
                }
                section = lower(trim(line.substr(1, line.size() - 2)));
                continue;
            }
            auto eq = line.find('=');
            if (eq == std::string::npos) {
                if (error)
                    *error = "machine.ini:" + std::to_string(number) + ": expected key=value";
                return std::nullopt;
            }
            // Matched in lower case, named in the message as the user wrote it.
            const std::string written_key = trim(line.substr(0, eq));
            std::string value = trim(line.substr(eq + 1));
            std::string why;
            if (!parse_setting(config, section, lower(written_key), value, &why)) {
                if (error)
                    *error = "machine.ini:" + std::to_string(number) + ": bad value for " +
                             written_key + ": " + value + (why.empty() ? "" : " (" + why + ")");
                return std::nullopt;
            }
        }
    }
    // Done after the file is read, and for all 26 letters, so the folder depends only on the root
    // and the letter: the root "/home/pc" gives drive C the folder "/home/pc/C".
    for (int i = 0; i < 26; ++i)
        config.drives[static_cast<size_t>(i)].host_folder =
            config.host_root + "/" + static_cast<char>('A' + i);
    return config;
}

// Refusing both slashes and a leading dot keeps the name inside the machine folder, since neither
// a path nor ".." can pass. The comparison with machine.ini ignores case.
bool valid_image_name(std::string_view name) {
    if (name.empty() || name.size() > 255 || name.front() == '.' ||
        lower(std::string(name)) == "machine.ini")
        return false;
    for (char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

// The text must stay readable by load_machine_config, which drops everything from the semicolon
// on. With the folder floppy it spells out the same settings that apply when no file exists, so a
// change to a default belongs in both places.
std::string default_machine_ini(FreshFloppy floppy) {
    const std::string floppy_line =
        floppy == FreshFloppy::Image
            ? "A=floppy image " + std::string(fresh_floppy_image) +
                  "  ; a FAT disk image in the machine folder instead of the folder A\n"
            : "A=floppy 1457664      ; kind and capacity in bytes; \"A=floppy absent\" = no disk "
              "in the drive\n";
    return "[machine]\n"
           "dos=6.22              ; DOS version that GetVersion reports (7.0 and above: network "
           "paths allowed)\n"
           "colors=16             ; what GetDeviceCaps NUMCOLORS reports (2 = monochrome "
           "display)\n"
           "screen=640x480\n"
           "[drives]\n" +
           floppy_line +
           "C=fixed               ; \"C=fixed 2000000\" gives the disk a capacity (a full disk can "
           "be made)\n"
           "D=cdrom               ; read-only\n";
}

} // namespace base
