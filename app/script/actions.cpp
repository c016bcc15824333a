#include "app/script/actions.h"

#include "kernel/program_file.h"

#include "app/script/targets.h"
#include "base/codepage.h"
#include "shell/progman.h"
#include "user/session.h"

#include <win16/win16.h>

namespace script {

namespace {

using user::InputEvent;
using user::InputKind;

uint8_t modifiers_of(const KeyPress& key) {
    return static_cast<uint8_t>((key.shift ? user::modifier::kShift : 0) |
                                (key.ctrl ? user::modifier::kControl : 0) |
                                (key.alt ? user::modifier::kAlt : 0));
}

// The minus key's virtual key, which scripts name "-".
constexpr int vk_minus = 0xBD;

// A person's pace, in milliseconds before each event: a press comes well after whatever came
// before it, so that two clicks never pair into a double click, and the second press of a
// double click follows its first within the double-click time.
constexpr DWORD kBeforePress = 1000;
constexpr DWORD kBeforeSecondPress = 100;
constexpr DWORD kBeforeOther = 10;

void add(std::vector<InputEvent>& out, InputEvent e, DWORD delay) {
    e.time = (out.empty() ? 0 : out.back().time) + delay;
    out.push_back(e);
}

void press_key(std::vector<InputEvent>& out, int vk, uint8_t modifiers, char character = 0) {
    add(out, user::key_event(InputKind::KeyDown, vk, modifiers, character), kBeforeOther);
    add(out, user::key_event(InputKind::KeyUp, vk, modifiers, character), kBeforeOther);
}

void click_at(std::vector<InputEvent>& out, POINT point, DWORD before = kBeforePress) {
    add(out, user::mouse_event(InputKind::MouseDown, point), before);
    add(out, user::mouse_event(InputKind::MouseUp, point), kBeforeOther);
}

// Two quick clicks on one spot, which USER takes for a double click.
void double_click_at(std::vector<InputEvent>& out, POINT point) {
    click_at(out, point);
    click_at(out, point, kBeforeSecondPress);
}

PlannedInput failed(std::string error) {
    PlannedInput planned;
    planned.error = std::move(error);
    return planned;
}

bool class_is(HWND hwnd, std::string_view name) {
    std::string cls = user::class_name_of(hwnd);
    if (cls.size() != name.size())
        return false;
    for (size_t i = 0; i < cls.size(); ++i) {
        char c = cls[i] >= 'A' && cls[i] <= 'Z' ? static_cast<char>(cls[i] - 'A' + 'a') : cls[i];
        if (c != name[i])
            return false;
    }
    return true;
}

bool on_screen(POINT point) {
    return point.x >= 0 && point.y >= 0 && point.x < GetSystemMetrics(SM_CXSCREEN) &&
           point.y < GetSystemMetrics(SM_CYSCREEN);
}

// The control a step acts on: found, and in a state where a user could operate it.
FoundControl operable(const Target& target) {
    FoundControl found = find_control(user::active_target(), target);
    if (found.hwnd == 0)
        return found;
    if (!IsWindowEnabled(found.hwnd))
        return {0, "the control " + describe(target) + " is disabled"};
    if (!on_screen(user::window_center(found.hwnd)))
        return {0, "the control " + describe(target) + " lies off the screen"};
    return found;
}

std::optional<std::string> to_cp1252(const std::string& text) {
    return codepage::utf8_to_cp1252(text);
}

// The row of a list box item: the exact text first, then the list's own case-blind search.
LRESULT find_item(HWND list, const std::string& item) {
    const LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT row = 0; row < count; ++row) {
        const LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
        if (length < 0 || static_cast<size_t>(length) != item.size())
            continue;
        std::string text(static_cast<size_t>(length) + 1, '\0');
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(row),
                    reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(length));
        if (text == item)
            return row;
    }
    return SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                       reinterpret_cast<LPARAM>(item.c_str()));
}

POINT client_point_to_screen(HWND hwnd, int x, int y) {
    POINT p{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    ClientToScreen(hwnd, &p);
    return p;
}

// A click on one of the list's scroll arrows, the way a user brings a row into view.
PlannedInput scroll_towards(HWND list, bool down, const std::string& item_utf8) {
    RECT client;
    GetClientRect(list, &client);
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    POINT arrow = client_point_to_screen(list, client.right + bar / 2,
                                         down ? client.bottom - 3 : client.top + 2);
    const LRESULT hit = SendMessage(
        list, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(arrow.x), static_cast<WORD>(arrow.y)));
    if (hit != HTVSCROLL)
        return failed("the item " + quoted(item_utf8) +
                      " is out of view and the list has no scroll bar");
    PlannedInput planned;
    click_at(planned.events, arrow);
    planned.again = true;
    return planned;
}

