// The include arrows between the tree's parts: which part may include the headers of which.
// The build keeps most of them (cmake/Layers.cmake); this reads every include line so that
// none is missed, and says where one points the wrong way.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace layers {

struct Finding {
    std::string file; // relative to the source root, with forward slashes
    int line = 0;     // 0 when the finding is about no line of the file
    std::string message;
};

// A single include that crosses an arrow for a while, with the reason.
struct Exception {
    std::string file;    // the including file, relative to the source root
    std::string include; // as written
    std::string why;
};

// The exceptions the tree has today. Each one that is no longer needed is reported, so that
// the list only ever shrinks.
const std::vector<Exception>& current_exceptions();

// Every #include of every .cpp and .h file of the tree's parts (tests aside), checked against
// the arrows; nothing when all hold.
std::vector<Finding> check_includes(const std::filesystem::path& source_root,
                                    const std::vector<Exception>& exceptions);

std::string to_string(const Finding& finding);

} // namespace layers
