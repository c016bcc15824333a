/*
 * Judges and converts single path components by the DOS rules, keeping no state between calls.
 * normalise_name() yields the name to try and the name to show; for long names it asks
 * is_short_name(), which calls it back with long names off, so the recursion ends after one step.
 * Searches use matches_pattern(), which lays pattern and name out as 11 fixed characters and
 * compares them place by place. Case folding touches a to z alone, so accented cp1252 letters must
 * match exactly.
 */
#include "dos/dos_name.h"

#include <array>

namespace dos {

namespace {

constexpr std::string_view short_name_invalid = "\"*+,/:;<=>?\\[]| ";
// Long names may hold what the 8.3 list also refuses: plus, comma, semicolon, equals, square
// brackets and the blank.
constexpr std::string_view long_name_invalid = "\"*/:<>?\\|";

bool is_control(char c) {
    // Without the cast, cp1252 characters from 0x80 up would be negative where char is signed and
    // count as control characters.
    return static_cast<unsigned char>(c) < 0x20;
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

bool is_wildcard(char c) {
    return c == '*' || c == '?';
}

// The 11 characters of a name as a directory entry holds it: base padded to 8, extension to 3.
std::array<char, 11> directory_form(std::string_view name, bool pattern) {
    std::array<char, 11> form;
    form.fill(' ');
    if (name == "." || name == "..") {
        // Split at the first dot, these two names would have an empty base, so their dots go
        // straight into the base field.
        for (size_t i = 0; i < name.size(); ++i)
            form[i] = '.';
        return form;
    }
    size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view ext =
        dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    auto fill = [&](std::string_view field, size_t start, size_t width) {
        for (size_t i = 0; i < width && i < field.size(); ++i) {
            if (pattern && field[i] == '*') {
                for (size_t j = i; j < width; ++j)
                    form[start + j] = '?';
                return;
            }
            form[start + i] = upper(field[i]);
        }
    };
    fill(base, 0, 8);
    fill(ext, 8, 3);
    return form;
}

} // namespace

Device device_of(std::string_view component) {
    std::string_view base = component.substr(0, component.find('.'));
    // "NUL .TXT" leaves the base "NUL " here, which still names the device.
    while (!base.empty() && base.back() == ' ')
        base.remove_suffix(1);
    // Every component of every path is asked this: most names are told apart by their length
    // and their first letter.
    if (base.size() != 3 && base.size() != 4 && base.size() != 6)
        return Device::None;
    // front() relies on the length check above having ruled out an empty base. A device added to
    // the list below must also pass both of these filters.
    if (std::string_view("ACLNP").find(upper(base.front())) == std::string_view::npos)
        return Device::None;
    if (equal_ignoring_case(base, "NUL"))
        return Device::Nul;
    static constexpr std::array<std::string_view, 11> others = {
        "CON", "PRN", "AUX", "CLOCK$", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3"};
    for (auto name : others)
        if (equal_ignoring_case(base, name))
            return Device::Other;
    return Device::None;
}

std::optional<NameForm> normalise_name(std::string_view component, bool long_names,
                                       Wildcards wildcards) {
    if (component.empty() || component == "." || component == "..")
        return std::nullopt;
    bool allow_wild = wildcards == Wildcards::Allowed;
    if (long_names) {
        // Trailing dots and spaces never belong to a long name.
        while (!component.empty() && (component.back() == '.' || component.back() == ' '))
            component.remove_suffix(1);
        if (component.empty() || component.size() > 255)
            return std::nullopt;
        for (char c : component) {
            if (is_control(c) || (long_name_invalid.find(c) != std::string_view::npos &&
                                  !(allow_wild && is_wildcard(c))))
                return std::nullopt;
        }
        NameForm form{std::string(component), std::string(component)};
        // "readme.txt" is shown as "README.TXT", while "My File.txt" does not fit 8.3 and keeps
        // its case in both fields.
        if (is_short_name(component))
            form.dos = upper_ascii(component);
        return form;
    }
    size_t dot = component.find('.');
    std::string_view base = component.substr(0, dot);
    std::string_view ext;
    if (dot != std::string_view::npos) {
        ext = component.substr(dot + 1);
        if (ext.find('.') != std::string_view::npos)
            return std::nullopt;
    }
    // DOS pads the two parts of a name with blanks, so blanks at their ends are no part of it.
    auto drop_trailing_blanks = [](std::string_view& part) {
        while (!part.empty() && part.back() == ' ')
            part.remove_suffix(1);
    };
    drop_trailing_blanks(base);
    drop_trailing_blanks(ext);
    // A name such as ".txt" has only an extension and is refused.
    if (base.empty())
        return std::nullopt;
    for (std::string_view part : {base, ext}) {
        for (char c : part) {
            if (is_control(c) || (short_name_invalid.find(c) != std::string_view::npos &&
                                  !(allow_wild && is_wildcard(c))))
                return std::nullopt;
        }
    }
    // The cut comes after the character check, so an invalid character beyond the eighth place
    // still refuses the name. "longfilename.text" becomes "longfile.tex".
    std::string typed(base.substr(0, 8));
    if (!ext.empty()) {
        typed += '.';
        typed += ext.substr(0, 3);
    }
    return NameForm{typed, upper_ascii(typed)};
}

bool is_short_name(std::string_view name) {
    auto form = normalise_name(name, false);
    // Any cutting or dropped blank or dot makes the normalised form differ from the name:
    // "longfilename" comes back as "longfile" and fails the comparison.
    return form && equal_ignoring_case(form->typed, name);
}

bool is_unreachable_name(std::string_view name) {
    for (char c : name)
        if (is_control(c) || long_name_invalid.find(c) != std::string_view::npos)
            return true;
    return false;
}

std::string upper_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = upper(c);
    return out;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

bool matches_pattern(std::string_view pattern, std::string_view name) {
    auto want = directory_form(pattern, true);
    auto have = directory_form(name, false);
    // A question mark also matches the blank padding, so "A?" finds "A" as well as "AB".
    for (size_t i = 0; i < want.size(); ++i)
        if (want[i] != '?' && want[i] != have[i])
            return false;
    return true;
}

} // namespace dos
