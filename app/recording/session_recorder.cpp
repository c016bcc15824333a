#include "app/recording/session_recorder.h"

#include "app/script/step_text.h"
#include "app/script/targets.h"
#include "base/codepage.h"
#include "shell/progman.h"
#include "user/session.h"

#include <win16/win16.h>

#include <cctype>
#include <cstdlib>

namespace launcher {

namespace {

using script::Action;
using script::Target;
using script::Timing;

// The virtual key of the minus key, which scripts name "-".
constexpr int vk_minus = 0xBD;
// A press and a release farther apart than this, on either axis, are a drag, not a click.
constexpr int drag_distance = 2;

bool class_is(HWND hwnd, std::string_view name) {
    const std::string cls = user::class_name_of(hwnd);
    if (cls.size() != name.size())
        return false;
    for (size_t i = 0; i < cls.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(cls[i])) != name[i])
            return false;
    return true;
}

bool contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

std::string text_of(HWND hwnd) {
    return script::normalise_line_ends(script::window_text(hwnd));
}

// The control of window under the point: the deepest visible one whose rectangle holds it,
// enabled, and a control of its own rather than a window of controls (a page, a group).
HWND control_at(HWND window, POINT point) {
    HWND found = 0;
    for (HWND control : script::visible_controls(window)) {
        RECT r;
        GetWindowRect(control, &r);
        if (contains(r, point) && (found == 0 || IsChild(found, control)))
            found = control;
    }
    if (found == 0 || !IsWindowEnabled(found) || !script::visible_controls(found).empty())
        return 0;
    return found;
}

// How a step names a control of window: its text as shown where no other control shows it,
// else its id where no other control has it. An edit's text is what is typed into it, so an
// edit goes by its id.
std::optional<Target> name_of(HWND window, HWND control) {
    const std::vector<HWND> controls = script::visible_controls(window);
    if (!class_is(control, "edit")) {
        const std::string shown = script::without_mnemonics(script::window_text(control));
        if (!shown.empty()) {
            int same = 0;
            for (HWND other : controls)
                same += script::text_names_control(script::window_text(other), shown) ? 1 : 0;
            if (same == 1)
                return Target::by_text(shown);
        }
    }
    const int id = GetDlgCtrlID(control);
    if (id <= 0 || id >= 0xFFFF)
        return std::nullopt;
    int same = 0;
    for (HWND other : controls)
        same += GetDlgCtrlID(other) == id ? 1 : 0;
    if (same == 1)
        return Target::by_id(id);
    return std::nullopt;
}

// The text of the list box row under a screen point, when one is.
std::optional<std::string> list_item_at(HWND list, POINT point) {
    POINT local = point;
    ScreenToClient(list, &local);
    RECT client;
    GetClientRect(list, &client);
    if (!contains(client, local))
        return std::nullopt; // its scroll bar or its border
    const LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT row = SendMessage(list, LB_GETTOPINDEX, 0, 0); row >= 0 && row < count; ++row) {
        RECT rect{};
        if (SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(row),
                        reinterpret_cast<LPARAM>(&rect)) == LB_ERR)
            return std::nullopt;
        if (rect.top >= client.bottom)
            break;
        if (!contains(rect, local))
            continue;
        const LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
        if (length < 0)
            return std::nullopt;
        std::string text(static_cast<size_t>(length) + 1, '\0');
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(row),
                    reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(length));
        return codepage::cp1252_to_utf8(text);
    }
    return std::nullopt;
}

// A menu item's label as a step names it: without its '&' and the accelerator after the tab.
std::string label_of(const user::MenuItemOnScreen& item) {
    return script::without_mnemonics(
        codepage::cp1252_to_utf8(item.text.substr(0, item.text.find('\t'))));
}

bool is_leaf(const user::MenuItemOnScreen& item) {
    return !item.popup && !item.separator && !item.system_box && !item.grayed;
}

