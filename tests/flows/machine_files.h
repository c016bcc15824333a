// What a flow does to its machine before the run (setup) and expects of it afterwards
// (check), each a small file of one statement per line; paths are relative to the machine
// folder, with "/" ("C/WINDOWS/QLX4.INI"); texts are in double quotes with the escapes \r \n \t
// \" and \\ as in scripts, and \xHH for a byte of the machine's code page.
//
// setup:  put PATH "TEXT"       write a file (folders made as needed)
//         remove PATH           delete a file or a whole folder
//         readonly PATH         take the write permission away
// check:  exists PATH | missing PATH | folder PATH
//         same PATH OTHER       byte-identical files
//         text PATH "TEXT"      the whole file
//         contains PATH "TEXT"
//         ini PATH SECTION KEY "VALUE"   a profile value; "<none>" when the key is absent
//         groups "TEXT"         what `quillex groups` prints
//         colours PATH MIN MAX  a PNG picture (a screenshot: "../screenshots/NAME.png")
//                               holds from MIN to MAX distinct colours
//         vga-colours PATH      every colour of a PNG picture is one of the VGA's sixteen
#pragma once

#include <string>

namespace flows {

// Each returns an empty text on success, else what went wrong, one line per failure.
std::string apply_setup(const std::string& machine_dir, const std::string& setup_text);
std::string check_machine(const std::string& machine_dir, const std::string& check_text);

} // namespace flows
