// What a script compiles to, before it is laid out as a blob.
#pragma once

#include "rc/format/resource_id.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace rc::compiler {

struct CompiledResource {
    ResourceId type;
    ResourceId name;
    std::vector<uint8_t> data;
    std::string file;
    int line = 0;
};

struct CompiledString {
    std::string text; // cp1252
    std::string file;
    int line = 0;
};

struct ResourceSet {
    std::vector<CompiledResource> resources;
    std::map<uint16_t, CompiledString> strings;
    // The icon and data files read, for the depfile.
    std::vector<std::filesystem::path> data_files;

    // The blob: the resources in script order, then the string blocks by number.
    std::vector<uint8_t> to_blob() const;
};

} // namespace rc::compiler
