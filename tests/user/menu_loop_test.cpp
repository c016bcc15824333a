// The menu loop of a window's menu bar, used with the keys and the mouse: which command each
// way of choosing reaches, the messages that come on the way and in which order, and items
// that cannot be chosen.
#include "session_fixture.h"

#include "user/input_state.h"
#include "user/inspection.h"

#include <algorithm>

namespace user_test {
namespace {

using user::modifier::kAlt;

// The ids are all different because the tests recognise a choice by the wParam of WM_COMMAND
// alone.
constexpr UINT kOpen = 1, kRun = 2, kExit = 3, kCut = 10, kCopy = 11, kPaste = 12, kHelp = 20;

// The hook set here appends to m_commands and play() answers it, so commands add up over several
// runs in one test until the test clears the list.
class MenuLoopTest : public SessionTest {
  protected:
    // File (Open, Run..., a separator, Exit), Edit (Cut greyed, Copy disabled, Paste) and a plain
    // Help item on the bar; every WM_COMMAND is noted and ends the loop.
    void SetUp() override {
        HMENU bar = CreateMenu();
        HMENU file = CreatePopupMenu();
        HMENU edit = CreatePopupMenu();
        AppendMenu(file, MF_STRING, kOpen, "&Open");
        AppendMenu(file, MF_STRING, kRun, "&Run...");
        AppendMenu(file, MF_SEPARATOR, 0, nullptr);
        AppendMenu(file, MF_STRING, kExit, "E&xit");
        AppendMenu(edit, MF_STRING | MF_GRAYED, kCut, "Cu&t");
        AppendMenu(edit, MF_STRING | MF_DISABLED, kCopy, "&Copy");
        AppendMenu(edit, MF_STRING, kPaste, "&Paste");
        AppendMenu(bar, MF_POPUP, file, "&File");
        AppendMenu(bar, MF_POPUP, edit, "&Edit");
        AppendMenu(bar, MF_STRING, kHelp, "&Help");
        // The bar is handed over as the window's menu at creation. The window covers 40,40 to
        // 340,240, which leaves room on the screen for a click outside it.
        m_window = CreateWindow("Recorder", "Menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300,
                                200, 0, bar, 0, nullptr);
        SetFocus(m_window);
        // Notes the command and ends the loop at once, so steps after a choice are not needed. It
        // still returns nullopt, leaving the message to its usual handling.
        recorder().hook = [this](HWND hwnd, UINT message, WPARAM wParam,
                                 LPARAM) -> std::optional<LRESULT> {
            if (hwnd == m_window && message == WM_COMMAND) {
                m_commands.push_back(static_cast<UINT>(wParam));
                PostQuitMessage(0);
            }
            return std::nullopt;
        };
    }

    // Plays the steps, then quits unless a command did; answers the commands that came.
    std::vector<UINT> play() {
        // Needed for the scripts that choose nothing: without a command, only this step ends the
        // loop.
        m_input.quit();
        run_loop();
        return m_commands;
    }
    // The bar item of that text, on the screen.
    POINT bar_item(const std::string& text) const {
        // Looks the item up by the text it was made with, ampersand included, so "File" would not
        // find "&File". The place is read from the screen, so no test depends on the width of the
        // font.
        for (const user::MenuItemOnScreen& item : user::menu_bar_items(m_window))
            if (item.text == text)
                return centre(item.rect);
        // ADD_FAILURE rather than a fatal assertion, which cannot be used in a function that
        // returns a value. The test goes on with the point 0,0 but is marked as failed.
        ADD_FAILURE() << "no bar item " << text;
        return POINT{0, 0};
    }
    // A click on the open popup's item of that text, looked for when the step runs.
    void click_popup_item(const std::string& text) {
        // The text is captured by value: the step runs after this function has returned, when a
        // reference could be dangling. Answering nullopt plays no event.
        m_input.look([text]() -> std::optional<user::InputEvent> {
            const std::vector<user::MenuOnScreen> menus = user::open_menus();
            // The bar counts as the first open menu, so a popup is there only from two on, and the
            // last entry is the popup opened most recently.
            if (menus.size() < 2) {
                ADD_FAILURE() << "no popup is open for " << text;
                return std::nullopt;
            }
            for (const user::MenuItemOnScreen& item : menus.back().items)
                if (item.text == text)
                    return user::mouse_event(user::InputKind::MouseDown, centre(item.rect));
            ADD_FAILURE() << "the popup has no item " << text;
            return std::nullopt;
        });
        // The release takes the mouse position when its turn comes, which is where the press has
        // just put it. The popup need not be searched a second time.
        m_input.look([]() -> std::optional<user::InputEvent> {
            return user::mouse_event(user::InputKind::MouseUp, user::input_state().mouse);
        });
    }
    static POINT centre(const RECT& r) {
        return POINT{static_cast<int16_t>((r.left + r.right) / 2),
                     static_cast<int16_t>((r.top + r.bottom) / 2)};
    }

