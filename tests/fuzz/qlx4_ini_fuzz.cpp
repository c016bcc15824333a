// Any bytes as QLX4.INI, through the profile calls with names and buffer sizes from the input,
// then through the installer's detection and the utility's readers as they meet the file.
// Nothing may crash or write past a buffer, and a key written with plain names reads back.
#include "fuzz_machine.h"
#include "program_task.h"

#include "dos/file_system.h"
#include "installer.h"
#include "kestrim.h"
#include "win16/win16.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

struct World {
    fuzz::FuzzMachine machine;
};

World& world() {
    static World instance;
    return instance;
}

constexpr const char* File = "QLX4.INI";

// A buffer of exactly size bytes on the heap, so that the sanitizer sees a write past it.
struct ExactBuffer {
    explicit ExactBuffer(int size) : bytes(static_cast<size_t>(size), '\x55') {}
    char* data() { return bytes.data(); }
    int size() const { return static_cast<int>(bytes.size()); }
    bool ended() const { return std::memchr(bytes.data(), '\0', bytes.size()) != nullptr; }
    std::vector<char> bytes;
};

// Names that hold line structure cannot be written back faithfully (a value keeps its line
// end, a name its bracket or equals sign); plain letters and digits always can.
bool plain(const std::string& text) {
    for (char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return !text.empty();
}

void profile_calls(fuzz::InputReader& input) {
    const std::string section = input.text(12);
    const std::string key = input.text(12);
    const std::string value = input.text(16);
    const int size = 1 + input.byte();

    ExactBuffer buffer(size);
    int got = GetPrivateProfileString(section.c_str(), key.c_str(), "default", buffer.data(),
                                      buffer.size(), File);
    fuzz::check(got >= 0 && got < size && buffer.bytes[static_cast<size_t>(got)] == '\0',
                "a value is not ended within its buffer");
    ExactBuffer keys(size);
    got = GetPrivateProfileString(section.c_str(), nullptr, "", keys.data(), keys.size(), File);
    fuzz::check(got >= 0 && got < size && keys.ended(), "a key list runs past its buffer");
    ExactBuffer sections(size);
    got = GetPrivateProfileString(nullptr, nullptr, "", sections.data(), sections.size(), File);
    fuzz::check(got >= 0 && got < size && sections.ended(), "a section list runs past its buffer");
    (void)GetPrivateProfileInt(section.c_str(), key.c_str(), -7, File);

    if (!WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), File))
        return;
    if (plain(section) && plain(key) && plain(value)) {
        char back[64] = {};
        GetPrivateProfileString(section.c_str(), key.c_str(), "", back, sizeof back, File);
        fuzz::check(value == back, "a written key reads back otherwise");
        WritePrivateProfileString(section.c_str(), key.c_str(), nullptr, File);
        GetPrivateProfileString(section.c_str(), key.c_str(), "gone", back, sizeof back, File);
        fuzz::check(std::string(back) == "gone", "a deleted key is still there");
    }
    WritePrivateProfileString(section.c_str(), nullptr, nullptr, File);
}

void program_readers(const World& w, std::string_view file) {
    w.machine.put("C/WINDOWS/QLX4.INI", file);
    {
        fuzz::ProgramTask task(w.machine.config(), fuzz::Program::Installer);
        (void)install::DetectInstallation();
        fuzz::check_install_config();
    }
    w.machine.put("C/WINDOWS/QLX4.INI", file);
    fuzz::ProgramTask task(w.machine.config(), fuzz::Program::Utility);
    char text[UtilityPathSize];
    kestrim::ReadWorkingDirectory(text);
    fuzz::check(std::memchr(text, '\0', sizeof text) != nullptr, "the working folder runs over");
    kestrim::ReadConfigText("Install1", "CDROMDrive", text);
    fuzz::check(std::memchr(text, '\0', sizeof text) != nullptr, "the CD folder runs over");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = world();
    // A file system of its own for each input, whose name cache knows no folder of the last.
    dos::FileSystem files(w.machine.config());
    dos::ScopedFileSystem files_scope(files);
    w.machine.put("D/DISK_ID", "QLXCD 033410\r\n");
    fuzz::InputReader input(data, size);
    const uint8_t which = input.byte();
    // The names and the buffer size come first, the file is the rest.
    fuzz::InputReader calls = input;
    (void)input.text(12), (void)input.text(12), (void)input.text(16), (void)input.byte();
    const std::string_view file = input.rest();
    if (which & 1) {
        w.machine.put("C/WINDOWS/QLX4.INI", file);
        fuzz::ProgramTask task(w.machine.config(), fuzz::Program::Installer);
        profile_calls(calls);
    } else {
        program_readers(w, file);
    }
    return 0;
}
