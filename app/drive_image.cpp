/*
 * Copies what a drive shows through the DOS services onto a newly formatted FAT image.
 * write_drive_image picks a list of sizes, then formats, mounts and copies at each in turn until
 * the content fits or something other than lack of room goes wrong. TreeCopy does one such try,
 * and shares a timestamp with the mounted volume, whose clock reads it. refresh_image_drives uses
 * the same path for a machine's image drives: it presents each as a folder drive, writes a new
 * image under a temporary name, renames it over the old one and then removes the folder.
 */
#include "app/drive_image.h"

#include "dos/fat/fat_volume.h"
#include "dos/fat/formatter.h"
#include "dos/file_system.h"
#include "dos/host_access.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace launcher {

namespace {

namespace fat = dos::fat;
using dos::DosError;

// The search mask must name hidden, system and directory entries, because a DOS search passes over
// those it is not asked for. Without them the image would lack files that programs can still open
// by name.
constexpr uint8_t every_entry = dos::attr::read_only | dos::attr::hidden | dos::attr::system |
                                dos::attr::directory | dos::attr::archive;
// The directory bit is left out: make_directory has already given it to a folder, and it is not an
// attribute to be set afterwards.
constexpr uint8_t kept_bits =
    dos::attr::read_only | dos::attr::hidden | dos::attr::system | dos::attr::archive;

struct FloppySize {
    uint64_t image_bytes;
    const char* name;
};
// Must stay in rising order: candidate_sizes tries them as they stand here and takes the last as
// the largest.
constexpr std::array<FloppySize, 5> floppy_sizes{{
    {368640, "360 KB"},
    {737280, "720 KB"},
    {1228800, "1.2 MB"},
    {1474560, "1.44 MB"},
    {2949120, "2.88 MB"},
}};
constexpr uint64_t smallest_disk = 65536;
// 4194304 sectors of 512 bytes are 2147483648 bytes, the 2 GB named in the message when nothing
// fits.
constexpr uint64_t largest_disk = uint64_t{4194304} * 512;
constexpr uint64_t default_disk = uint64_t{32} << 20;

// Full lets write_drive_image go on to the next size; Failed ends the whole attempt, since a
// bigger image would not help.
enum class Copied { Done, Full, Failed };

std::string size_text(uint64_t bytes) {
    char text[32];
    // Below 1 MB the size is in whole KB, with the remainder dropped: 368640 gives "360 KB". From
    // there on it has one decimal, so 1474560 gives "1.4 MB".
    if (bytes < (uint64_t{1} << 20))
        std::snprintf(text, sizeof text, "%llu KB", static_cast<unsigned long long>(bytes >> 10));
    else
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1 << 20));
    return text;
}

bool is_floppy_size(uint64_t bytes) {
    for (const FloppySize& size : floppy_sizes)
        if (size.image_bytes == bytes)
            return true;
    return false;
}

// The names of one host folder, for the count of what the drive does not show.
size_t host_entries(const std::string& folder) {
    // A folder that cannot be opened counts as 0, which adds nothing to the entries left out and
    // does not stop the copy.
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    size_t count = 0;
    while (dirent* d = ::readdir(dir))
        if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0)
            ++count;
    ::closedir(dir);
    return count;
}

// One pass of the copy: the drive's tree, read through the DOS services, onto the volume.
class TreeCopy {
  public:
    TreeCopy(dos::FileSystem& source, fat::Volume& target, fat::Timestamp& stamp, bool count_host)
        : m_source(source), m_target(target), m_stamp(stamp), m_count_host(count_host) {}

