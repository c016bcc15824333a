/*
 * Serves the drive calls from a mounted FAT volume, which is addressed by backslash paths. The
 * constructor opens and mounts the image, or leaves a notice and no volume. After that locate
 * turns name components into an ImagePlace, and the other path calls read that place back, so they
 * rely on a locate that succeeded. Files and listings handed out keep a reference to the volume
 * and must not outlive the drive.
 */
#include "dos/image_drive.h"

#include "dos/image_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dos {

namespace {

// The cast is unchecked: the location must come from this drive's own locate, which gives it an
// ImagePlace on success.
const ImagePlace& place_of(const Location& at) {
    return static_cast<const ImagePlace&>(*at.place);
}

// The root is the empty string, so a name in it gets no leading backslash: QLX4 in the root stays
// QLX4, and PEND below it becomes QLX4\PEND.
std::string joined(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "\\" + name;
}

// The 8.3 name a component has on the image. The volume keeps 8.3 names only, so a long name
// that DOS 7 lets through reaches it as its 8.3 cut, as DOS's own calls without long-name
// support took it; nothing for a name that has no 8.3 form at all.
std::optional<std::string> short_form(const NameForm& form) {
    if (is_short_name(form.dos))
        return upper_ascii(form.dos);
    std::optional<NameForm> cut = normalise_name(form.typed, false);
    if (!cut)
        return std::nullopt;
    return cut->dos;
}

// The root has no entry of its own to carry a time: it shows the first day DOS knows.
constexpr uint16_t first_dos_date = (1 << 5) | 1;

// A folder's entries as a search reports them: in name order, so that every run walks a tree
// the same way on either kind of drive, "." and ".." first in a sub-directory.
class ImageListing final : public Listing {
  public:
    ImageListing(fat::Volume& volume, std::string folder, std::vector<EntryInfo> entries)
        : m_volume(volume), m_folder(std::move(folder)), m_entries(std::move(entries)) {}

    size_t size() const override { return m_entries.size(); }

    // Asks the volume again, so size and attributes are those of now, not of the search's start.
    // The index must be below size(); nothing checks it here.
    std::optional<EntryInfo> entry(size_t index) override {
        const EntryInfo& listed = m_entries[index];
        if (listed.name == "." || listed.name == "..")
            return listed;
        EntryInfo now;
        if (m_volume.stat(joined(m_folder, listed.name), &now) != DosError::None)
            return std::nullopt; // deleted since the search began
        return now;
    }

  private:
    fat::Volume& m_volume;
    std::string m_folder;
    std::vector<EntryInfo> m_entries;
};

} // namespace

