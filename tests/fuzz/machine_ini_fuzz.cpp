// Any bytes as a machine's machine.ini, the one host file that the launcher reads before the
// session starts. It must be taken or refused with a reason, never crash, and a machine it
// describes must boot: its file system answers for every drive, its drives stay in the folder.
#include "fuzz_machine.h"

#include "dos/file_system.h"
#include "kernel/kernel.h"

#include <string>

namespace {

fuzz::FuzzMachine& machine() {
    static fuzz::FuzzMachine instance;
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzMachine& m = machine();
    m.put("machine.ini", {reinterpret_cast<const char*>(data), size});
    std::string error;
    const auto config = base::load_machine_config(m.dir(), &error);
    if (!config) {
        fuzz::check(!error.empty(), "machine.ini refused without a reason");
        return 0;
    }
    for (const base::DriveConfig& drive : config->drives)
        if (drive.kind != base::DriveKind::None)
            fuzz::check(drive.host_folder.compare(0, m.dir().size() + 1, m.dir() + "/") == 0,
                        "a drive folder outside the machine folder");
    dos::FileSystem files(*config);
    dos::ScopedFileSystem scope(files);
    kernel::Kernel kernel(*config);
    for (int drive = 1; drive <= 26; ++drive) {
        dos::DiskFreeInfo info;
        (void)files.disk_free(drive, &info);
        std::string root{static_cast<char>('A' + drive - 1), ':', '\\'};
        (void)files.stat(root, nullptr);
    }
    return 0;
}
