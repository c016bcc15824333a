// The steps of a script, as the parser makes them and the session carries them out. Texts are
// UTF-8 as written (escapes already resolved); the runner converts them to cp1252 when it
// compares them with the programs' texts or types them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace script {

// A control of the active window: its id, or the text it shows. A text matches with or
// without its '&' ("&Continue" or "Continue"); message-box buttons are found by their text.
struct Target {
    enum class Kind { Id, Text };
    Kind kind = Kind::Id;
    int id = 0;       // Kind::Id
    std::string text; // Kind::Text

    static Target by_id(int id) { return {Kind::Id, id, {}}; }
    static Target by_text(std::string text) { return {Kind::Text, 0, std::move(text)}; }
    bool operator==(const Target&) const = default;
};

// One key with the modifiers held while it is pressed. virtual_key uses the Windows
// virtual-key numbers (0x0D Enter, 0x41 'A', 0x70 F1, ...).
struct KeyPress {
    uint16_t virtual_key = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool operator==(const KeyPress&) const = default;
};

// Actions: what a user does.
struct Click {
    Target target;
    bool operator==(const Click&) const = default;
};
// On the list box item with that text when item is given.
struct DoubleClick {
    Target target;
    std::optional<std::string> item;
    bool operator==(const DoubleClick&) const = default;
};
struct Select {
    Target target;
    std::string item;
    bool operator==(const Select&) const = default;
};
struct Type {
    std::string text;
    bool operator==(const Type&) const = default;
};
struct Fill {
    Target target;
    std::string text;
    bool operator==(const Fill&) const = default;
};
struct Key {
    KeyPress key;
    bool operator==(const Key&) const = default;
};
// Close from the active window's system menu (Alt+F4 for a window without one).
struct Close {
    bool operator==(const Close&) const = default;
};
// A click, or a double click, at a point of the screen where no control is meant.
struct ClickAt {
    int x = 0;
    int y = 0;
    bool twice = false;
    bool operator==(const ClickAt&) const = default;
};
// The left button pressed at one point of the screen, the mouse moved to another, released.
struct Drag {
    int x = 0;
    int y = 0;
    int to_x = 0;
    int to_y = 0;
    bool operator==(const Drag&) const = default;
};
// Items chosen in turn from the active window's menu bar and the popups they open (system:
// from its system menu), each named by its text with or without its '&' and without the
// accelerator's name after the tab.
struct MenuChoice {
    std::vector<std::string> path;
    bool system = false;
    bool operator==(const MenuChoice&) const = default;
};
// program is a DOS path, short names already resolved.
struct Start {
    std::string program;
    bool operator==(const Start&) const = default;
};
// A double click on the Program Manager item with that title.
struct Open {
    std::string title;
    bool operator==(const Open&) const = default;
};
// Saved as NAME.png in the screenshots folder; name is a plain file name without ".png".
struct Screenshot {
    std::string name;
    bool operator==(const Screenshot&) const = default;
};

// Expectations: what must hold; a failed one ends the run with status 3.
struct ExpectWindow {
    std::string caption;
    bool operator==(const ExpectWindow&) const = default;
};
struct ExpectDialog {
    int resource = 0;
    bool operator==(const ExpectDialog&) const = default;
};
struct ExpectText {
    std::string text;
    bool operator==(const ExpectText&) const = default;
};
struct ExpectControl {
    Target target;
    std::string text;
    bool operator==(const ExpectControl&) const = default;
};
struct ExpectFocus {
    Target target;
    bool operator==(const ExpectFocus&) const = default;
};
struct ExpectEnabled {
    Target target;
    bool operator==(const ExpectEnabled&) const = default;
};
struct ExpectDisabled {
    Target target;
    bool operator==(const ExpectDisabled&) const = default;
};
struct ExpectEnded { // no code: any exit code
    std::optional<int> code;
    bool operator==(const ExpectEnded&) const = default;
};

using Action =
    std::variant<Click, DoubleClick, Select, Type, Fill, Key, Close, Start, Open, ClickAt, Drag,
                 MenuChoice, Screenshot, ExpectWindow, ExpectDialog, ExpectText, ExpectControl,
                 ExpectFocus, ExpectEnabled, ExpectDisabled, ExpectEnded>;

// When a step may run. A plain step waits until the session is idle; a busy one ("busy STEP")
// runs at the next moment a busy program looks for input without waiting, or at the next idle
// point, whichever comes first.
enum class Timing { Idle, Busy };

struct Step {
    std::string file; // the script it is written in, as messages name it (an included one's path)
    int line = 0;     // 1-based line in that file
    Timing timing = Timing::Idle;
    Action action;
    std::string source; // the line as written, without its comment, for messages
};

bool is_expectation(const Action& action);

} // namespace script
