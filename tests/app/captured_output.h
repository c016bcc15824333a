// What a launcher call printed, caught in temporary files, and host files read whole.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace apptest {

struct Outcome {
    int status = 0;
    std::string out;
    std::string err;
};

// Everything written to a temporary file so far; the file is closed.
inline std::string read_and_close(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    std::fclose(file);
    return text;
}

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Where the text holds what a terminal takes as a command rather than text: a control character
// other than the line end, DEL, or a C1 control in UTF-8 ("byte 0x1b at offset 12"); empty
// when nowhere.
inline std::string raw_control_in(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
        const bool c1 = c == 0xC2 && next >= 0x80 && next < 0xA0;
        if ((c < 0x20 && c != '\n') || c == 0x7F || c1)
            return "byte 0x" + std::string(1, "0123456789abcdef"[(c1 ? next : c) >> 4]) +
                   "0123456789abcdef"[(c1 ? next : c) & 0xF] + " at offset " + std::to_string(i);
    }
    return {};
}

} // namespace apptest