// Where a click on a list box item lands, or the scroll-arrow click that brings it nearer.
PlannedInput on_list_item(const Target& target, const std::string& item_utf8, bool twice) {
    FoundControl found = operable(target);
    if (found.hwnd == 0)
        return failed(found.error);
    const HWND list = found.hwnd;
    if (!class_is(list, "listbox"))
        return failed("the control " + describe(target) + " is not a list box");
    auto item = to_cp1252(item_utf8);
    if (!item)
        return failed("the item " + quoted(item_utf8) +
                      " has characters that the programs cannot show");
    const LRESULT row = find_item(list, *item);
    if (row == LB_ERR)
        return failed("the list box " + describe(target) + " has no item " + quoted(item_utf8));
    RECT rect{};
    if (SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(row),
                    reinterpret_cast<LPARAM>(&rect)) == LB_ERR) {
        // Without item rectangles, the rows stand at item height times their distance from the top.
        const LRESULT height = SendMessage(list, LB_GETITEMHEIGHT, 0, 0);
        const LRESULT top = SendMessage(list, LB_GETTOPINDEX, 0, 0);
        rect.top = static_cast<int16_t>(height * (row - top));
        rect.bottom = static_cast<int16_t>(rect.top + height);
        RECT client;
        GetClientRect(list, &client);
        rect.right = client.right;
    }
    RECT client;
    GetClientRect(list, &client);
    const int middle = (rect.top + rect.bottom) / 2;
    if (rect.top < client.top)
        return scroll_towards(list, false, item_utf8);
    if (middle >= client.bottom)
        return scroll_towards(list, true, item_utf8);
    const POINT point = client_point_to_screen(list, (rect.left + rect.right) / 2, middle);
    PlannedInput planned;
    if (twice)
        double_click_at(planned.events, point);
    else
        click_at(planned.events, point);
    return planned;
}

PlannedInput click(const Target& target, bool twice) {
    FoundControl found = operable(target);
    if (found.hwnd == 0)
        return failed(found.error);
    PlannedInput planned;
    const POINT centre = user::window_center(found.hwnd);
    if (twice)
        double_click_at(planned.events, centre);
    else
        click_at(planned.events, centre);
    return planned;
}

// Focus the edit by clicking it, select all its text from the keyboard, then type: typing
// replaces a selection, and Delete clears it when there is nothing to type.
PlannedInput fill(const Fill& step) {
    FoundControl found = operable(step.target);
    if (found.hwnd == 0)
        return failed(found.error);
    if (!class_is(found.hwnd, "edit"))
        return failed("the control " + describe(step.target) + " is not an edit control");
    auto text = to_cp1252(step.text);
    if (!text)
        return failed("the text " + quoted(step.text) +
                      " has characters that the programs cannot show");
    PlannedInput planned;
    click_at(planned.events, user::window_center(found.hwnd));
    const bool multiline = (GetWindowLong(found.hwnd, GWL_STYLE) & ES_MULTILINE) != 0;
    const uint8_t ctrl = multiline ? user::modifier::kControl : 0;
    press_key(planned.events, VK_HOME, ctrl);
    press_key(planned.events, VK_END, static_cast<uint8_t>(ctrl | user::modifier::kShift));
    if (text->empty())
        press_key(planned.events, VK_DELETE, 0);
    for (const InputEvent& e : typing(*text))
        add(planned.events, e, kBeforeOther);
    return planned;
}

// A double click on the Program Manager item, after a click on Program Manager's caption when
// another window stands over the item: what a user does to start it.
PlannedInput open_item(const Open& step) {
    const HWND shell = progman::main_window();
    if (shell == 0)
        return failed("Program Manager is not running in this session, so there is no item to "
                      "open");
    auto title = to_cp1252(step.title);
    const HWND item = title ? progman::find_item(*title) : 0;
    if (item == 0)
        return failed("Program Manager has no item " + quoted(step.title));
    if (!IsWindowVisible(item))
        return failed("the item " + quoted(step.title) + " is in a group that is not open");
    PlannedInput planned;
    const POINT centre = user::window_center(item);
    if (WindowFromPoint(centre) == item) {
        double_click_at(planned.events, centre);
        return planned;
    }
    RECT frame;
    GetWindowRect(shell, &frame);
    const POINT caption{static_cast<int16_t>((frame.left + frame.right) / 2),
                        static_cast<int16_t>(frame.top + GetSystemMetrics(SM_CYCAPTION) / 2 + 2)};
    if (GetActiveWindow() == shell || WindowFromPoint(caption) != shell)
        return failed("the item " + quoted(step.title) + " is covered by another window");
    click_at(planned.events, caption);
    planned.again = true;
    return planned;
}

