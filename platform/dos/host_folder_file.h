// A file held open on a host folder drive. A file that its open makes or empties for writing
// is written beside its place instead, under no name or one no DOS path reaches, and takes that
// place in one step at close: a crash meanwhile leaves the old file whole (or none) rather than
// emptied or torn. What the open changed is remembered until then, so that it can be taken back.
// Until it takes its place such a file is seen by no one, and so may be written behind; any
// other use of its folder writes it out and puts it there first.
#pragma once

#include "dos/buffered_host_file.h"
#include "dos/drive.h"
#include "dos/folder_cache.h"
#include "dos/host_access.h"
#include "dos/host_folders.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace dos {

class HostFolderDrive;
struct HostPlace;

class HostFolderFile final : public DriveFile {
  public:
    // Opens host_name in place's folder (the existing place.entry, or a new file) as request
    // asks; null with *error set when the host refuses.
    static std::unique_ptr<HostFolderFile> open(HostFolderDrive& drive, const HostPlace& place,
                                                const std::string& host_name,
                                                const OpenRequest& request, DosError* error);
    ~HostFolderFile() override;

    int64_t read(void* buffer, size_t count, DosError* error) override;
    int64_t write(const void* buffer, size_t count, DosError* error) override;
    int64_t seek(int64_t offset, SeekOrigin origin, DosError* error) override;
    int64_t length(DosError* error) override;
    bool close() override;
    bool discard() override;
    void abandon() override;

    // For the drive's other uses of a folder: whether this file waits to take a place in it,
    // and putting it there now; the old file is kept until the end, for discard().
    bool pending_in(const struct stat& folder) const;
    void place_early();
    // For the other files open on the drives: which host file this is, once anyone else can
    // open it too; another handle wrote it in place; what waits in memory, out to the host.
    const std::optional<HostFileKey>& key() const { return m_key; }
    void changed_elsewhere(uint64_t size) { m_io.changed_elsewhere(size); }
    void write_out() { m_io.write_out(); }

  private:
    // The new file, beside the place it takes.
    struct Replacement {
        FolderFd parent;
        std::string temporary; // host name, holding a colon so that no DOS path reaches it;
                               // empty while the file has no name at all
        std::string target;    // host name of the place it takes
    };
    // What the open changed: the file it made or emptied, and, once another use of the folder
    // put the new file in place early, the old file kept under a name no DOS path reaches.
    struct Undo {
        FolderFd parent;
        std::string target;               // host name of the file
        std::optional<uint64_t> old_size; // the emptied file's size; none for a file made new
        std::string kept_old;             // host name of the old file once replaced early
        bool placed = false;              // the new file stands at target already
    };
    enum class Placing { AtClose, Early };

    HostFolderFile(HostFolderDrive& drive, std::string relative, bool append);
    // The host file's identity, from the descriptor.
    void learn_key();
    void set_replacement(Replacement replacement);
    void end_replacement();
    // Puts the replacement in place of the file it replaces; false when the host refused, and
    // the old file then stays.
    bool finish_replacement(Placing placing);
    bool place_replacement(Replacement& replacement);
    // Takes back what the open changed, as far as the host still lets it; true when the file
    // is as it was before the open.
    bool undo_open();
    // Forgets what the open changed once the file is closed for good.
    void drop_undo();

    HostFolderDrive& m_drive;
    BufferedHostFile m_io;
    std::optional<HostFileKey> m_key; // none while the file is still beside its place
    std::string m_relative;           // host path below the drive folder
    bool m_append = false;
    bool m_archive_marked = false;
    bool m_written = false;
    std::optional<Replacement> m_replaces;
    std::optional<Undo> m_undo; // none for a file written in place
};

} // namespace dos
