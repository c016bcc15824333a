// What a flow does to its machine before the run (setup) and expects of it afterwards
// (check), each a small file of one statement per line; paths are relative to the machine
// folder, with "/" ("C/WINDOWS/QLX4.INI"); texts are in double quotes with the escapes \r \n \t
// \" and \\ as in scripts, and \xHH for a byte of the machine's code page.
//
// setup:  put PATH "TEXT"       write a file (folders made as needed)
//         remove PATH           delete a file or a whole folder
//         readonly PATH         take the write permission away
//         drive LETTER "LINE"   the drive's line in machine.ini's [drives] ("floppy image A.IMG")
//         mkfs IMAGE KIB        a blank image made by mkfs.fat
//         mcopy IMAGE DOSPATH "TEXT"   a file put into an image by mcopy ("QLX4/ORDER1.DAT"),
//                               the folders on the way made by mmd
//         mmd IMAGE DOSPATH     a folder made in an image by mmd
//         image LETTER IMAGE    the drive written as an image as `quillex machine image` writes
//                               it, machine.ini switched to the image and the folder removed
// check:  exists PATH | missing PATH | folder PATH
//         same PATH OTHER       byte-identical files
//         text PATH "TEXT"      the whole file
//         contains PATH "TEXT"
//         ini PATH SECTION KEY "VALUE"   a profile value; "<none>" when the key is absent
//         groups "TEXT"         what `quillex groups` prints
//         colours PATH MIN MAX  a PNG picture (a screenshot: "../screenshots/NAME.png")
//                               holds from MIN to MAX distinct colours
//         vga-colours PATH      every colour of a PNG picture is one of the VGA's sixteen
//         fsck IMAGE            fsck.fat -n finds nothing to say about the image
//         unpack IMAGE FOLDER   the image's whole tree copied out by mcopy into FOLDER of the
//                               machine folder, for the statements after it to look at
// The image statements use dosfstools and mtools, the independent writers and readers.
#pragma once

#include <string>

namespace flows {

// Each returns an empty text on success, else what went wrong, one line per failure.
std::string apply_setup(const std::string& machine_dir, const std::string& setup_text);
std::string check_machine(const std::string& machine_dir, const std::string& check_text);

// The tools that the statements of these texts need and the host does not have, separated by
// spaces; empty when every one is there.
std::string missing_tools(const std::string& statements);

// Copies an image's whole tree out with mcopy into folder (made afresh); empty on success.
std::string unpack_image(const std::string& image, const std::string& folder);
// What fsck.fat -n says of an image, and its exit status.
struct FsckResult {
    int status = -1;
    std::string output;
};
FsckResult fsck_image(const std::string& image);

} // namespace flows