PlannedInput click_at_point(const ClickAt& step) {
    const POINT point{static_cast<int16_t>(step.x), static_cast<int16_t>(step.y)};
    if (!on_screen(point))
        return failed("the point " + std::to_string(step.x) + "," + std::to_string(step.y) +
                      " lies off the screen");
    PlannedInput planned;
    if (step.twice)
        double_click_at(planned.events, point);
    else
        click_at(planned.events, point);
    return planned;
}

// Pressed, moved there in a few steps as a hand moves, released.
PlannedInput drag(const Drag& step) {
    const POINT from{static_cast<int16_t>(step.x), static_cast<int16_t>(step.y)};
    const POINT to{static_cast<int16_t>(step.to_x), static_cast<int16_t>(step.to_y)};
    for (POINT p : {from, to})
        if (!on_screen(p))
            return failed("the point " + std::to_string(p.x) + "," + std::to_string(p.y) +
                          " lies off the screen");
    constexpr int moves = 4;
    PlannedInput planned;
    add(planned.events, user::mouse_event(InputKind::MouseDown, from), kBeforePress);
    for (int i = 1; i <= moves; ++i) {
        const POINT p{static_cast<int16_t>(from.x + (to.x - from.x) * i / moves),
                      static_cast<int16_t>(from.y + (to.y - from.y) * i / moves)};
        add(planned.events, user::mouse_event(InputKind::MouseMove, p), kBeforeOther);
    }
    add(planned.events, user::mouse_event(InputKind::MouseUp, to), kBeforeOther);
    return planned;
}

POINT centre_of(const RECT& r) {
    return POINT{static_cast<int16_t>((r.left + r.right) / 2),
                 static_cast<int16_t>((r.top + r.bottom) / 2)};
}

// Whether a menu item's text is the one a step names: its label, with or without its '&',
// without the accelerator's name after the tab.
bool names_item(const user::MenuItemOnScreen& item, const std::string& wanted_utf8) {
    if (item.separator || item.system_box)
        return false;
    const std::string label = item.text.substr(0, item.text.find('\t'));
    return text_names_control(codepage::cp1252_to_utf8(label), wanted_utf8);
}

std::string item_list(const std::vector<user::MenuItemOnScreen>& items) {
    std::string out;
    for (const user::MenuItemOnScreen& item : items) {
        if (item.separator || item.system_box)
            continue;
        const std::string label = item.text.substr(0, item.text.find('\t'));
        out += (out.empty() ? "" : ", ") + quoted(codepage::cp1252_to_utf8(label));
    }
    return out.empty() ? "none" : out;
}

// A click on the item of a menu the step names, or why there is none to click.
PlannedInput click_item(const std::vector<user::MenuItemOnScreen>& items, const std::string& wanted,
                        const std::string& where, bool more) {
    for (const user::MenuItemOnScreen& item : items) {
        if (!names_item(item, wanted))
            continue;
        if (item.grayed)
            return failed("the item " + quoted(wanted) + " of " + where + " is greyed");
        PlannedInput planned;
        click_at(planned.events, centre_of(item.rect));
        planned.again = more;
        return planned;
    }
    return failed(where + " has no item " + quoted(wanted) + " (it has " + item_list(items) + ")");
}

// A user opens the menu with a click (on the bar's item, or on the system-menu box) and
// clicks down the popups to the last item; each look finds how far the menus already open
// follow the path and clicks the next item.
PlannedInput choose_from_menu(const MenuChoice& step) {
    const HWND target = user::active_target();
    if (target == 0)
        return failed("there is no active window");
    HWND owner = 0;
    const std::vector<user::MenuOnScreen> menus = user::open_menus(&owner);
    const bool open = !menus.empty() && owner == target && menus[0].bar;
    const std::string root =
        step.system ? "the active window's system menu" : "the active window's menu bar";
    // Level base + k is the popup of path[k - 1]; the system menu's popup is level 1.
    const size_t base = step.system ? 1 : 0;
    if (step.system) {
        const bool system_open = open && menus.size() > 1 && menus[0].selected >= 0 &&
                                 menus[0].items[static_cast<size_t>(menus[0].selected)].system_box;
        if (!system_open) {
            const RECT box = user::system_menu_box(target);
            if (box.right <= box.left)
                return failed("the active window has no system menu");
            PlannedInput planned;
            click_at(planned.events, centre_of(box));
            planned.again = true;
            return planned;
        }
    } else if (!open) {
        const std::vector<user::MenuItemOnScreen> bar = user::menu_bar_items(target);
        if (bar.empty())
            return failed("the active window has no menu bar");
        return click_item(bar, step.path[0], root, step.path.size() > 1);
    }
    size_t done = 0;
    while (done < step.path.size() && base + done + 1 < menus.size()) {
        const user::MenuOnScreen& level = menus[base + done];
        if (level.selected < 0 ||
            !names_item(level.items[static_cast<size_t>(level.selected)], step.path[done]))
            break;
        ++done;
    }
    if (done == step.path.size())
        return PlannedInput{}; // the last item named is the popup now open
    const std::string where = done == 0 ? root : "the popup " + quoted(step.path[done - 1]);
    return click_item(menus[base + done].items, step.path[done], where,
                      done + 1 < step.path.size());
}

