/*
 * Answers whether an expect step holds in the session as it stands: an empty string means yes, any
 * other text is the reason why not. check_expectation tells the kinds of step apart. Apart from
 * expect ended they start from the active window, and those about one control go through
 * with_control, which finds it and hands it to a small check. The helpers follow the same
 * convention, so a reason found deep down is passed up unchanged. ProgramState is only read here;
 * the caller must have set exit_code and session_over before asking.
 */
#include "app/script/expectations.h"

#include "app/script/targets.h"
#include "base/codepage.h"
#include "kernel/trace.h"
#include "user/session.h"

#include <win16/win16.h>

namespace script {

namespace {

// The texts a user reads in a window: its caption, the message-box text, every control's.
std::vector<std::string> texts_of(HWND window) {
    std::vector<std::string> texts{window_text(window)};
    if (user::is_message_box(window))
        texts.push_back(codepage::cp1252_to_utf8(user::message_box_text(window)));
    for (HWND control : visible_controls(window))
        texts.push_back(window_text(control));
    return texts;
}

// The wanted text may be a part of the shown one: "saved" is found in "File saved." Line ends are
// normalised first because a script's escapes write a line break as \n alone. An empty wanted text
// is found in any text. When the plain search fails, text_names_control has the last word.
bool shows(const std::string& shown, const std::string& wanted) {
    const std::string text = normalise_line_ends(shown);
    if (text.find(wanted) != std::string::npos)
        return true;
    return text_names_control(text, wanted);
}

std::string window_has_ended(const ProgramState& program) {
    return program.exit_code
               ? "the program has ended (exit code " + std::to_string(*program.exit_code) + ")"
               : std::string();
}

// Empty means there is a window to look at. Without one, an ended program is the better
// explanation, so it is reported ahead of the plain lack of a window.
std::string about_window(HWND window, const ProgramState& program) {
    if (window != 0)
        return {};
    std::string ended = window_has_ended(program);
    return ended.empty() ? "there is no active window" : ended;
}

// Runs check on the target's control only after a window and the control were found, so check
// never receives a null handle. It must return a std::string, empty when satisfied.
template <typename Check>
std::string with_control(const Target& target, const ProgramState& program, Check check) {
    const HWND window = user::active_target();
    if (std::string none = about_window(window, program); !none.empty())
        return none;
    FoundControl found = find_control(window, target);
    if (found.hwnd == 0)
        return found.error;
    return check(found.hwnd);
}

std::string check_ended(const ExpectEnded& step, const ProgramState& program) {
    // A session that ended under a running program counts as ended but leaves no code, so a plain
    // expect ended holds while expect ended 0 fails.
    if (!program.exit_code && program.session_over)
        return step.code ? "the program left no exit code: the session ended while it ran"
                         : std::string();
    if (!program.exit_code) {
        const HWND window = user::active_target();
        return "the program has not ended: it waits for input" +
               (window ? " in the window " + quoted(window_text(window)) : std::string());
    }
    if (step.code && *step.code != *program.exit_code)
        return "the program ended with exit code " + std::to_string(*program.exit_code) + ", not " +
               std::to_string(*step.code);
    return {};
}

} // namespace

std::string check_expectation(const Action& expectation, const ProgramState& program) {
    // This comes before the window lookup because an ended program may have no window left, which
    // the other kinds treat as a failure.
    if (auto* step = std::get_if<ExpectEnded>(&expectation))
        return check_ended(*step, program);
    const HWND window = user::active_target();
    if (auto* step = std::get_if<ExpectWindow>(&expectation)) {
        if (std::string none = about_window(window, program); !none.empty())
            return none;
        const std::string caption = window_text(window);
        return caption == step->caption ? std::string() : "the active window is " + quoted(caption);
    }
    if (auto* step = std::get_if<ExpectDialog>(&expectation)) {
        if (std::string none = about_window(window, program); !none.empty())
            return none;
        // Zero stands for a window made from no dialog resource, so expect dialog 0 holds for such
        // a window.
        const int resource = user::dialog_resource(window);
        if (resource == step->resource)
            return {};
        return "the active window " + quoted(window_text(window)) +
               (resource ? " was made from dialog " + std::to_string(resource)
                         : std::string(" was made from no dialog resource"));
    }
    if (auto* step = std::get_if<ExpectText>(&expectation)) {
        if (std::string none = about_window(window, program); !none.empty())
            return none;
        for (const std::string& text : texts_of(window))
            if (shows(text, step->text))
                return {};
        return "the window " + quoted(window_text(window)) + " shows no such text";
    }
    if (auto* step = std::get_if<ExpectControl>(&expectation))
        return with_control(step->target, program, [&](HWND control) {
            // Unlike expect text, this compares the whole text, not a part of it.
            const std::string text = normalise_line_ends(window_text(control));
            return text == step->text ? std::string() : "its text is " + quoted(text);
        });
    if (auto* step = std::get_if<ExpectFocus>(&expectation))
        return with_control(step->target, program, [](HWND control) {
            const HWND focus = GetFocus();
            // The returns in this lambda spell out std::string because its return type is deduced
            // and must be the same on each path.
            if (focus == control)
                return std::string();
            if (focus == 0)
                return std::string("no window has the focus");
            return "the focus is on " +
                   kernel::trace_escape(codepage::cp1252_to_utf8(user::class_name_of(focus))) +
                   " " + std::to_string(GetDlgCtrlID(focus)) + " " + quoted(window_text(focus));
        });
    if (auto* step = std::get_if<ExpectEnabled>(&expectation))
        return with_control(step->target, program, [](HWND control) {
            return IsWindowEnabled(control) ? std::string() : std::string("it is disabled");
        });
    if (auto* step = std::get_if<ExpectDisabled>(&expectation))
        return with_control(step->target, program, [](HWND control) {
            return IsWindowEnabled(control) ? std::string("it is enabled") : std::string();
        });
    return "this step is no expectation";
}

} // namespace script
