// A drive that is a folder of the host, below the machine folder or wherever a link of that
// name points: each DOS path is a host path below it, looked up without regard to case and
// opened one folder at a time, so that nothing inside is ever followed out of it.
#pragma once

#include "dos/attribute_store.h"
#include "dos/drive.h"
#include "dos/drive_space.h"
#include "dos/folder_cache.h"
#include "dos/host_folders.h"
#include "dos/name_cache.h"

#include <optional>
#include <string>

namespace dos {

// Where a host folder drive found a path: the folder of its last component, held open, and
// the host entry there.
struct HostPlace final : DrivePlace {
    FolderFd parent;             // O_PATH; the drive folder itself for the root
    std::string parent_relative; // the parent's host path below the drive folder
    std::optional<HostEntry> entry;
};

class HostFolderDrive final : public Drive {
  public:
    // The attribute side file, when one is needed, is machine_root/.dosattrib/<letter>.
    HostFolderDrive(base::DriveConfig config, HostFolders& shared, AttributeStore attributes,
                    const std::string& machine_root, char letter);

    void recover() override;
    DosError locate(const std::vector<NameForm>& names, LastName last, Location* out) override;
    bool holds_folder(const std::vector<NameForm>& names) override;
    EntryInfo describe(const Location& at) override;
    uint8_t attributes(const Location& at) override;
    std::unique_ptr<Listing> list(const Location& at, std::string_view pattern,
                                  DosError* error) override;
    std::optional<std::string> host_path(const Location& at) override;
    std::optional<FileIdentity> identity(const Location& at) override;
    bool read_only_entry(const Location& at) override;
    DosError make_directory(const Location& at) override;
    DosError remove_directory(const Location& at) override;
    DosError remove_file(const Location& at) override;
    DosError rename(const Location& from, const Location& to) override;
    DosError set_attributes(const Location& at, uint8_t bits) override;
    DosError replace_file(const Location& at, std::string_view bytes,
                          Completion completion) override;
    std::unique_ptr<DriveFile> open(const Location& at, const OpenRequest& request,
                                    DosError* error) override;
    DosError free_space(DiskFreeInfo* info) override;

    // --- For the drive's open files and listings.
    HostFolders& shared() { return m_shared; }
    DriveSpace& space() { return m_space; }
    DriveAttributes& attribute_store() { return m_attributes; }
    // The DOS bits of the host entry host_name in the folder parent_fd (relative: its host
    // path below the drive folder).
    uint8_t attributes_of(int parent_fd, const std::string& host_name, const std::string& relative,
                          const struct stat& st);

  private:
    UniqueFd open_root() const;
    // The drive folder: the one kept open, or opened again when the host has removed it
    // meanwhile; none when it is missing.
    FolderFd root_folder();

    HostFolders& m_shared;
    char m_letter;
    DriveSpace m_space;
    DriveAttributes m_attributes;
    FolderFd m_root; // kept open while the host keeps it
};

} // namespace dos