    // dos_folder: "C:" or "C:\QLX4"; volume_folder: "" or "QLX4".
    Copied copy(const std::string& dos_folder, const std::string& volume_folder) {
        // The listing is finished before anything is copied: the host count needs its full length,
        // and the recursion below starts searches of its own.
        std::vector<dos::EntryInfo> entries;
        dos::EntryInfo entry;
        uint32_t search = 0;
        for (DosError found =
                 m_source.find_first(dos_folder + "\\*.*", every_entry, &entry, &search);
             found == DosError::None; found = m_source.find_next(search, &entry))
            if (entry.name != "." && entry.name != "..")
                entries.push_back(entry);
        if (m_count_host) {
            DosError error;
            if (auto host = m_source.host_path(dos_folder + "\\", &error)) {
                const size_t on_host = host_entries(*host);
                // Five names on the host and three entries shown add 2. The test keeps the
                // unsigned subtraction from wrapping when the host has fewer names than the drive
                // shows.
                m_report.left_out += on_host > entries.size() ? on_host - entries.size() : 0;
            }
        }
        for (const dos::EntryInfo& item : entries) {
            const std::string from = dos_folder + "\\" + item.name;
            const std::string to =
                volume_folder.empty() ? item.name : volume_folder + "\\" + item.name;
            // Set before the volume is changed, because its clock hands out this value when the
            // folder or file is made. That is how an entry gets its source's date and time instead
            // of the current ones.
            m_stamp = {item.dos_date, item.dos_time};
            if (dos::EntryInfo there; m_target.stat(to, &there) == DosError::None) {
                // Two host names with one DOS name: the first one listed stands.
                ++m_report.left_out;
                continue;
            }
            Copied done = Copied::Done;
            if (item.attributes & dos::attr::directory) {
                if (m_target.make_directory(to) != DosError::None)
                    return refused(to);
                ++m_report.folders;
                done = copy(from, to);
            } else {
                int read_error = 0;
                std::optional<std::string> bytes = m_source.read_file(from, &read_error);
                if (!bytes) {
                    m_error =
                        "cannot read " + from + " (DOS error " + std::to_string(read_error) + ")";
                    return Copied::Failed;
                }
                if (m_target.replace_file(to, *bytes) != DosError::None)
                    return refused(to);
                ++m_report.files;
            }
            // Full or Failed from an inner folder goes straight up through the levels, leaving the
            // outer folder's attributes unset, as this try is given up anyway.
            if (done != Copied::Done)
                return done;
            // Last, so that a read-only folder takes its files first.
            if (m_target.set_attributes(to, item.attributes & kept_bits) != DosError::None)
                return refused(to);
        }
        return Copied::Done;
    }

    const ImageReport& report() const { return m_report; }
    const std::string& error() const { return m_error; }

  private:
    // A change the volume refused: the image is full, or its root directory is.
    Copied refused(const std::string& path) {
        // A path without a backslash lies in the root, whose directory has a fixed number of
        // entries on FAT12 and FAT16. So a refusal for "QLX4" counts as full even with clusters
        // free, and a larger format is tried; for "QLX4\README" it does so only when no cluster is
        // left.
        if (m_target.free_space().avail_clusters == 0 || path.find('\\') == std::string::npos)
            return Copied::Full;
        m_error = "the image refused " + path;
        return Copied::Failed;
    }

    dos::FileSystem& m_source;
    fat::Volume& m_target;
    fat::Timestamp& m_stamp;
    bool m_count_host;
    // Belongs to one try: write_drive_image makes a new TreeCopy for each size, so the counts of a
    // try that ran full are not added to the next.
    ImageReport m_report;
    std::string m_error;
};

// The sizes to try, smallest first: the floppies from the one that holds the capacity up, or
// hard disks growing by half from start.
std::vector<uint64_t> candidate_sizes(bool floppy, std::optional<uint64_t> capacity,
                                      uint64_t start) {
    std::vector<uint64_t> sizes;
    if (floppy) {
        for (const FloppySize& format : floppy_sizes)
            if (!capacity || format.image_bytes >= *capacity)
                sizes.push_back(format.image_bytes);
        // A capacity above 2949120 bytes leaves no format in the list. The largest is tried all
        // the same, since the content itself may be small enough.
        if (sizes.empty())
            sizes.push_back(floppy_sizes.back().image_bytes);
        return sizes;
    }
    // Grows the unrounded value and rounds up just what is listed, to whole sectors: 1679616
    // bytes, or 3280.5 sectors, is listed as 1679872. A start below 65536 is raised to it, and one
    // at or above the largest disk leaves that disk as the single candidate.
    for (uint64_t bytes = std::max(start, smallest_disk); bytes < largest_disk; bytes += bytes / 2)
        sizes.push_back((bytes + 511) / 512 * 512);
    sizes.push_back(largest_disk);
    return sizes;
}

