/*
 * Finds the window handle a script's target stands for and prepares texts for comparison and
 * messages. find_control gathers the controls below a window through visible_controls, compares
 * each one's id or converted text with the target, and picks among the matches. Failure is a zero
 * handle with a message worded by describe and quoted.
 */
#include "app/script/targets.h"

#include "base/codepage.h"
#include "kernel/trace.h"
#include "user/session.h"

#include <win16/win16.h>

namespace script {

namespace {

// A control comes before its own children, and those before its next sibling; find_control relies
// on this order when several controls match.
void collect(HWND parent, std::vector<HWND>& out) {
    for (HWND child : user::child_controls(parent)) {
        out.push_back(child);
        collect(child, out);
    }
}

bool is_static(HWND hwnd) {
    std::string name = user::class_name_of(hwnd);
    // Folds ASCII letters only, so "Static" and "STATIC" both compare equal whatever the locale.
    for (char& c : name)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return name == "static";
}

} // namespace

std::string without_mnemonics(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 == text.size())
                break;
            // Steps over the mark and copies what follows unexamined, so "A&&B" gives "A&B"; a
            // single mark at the very end is dropped.
            ++i;
        }
        out += text[i];
    }
    return out;
}

std::vector<HWND> visible_controls(HWND window) {
    std::vector<HWND> out;
    if (window != 0)
        collect(window, out);
    return out;
}

std::string window_text(HWND hwnd) {
    const int length = GetWindowTextLength(hwnd);
    if (length <= 0)
        return {};
    // One byte more than the length, since GetWindowText also writes a terminating zero; its
    // return value leaves that zero out, so the resize removes it.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const int copied = GetWindowText(hwnd, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(copied < 0 ? 0 : copied));
    return codepage::cp1252_to_utf8(text);
}

bool text_names_control(std::string_view shown, std::string_view wanted) {
    return shown == wanted || without_mnemonics(shown) == wanted;
}

std::string normalise_line_ends(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only the CR of a pair is dropped; a lone CR stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return out;
}

std::string quoted(std::string_view utf8_text) {
    constexpr size_t shown = 80;
    const std::string text = normalise_line_ends(utf8_text);
    // Cut only at a character's first byte, so that the message stays valid UTF-8.
    size_t cut = shown;
    // A two-byte character at offsets 79 and 80 moves the cut from 80 to 81.
    while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        ++cut;
    if (cut >= text.size())
        return "\"" + kernel::trace_escape(text) + "\"";
    return "\"" + kernel::trace_escape(std::string_view(text).substr(0, cut)) + "...\"";
}

std::string describe(const Target& target) {
    if (target.kind == Target::Kind::Id)
        return std::to_string(target.id);
    return quoted(target.text);
}

FoundControl find_control(HWND window, const Target& target) {
    if (window == 0)
        return {0, "there is no active window"};
    std::vector<HWND> matches;
    for (HWND control : visible_controls(window)) {
        const bool match = target.kind == Target::Kind::Id
                               ? GetDlgCtrlID(control) == target.id
                               : text_names_control(window_text(control), target.text);
        if (match)
            matches.push_back(control);
    }
    if (matches.empty()) {
        return {0,
                "no control " + describe(target) + " in the window " + quoted(window_text(window))};
    }
    for (HWND control : matches)
        if (!is_static(control))
            return {control, {}};
    // Only static texts matched, and at least one did.
    return {matches.front(), {}};
}

} // namespace script