    HWND m_window = 0;
    std::vector<UINT> m_commands;
};

// The default of no modifiers lets the table write a plain key as {VK_DOWN}.
struct Keys {
    int key;
    uint8_t modifiers = 0;
};

TEST_F(MenuLoopTest, TheKeysReachTheCommandTheyName) {
    struct Case {
        const char* what;
        std::vector<Keys> keys;
        // Empty when the keys should choose nothing; such a case ends by the quit that play()
        // adds.
        std::vector<UINT> commands;
    };
    // Down and Up skip the separator: from Open, Down goes to Run and then Exit, and Up wraps
    // straight to Exit. They do stop on greyed and disabled items: Edit opens on Paste, the first
    // that can be chosen, and Up twice goes over Copy to Cut, where Enter does nothing. The popup
    // is then still open, so two Escapes follow, one for the popup and one for the bar.
    const Case cases[] = {
        {"Alt, Down opens File on its first item",
         {{VK_MENU, kAlt}, {VK_DOWN}, {VK_RETURN}},
         {kOpen}},
        {"F10 as Alt", {{VK_F10}, {VK_DOWN}, {VK_RETURN}}, {kOpen}},
        {"Alt, then Enter opens the popup", {{VK_MENU, kAlt}, {VK_RETURN}, {VK_RETURN}}, {kOpen}},
        {"Down along the popup", {{VK_MENU, kAlt}, {VK_DOWN}, {VK_DOWN}, {VK_RETURN}}, {kRun}},
        {"Up wraps past the separator",
         {{VK_MENU, kAlt}, {VK_DOWN}, {VK_UP}, {VK_RETURN}},
         {kExit}},
        {"Down past the separator",
         {{VK_MENU, kAlt}, {VK_DOWN}, {VK_DOWN}, {VK_DOWN}, {VK_RETURN}},
         {kExit}},
        {"Alt+F then a mnemonic", {{'F', kAlt}, {'R'}}, {kRun}},
        {"Alt, then the bar's mnemonic, then the popup's",
         {{VK_MENU, kAlt}, {'F'}, {'X'}},
         {kExit}},
        {"Right from a popup opens the next one", {{'F', kAlt}, {VK_RIGHT}, {'P'}}, {kPaste}},
        {"a plain bar item is a command",
         {{VK_MENU, kAlt}, {VK_RIGHT}, {VK_RIGHT}, {VK_RETURN}},
         {kHelp}},
        {"Left from the first item goes to the system menu, which Escape leaves",
         {{VK_MENU, kAlt}, {VK_LEFT}, {VK_DOWN}, {VK_ESCAPE}, {VK_ESCAPE}},
         {}},
        {"Alt+H chooses the plain bar item", {{'H', kAlt}}, {kHelp}},
        {"a greyed item's mnemonic chooses nothing",
         {{'E', kAlt}, {'T'}, {VK_ESCAPE}, {VK_ESCAPE}},
         {}},
        {"a disabled item's mnemonic chooses nothing",
         {{'E', kAlt}, {'C'}, {VK_ESCAPE}, {VK_ESCAPE}},
         {}},
        {"a popup opened from the keys starts on its first item that can be chosen",
         {{'E', kAlt}, {VK_RETURN}},
         {kPaste}},
        {"Enter on a greyed item chooses nothing",
         {{'E', kAlt}, {VK_UP}, {VK_UP}, {VK_RETURN}, {VK_ESCAPE}, {VK_ESCAPE}},
         {}},
        {"Escape closes the popup, then leaves the bar",
         {{'F', kAlt}, {VK_ESCAPE}, {VK_ESCAPE}, {VK_DOWN}, {VK_RETURN}},
         {}},
        {"Alt leaves the menus", {{'F', kAlt}, {VK_MENU, kAlt}, {VK_RETURN}}, {}},
    };
    for (const Case& c : cases) {
        // All cases share one window, one list and one script, so both are emptied to keep a case
        // from seeing the commands or steps of another.
        m_commands.clear();
        m_input.clear();
        for (const Keys& k : c.keys) {
            // Alt alone is written out as two events because its modifier differs between them.
            // The modifiers in the table are not read for this key.
            if (k.key == VK_MENU) {
                // Alt alone, as a keyboard reports it: held while it goes down, then let go.
                m_input.event(user::key_event(user::InputKind::KeyDown, VK_MENU, kAlt));
                m_input.event(user::key_event(user::InputKind::KeyUp, VK_MENU, 0));
            } else {
                m_input.key(k.key, k.modifiers);
            }
        }
        EXPECT_EQ(play(), c.commands) << c.what;
        // Checked after each case, whether it ended by a command, by Escape or by Alt, so that no
        // open menu is carried into the next one.
        EXPECT_TRUE(user::open_menus().empty()) << c.what << ": the menus are closed";
    }
}

TEST_F(MenuLoopTest, TheMouseChoosesByPressAndReleaseAndLeavesOnAClickElsewhere) {
    // Press on File, release on the bar, then a click on Exit.
    m_input.look([this] {
        // The bar is searched when the step runs. The optional is spelled out so that the lambda
        // returns the type a look step answers, not a bare event.
        return std::optional(user::mouse_event(user::InputKind::MouseDown, bar_item("&File")));
    });
    m_input.look([this] {
        // A release on the bar item that was pressed leaves its popup open, which the click on
        // Exit relies on.
        return std::optional(user::mouse_event(user::InputKind::MouseUp, bar_item("&File")));
    });
    click_popup_item("E&xit");
    EXPECT_EQ(play(), std::vector<UINT>{kExit});

    // A greyed item clicked keeps the menu open; a click outside every menu leaves.
    m_commands.clear();
    m_input.look([this] {
        return std::optional(user::mouse_event(user::InputKind::MouseDown, bar_item("&Edit")));
    });
    m_input.look([this] {
        return std::optional(user::mouse_event(user::InputKind::MouseUp, bar_item("&Edit")));
    });
    click_popup_item("Cu&t");
    m_input.then([] { EXPECT_FALSE(user::open_menus().empty()) << "still open after Cut"; });
    // Outside the window, which ends at 340,240. The checks on either side of this click are steps
    // themselves, since open_menus() tells only what is open at the moment it is called.
    m_input.click(POINT{600, 400});
    m_input.then([] { EXPECT_TRUE(user::open_menus().empty()) << "closed by the click outside"; });
    EXPECT_EQ(play(), std::vector<UINT>{});
}

TEST_F(MenuLoopTest, InitMenuComesFirstAndTheCommandAfterTheMenusAreClosed) {
    // Alt+F opens File on Open, Down goes to Run and Enter chooses it, so the messages below
    // should show select 1, select 2, the end of the menus and then command 2.
    m_input.key('F', kAlt);
    m_input.key(VK_DOWN);
    m_input.key(VK_RETURN);
    EXPECT_EQ(play(), std::vector<UINT>{kRun});
    // WM_MENUSELECT: the item selected, or 0xFFFF with no menu when the loop ends.
    std::vector<std::string> seen;
    // Reduces the recorded messages to short strings in order of arrival, leaving out other
    // windows and other messages, so that the order can be checked by position.
    for (const Recorder::Entry& e : recorder().entries) {
        if (e.hwnd != m_window)
            continue;
        if (e.message == WM_INITMENU)
            seen.push_back("init");
        else if (e.message == WM_INITMENUPOPUP)
            seen.push_back("popup " + std::to_string(LOWORD(e.lParam)));
        else if (e.message == WM_MENUSELECT)
            seen.push_back(LOWORD(e.lParam) == 0xFFFF && HIWORD(e.lParam) == 0
                               ? std::string("select end")
                               : "select " + std::to_string(e.wParam));
        else if (e.message == WM_COMMAND)
            seen.push_back("command " + std::to_string(e.wParam));
    }
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "init");
    // Answers the place of the first match. A string that never came gets seen.size(), past every
    // real place, so a missing message cannot pass as the earlier of two.
    const auto at = [&](const std::string& what) {
        return std::find(seen.begin(), seen.end(), what) - seen.begin();
    };
    EXPECT_LT(at("popup 0"), at("select " + std::to_string(kOpen)))
        << "the popup is prepared before its items are shown";
    EXPECT_LT(at("select " + std::to_string(kOpen)), at("select " + std::to_string(kRun)));
    EXPECT_LT(at("select " + std::to_string(kRun)), at("select end"));
    EXPECT_EQ(seen.back(), "command " + std::to_string(kRun));
    // The search above finds only the first match, so a command sent twice has to be counted.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "command " + std::to_string(kRun)), 1);
}

TEST_F(MenuLoopTest, AMenuClosesWithItsWindow) {
    m_input.key('F', kAlt);
    m_input.then([this] {
        // A failed ASSERT in a lambda leaves only that lambda: the window would then not be
        // destroyed, but the remaining steps would still run.
        ASSERT_FALSE(user::open_menus().empty());
        DestroyWindow(m_window);
    });
    // A separate step, so that the menu loop gets control again after the window is destroyed and
    // before its menus are checked.
    m_input.then([] {
        EXPECT_TRUE(user::open_menus().empty());
        EXPECT_EQ(GetCapture(), 0) << "the menus let the mouse go";
    });
    // With the menu gone, Enter must not choose the item that was selected in it.
    m_input.key(VK_RETURN);
    EXPECT_EQ(play(), std::vector<UINT>{});
    EXPECT_FALSE(IsWindow(m_window));
}

} // namespace
} // namespace user_test
