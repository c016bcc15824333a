// The page's input lines as session events.
#include "display/browser_input.h"
#include "list_double_clicks.h"

#include "win16/user.h"

#include <gtest/gtest.h>

namespace {

using user::InputEvent;
using user::InputKind;
using user::MouseButton;

struct Case {
    const char* line;
    InputKind kind;
    int x, y;
    MouseButton button;
    int virtual_key;
    uint8_t modifiers;
    char character;
    DWORD time = 0;
};

TEST(BrowserInput, EachLineKind) {
    const Case cases[] = {
        {"move 10 20 0", InputKind::MouseMove, 10, 20, MouseButton::Left, 0, 0, 0},
        {"down 5 6 0 1 1500", InputKind::MouseDown, 5, 6, MouseButton::Left, 0, 1, 0, 1500},
        {"down 5 6 2 0 7", InputKind::MouseDown, 5, 6, MouseButton::Right, 0, 0, 0, 7},
        {"up 7 8 0 2 4294967295", InputKind::MouseUp, 7, 8, MouseButton::Left, 0, 2, 0, 0xFFFFFFFF},
        {"move -5 9999 0", InputKind::MouseMove, 0, 479, MouseButton::Left, 0, 0, 0},
        {"keydown 65 0 97", InputKind::KeyDown, 0, 0, MouseButton::Left, 'A', 0, 'a'},
        {"keydown 65 1 65", InputKind::KeyDown, 0, 0, MouseButton::Left, 'A', 1, 'A'},
        {"keydown 13 0 0", InputKind::KeyDown, 0, 0, MouseButton::Left, VK_RETURN, 0, 0},
        {"keydown 70 4 0", InputKind::KeyDown, 0, 0, MouseButton::Left, 'F', 4, 0},
        {"keydown 69 0 233", InputKind::KeyDown, 0, 0, MouseButton::Left, 'E', 0, '\xE9'},
        {"keydown 0 0 8364", InputKind::KeyDown, 0, 0, MouseButton::Left, 0, 0, '\x80'},
        {"keyup 65 8", InputKind::KeyUp, 0, 0, MouseButton::Left, 'A', 0, 0},
        {"keyup 16 1\r", InputKind::KeyUp, 0, 0, MouseButton::Left, VK_SHIFT, 1, 0},
    };
    for (const Case& c : cases) {
        auto events = display::parse_browser_input(c.line, 640, 480).events;
        ASSERT_EQ(events.size(), 1u) << c.line;
        const InputEvent& e = events[0];
        EXPECT_EQ(e.kind, c.kind) << c.line;
        EXPECT_EQ(e.point.x, c.x) << c.line;
        EXPECT_EQ(e.point.y, c.y) << c.line;
        EXPECT_EQ(e.button, c.button) << c.line;
        EXPECT_EQ(e.virtual_key, c.virtual_key) << c.line;
        EXPECT_EQ(e.modifiers, c.modifiers) << c.line;
        EXPECT_EQ(e.character, c.character) << c.line;
        EXPECT_EQ(e.time, c.time) << c.line;
    }
}

TEST(BrowserInput, LinesThatDoNotParseAreDropped) {
    for (const char* line : {"", "move", "move 1", "move 1 2", "move 1 2 3 4", "move a 2 0",
                             "move 1x 2 0", "down 1 2 1 0 5", "down 1 2 0 0", "dblclick 7 8 0 0 5",
                             "up 7 8 0 0", "keydown 300 0 0", "keydown -1 0 0", "keydown 0 0 0",
                             "keyup 0 0", "keyup 65", "click 1 2 0 0", "MOVE 1 2 0"})
        EXPECT_TRUE(display::parse_browser_input(line, 640, 480).events.empty())
            << '"' << line << '"';
}

TEST(BrowserInput, KeepsTheOrderOfABatch) {
    auto events =
        display::parse_browser_input(
            "move 1 1 0\ndown 1 1 0 0 10\nbogus\nup 1 1 0 0 20\nkeydown 9 1 0\n", 640, 480)
            .events;
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, InputKind::MouseMove);
    EXPECT_EQ(events[1].kind, InputKind::MouseDown);
    EXPECT_EQ(events[2].kind, InputKind::MouseUp);
    EXPECT_EQ(events[3].virtual_key, VK_TAB);
}

// The page sends presses with its own times and USER decides: four quick presses are two
// double clicks, as in the window, whatever the browser's own click count says.
TEST(BrowserInput, FourQuickPressesAreTwoDoubleClicks) {
    std::string lines;
    for (int press = 0; press < 4; ++press) {
        const int t = 80000 + 120 * press;
        lines += "down 30 15 0 0 " + std::to_string(t) + "\n";
        lines += "up 30 15 0 0 " + std::to_string(t + 40) + "\n";
    }
    EXPECT_EQ(
        display_test::list_double_clicks(display::parse_browser_input(lines, 640, 480).events), 2);
}

// A character that cp1252 lacks cannot be typed on Windows: its press is not delivered, not
// even as its key's own letter, and it is counted for a beep; malformed lines are not.
TEST(BrowserInput, CharactersOutsideCp1252AreDroppedAndCounted) {
    struct Case {
        const char* lines;
        std::string typed; // the characters of the presses delivered
        size_t dropped;
    };
    const Case cases[] = {
        {"keydown 0 0 90\nkeydown 0 0 246\nkeydown 0 0 8364", "Z\xF6\x80", 0},
        {"keydown 0 0 9731", "", 1},                    // a snowman
        {"keydown 69 0 949", "", 1},                    // a Greek layout's E key
        {"keydown 0 0 128512\nkeydown 0 0 97", "a", 1}, // beyond the BMP, then a letter
        {"keydown 0 0 1114112\nkeydown 0 0 -5", "", 2}, // no code point at all
        {"keydown 0 0 0\nkeydown 999 0 97", "", 0},     // malformed, not untypable
    };
    for (const Case& c : cases) {
        const display::PageInput input = display::parse_browser_input(c.lines, 640, 480);
        std::string typed;
        for (const InputEvent& e : input.events)
            typed.push_back(e.character);
        EXPECT_EQ(typed, c.typed) << c.lines;
        EXPECT_EQ(input.dropped_characters, c.dropped) << c.lines;
    }
}

} // namespace