// Whether the window is a Program Manager item, which a double click starts.
bool is_shell_item(HWND hwnd) {
    if (progman::main_window() == 0)
        return false;
    const int length = GetWindowTextLength(hwnd);
    std::string title(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    GetWindowText(hwnd, title.data(), static_cast<int>(title.size()));
    title.resize(title.find('\0'));
    return !title.empty() && progman::find_item(title) == hwnd;
}

// The character a key press types, as USER derives it when the front-end gives none.
char character_of(const user::InputEvent& e) {
    if (e.character != 0)
        return e.character;
    if (e.modifiers & (user::modifier::kControl | user::modifier::kAlt))
        return 0;
    const bool shift = e.modifiers & user::modifier::kShift;
    if (e.virtual_key >= 'A' && e.virtual_key <= 'Z')
        return static_cast<char>(shift ? e.virtual_key : e.virtual_key - 'A' + 'a');
    if (e.virtual_key >= '0' && e.virtual_key <= '9' && !shift)
        return static_cast<char>(e.virtual_key);
    if (e.virtual_key == VK_SPACE)
        return ' ';
    if (e.virtual_key == vk_minus && !shift)
        return '-';
    return 0;
}

bool types_text(const user::InputEvent& e, char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte != 0x7F &&
           !(e.modifiers & (user::modifier::kControl | user::modifier::kAlt));
}

// Keys that work inside a field's text: the caret, deleting, and the clipboard's keys.
bool edits_field(const user::InputEvent& e) {
    const bool ctrl = e.modifiers & user::modifier::kControl;
    const bool shift = e.modifiers & user::modifier::kShift;
    switch (e.virtual_key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
    case VK_BACK:
    case VK_DELETE:
        return true;
    case VK_INSERT:
        return ctrl || shift;
    case 'C':
    case 'V':
    case 'X':
    case 'Z':
        return ctrl;
    default:
        return false;
    }
}

script::KeyPress key_press(int virtual_key, uint8_t modifiers) {
    script::KeyPress key;
    key.virtual_key = static_cast<uint16_t>(virtual_key);
    key.shift = modifiers & user::modifier::kShift;
    key.ctrl = modifiers & user::modifier::kControl;
    key.alt = modifiers & user::modifier::kAlt;
    return key;
}

// A typed character outside a field: the key that types it where the language names one,
// else the character itself.
Action typed_outside_field(char c) {
    if (c >= 'a' && c <= 'z')
        return script::Key{key_press(c - 'a' + 'A', 0)};
    if (c >= 'A' && c <= 'Z')
        return script::Key{key_press(c, user::modifier::kShift)};
    if (c >= '0' && c <= '9')
        return script::Key{key_press(c, 0)};
    if (c == ' ')
        return script::Key{key_press(VK_SPACE, 0)};
    return script::Type{codepage::cp1252_to_utf8(std::string(1, c))};
}

// The same step taken twice in quick succession.
Action doubled(const Action& click, HWND under) {
    if (const auto* c = std::get_if<script::Click>(&click)) {
        if (is_shell_item(under) && c->target.kind == Target::Kind::Text)
            return script::Open{c->target.text};
        return script::DoubleClick{c->target, std::nullopt};
    }
    if (const auto* s = std::get_if<script::Select>(&click))
        return script::DoubleClick{s->target, s->item};
    if (const auto* at = std::get_if<script::ClickAt>(&click))
        return script::ClickAt{at->x, at->y, true};
    return click;
}

} // namespace

SessionRecorder::SessionRecorder(std::unique_ptr<RecordingFile> file,
                                 const std::vector<std::string>& header)
    : m_file(std::move(file)) {
    for (const std::string& line : header)
        m_file->add_line("# " + line);
}

void SessionRecorder::input_arrives(const user::InputEvent& event, user::WaitKind wait) {
    if (m_finished)
        return;
    const Timing timing = wait == user::WaitKind::Busy ? Timing::Busy : Timing::Idle;
    switch (event.kind) {
    case user::InputKind::MouseDown:
        if (event.button == user::MouseButton::Left)
            mouse_down(event, timing);
        else
            m_last_click.reset(); // a press of the other button pairs with nothing
        m_alt_alone = false;
        break;
    case user::InputKind::MouseUp:
        if (event.button == user::MouseButton::Left)
            mouse_up(event);
        break;
    case user::InputKind::KeyDown:
        key_down(event, timing);
        break;
    case user::InputKind::KeyUp:
        if (event.virtual_key == VK_MENU && m_alt_alone) {
            // Alt pressed and let go alone: the key that enters the menu bar.
            m_alt_alone = false;
            finish_edit();
            write(script::Key{key_press(VK_MENU, 0)}, timing, identity_now());
        }
        break;
    case user::InputKind::StartProgram:
        finish_edit();
        write(script::Start{codepage::cp1252_to_utf8(event.command_line)}, timing, std::nullopt);
        break;
    case user::InputKind::SystemClose:
    case user::InputKind::CloseDisplay: // without Program Manager USER takes it as Close
        finish_edit();
        write(script::Close{}, timing, identity_now());
        break;
    case user::InputKind::MouseMove:
    case user::InputKind::EndSession:
        break;
    }
}

std::optional<SessionRecorder::Identity> SessionRecorder::identity_now() {
    const HWND window = user::active_target();
    if (window == 0)
        return std::nullopt;
    if (user::is_message_box(window)) {
        const std::string message =
            script::normalise_line_ends(codepage::cp1252_to_utf8(user::message_box_text(window)));
        if (!message.empty())
            return Identity{window, script::ExpectText{message}};
    }
    if (const int resource = user::dialog_resource(window); resource != 0)
        return Identity{window, script::ExpectDialog{resource}};
    return Identity{window, script::ExpectWindow{text_of(window)}};
}

