#include "display/browser_input.h"

#include "base/codepage.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <variant>

namespace display {

namespace {

// The numbers after the line's word; nothing when one is not a number or there are more
// or fewer than wanted.
std::optional<std::vector<long>> numbers(std::string_view rest, size_t wanted) {
    std::vector<long> values;
    while (!rest.empty()) {
        while (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
        if (rest.empty())
            break;
        long value = 0;
        auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
        if (ec != std::errc{} || (end != rest.data() + rest.size() && *end != ' '))
            return std::nullopt;
        values.push_back(value);
        rest.remove_prefix(static_cast<size_t>(end - rest.data()));
    }
    if (values.size() != wanted)
        return std::nullopt;
    return values;
}

uint8_t modifiers_of(long mods) {
    return static_cast<uint8_t>(
        mods & (user::modifier::kShift | user::modifier::kControl | user::modifier::kAlt));
}

// The cp1252 byte of a typed character: 0 for none typed, nothing for one cp1252 lacks.
std::optional<char> cp1252_of(long code_point) {
    if (code_point == 0)
        return '\0';
    if (code_point < 0 || code_point > 0x10FFFF)
        return std::nullopt;
    auto byte = codepage::from_unicode(static_cast<char32_t>(code_point));
    if (!byte)
        return std::nullopt;
    return static_cast<char>(*byte);
}

// A line that does not parse, or a character that cannot be typed.
enum class Refused { Malformed, Untypable };

// A press or release names its button and its time; a move neither.
struct MouseWord {
    std::string_view word;
    user::InputKind kind;
    bool has_button;
};

constexpr MouseWord kMouseWords[] = {
    {"move", user::InputKind::MouseMove, false},
    {"down", user::InputKind::MouseDown, true},
    {"up", user::InputKind::MouseUp, true},
};

std::variant<user::InputEvent, Refused> parse_line(std::string_view line, int width, int height) {
    const size_t space = line.find(' ');
    const std::string_view word = line.substr(0, space);
    const std::string_view rest = space == std::string_view::npos ? "" : line.substr(space);
    for (const MouseWord& mouse : kMouseWords) {
        if (word != mouse.word)
            continue;
        auto v = numbers(rest, mouse.has_button ? 5 : 3);
        if (!v)
            return Refused::Malformed;
        const POINT point{static_cast<int16_t>(std::clamp<long>((*v)[0], 0, width - 1)),
                          static_cast<int16_t>(std::clamp<long>((*v)[1], 0, height - 1))};
        auto event =
            user::mouse_event(mouse.kind, point, modifiers_of((*v)[mouse.has_button ? 3 : 2]));
        if (mouse.has_button) {
            if ((*v)[2] != 0 && (*v)[2] != 2)
                return Refused::Malformed;
            event.button = (*v)[2] == 2 ? user::MouseButton::Right : user::MouseButton::Left;
            // The page's clock counts from its load; only differences matter, so it may wrap.
            event.time = static_cast<DWORD>(static_cast<unsigned long>((*v)[4]));
        }
        return event;
    }
    if (word == "keydown" || word == "keyup") {
        const bool down = word == "keydown";
        auto v = numbers(rest, down ? 3 : 2);
        if (!v || (*v)[0] < 0 || (*v)[0] > 0xFE)
            return Refused::Malformed;
        const std::optional<char> character = down ? cp1252_of((*v)[2]) : '\0';
        // Windows has no key for it either: the press is not delivered at all, rather than
        // delivered as the key's own letter.
        if (!character)
            return Refused::Untypable;
        // A key without a virtual key of its own counts only for the character it types.
        if ((*v)[0] == 0 && *character == 0)
            return Refused::Malformed;
        return user::key_event(down ? user::InputKind::KeyDown : user::InputKind::KeyUp,
                               static_cast<int>((*v)[0]), modifiers_of((*v)[1]), *character);
    }
    return Refused::Malformed;
}

} // namespace

PageInput parse_browser_input(std::string_view body, int width, int height) {
    PageInput input;
    while (!body.empty()) {
        size_t end = body.find('\n');
        std::string_view line = body.substr(0, end);
        body.remove_prefix(end == std::string_view::npos ? body.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        auto parsed = parse_line(line, width, height);
        if (auto* event = std::get_if<user::InputEvent>(&parsed))
            input.events.push_back(*event);
        else if (std::get<Refused>(parsed) == Refused::Untypable)
            ++input.dropped_characters;
    }
    return input;
}

} // namespace display
