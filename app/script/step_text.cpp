/*
 * Turns an action back into the script line that stands for it. step_line visits the variant, and
 * the lambda for the type held joins a fixed keyword with its operands: texts go through
 * script_text, controls through target_text and screen points through point_text. The busy prefix
 * goes on last, in one place for whichever step came out. No state is kept between calls.
 */
#include "app/script/step_text.h"

#include "app/script/key_names.h"

namespace script {

namespace {

// An id is written bare and a text in quotes, which keeps the id 301 apart from a control that
// shows "301".
std::string target_text(const Target& target) {
    return target.kind == Target::Kind::Id ? std::to_string(target.id) : script_text(target.text);
}

std::string point_text(int x, int y) {
    return std::to_string(x) + " " + std::to_string(y);
}

// Merges the lambdas into one overload set for std::visit; as none of them is generic, an Action
// alternative without its own lambda does not compile.
template <typename... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

} // namespace

std::string script_text(std::string_view utf8_text) {
    std::string out = "\"";
    for (char c : utf8_text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Going byte by byte is enough for UTF-8: the bytes of a multi-byte character are all
            // 0x80 or above, so none can look like a quote or a backslash.
            out += c;
        }
    }
    return out + "\"";
}

std::optional<std::string> step_line(const Action& action, Timing timing) {
    using Line = std::optional<std::string>;
    Line line = std::visit(
        Overloaded{
            [](const Click& s) -> Line { return "click " + target_text(s.target); },
            [](const DoubleClick& s) -> Line {
                return "dblclick " + target_text(s.target) +
                       (s.item ? " " + script_text(*s.item) : std::string());
            },
            [](const Select& s) -> Line {
                return "select " + target_text(s.target) + " " + script_text(s.item);
            },
            [](const Type& s) -> Line { return "type " + script_text(s.text); },
            [](const Fill& s) -> Line {
                return "fill " + target_text(s.target) + " " + script_text(s.text);
            },
            [](const Key& s) -> Line {
                // A key without a name must give nothing, not a bare "key".
                std::optional<std::string> name = key_name(s.key);
                return name ? Line("key " + *name) : std::nullopt;
            },
            [](const Close&) -> Line { return "close"; },
            [](const Start& s) -> Line { return "start " + script_text(s.program); },
            [](const Open& s) -> Line { return "open " + script_text(s.title); },
            [](const ClickAt& s) -> Line {
                // The keywords are those of Click and DoubleClick; the second number makes the
                // difference, as in "click 301" against "click 10 20".
                return (s.twice ? "dblclick " : "click ") + point_text(s.x, s.y);
            },
            [](const Drag& s) -> Line {
                return "drag " + point_text(s.x, s.y) + " " + point_text(s.to_x, s.to_y);
            },
            [](const MenuChoice& s) -> Line {
                std::string out = s.system ? "sysmenu" : "menu";
                for (const std::string& item : s.path)
                    out += " " + script_text(item);
                return out;
            },
            [](const Screenshot& s) -> Line { return "screenshot " + script_text(s.name); },
            [](const ExpectWindow& s) -> Line { return "expect window " + script_text(s.caption); },
            [](const ExpectDialog& s) -> Line {
                return "expect dialog " + std::to_string(s.resource);
            },
            [](const ExpectText& s) -> Line { return "expect text " + script_text(s.text); },
            [](const ExpectControl& s) -> Line {
                return "expect control " + target_text(s.target) + " " + script_text(s.text);
            },
            [](const ExpectFocus& s) -> Line { return "expect focus " + target_text(s.target); },
            [](const ExpectEnabled& s) -> Line {
                return "expect enabled " + target_text(s.target);
            },
            [](const ExpectDisabled& s) -> Line {
                return "expect disabled " + target_text(s.target);
            },
            [](const ExpectEnded& s) -> Line {
                // Tests whether a code is present, not its value, so a code of 0 still gives
                // "expect ended 0".
                return s.code ? "expect ended " + std::to_string(*s.code) : "expect ended";
            },
        },
        action);
    if (line && timing == Timing::Busy)
        return "busy " + *line;
    return line;
}

} // namespace script