// Close from the system menu; a window without one is closed from the keyboard.
PlannedInput close_window() {
    const HWND target = user::active_target();
    if (target == 0)
        return failed("there is no active window to close");
    const RECT box = user::system_menu_box(target);
    if (box.right > box.left)
        return choose_from_menu(MenuChoice{{"Close"}, true});
    PlannedInput planned;
    press_key(planned.events, VK_F4, user::modifier::kAlt);
    return planned;
}

} // namespace

std::vector<InputEvent> typing(std::string_view cp1252_text) {
    std::vector<InputEvent> out;
    for (char c : cp1252_text) {
        if (c >= 'a' && c <= 'z')
            press_key(out, c - 'a' + 'A', 0, c);
        else if (c >= 'A' && c <= 'Z')
            press_key(out, c, user::modifier::kShift, c);
        else if (c >= '0' && c <= '9')
            press_key(out, c, 0, c);
        else if (c == ' ')
            press_key(out, VK_SPACE, 0, c);
        else if (c == '\n')
            press_key(out, VK_RETURN, 0, '\r');
        else if (c == '\t')
            press_key(out, VK_TAB, 0, '\t');
        else // a key of its own on some keyboard: only the character it makes matters
            press_key(out, 0, 0, c);
    }
    return out;
}

PlannedInput plan_input(const Action& action) {
    if (auto* step = std::get_if<Click>(&action))
        return click(step->target, false);
    if (auto* step = std::get_if<DoubleClick>(&action))
        return step->item ? on_list_item(step->target, *step->item, true)
                          : click(step->target, true);
    if (auto* step = std::get_if<Select>(&action))
        return on_list_item(step->target, step->item, false);
    if (auto* step = std::get_if<Type>(&action)) {
        auto text = to_cp1252(step->text);
        if (!text)
            return failed("the text " + quoted(step->text) +
                          " has characters that the programs cannot show");
        PlannedInput planned;
        planned.events = typing(*text);
        return planned;
    }
    if (auto* step = std::get_if<Fill>(&action))
        return fill(*step);
    if (auto* step = std::get_if<Key>(&action)) {
        PlannedInput planned;
        // Alt alone is held while it goes down, as the keyboard reports it, and let go.
        if (step->key.virtual_key == VK_MENU) {
            const uint8_t held = modifiers_of(step->key) | user::modifier::kAlt;
            add(planned.events, user::key_event(InputKind::KeyDown, VK_MENU, held), kBeforeOther);
            add(planned.events,
                user::key_event(InputKind::KeyUp, VK_MENU,
                                static_cast<uint8_t>(held & ~user::modifier::kAlt)),
                kBeforeOther);
            return planned;
        }
        press_key(planned.events, step->key.virtual_key, modifiers_of(step->key),
                  step->key.virtual_key == vk_minus ? '-' : 0);
        return planned;
    }
    if (std::holds_alternative<Close>(action))
        return close_window();
    if (auto* step = std::get_if<ClickAt>(&action))
        return click_at_point(*step);
    if (auto* step = std::get_if<Drag>(&action))
        return drag(*step);
    if (auto* step = std::get_if<MenuChoice>(&action))
        return choose_from_menu(*step);
    if (auto* step = std::get_if<Start>(&action)) {
        auto program = to_cp1252(step->program);
        if (!program)
            return failed("the program " + quoted(step->program) + " is no DOS path");
        // A program that cannot start fails here, where the script names it, not at a later
        // step that finds its window missing.
        const UINT error = program->find_first_of("\\:") != std::string::npos
                               ? kernel::read_program_file(*program).error
                               : 0; // a bare name is looked for where WinExec looks
        if (error != 0)
            return failed("cannot start " + quoted(step->program) + ": " +
                          (error == kernel::exec_file_not_found   ? "file not found"
                           : error == kernel::exec_path_not_found ? "path not found"
                                                                  : "not a program file"));
        PlannedInput planned;
        InputEvent e;
        e.kind = InputKind::StartProgram;
        e.command_line = *program;
        planned.events.push_back(e);
        return planned;
    }
    if (auto* step = std::get_if<Open>(&action))
        return open_item(*step);
    return failed("this step is not input");
}

} // namespace script