// The content's bytes in whole 4 KB pieces, a quarter more and a little for the FATs: where
// the growing sizes of a drive without a capacity start.
uint64_t content_estimate(dos::FileSystem& source, const std::string& folder) {
    uint64_t bytes = 0;
    dos::EntryInfo entry;
    uint32_t search = 0;
    std::vector<std::string> folders;
    for (DosError found = source.find_first(folder + "\\*.*", every_entry, &entry, &search);
         found == DosError::None; found = source.find_next(search, &entry)) {
        if (entry.name == "." || entry.name == "..")
            continue;
        // Files of 1 and 4097 bytes count as 4096 and 8192, an empty one as nothing. A folder adds
        // one piece for its own directory, and its content is added after this search has ended.
        bytes += (uint64_t{entry.size} + 4095) / 4096 * 4096;
        if (entry.attributes & dos::attr::directory) {
            bytes += 4096;
            folders.push_back(folder + "\\" + entry.name);
        }
    }
    for (const std::string& inner : folders)
        bytes += content_estimate(source, inner);
    return bytes;
}

std::string medium_text(bool floppy, const fat::Layout& layout, uint64_t image_bytes) {
    if (floppy)
        for (const FloppySize& size : floppy_sizes)
            if (size.image_bytes == image_bytes)
                return std::string("a ") + size.name + " floppy";
    return "a hard disk of " + size_text(image_bytes) +
           (layout.kind == fat::FatKind::Fat12 ? " (FAT12)" : " (FAT16)");
}

} // namespace

bool write_drive_image(const base::MachineConfig& machine, char letter, const std::string& file,
                       ImageSize size, ImageReport* report, std::string* error) {
    // The letter must be A to Z in either case: it is turned into an index without a check, 'c'
    // giving 2 and "C:".
    const int index = letter >= 'a' ? letter - 'a' : letter - 'A';
    const std::string drive = std::string(1, static_cast<char>('A' + index)) + ":";
    base::MachineConfig config = machine;
    config.faults = {}; // faults are for sessions
    const base::DriveConfig& source_drive = config.drives[static_cast<size_t>(index)];
    if (source_drive.kind == base::DriveKind::None) {
        *error = "the machine has no drive " + drive;
        return false;
    }
    dos::FileSystem source(config);
    dos::DiskFreeInfo space;
    // DOS numbers drives from 1 here, 0 being the current drive, hence index + 1. A notice about
    // this drive explains more than an error number, so it is looked for first.
    if (DosError why = source.disk_free(index + 1, &space); why != DosError::None) {
        for (const std::string& notice : source.drive_notices())
            if (notice.starts_with("drive " + drive)) {
                *error = notice;
                return false;
            }
        *error = "drive " + drive + " is not ready (DOS error " + std::to_string(dos::to_int(why)) +
                 (source_drive.absent ? ": there is no disk in it)" : ")");
        return false;
    }
    // This is the room for data, without the FATs and the root directory. A usual 1.44 MB floppy
    // has 2847 clusters of 512 bytes, 1457664 in all, which passes over the 1.2 MB format and
    // starts at 1474560.
    std::optional<uint64_t> capacity;
    if (source_drive.capacity || source_drive.is_image())
        capacity =
            uint64_t{space.total_clusters} * space.sectors_per_cluster * space.bytes_per_sector;
    const bool floppy = source_drive.kind == base::DriveKind::Floppy;
    std::vector<uint64_t> sizes;
    // A size asked for is tried alone, with no growing. A plain folder on a hard disk starts from
    // its estimate: 819200 bytes of content become 1024000 with the added quarter, then 1089536
    // with the 65536 on top.
    if (size.image_bytes)
        sizes = {*size.image_bytes};
    else if (floppy || capacity)
        sizes = candidate_sizes(floppy, capacity, capacity.value_or(0));
    else
        sizes = candidate_sizes(false, {}, content_estimate(source, drive) * 5 / 4 + smallest_disk);

    // O_EXCL makes the call fail on a name that exists. It also means that the file removed by
    // fail below is one this call made.
    dos::UniqueFd fd(::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd) {
        *error = errno == EEXIST ? file + " already exists; the image is written to a new file"
                                 : "cannot make " + file + ": " + std::strerror(errno);
        return false;
    }
    auto fail = [&](std::string why) {
        fd.reset();
        ::unlink(file.c_str());
        *error = std::move(why);
        return false;
    };
    const std::time_t now = std::time(nullptr);
    // Each round formats the same file again at the next size and copies from the root once more;
    // nothing is carried over from a round that ran full.
    for (uint64_t image_bytes : sizes) {
        fat::FormatRequest request;
        request.image_bytes = image_bytes;
        request.medium = floppy ? fat::Medium::Floppy : fat::Medium::HardDisk;
        request.serial = static_cast<uint32_t>(now);
        std::string reason;
        if (!fat::format_image(fd.get(), request, &reason))
            return fail("cannot write " + file + ": " + reason);
        // Declared before the volume so that it outlives it: the clock keeps a reference to it,
        // and TreeCopy writes through another.
        fat::Timestamp stamp;
        fat::MountOptions options;
        options.clock = [&stamp] { return stamp; };
        std::unique_ptr<fat::Volume> target = fat::Volume::mount(fd.get(), options, &reason);
        if (!target)
            return fail("cannot write " + file + ": " + reason);
        TreeCopy copy(source, *target, stamp, !source_drive.is_image());
        const Copied copied = copy.copy(drive, "");
        // The layout and the read-only state are read while the volume still exists. It is then
        // released before the file is formatted again or removed.
        const fat::Layout layout = target->layout();
        const bool sound = !target->read_only();
        target.reset();
        // A volume that has become read-only is a failure even if the copy reported Full, so no
        // larger size is tried after it.
        if (copied == Copied::Failed || !sound)
            return fail(sound ? copy.error() : "cannot write " + file);
        if (copied == Copied::Full)
            continue;
        *report = copy.report();
        report->image_bytes = image_bytes;
        report->medium = medium_text(floppy, layout, image_bytes);
        return true;
    }
    return fail("what drive " + drive + " holds does not fit on " +
                (floppy             ? std::string("the largest floppy, 2.88 MB")
                 : size.image_bytes ? "an image of " + size_text(*size.image_bytes)
                                    : std::string("a hard disk of 2 GB")));
}

