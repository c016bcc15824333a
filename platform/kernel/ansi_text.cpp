#include "kernel/ansi_text.h"

namespace kernel {

char ansi_upper(char c) {
    auto b = static_cast<unsigned char>(c);
    if (b >= 'a' && b <= 'z')
        return static_cast<char>(b - 0x20);
    // Accented small letters sit 0x20 above their capitals, except the division sign and
    // y with diaeresis; s, oe and z with caron pair up 0x10 apart.
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7)
        return static_cast<char>(b - 0x20);
    switch (b) {
    case 0x9A:
        return static_cast<char>(0x8A);
    case 0x9C:
        return static_cast<char>(0x8C);
    case 0x9E:
        return static_cast<char>(0x8E);
    case 0xFF:
        return static_cast<char>(0x9F);
    default:
        return c;
    }
}

std::string ansi_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = ansi_upper(c);
    return out;
}

int ansi_compare_nocase(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(ansi_upper(a[i]));
        auto y = static_cast<unsigned char>(ansi_upper(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool ansi_equal_nocase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ansi_compare_nocase(a, b) == 0;
}

} // namespace kernel