ImageDrive::ImageDrive(base::DriveConfig config, const HostAccess& host,
                       const std::string& machine_root, char letter, ImageUse use,
                       fat::WriteHook write_hook)
    : Drive(std::move(config)) {
    const std::string& name = this->config().image;
    const std::string drive = std::string(1, letter) + ":";
    const std::string not_ready = "drive " + drive + " is not ready: ";
    UniqueFd root(::open(machine_root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (root)
        m_fd.reset(host.open_beneath(root.get(), name,
                                     (use == ImageUse::ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC));
    if (!m_fd) {
        // Saved before the messages are built, since that may change errno. It comes from
        // whichever of the two opens failed.
        const int why = errno;
        if (why == ENOENT)
            m_notice = not_ready + "its image " + name + " is not in the machine folder";
        else if (why == ELOOP || why == EXDEV)
            m_notice = not_ready + "its image " + name +
                       " is a link, and an image is only used through its own file";
        else
            m_notice = not_ready + "its image " + name + " cannot be opened";
        return;
    }
    struct stat st;
    if (::fstat(m_fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        m_notice = not_ready + "its image " + name + " is not a file";
        m_fd.reset();
        return;
    }
    std::string reason;
    fat::MountOptions options;
    options.write_hook = std::move(write_hook);
    if (use == ImageUse::ReadOnly)
        options.access = fat::VolumeAccess::ReadOnly;
    // The volume gets the bare descriptor while m_fd goes on owning it, so m_fd has to stay open
    // as long as the volume lives.
    m_volume = fat::Volume::mount(m_fd.get(), options, &reason);
    if (!m_volume) {
        m_notice = not_ready + name + " is no FAT disk image (" + reason + ")";
        m_fd.reset();
        return;
    }
    const fat::CheckReport& check = m_volume->check();
    // A damaged volume stays mounted, so ready() is true while notice() has text: a notice alone
    // does not mean that the drive is not ready.
    if (!check.damage.empty())
        m_notice = "drive " + drive + " can only be read: its image " + name + " is damaged (" +
                   check.damage.front() + ")";
}

// m_cut_short gets entries only from replace_file on a mounted volume, so the loop never meets a
// null one.
ImageDrive::~ImageDrive() {
    // What a crash cut short must not be placed by the volume's end.
    for (fat::FileId file : m_cut_short)
        m_volume->discard(file);
    m_volume.reset();
}

// Builds the volume path from the components: for QLX4, PEND, ORDER1.DAT the loop leaves the
// folder QLX4\PEND, and the last step makes the path QLX4\PEND\ORDER1.DAT. Names are appended to
// *out along the way, so it should come in fresh, and after an error it may hold some of them.
DosError ImageDrive::locate(const std::vector<NameForm>& forms, LastName last, Location* out) {
    if (!m_volume)
        return DosError::NotReady;
    auto place = std::make_unique<ImagePlace>();
    Location& result = *out;
    if (forms.empty()) {
        result.is_root = true;
        result.place = std::move(place);
        return DosError::None;
    }
    for (size_t i = 0; i + 1 < forms.size(); ++i) {
        std::optional<std::string> name = short_form(forms[i]);
        if (!name)
            return DosError::PathNotFound;
        place->folder = joined(place->folder, *name);
        result.dos_names.push_back(*name);
    }
    if (last == LastName::Skip) {
        // A search pattern or a device name: only its folder must be there.
        EntryInfo folder;
        if (!place->folder.empty() && (m_volume->stat(place->folder, &folder) != DosError::None ||
                                       !(folder.attributes & attr::directory)))
            return DosError::PathNotFound;
        result.last = forms.back();
        result.dos_names.push_back(forms.back().dos);
        place->path = joined(place->folder, forms.back().dos);
        result.place = std::move(place);
        return DosError::None;
    }
    std::optional<std::string> name = short_form(forms.back());
    if (!name)
        return DosError::PathNotFound;
    place->path = joined(place->folder, *name);
    EntryInfo entry;
    const DosError found = m_volume->stat(place->path, &entry);
    // A missing last component still succeeds, with no entry set in the place, so that a caller
    // can create it; other failures are reported as a path not found.
    if (found == DosError::None) {
        place->entry = entry;
        result.entry =
            (entry.attributes & attr::directory) ? EntryKind::Directory : EntryKind::File;
    } else if (found != DosError::FileNotFound) {
        return DosError::PathNotFound;
    }
    result.last = NameForm{*name, *name};
    result.dos_names.push_back(place->entry ? place->entry->name : *name);
    result.place = std::move(place);
    return DosError::None;
}

EntryInfo ImageDrive::describe(const Location& at) {
    // first_dos_date is 33: year 0 in the high bits, which DOS counts from 1980, then month 1 and
    // day 1. Below the root the entry must exist, as it is dereferenced unchecked.
    if (at.is_root)
        return EntryInfo{"", attr::directory, 0, 0, first_dos_date};
    return *place_of(at).entry;
}

uint8_t ImageDrive::attributes(const Location& at) {
    return at.is_root ? attr::directory : place_of(at).entry->attributes;
}

std::unique_ptr<Listing> ImageDrive::list(const Location& at, std::string_view pattern,
                                          DosError* error) {
    const ImagePlace& place = place_of(at);
    std::vector<EntryInfo> entries;
    if (m_volume->list(place.folder, &entries) != DosError::None) {
        *error = DosError::PathNotFound;
        return nullptr;
    }
    std::erase_if(entries,
                  [&](const EntryInfo& entry) { return !matches_pattern(pattern, entry.name); });
    // Moves the dot entries to the front in the order the volume gave them and returns where the
    // rest begins, so the sort leaves them alone: B, ., .., A becomes ., .., A, B.
    auto dots = std::stable_partition(entries.begin(), entries.end(), [](const EntryInfo& entry) {
        return entry.name == "." || entry.name == "..";
    });
    std::sort(dots, entries.end(),
              [](const EntryInfo& a, const EntryInfo& b) { return a.name < b.name; });
    return std::make_unique<ImageListing>(*m_volume, place.folder, std::move(entries));
}

std::optional<std::string> ImageDrive::host_path(const Location&) {
    return std::nullopt;
}

DosError ImageDrive::make_directory(const Location& at) {
    return m_volume->make_directory(place_of(at).path);
}

DosError ImageDrive::remove_directory(const Location& at) {
    return m_volume->remove_directory(place_of(at).path);
}

DosError ImageDrive::remove_file(const Location& at) {
    return m_volume->remove_file(place_of(at).path);
}

DosError ImageDrive::rename(const Location& from, const Location& to) {
    return m_volume->rename(place_of(from).path, place_of(to).path);
}

DosError ImageDrive::set_attributes(const Location& at, uint8_t bits) {
    // The directory bit and other bits outside these four are dropped before the volume sees them.
    return m_volume->set_attributes(
        place_of(at).path, bits & (attr::read_only | attr::hidden | attr::system | attr::archive));
}

DosError ImageDrive::replace_file(const Location& at, std::string_view bytes,
                                  Completion completion) {
    const std::string& path = place_of(at).path;
    if (completion == Completion::Whole)
        return m_volume->replace_file(path, bytes);
    // Half of the bytes beside the place, which the crash right after leaves as lost clusters.
    OpenRequest request;
    request.access = Access::Write;
    request.creation = Creation::CreateOrTruncate;
    DosError error = DosError::None;
    const fat::FileId file = m_volume->open(path, request, &error);
    if (!file)
        return error;
    // The file stays open on purpose: closing it would put the half-written bytes in place. The
    // destructor gives it up instead.
    m_cut_short.push_back(file);
    // Halves round down: of 5 bytes 2 are written, of a single byte none.
    if (bytes.size() / 2 > 0)
        m_volume->write(file, bytes.data(), bytes.size() / 2, &error);
    return DosError::None;
}

std::unique_ptr<DriveFile> ImageDrive::open(const Location& at, const OpenRequest& request,
                                            DosError* error) {
    // A FileId of 0 means that the open failed, with the reason left in *error; otherwise the
    // ImageFile takes over ending it.
    const fat::FileId file = m_volume->open(place_of(at).path, request, error);
    if (!file)
        return nullptr;
    return std::make_unique<ImageFile>(*m_volume, file);
}

DosError ImageDrive::free_space(DiskFreeInfo* info) {
    // This call needs no location, so no locate has ruled out a missing volume before it.
    if (!m_volume)
        return DosError::NotReady;
    *info = m_volume->free_space();
    return DosError::None;
}

} // namespace dos
