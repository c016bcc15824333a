// Drives as FAT disk images, on the launcher's side: a drive's content as the programs see it
// written out as an image file (`quillex machine image`), and the images of a fresh machine.
#pragma once

#include "base/machine_config.h"

#include <cstdint>
#include <optional>
#include <string>

namespace launcher {

struct ImageReport {
    std::string medium;  // "a 1.44 MB floppy", "a hard disk of 2.5 MB (FAT12)"
    size_t files = 0;    // files written, folders aside
    size_t folders = 0;  // folders written, the root aside
    size_t left_out = 0; // host entries the drive shows no 8.3 entry for, left off the image
    uint64_t image_bytes = 0;
};

// How big the image is made.
struct ImageSize {
    // The image file's size; none: a floppy drive gets the smallest DOS floppy that holds the
    // drive's capacity and its content, any other drive its capacity or, without one, its
    // content and a quarter more.
    std::optional<uint64_t> image_bytes;
};

// Writes what the programs see of the drive letter of machine (folder or image, the CD
// included) into file, a new host file: every folder and file with its DOS name, date, time
// and attributes. A floppy drive gets a floppy's geometry, any other drive a hard disk's.
// False, with *error, when the drive is not there or not ready, the content does not fit, or
// the host refuses; file is then left out.
bool write_drive_image(const base::MachineConfig& machine, char letter, const std::string& file,
                       ImageSize size, ImageReport* report, std::string* error);

// Makes every image drive of the machine in dir fresh: a new image of the old one's size (a
// 1.44 MB floppy, or a 32 MB hard disk, when the old one had none DOS formats) holding what
// the drive's folder holds now, the folder a fresh machine's files were put in, which then goes.
// The machine's lock must be held.
bool refresh_image_drives(const std::string& dir, std::string* error);

} // namespace launcher