bool refresh_image_drives(const std::string& dir, std::string* error) {
    namespace fs = std::filesystem;
    auto config = base::load_machine_config(dir, error);
    if (!config)
        return false;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const base::DriveConfig& drive = config->drive(letter);
        if (!drive.is_image())
            continue;
        const fs::path image = fs::path(config->host_root) / drive.image;
        const bool floppy = drive.kind == base::DriveKind::Floppy;
        // The old image's size stays, when it is one DOS formats at all.
        std::error_code ec;
        // The link itself is looked at, not its target, so a link at the image's name gives 0 and
        // gets the default size, as an absent image does.
        uint64_t bytes = fs::is_regular_file(fs::symlink_status(image, ec))
                             ? static_cast<uint64_t>(fs::file_size(image, ec))
                             : 0;
        // A floppy image must match a listed format exactly: 1000000 bytes becomes 1474560. A hard
        // disk only has to lie within the limits, so 40000 bytes becomes 33554432.
        if (ec || (floppy ? !is_floppy_size(bytes) : bytes < smallest_disk || bytes > largest_disk))
            bytes = floppy ? 1474560 : default_disk;
        // The drive's fresh content is in its folder: written from there as a folder drive.
        base::MachineConfig as_folder = *config;
        // Changed on a copy, so that the loaded configuration still describes the image drives for
        // the rest of the loop. With the image name cleared, write_drive_image reads the folder
        // instead of the old image.
        base::DriveConfig& folder = as_folder.drive(letter);
        folder.image.clear();
        folder.capacity.reset();
        fs::create_directories(folder.host_folder, ec);
        const fs::path fresh = fs::path(config->host_root) / (".fresh-" + drive.image);
        // An earlier run that was cut short may have left this file, and write_drive_image refuses
        // a name that exists.
        fs::remove(fresh, ec);
        ImageReport report;
        if (!write_drive_image(as_folder, letter, fresh.string(), ImageSize{bytes}, &report, error))
            return false;
        // In one step, so that the drive is its old image or its new one; a link standing at
        // the image's name is replaced, never written through.
        fs::rename(fresh, image, ec);
        if (ec) {
            *error = "cannot put the new image at " + image.string() + ": " + ec.message();
            fs::remove(fresh, ec);
            return false;
        }
        // Removed only once the image is in place; until then the folder is where the fresh
        // content is kept, and a failure above leaves it there.
        fs::remove_all(folder.host_folder, ec);
    }
    return true;
}

} // namespace launcher
