// A frame with a menu bar whose child is maximised: the child's caption goes out of sight and
// the frame's bar shows the child's system-menu box at its left end and its restore button at
// its right end, each working as the caption's did.
#include "session_fixture.h"

#include "gdi/style_painter.h"
#include "user/input_state.h"
#include "user/inspection.h"

#include <functional>
#include <string>
#include <vector>

namespace user_test {
namespace {

using user::modifier::kAlt;

// A frame at 100,100 of 400 x 300 with a File menu; its bar's row starts below its frame and
// caption, and the child's controls are squares as high as that row at its two ends.
constexpr int kLeft = 100, kTop = 100, kWidth = 400, kHeight = 300;
constexpr int kBarTop = kTop + gdi::frame_sizing + gdi::caption_height;
constexpr int kBarY = kBarTop + gdi::menu_bar_row / 2;
constexpr int kBoxX = kLeft + gdi::frame_sizing + gdi::menu_bar_row / 2;
constexpr int kRestoreX = kLeft + kWidth - gdi::frame_sizing - gdi::menu_bar_row / 2;
constexpr int vk_minus = 0xBD;

class ChildControlsTest : public SessionTest {
  protected:
    void SetUp() override {
        HMENU bar = CreateMenu();
        HMENU file = CreatePopupMenu();
        AppendMenu(file, MF_STRING, 1, "&Open");
        AppendMenu(bar, MF_POPUP, file, "&File");
        m_frame = CreateWindow("Recorder", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, kLeft, kTop,
                               kWidth, kHeight, 0, bar, 0, nullptr);
        m_child = make_recorder("Child", WS_CHILD | WS_OVERLAPPEDWINDOW | WS_VISIBLE, m_frame, 10,
                                10, 150, 100);
        SetFocus(m_child);
    }
    void play() {
        m_input.quit();
        run_loop();
    }
    static POINT at(int x, int y) {
        return POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    }
    // The frame's first bar item's left edge on the screen.
    int first_item_left() const {
        const std::vector<user::MenuItemOnScreen> items = user::menu_bar_items(m_frame);
        return items.empty() ? -1 : items.front().rect.left;
    }
    // Where the child's client area starts, in the frame's client coordinates.
    POINT child_client_origin() const {
        POINT origin{0, 0};
        MapWindowPoints(m_child, m_frame, &origin, 1);
        return origin;
    }
    std::vector<std::string> open_system_menu_items() const {
        std::vector<std::string> out;
        const std::vector<user::MenuOnScreen> menus = user::open_menus();
        if (menus.size() < 2)
            return out;
        for (const user::MenuItemOnScreen& item : menus.back().items)
            if (!item.separator)
                out.push_back(item.text.substr(0, item.text.find('\t')) +
                              (item.grayed ? " (greyed)" : ""));
        return out;
    }
    HWND m_frame = 0;
    HWND m_child = 0;
};

TEST_F(ChildControlsTest, AMaximisedChildsCaptionGivesWayToItsControlsInTheBar) {
    const int plain_left = first_item_left();
    EXPECT_EQ(plain_left, kLeft + gdi::frame_sizing) << "no controls before the child is maximised";

    ShowWindow(m_child, SW_SHOWMAXIMIZED);
    const POINT origin = child_client_origin();
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0) << "the child's caption lies above the frame's client area";
    EXPECT_EQ(first_item_left(), plain_left + gdi::menu_bar_row)
        << "the items make room for the box";
    EXPECT_EQ(SendMessage(m_frame, WM_NCHITTEST, 0, MAKELPARAM(kBoxX, kBarY)), HTMENU);
    EXPECT_EQ(SendMessage(m_frame, WM_NCHITTEST, 0, MAKELPARAM(kRestoreX, kBarY)), HTMENU);
    EXPECT_EQ(WindowFromPoint(at(kBoxX, kBarY)), m_frame) << "not the child's hidden caption";

    // A click on the box opens the child's system menu, enabled as a maximised child's is.
    std::vector<std::string> shown;
    m_input.click(at(kBoxX, kBarY));
    m_input.then([&] { shown = open_system_menu_items(); });
    m_input.key(VK_ESCAPE);
    m_input.key(VK_ESCAPE);
    play();
    const std::vector<std::string> expected = {"&Restore",  "&Move (greyed)",     "&Size (greyed)",
                                               "Mi&nimize", "Ma&ximize (greyed)", "&Close",
                                               "Nex&t"};
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(IsZoomed(m_child)) << "Escape chose nothing";

