// Any bytes as the CD's DISK_ID. The reader must never crash or read past what the file
// gave; where text mode changes nothing (no CR, no end-of-file mark) the two numbers are those
// of the raw bytes at their fixed places, and a number past the file's end reads as 0.
#include "fuzz_machine.h"
#include "program_task.h"

#include "dos/file_system.h"
#include "installer.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

struct World {
    fuzz::FuzzMachine machine;
};

World& world() {
    static World instance;
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = world();
    // A file system of its own for each input, whose name cache knows no folder of the last.
    dos::FileSystem files(w.machine.config());
    dos::ScopedFileSystem files_scope(files);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    w.machine.put("D/DISK_ID", bytes);

    fuzz::ProgramTask task(w.machine.config(), fuzz::Program::Installer);
    std::snprintf(install::InstallConfig.CdRoot, sizeof install::InstallConfig.CdRoot, "D:\\");
    int16_t application = -1;
    int16_t version = -1;
    fuzz::check(install::ReadDiskId(&application, &version) == 0, "DISK_ID does not read");

    if (bytes.find_first_of(std::string("\r\x1A", 2)) == std::string::npos) {
        std::string head = bytes.substr(0, 32);
        const int16_t expected_version =
            head.size() > 9 ? install::ParseNumber(head.c_str() + 9) : 0;
        head.resize(std::min<size_t>(head.size(), 9));
        const int16_t expected_application =
            head.size() > 6 ? install::ParseNumber(head.c_str() + 6) : 0;
        fuzz::check(version == expected_version, "the version is not the file's");
        fuzz::check(application == expected_application, "the application is not the file's");
    }
    return 0;
}
