// Blank volumes as DOS's FORMAT makes them: the floppy formats of 360 KB to 2.88 MB with
// their own geometry, and hard disks of any size up to 2 GB with the cluster sizes of DOS's
// table (FAT12 below 4085 clusters, FAT16 above). Hard-disk images hold one volume and no
// partition table, as mkfs.fat makes them.
#pragma once

#include "dos/fat/boot_sector.h"

#include <cstdint>
#include <optional>
#include <string>

namespace dos::fat {

enum class Medium { Floppy, HardDisk };

struct FormatRequest {
    uint64_t image_bytes = 1474560;
    Medium medium = Medium::Floppy;
    std::string label;   // up to 11 characters; none gives "NO NAME"
    uint32_t serial = 0; // DOS takes it from the date and time; the caller chooses
};

// The layout FORMAT gives such an image; nothing, with *reason, for a size it does not make
// (a floppy of no DOS format, a hard disk below 64 KB or above 2 GB) or a label that is no
// 8.3 name's characters.
std::optional<Layout> format_layout(const FormatRequest& request, std::string* reason);

// Makes the file open on fd a blank volume of that layout, image_bytes long: boot sector,
// empty FATs, an empty root directory (with the label's entry when there is one), zeros for
// the rest. False, with *reason, when refused or when the host will not write the file.
bool format_image(int fd, const FormatRequest& request, std::string* reason);

} // namespace dos::fat
