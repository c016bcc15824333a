// Any bytes as a FAT disk image. A refused image gives its reason; a mounted one has every
// folder listed and every file read, no read passing a file's size; on a sound volume a round
// of changes is made, after which the next mount finds it sound with nothing to repair and
// what was written reads back.
//
// The first byte says how: bit 0 pads the image with zeros to the size its boot sector gives
// (at most 4 MiB), so that a seed needs only the image's first sectors.
#include "fuzz_machine.h"

#include "dos/dos_name.h"
#include "dos/fat/fat_volume.h"

#include <set>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using dos::DosError;
using dos::fat::Volume;

constexpr uint64_t max_padded = 4 * 1024 * 1024;

class MemoryImage {
  public:
    explicit MemoryImage(std::string_view bytes, uint64_t size)
        : m_fd(::memfd_create("fat-image", MFD_CLOEXEC)) {
        fuzz::check(m_fd >= 0, "no memory file");
        fuzz::check(::ftruncate(m_fd, static_cast<off_t>(size)) == 0, "no room for the image");
        fuzz::check(::pwrite(m_fd, bytes.data(), bytes.size(), 0) ==
                        static_cast<ssize_t>(bytes.size()),
                    "the image cannot be written");
    }
    ~MemoryImage() { ::close(m_fd); }
    int fd() const { return m_fd; }

  private:
    int m_fd;
};

uint64_t declared_size(std::string_view image) {
    if (image.size() < 40)
        return 0;
    auto byte = [&](size_t at) { return static_cast<uint64_t>(static_cast<uint8_t>(image[at])); };
    const uint64_t sector = byte(11) | byte(12) << 8;
    uint64_t sectors = byte(19) | byte(20) << 8;
    if (sectors == 0)
        sectors = byte(32) | byte(33) << 8 | byte(34) << 16 | byte(35) << 24;
    return sector * sectors;
}

// Lists and reads all it can reach, a few folders deep (a folder may lie inside itself).
void read_everything(Volume& volume, const std::string& folder, int depth, size_t* visited) {
    std::vector<dos::EntryInfo> entries;
    if (depth > 3 || *visited > 200 || volume.list(folder, &entries) != DosError::None)
        return;
    std::set<std::string> names;
    for (const dos::EntryInfo& entry : entries) {
        if (entry.name == "." || entry.name == ".." || ++*visited > 200)
            continue;
        const std::string path = folder.empty() ? entry.name : folder + "\\" + entry.name;
        dos::EntryInfo again;
        fuzz::check(volume.stat(path, &again) == DosError::None, "a listed entry is not found");
        // A folder may hold a name twice: a path names the first.
        if (!names.insert(dos::upper_ascii(entry.name)).second)
            continue;
        fuzz::check(again.size == entry.size && again.attributes == entry.attributes,
                    "stat differs from the listing");
        if (entry.attributes & dos::attr::directory) {
            read_everything(volume, path, depth + 1, visited);
            continue;
        }
        std::string bytes;
        if (volume.read_file(path, &bytes) == DosError::None)
            fuzz::check(bytes.size() <= entry.size, "a file reads past its size");
    }
}

std::string first_file(Volume& volume) {
    std::vector<dos::EntryInfo> entries;
    volume.list("", &entries);
    for (const dos::EntryInfo& entry : entries)
        if (!(entry.attributes & (dos::attr::directory | dos::attr::read_only)))
            return entry.name;
    return "";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InputReader input(data, size);
    const uint8_t flags = input.byte();
    const std::string_view image = input.rest();
    uint64_t image_size = image.size();
    if (flags & 1)
        image_size = std::max<uint64_t>(image_size, std::min(declared_size(image), max_padded));
    MemoryImage file(image, image_size);

    std::string reason;
    std::unique_ptr<Volume> volume = Volume::mount(file.fd(), {}, &reason);
    if (!volume) {
        fuzz::check(!reason.empty(), "a refusal without a reason");
        return 0;
    }
    fuzz::check(volume->layout().volume_bytes() <= image_size, "a volume beyond its image");
    size_t visited = 0;
    read_everything(*volume, "", 0, &visited);
    if (volume->read_only()) {
        fuzz::check(!volume->check().damage.empty(), "read only without damage");
        return 0;
    }

    // A round of changes on the sound volume.
    const std::string made(3000, 'm');
    const std::string replaced(1234, 'r');
    const bool folder = volume->make_directory("FUZZDIR") == DosError::None;
    const bool wrote = folder && volume->replace_file("FUZZDIR\\NEW.DAT", made) == DosError::None;
    const std::string existing = first_file(*volume);
    bool rewrote = false;
    if (!existing.empty()) {
        rewrote = volume->replace_file(existing, replaced) == DosError::None;
        if (rewrote && volume->rename(existing, "FUZZDIR\\MOVED.DAT") == DosError::None)
            fuzz::check(volume->remove_file("FUZZDIR\\MOVED.DAT") == DosError::None,
                        "a moved file cannot be removed");
    }
    if (wrote)
        volume->rename("FUZZDIR\\NEW.DAT", "FUZZDIR\\KEPT.DAT");
    volume.reset();

    volume = Volume::mount(file.fd(), {}, &reason);
    fuzz::check(volume != nullptr, "a volume the library wrote is refused");
    const dos::fat::CheckReport& report = volume->check();
    fuzz::check(report.damage.empty(), "the changes damaged the volume");
    fuzz::check(report.lost_clusters_freed == 0 && report.chains_trimmed == 0 &&
                    report.fat_sectors_copied == 0,
                "the changes left something to repair");
    std::string bytes;
    if (wrote) {
        fuzz::check(volume->read_file("FUZZDIR\\KEPT.DAT", &bytes) == DosError::None &&
                        bytes == made,
                    "a file written is not read back");
    }
    visited = 0;
    read_everything(*volume, "", 0, &visited);
    return 0;
}
