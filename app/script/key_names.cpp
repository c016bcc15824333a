/*
 * Turns a key's written name into a KeyPress: a virtual-key number plus shift, ctrl and alt flags.
 * parse_key strips the modifiers from the left, one per plus sign, and key_number looks up what is
 * left. An unknown part anywhere makes the whole name fail with nullopt, so a caller never sees a
 * half-read key.
 */
#include "app/script/key_names.h"

#include <array>
#include <cctype>
#include <string>

namespace script {

namespace {

struct NamedKey {
    std::string_view name; // lower case
    uint16_t virtual_key;
};

// Windows virtual-key numbers of the named keys; letters and digits are their ASCII capitals.
constexpr std::array named_keys{
    NamedKey{"backspace", 0x08}, NamedKey{"tab", 0x09},    NamedKey{"enter", 0x0D},
    NamedKey{"escape", 0x1B},    NamedKey{"space", 0x20},  NamedKey{"pageup", 0x21},
    NamedKey{"pagedown", 0x22},  NamedKey{"end", 0x23},    NamedKey{"home", 0x24},
    NamedKey{"left", 0x25},      NamedKey{"up", 0x26},     NamedKey{"right", 0x27},
    NamedKey{"down", 0x28},      NamedKey{"insert", 0x2D}, NamedKey{"delete", 0x2E},
    NamedKey{"alt", 0x12},       NamedKey{"-", 0xBD},
};

constexpr uint16_t vk_f1 = 0x70;

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
// above 127 have where char is signed.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A single letter or digit is settled first, so "f" is the letter F (0x46) and not an unfinished
// function key.
std::optional<uint16_t> key_number(std::string_view name) {
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return static_cast<uint16_t>(std::toupper(static_cast<unsigned char>(name[0])));
    std::string key = lower(name);
    for (const auto& entry : named_keys)
        if (key == entry.name)
            return entry.virtual_key;
    // The first digit may not be 0, which rules out "f0" and "f01". F1 to F12 have consecutive
    // numbers: "F10" gives 0x70 + 10 - 1 = 0x79, while "f13" passes the digit loop but fails the
    // range test.
    if (key.size() >= 2 && key.size() <= 3 && key[0] == 'f' && key[1] != '0') {
        int number = 0;
        for (size_t i = 1; i < key.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(key[i])))
                return std::nullopt;
            number = number * 10 + (key[i] - '0');
        }
        if (number >= 1 && number <= 12)
            return static_cast<uint16_t>(vk_f1 + number - 1);
    }
    return std::nullopt;
}

} // namespace

std::optional<KeyPress> parse_key(std::string_view name) {
    KeyPress press;
    // Every part but the last is a modifier; "Ctrl+" alone leaves an empty key and fails.
    for (auto plus = name.find('+'); plus != std::string_view::npos; plus = name.find('+')) {
        // Modifiers may come in any order. A plus sign always ends a modifier, so "+" itself
        // cannot be named as a key: it leaves an empty modifier, which is refused.
        std::string modifier = lower(name.substr(0, plus));
        if (modifier == "shift")
            press.shift = true;
        else if (modifier == "ctrl")
            press.ctrl = true;
        else if (modifier == "alt")
            press.alt = true;
        else
            return std::nullopt;
        name.remove_prefix(plus + 1);
    }
    auto key = key_number(name);
    if (!key)
        return std::nullopt;
    press.virtual_key = *key;
    return press;
}

} // namespace script
