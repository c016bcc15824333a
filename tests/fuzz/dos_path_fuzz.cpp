// Any DOS names through the file services, on a drive that holds symbolic links out of its
// folder. No name may crash a service, and none may reach a host file outside the drive
// folders: a host path answered lies beneath its drive folder, the file outside is never read,
// and nothing outside the drives (the CD included) is made, changed or removed.
#include "fuzz_machine.h"

#include "dos/file_system.h"
#include "dos/host_access.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char Secret[] = "outside the drives";

struct World {
    fuzz::FuzzMachine machine{"A=floppy 1457664\n"};
    fs::path root{machine.dir()};
    std::map<std::string, uintmax_t> outside; // what lies outside A: and C:, with sizes

    World() {
        machine.put("SECRET.TXT", Secret);
        machine.put("OUTSIDE/SECRET.TXT", Secret);
        machine.put("D/README.TXT", "on the CD");
        machine.put("D/SUB/DEEP.TXT", "deep on the CD");
        outside = snapshot();
    }

    // The drives that the services may write are laid out afresh for every input.
    void reset_drives() {
        machine.remove("A");
        machine.remove("C");
        machine.remove(".dosattrib");
        machine.put("C/WINDOWS/SYSTEM.INI", "[boot]\r\n");
        machine.put("C/DATA/FILE.TXT", "data");
        machine.put("C/Mixed Case/lower.txt", "mixed");
        machine.put("C/LONGNAMEFOLDER/A FILE WITH A LONG NAME.TXT", "long");
        fs::create_directories(root / "A");
        fs::create_symlink(root, root / "C/LINK");                      // the machine folder
        fs::create_symlink(root / "SECRET.TXT", root / "C/SECRET.TXT"); // a file outside
        fs::create_symlink("../../OUTSIDE", root / "C/DATA/UP");        // relative, climbing
        fs::create_symlink("/", root / "A/ROOT");
    }

    std::map<std::string, uintmax_t> snapshot() const {
        std::map<std::string, uintmax_t> entries;
        for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it) {
            const fs::path relative = fs::relative(it->path(), root);
            const std::string first = relative.begin()->string();
            if (first == "A" || first == "C") {
                it.disable_recursion_pending();
                continue;
            }
            if (first == ".dosattrib") // the platform's own record of the drives' attributes
                continue;
            entries[relative.string()] = it->is_regular_file() ? it->file_size() : 0;
        }
        return entries;
    }
};

World& world() {
    static World instance;
    return instance;
}

// A host path answered for a drive must name an entry beneath that drive's folder.
void check_host_path(const std::string& host) {
    const fs::path path(host);
    fuzz::check(path.is_absolute(), "a host path that is not absolute");
    for (const auto& part : path)
        fuzz::check(part != ".." && part != ".", "a host path that climbs");
    const fs::path root = world().root;
    bool beneath = false;
    for (const char* drive : {"A", "C", "D"}) {
        const std::string folder = (root / drive).string();
        if (host == folder || host.compare(0, folder.size() + 1, folder + "/") == 0)
            beneath = true;
    }
    fuzz::check(beneath, "a host path outside the drive folders");
    std::error_code error;
    const fs::path real = fs::canonical(path, error);
    if (error)
        return; // a name a new file would get
    const std::string resolved = real.string();
    bool real_beneath = false;
    for (const char* drive : {"A", "C", "D"}) {
        const std::string folder = fs::canonical(root / drive).string();
        if (resolved == folder || resolved.compare(0, folder.size() + 1, folder + "/") == 0)
            real_beneath = true;
    }
    if (!real_beneath)
        std::fprintf(stderr, "host path %s -> %s\n", host.c_str(), resolved.c_str());
    fuzz::check(real_beneath, "a host path that a link leads outside the drive folders");
}

void check_not_secret(const std::string& bytes) {
    fuzz::check(bytes != Secret, "a file outside the drives was read");
}

void run(dos::FileSystem& files, fuzz::InputReader& input) {
    // Up to eight services, each with the names that follow it, separated by byte 1.
    for (int step = 0; step < 8 && !input.empty(); ++step) {
        const uint8_t service = input.byte();
        const std::string path = input.until('\x01');
        dos::DosError error = dos::DosError::None;
        switch (service % 14) {
        case 0:
            (void)files.full_path(path, &error);
            break;
        case 1:
            if (auto host = files.host_path(path, &error))
                check_host_path(*host);
            break;
        case 2:
            (void)files.stat(path, &error);
            (void)files.exists(path);
            break;
        case 3:
            if (auto bytes = files.read_file(path, nullptr))
                check_not_secret(*bytes);
            break;
        case 4: {
            dos::OpenRequest request;
            request.access = (service & 0x10) ? dos::Access::ReadWrite : dos::Access::Read;
            request.creation = static_cast<dos::Creation>((service >> 5) % 5);
            const int handle = files.open(path, request, &error);
            if (handle >= 0) {
                char buffer[64] = {};
                const int64_t got = files.read(handle, buffer, sizeof buffer - 1, &error);
                if (got > 0)
                    check_not_secret(std::string(buffer, static_cast<size_t>(got)));
                files.write(handle, "x", 1, &error);
                files.close(handle);
            }
            break;
        }
        case 5:
            files.replace_file(path, "new");
            break;
        case 6:
            files.make_directory(path);
            break;
        case 7:
            files.remove_directory(path);
            break;
        case 8:
            files.remove_file(path);
            break;
        case 9:
            files.rename(path, input.until('\x01'));
            break;
        case 10:
            files.change_directory(path);
            (void)files.current_directory(0, &error);
            break;
        case 11:
            files.set_attributes(path, service >> 4);
            break;
        case 12: {
            dos::EntryInfo entry;
            uint32_t search = 0;
            if (files.find_first(path, service, &entry, &search) == dos::DosError::None)
                for (int i = 0; i < 50 && files.find_next(search, &entry) == dos::DosError::None;
                     ++i) {
                }
            break;
        }
        case 13:
            files.set_current_drive(service >> 4);
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = world();
    fuzz::InputReader input(data, size);
    dos::FileSystemOptions options;
    const uint8_t choice = input.byte();
    options.confinement = (choice & 1) || !dos::HostAccess::kernel_has_openat2()
                              ? dos::Confinement::ComponentWalk
                              : dos::Confinement::Openat2;
    options.attributes = (choice & 2) ? dos::AttributeStore::SideFile : dos::AttributeStore::Auto;
    w.reset_drives();
    {
        dos::FileSystem files(w.machine.config(), options);
        dos::ScopedFileSystem scope(files);
        run(files, input);
    }
    fuzz::check(w.snapshot() == w.outside, "something outside the drives was changed");
    return 0;
}
