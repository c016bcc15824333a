// A drive that is a FAT12 or FAT16 disk image in the machine folder: the image file is opened
// once, beneath the machine folder with no link followed, and the volume on it answers every
// call, so what the programs write there is what DOS tools read back from the image.
#pragma once

#include "dos/drive.h"
#include "dos/fat/fat_volume.h"
#include "dos/file_system.h"
#include "dos/host_access.h"

#include <memory>
#include <string>
#include <vector>

namespace dos {

// Where an image drive found a path: its volume path ("QLX4\PEND\ORDER1.DAT", "" for the
// root), the folder of its last component, and the entry when there is one.
struct ImagePlace final : DrivePlace {
    std::string path;
    std::string folder;
    std::optional<EntryInfo> entry;
};

class ImageDrive final : public Drive {
  public:
    // The image is config.image in the folder machine_root, reached through host; a drive
    // whose image is missing or refused is not ready, and notice() says why. write_hook sees
    // every write to the image, the mount's repairs included.
    ImageDrive(base::DriveConfig config, const HostAccess& host, const std::string& machine_root,
               char letter, ImageUse use, fat::WriteHook write_hook = {});
    ~ImageDrive() override;

    // The volume's own check at mount has already freed what a killed session left.
    void recover() override {}
    bool ready() const override { return m_volume != nullptr; }
    std::string notice() const override { return m_notice; }

    DosError locate(const std::vector<NameForm>& names, LastName last, Location* out) override;
    EntryInfo describe(const Location& at) override;
    uint8_t attributes(const Location& at) override;
    std::unique_ptr<Listing> list(const Location& at, std::string_view pattern,
                                  DosError* error) override;
    // An image has no host path below it: none.
    std::optional<std::string> host_path(const Location& at) override;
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

    // The mounted volume, for the launcher's image commands; null when not ready.
    fat::Volume* volume() { return m_volume.get(); }

  private:
    // Declared before the volume, which must end first: it writes its last files through fd.
    UniqueFd m_fd;
    std::unique_ptr<fat::Volume> m_volume;
    std::string m_notice;
    // Files a crash in the middle of replace_file left unplaced; given up, never placed.
    std::vector<fat::FileId> m_cut_short;
};

} // namespace dos