    // Restored, the bar is as it was.
    ShowWindow(m_child, SW_RESTORE);
    EXPECT_EQ(first_item_left(), plain_left);
}

// Each way to the child's Restore from the bar: the restore button, the box's menu with the
// mouse, Alt+- and its mnemonic; a double click on the box closes the child, as on its caption.
TEST_F(ChildControlsTest, TheBarsControlsWorkTheChild) {
    struct Case {
        const char* what;
        std::function<void(test_support::ScriptedInput&)> steps;
        UINT command; // the system command the child gets
    };
    auto alt_minus = [](test_support::ScriptedInput& input) {
        input.event(user::key_event(user::InputKind::KeyDown, vk_minus, kAlt, '-'));
        input.event(user::key_event(user::InputKind::KeyUp, vk_minus, kAlt, '-'));
    };
    auto restore_item = [](test_support::ScriptedInput& input) {
        input.look([]() -> std::optional<user::InputEvent> {
            const std::vector<user::MenuOnScreen> menus = user::open_menus();
            if (menus.size() >= 2)
                for (const user::MenuItemOnScreen& item : menus.back().items)
                    if (item.text == "&Restore")
                        return user::mouse_event(user::InputKind::MouseDown,
                                                 POINT{static_cast<int16_t>(item.rect.left + 5),
                                                       static_cast<int16_t>(item.rect.top + 5)});
            ADD_FAILURE() << "no open system menu with Restore";
            return std::nullopt;
        });
        input.look([] {
            return std::optional(
                user::mouse_event(user::InputKind::MouseUp, user::input_state().mouse));
        });
    };
    auto alt_alone = [](test_support::ScriptedInput& input) {
        input.event(user::key_event(user::InputKind::KeyDown, VK_MENU, kAlt));
        input.event(user::key_event(user::InputKind::KeyUp, VK_MENU, 0));
    };
    const Case cases[] = {
        {"Alt, then Left from File to the box, then R",
         [&](auto& input) {
             alt_alone(input);
             input.key(VK_LEFT);
             input.key(VK_DOWN);
             input.key('R');
         },
         SC_RESTORE},
        {"the restore button", [](auto& input) { input.click(at(kRestoreX, kBarY)); }, SC_RESTORE},
        {"the box, then Restore",
         [&](auto& input) {
             input.click(at(kBoxX, kBarY));
             restore_item(input);
         },
         SC_RESTORE},
        {"Alt+-, then R",
         [&](auto& input) {
             alt_minus(input);
             input.key('R');
         },
         SC_RESTORE},
        {"a double click on the box", [](auto& input) { input.double_click(at(kBoxX, kBarY)); },
         SC_CLOSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowWindow(m_child, SW_SHOWMAXIMIZED);
        SetFocus(m_child);
        recorder().entries.clear();
        m_input.clear();
        c.steps(m_input);
        play();
        // The commands that act, past those that open the menus.
        std::vector<UINT> commands;
        for (const Recorder::Entry& e : recorder().entries)
            if (e.message == WM_SYSCOMMAND && e.hwnd == m_child &&
                (e.wParam & 0xFFF0) != SC_KEYMENU && (e.wParam & 0xFFF0) != SC_MOUSEMENU)
                commands.push_back(static_cast<UINT>(e.wParam & 0xFFF0));
        EXPECT_EQ(commands, std::vector<UINT>{c.command});
        if (c.command == SC_RESTORE) {
            EXPECT_FALSE(IsZoomed(m_child));
        }
        for (const Recorder::Entry& e : recorder().entries)
            EXPECT_FALSE(e.message == WM_SYSCOMMAND && e.hwnd == m_frame &&
                         (e.wParam & 0xFFF0) != SC_MOUSEMENU && (e.wParam & 0xFFF0) != SC_KEYMENU)
                << "the frame got system command " << e.wParam;
        if (!IsWindow(m_child))
            break;
    }
}

} // namespace
} // namespace user_test
