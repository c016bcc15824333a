// Any bytes as the CD's install.ini, read as the installer starts: its twelve lines, then the
// detection of an earlier installation, which builds the configuration file's path from them.
// Nothing may crash, no line may outgrow what the reader takes, and every path built from
// them must end within its buffer.
#include "fuzz_machine.h"
#include "program_task.h"

#include "dos/file_system.h"
#include "installer.h"
#include "win16/win16.h"

#include <cstring>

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
    // The detection may write the file that the lines name: the Windows directory starts
    // fresh each time.
    w.machine.remove("C");
    w.machine.put("C/WINDOWS/SYSTEM.INI", "[boot]\r\n");
    w.machine.put("D/DISK_ID", "QLXCD 033410\r\n");
    w.machine.put("D/install.ini", {reinterpret_cast<const char*>(data), size});

    fuzz::ProgramTask task(w.machine.config(), fuzz::Program::Installer);
    fuzz::SavedInstallStrings saved;
    dos::FILE* file = dos::fopen("D:\\INSTALL.INI", "rt");
    fuzz::check(file != nullptr, "install.ini does not open");
    const int read = install::ReadInstallStrings(file);
    dos::fclose(file);
    fuzz::check(read >= -1 && read <= install::InstallStringCount, "more lines read than kept");
    for (const char* line : install::InstallStrings)
        fuzz::check(std::strlen(line) <= 252, "a line longer than the reader takes");

    (void)install::DetectInstallation();
    fuzz::check_install_config();
    return 0;
}
