// What fsck.fat -n may say of an image that a crash cut: lost clusters, the first FAT ahead of
// the others, and, while a file grew in place, its chain longer than its size. Anything else
// in its report is damage no crash of the volume library may leave.
#pragma once

#include <sstream>
#include <string>

namespace fattest {

enum class Growth { None, InPlace };

// The lines of fsck.fat -n's output that a crash may not explain; empty when there are none.
inline std::string unexpected_findings(const std::string& output, Growth growth) {
    const bool growing = growth == Growth::InPlace;
    std::istringstream lines(output);
    std::string line;
    std::string unexpected;
    bool after_file_name = false;
    while (std::getline(lines, line)) {
        const bool allowed =
            line.empty() || line.rfind("fsck.fat ", 0) == 0 ||
            line == "Leaving filesystem unchanged." || line.find(" files, ") != std::string::npos ||
            line.rfind("Reclaimed ", 0) == 0 || line == "FATs differ but appear to be intact." ||
            line == "  Using first FAT." || (growing && line.rfind("/", 0) == 0) ||
            (growing && after_file_name &&
             (line.find("cluster chain length is > ") != std::string::npos ||
              line.rfind("  Truncating file to ", 0) == 0));
        after_file_name = line.rfind("/", 0) == 0 || (after_file_name && line.rfind("  ", 0) == 0);
        if (!allowed)
            unexpected += line + "\n";
    }
    return unexpected;
}

} // namespace fattest