void SessionRecorder::mouse_down(const user::InputEvent& event, Timing timing) {
    Press press;
    press.point = event.point;
    press.time = event.time;
    press.timing = timing;
    press.identity = identity_now();
    const HWND active = user::active_target();

    HWND owner = 0;
    const bool menu_open = !user::open_menus(&owner).empty();
    std::optional<user::MenuItemOnScreen> bar_item;
    if (!menu_open && active != 0)
        for (const user::MenuItemOnScreen& item : user::menu_bar_items(active))
            if (contains(item.rect, event.point))
                bar_item = item;
    const RECT box = active != 0 ? user::system_menu_box(active) : RECT{};
    if (contains(box, event.point) && m_box_press &&
        pairs(m_box_press->point, m_box_press->time, event)) {
        // A double click on the system-menu box (Close) or on an icon (Restore): no menu
        // item stands for it, so it is written where it was made.
        write(script::ClickAt{m_box_press->point.x, m_box_press->point.y, true},
              m_box_press->timing, m_box_press->identity);
        m_box_press.reset();
        press.kind = Press::Kind::Paired;
        m_press = press;
        return;
    }
    m_box_press.reset();
    if (menu_open || bar_item || contains(box, event.point)) {
        // The menus decide at the release what was chosen.
        finish_edit();
        m_last_click.reset();
        press.kind = Press::Kind::Menu;
        if (bar_item && is_leaf(*bar_item) && !bar_item->system_box)
            press.bar_item = label_of(*bar_item);
        if (!menu_open && contains(box, event.point))
            m_box_press = press;
        m_press = press;
        return;
    }

    const HWND control = control_at(active, event.point);
    press.under = control != 0 ? control : WindowFromPoint(event.point);
    if (pairs_with_last_click(event, press.under)) {
        // The press that makes the last click a double click: the line is taken back.
        const WrittenClick last = *m_last_click;
        m_last_click.reset();
        if (const auto line = script::step_line(doubled(last.click, last.under), last.timing))
            m_file->replace_marked(*line);
        press.kind = Press::Kind::Paired;
        m_press = press;
        return;
    }
    const std::optional<Target> name = control != 0 ? name_of(active, control) : std::nullopt;
    if (name && class_is(control, "edit")) {
        if (!m_edit || m_edit->hwnd != control) {
            finish_edit();
            m_edit = Edit{control, *name, text_of(control), true, timing, press.identity};
        }
        m_edit->clicked = true;
        m_last_click.reset();
        press.kind = Press::Kind::Edit;
        m_press = press;
        return;
    }
    finish_edit();
    if (name && class_is(control, "listbox")) {
        if (std::optional<std::string> item = list_item_at(control, event.point))
            press.click = script::Select{*name, *item};
    } else if (name) {
        press.click = script::Click{*name};
    }
    if (!press.click)
        press.click = script::ClickAt{event.point.x, event.point.y, false};
    m_press = press;
}

void SessionRecorder::mouse_up(const user::InputEvent& event) {
    if (!m_press)
        return;
    const Press press = std::move(*m_press);
    m_press.reset();
    switch (press.kind) {
    case Press::Kind::Paired:
    case Press::Kind::Edit:
        return;
    case Press::Kind::Menu:
        if (std::optional<Action> chosen = menu_choice(event.point))
            write(*chosen, press.timing, press.identity);
        else if (press.bar_item && user::open_menus().empty())
            write(script::MenuChoice{{*press.bar_item}, false}, press.timing, press.identity);
        return;
    case Press::Kind::Click:
        break;
    }
    if (std::abs(event.point.x - press.point.x) > drag_distance ||
        std::abs(event.point.y - press.point.y) > drag_distance) {
        write(script::Drag{press.point.x, press.point.y, event.point.x, event.point.y},
              press.timing, press.identity);
        m_last_click.reset();
        return;
    }
    write(*press.click, press.timing, press.identity);
    m_last_click = WrittenClick{press.point, press.time, press.under, *press.click, press.timing};
}

// The item a release chooses in the menus open now: the selected item of each level above it,
// then the one under the pointer.
std::optional<Action> SessionRecorder::menu_choice(POINT point) const {
    const std::vector<user::MenuOnScreen> menus = user::open_menus();
    for (size_t level = 0; level < menus.size(); ++level)
        for (const user::MenuItemOnScreen& item : menus[level].items) {
            if (!contains(item.rect, point))
                continue;
            if (!is_leaf(item))
                return std::nullopt;
            script::MenuChoice choice;
            for (size_t above = 0; above < level; ++above) {
                const int selected = menus[above].selected;
                if (selected < 0)
                    return std::nullopt;
                const user::MenuItemOnScreen& open =
                    menus[above].items[static_cast<size_t>(selected)];
                if (above == 0 && open.system_box)
                    choice.system = true;
                else
                    choice.path.push_back(label_of(open));
            }
            choice.path.push_back(label_of(item));
            // A script's system menu choice names one item of its popup.
            if (choice.system && choice.path.size() != 1)
                return std::nullopt;
            return choice;
        }
    return std::nullopt;
}

