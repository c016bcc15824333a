// A file held open on an image drive: one open file of its volume, which writes a file made
// or emptied beside its place and puts it there at close, as the folder drives do.
#pragma once

#include "dos/drive.h"
#include "dos/fat/fat_volume.h"

namespace dos {

class ImageFile final : public DriveFile {
  public:
    ImageFile(fat::Volume& volume, fat::FileId id) : m_volume(volume), m_id(id) {}
    // A file that none of the three endings reached is closed, as DOS closes it.
    ~ImageFile() override;
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    int64_t read(void* buffer, size_t count, DosError* error) override;
    int64_t write(const void* buffer, size_t count, DosError* error) override;
    int64_t seek(int64_t offset, SeekOrigin origin, DosError* error) override;
    int64_t length(DosError* error) override;
    bool close() override;
    bool discard() override;
    // The volume has no unplaced state to leave a file in: a file still beside its place is
    // given up, which leaves the old file (or none), as a host that refused to place it would.
    void abandon() override;

  private:
    fat::Volume& m_volume;
    fat::FileId m_id; // 0 once ended
};

} // namespace dos
