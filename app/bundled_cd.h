// The bundled CD image: the files of cd/, linked into the launcher at build time, that every
// new machine receives as its drive D:.
#pragma once

#include <span>
#include <string_view>

namespace launcher {

struct BundledFile {
    std::string_view path; // relative to the CD root, '/' separators, case as stored
    std::span<const unsigned char> data;
};

// Every file of the image, in the byte order of their paths.
std::span<const BundledFile> bundled_cd();

} // namespace launcher