bool SessionRecorder::pairs_with_last_click(const user::InputEvent& event, HWND under) const {
    return m_last_click && m_last_click->under == under &&
           pairs(m_last_click->point, m_last_click->time, event);
}

// Whether a press comes soon enough after an earlier one, and near enough, to make a double
// click with it, as USER decides.
bool SessionRecorder::pairs(POINT point, DWORD time, const user::InputEvent& event) {
    const int width = GetSystemMetrics(SM_CXDOUBLECLK);
    const int height = GetSystemMetrics(SM_CYDOUBLECLK);
    return event.time - time <= GetDoubleClickTime() &&
           std::abs(event.point.x - point.x) <= width / 2 &&
           std::abs(event.point.y - point.y) <= height / 2;
}

void SessionRecorder::key_down(const user::InputEvent& event, Timing timing) {
    if (event.virtual_key == VK_SHIFT || event.virtual_key == VK_CONTROL)
        return; // held with the key they change, and written with it
    if (event.virtual_key == VK_MENU) {
        m_alt_alone = true;
        return;
    }
    m_alt_alone = false;
    m_last_click.reset();
    m_box_press.reset();
    const char c = character_of(event);
    const bool text = types_text(event, c);
    const HWND active = user::active_target();
    const HWND focus = GetFocus();
    if ((text || edits_field(event)) && focus != 0 && class_is(focus, "edit") &&
        (focus == active || IsChild(active, focus))) {
        if (m_edit && m_edit->hwnd == focus)
            return;
        finish_edit();
        if (std::optional<Target> name = name_of(active, focus)) {
            m_edit = Edit{focus, *name, text_of(focus), false, timing, identity_now()};
            return;
        }
    }
    finish_edit();
    if (text) {
        write(typed_outside_field(c), timing, identity_now());
        return;
    }
    const script::Key key{key_press(event.virtual_key, event.modifiers)};
    if (script::step_line(key))
        write(key, timing, identity_now());
    else
        m_file->add_line("# a key that scripts have no name for was left out (virtual key " +
                         std::to_string(event.virtual_key) + ")");
}

void SessionRecorder::finish_edit() {
    if (!m_edit)
        return;
    const Edit edit = std::move(*m_edit);
    m_edit.reset();
    const std::string now = IsWindow(edit.hwnd) ? text_of(edit.hwnd) : edit.before;
    if (now != edit.before)
        write(script::Fill{edit.target, now}, edit.timing, edit.identity);
    else if (edit.clicked)
        write(script::Click{edit.target}, edit.timing, edit.identity);
}

void SessionRecorder::write(const Action& action, Timing timing,
                            const std::optional<Identity>& identity) {
    if (identity && identity != m_identity_written) {
        if (const auto line = script::step_line(identity->expectation, timing))
            m_file->add_line(*line);
        m_identity_written = identity;
    }
    if (const auto line = script::step_line(action, timing)) {
        m_file->mark();
        m_file->add_line(*line);
    }
}

void SessionRecorder::display_closed() {
    if (m_finished)
        return;
    const HWND shell = progman::main_window();
    if (shell == 0 || !IsWindowEnabled(shell))
        return; // a question of Program Manager's is up already, and a close adds none
    finish_edit();
    m_last_click.reset();
    if (user::active_target() != shell) {
        // Program Manager comes forward with a click on its caption, as a person would.
        RECT frame;
        GetWindowRect(shell, &frame);
        const POINT caption{
            static_cast<int16_t>((frame.left + frame.right) / 2),
            static_cast<int16_t>(frame.top + GetSystemMetrics(SM_CYCAPTION) / 2 + 2)};
        if (WindowFromPoint(caption) != shell) {
            m_file->add_line("# the window was closed here, with Program Manager's caption "
                             "covered: no step brings it forward");
            return;
        }
        write(script::ClickAt{caption.x, caption.y, false}, Timing::Idle, identity_now());
    }
    write(script::Close{}, Timing::Idle, Identity{shell, script::ExpectWindow{text_of(shell)}});
}

void SessionRecorder::finish(std::optional<int> exit_code) {
    if (m_finished)
        return;
    finish_edit();
    m_finished = true;
    m_file->add_line(*script::step_line(script::ExpectEnded{exit_code}));
}

} // namespace launcher
