// Push buttons and static texts: when a button clicks, its states and styles, and what the
// static texts draw.
#include <string>

#include "controls_fixture.h"

namespace controls::testing {
namespace {

// The default style for the button helper. The tab stop also serves the style test, which checks
// that it outlives a change of button type.
constexpr DWORD push = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

class ButtonTest : public ControlsTest {
  protected:
    HWND button(DWORD style = push) { return make("button", "&Continue", style, 80, 24, 200); }
    // The state word carries the check and the focus as well, so only the pushed bit is looked at.
    static bool pushed(HWND b) { return (SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; }
};

// Mouse gestures: press inside, maybe wander, release somewhere.
struct Gesture {
    const char* name;
    int out_x;  // where the mouse wanders while held (-1: it stays)
    int up_x;   // where it is released
    int clicks; // BN_CLICKED sent
};

// The button is 80 wide: x = 40 lies inside, 120 and 200 outside. What decides is the place of the
// release, not where the mouse has been in between.
TEST_F(ButtonTest, ClicksOnlyWhenReleasedInside) {
    const Gesture gestures[] = {
        {"press and release inside", -1, 40, 1},
        {"release outside", -1, 200, 0},
        {"wander out and come back", 200, 40, 1},
        {"wander out and release there", 200, 120, 0},
    };
    for (const Gesture& g : gestures) {
        const HWND b = button();
        // Empties the record, so that only what the gesture itself sends is counted.
        take_notes();
        press(b, 40, 12);
        EXPECT_TRUE(pushed(b)) << g.name;
        EXPECT_EQ(GetCapture(), b) << g.name;
        // Wandering always goes out and comes back, so both changes of the pushed look are seen
        // before the mouse heads for its release point.
        if (g.out_x >= 0) {
            move(b, g.out_x, 12);
            EXPECT_FALSE(pushed(b)) << g.name << ": shown up while the mouse is outside";
            move(b, 40, 12);
            EXPECT_TRUE(pushed(b)) << g.name << ": down again inside";
        }
        // The mouse first moves to the release point, as a real one would, so the button has
        // already followed it there when the release comes.
        move(b, g.up_x, 12);
        release(b, g.up_x, 12);
        EXPECT_FALSE(pushed(b)) << g.name;
        EXPECT_EQ(GetCapture(), 0) << g.name;
        EXPECT_EQ(count(BN_CLICKED), g.clicks) << g.name;
        EXPECT_EQ(GetFocus(), b) << g.name << ": a press takes the focus";
        // Each row makes its own button with the same identifier, so the old one goes before the
        // next is created.
        DestroyWindow(b);
    }
}

// The key press only pushes the button in; the click waits for the key to come up, and until then
// it can still be cancelled.
TEST_F(ButtonTest, SpaceClicksOnItsRelease) {
    const HWND b = button();
    SetFocus(b);
    take_notes();
    SendMessage(b, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_TRUE(pushed(b));
    EXPECT_EQ(count(BN_CLICKED), 0);
    SendMessage(b, WM_KEYUP, VK_SPACE, 0);
    EXPECT_FALSE(pushed(b));
    EXPECT_EQ(count(BN_CLICKED), 1);
    SendMessage(b, WM_KEYDOWN, VK_SPACE, 0);
    // The focus leaves while the key is held. The key release is still sent straight to the
    // button, to show that it has forgotten the press and not merely missed the message.
    SetFocus(parent());
    SendMessage(b, WM_KEYUP, VK_SPACE, 0);
    // Zero is right although a click was counted above: count, like take_notes, starts afresh
    // after each call.
    EXPECT_EQ(count(BN_CLICKED), 0) << "losing the focus cancels the press";
    EXPECT_FALSE(pushed(b));
}

// BM_CLICK does the whole click in one message, with no mouse or key involved, and sends a single
// notification under the button's identifier, 200. The enabled state is still respected.
TEST_F(ButtonTest, ClickMessageNotifies) {
    const HWND b = button();
    take_notes();
    SendMessage(b, BM_CLICK, 0, 0);
    EXPECT_EQ(take_notes(), (std::vector<Notification>{{200, BN_CLICKED}}));
    EnableWindow(b, FALSE);
    SendMessage(b, BM_CLICK, 0, 0);
    EXPECT_TRUE(take_notes().empty()) << "a disabled button does not click";
}

// A dialog learns from WM_GETDLGCODE which push button is the default, so the answer must follow
// the style as it is now, not as it was at creation.
TEST_F(ButtonTest, StyleStateAndDialogCode) {
    const HWND b = button();
    EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0),
              static_cast<LRESULT>(DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON));
    // The message passes only the new button type, without the tab stop. The low four bits are
    // replaced and the others must survive, as the two style checks below confirm.
    SendMessage(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, MAKELPARAM(TRUE, 0));
    EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0),
              static_cast<LRESULT>(DLGC_BUTTON | DLGC_DEFPUSHBUTTON));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(b, GWL_STYLE)) & 0x0F,
              static_cast<DWORD>(BS_DEFPUSHBUTTON));
    EXPECT_NE(static_cast<DWORD>(GetWindowLong(b, GWL_STYLE)) & WS_TABSTOP, 0u)
        << "other bits stay";
    // BM_SETSTATE changes the pushed state directly, with no mouse or key held.
    SendMessage(b, BM_SETSTATE, TRUE, 0);
    EXPECT_TRUE(pushed(b));
    SendMessage(b, BM_SETSTATE, FALSE, 0);
    EXPECT_FALSE(pushed(b));
    SetFocus(b);
    EXPECT_NE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_FOCUS, 0);
    // A group box is a button by class but answers as static, so dialog keyboard handling does not
    // treat it as a control to press.
    const HWND group = make("button", "Group", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 100, 60, 300);
    EXPECT_EQ(SendMessage(group, WM_GETDLGCODE, 0, 0), static_cast<LRESULT>(DLGC_STATIC));
}

// Each kind clicked three times: the checks it shows after each click, and that each click
// notified.
struct CheckCase {
    const char* name;
    DWORD kind;
    // After the mouse, after Space and after BM_CLICK, in that order.
    UINT checks[3];
};

// All boxes start unchecked. The automatic ones step before the check is read: two states
// alternate, three go checked, grey, unchecked. A radio button is not cleared by a second click,
// and the plain box only notifies and leaves its check to the program.
TEST_F(ButtonTest, CheckBoxesStepTheirCheck) {
    const CheckCase cases[] = {
        {"automatic check box", BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
        {"automatic three-state", BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
        {"plain check box: the program decides",
         BS_CHECKBOX,
         {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},
        {"automatic radio button stays checked",
         BS_AUTORADIOBUTTON,
         {BST_CHECKED, BST_CHECKED, BST_CHECKED}},
    };
    for (const CheckCase& c : cases) {
        const HWND b =
            make("button", "&Option", WS_CHILD | WS_VISIBLE | WS_TABSTOP | c.kind, 100, 16, 400);
        EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), static_cast<LRESULT>(DLGC_BUTTON)) << c.name;
        take_notes();
        press(b, 50, 8);
        release(b, 50, 8);
        EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), c.checks[0]) << c.name << ": mouse";
        SendMessage(b, WM_KEYDOWN, VK_SPACE, 0);
        SendMessage(b, WM_KEYUP, VK_SPACE, 0);
        EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), c.checks[1]) << c.name << ": Space";
        SendMessage(b, BM_CLICK, 0, 0);
        EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), c.checks[2]) << c.name << ": BM_CLICK";
        // One notification for each of the three ways to click, also where the check did not
        // change.
        EXPECT_EQ(count(BN_CLICKED), 3) << c.name;
        DestroyWindow(b);
    }
}

// A check can be set without a click. The low two bits of the state repeat it, which is why the
// mask is 3. A box of two states turns the grey value 2 into 1, checked.
TEST_F(ButtonTest, SetCheckAndState) {
    const HWND box = make("button", "Box", WS_CHILD | WS_VISIBLE | BS_3STATE, 100, 16, 401);
    SendMessage(box, BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_INDETERMINATE));
    EXPECT_EQ(SendMessage(box, BM_GETSTATE, 0, 0) & 3, static_cast<LRESULT>(BST_INDETERMINATE));
    const HWND two = make("button", "Two", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, 100, 16, 402);
    SendMessage(two, BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_EQ(SendMessage(two, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED))
        << "a two-state box has no grey";
    EXPECT_EQ(SendMessage(button(), BM_GETCHECK, 0, 0), 0) << "a push button has no check";
}

// A group starts at a button with WS_GROUP and runs up to the next one that has it, so red, green
// and blue belong together. The buttons on either side are checked beforehand to show if the
// clearing runs past the group at either end.
TEST_F(ButtonTest, AutomaticRadioButtonsShareTheirGroup) {
    const DWORD radio = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
    const HWND before = make("button", "Other group", radio | WS_GROUP, 100, 16, 409);
    const HWND red = make("button", "Red", radio | WS_GROUP, 100, 16, 410);
    const HWND green = make("button", "Green", radio, 100, 16, 411);
    const HWND blue = make("button", "Blue", radio, 100, 16, 412);
    const HWND after = make("button", "Next group", radio | WS_GROUP, 100, 16, 413);
    SendMessage(before, BM_SETCHECK, BST_CHECKED, 0);
    SendMessage(after, BM_SETCHECK, BST_CHECKED, 0);
    SendMessage(red, BM_CLICK, 0, 0);
    // Blue has to clear red across green, so the search cannot stop at the nearest neighbour.
    SendMessage(blue, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessage(red, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(green, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(blue, BM_GETCHECK, 0, 0), 1);
    // Green now clears blue, which comes after it, so the group is searched forwards as well as
    // backwards; Space must do this just like a click.
    SendMessage(green, WM_KEYDOWN, VK_SPACE, 0);
    SendMessage(green, WM_KEYUP, VK_SPACE, 0);
    EXPECT_EQ(SendMessage(green, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(blue, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(before, BM_GETCHECK, 0, 0), 1) << "other groups keep their checks";
    EXPECT_EQ(SendMessage(after, BM_GETCHECK, 0, 0), 1) << "other groups keep their checks";
}

// A group box lies over the controls it frames, and is painted after them: it draws its frame
// and its text, never over their marks.
TEST_F(ButtonTest, AGroupBoxLeavesTheControlsItFramesShowing) {
    const HWND group = make("button", "Group", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 200, 80, 300);
    const HWND box = make("button", "Box", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, 100, 16, 301);
    // Moves the box inside the frame, where a group box that filled its interior would wipe out
    // the cross.
    MoveWindow(box, 20, 40, 100, 16, TRUE);
    SendMessage(box, BM_SETCHECK, BST_CHECKED, 0);
    // Repaints the parent and what it holds at once; without the update the pixels could be read
    // before the new check is drawn.
    InvalidateRect(parent(), nullptr, TRUE);
    UpdateWindow(parent());
    const HDC dc = GetDC(box);
    // The box's left edge, halfway down, and a pixel of its cross.
    EXPECT_EQ(GetPixel(dc, 0, 8), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(GetPixel(dc, 3, 5), GetSysColor(COLOR_WINDOWTEXT));
    ReleaseDC(box, dc);
    DestroyWindow(box);
    DestroyWindow(group);
}

class StaticTest : public ControlsTest {
  protected:
    // The columns of the control that hold text-coloured pixels after it has painted.
    std::pair<int, int> inked_columns(HWND s) {
        // Forces the pending paint now, since the pixels are read straight afterwards.
        UpdateWindow(s);
        RECT rc;
        GetClientRect(s, &rc);
        const HDC dc = GetDC(s);
        const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
        // Stays -1 if no text-coloured pixel is found, which is how a caller tells that nothing
        // was drawn.
        int first = -1;
        int last = -1;
        for (int x = rc.left; x < rc.right; ++x) {
            for (int y = rc.top; y < rc.bottom; ++y) {
                if (GetPixel(dc, x, y) == ink) {
                    // The first inked column is kept while the last one moves along. One pixel
                    // settles a column, so the inner loop ends there.
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
            }
        }
        ReleaseDC(s, dc);
        return {first, last};
    }
};

// The margins allow for the blank edge of a glyph: the text starts within the first three columns
// on the left and ends in the last three of 200 on the right. Equal spans show that aligning only
// moves the text and clips nothing.
TEST_F(StaticTest, AlignmentPlacesTheText) {
    const int width = 200;
    const auto left =
        inked_columns(make("static", "Label", WS_CHILD | WS_VISIBLE | SS_LEFT, width, 16, 1));
    const auto centre =
        inked_columns(make("static", "Label", WS_CHILD | WS_VISIBLE | SS_CENTER, width, 16, 2));
    const auto right =
        inked_columns(make("static", "Label", WS_CHILD | WS_VISIBLE | SS_RIGHT, width, 16, 3));
    ASSERT_GE(left.first, 0) << "the text is drawn";
    EXPECT_LT(left.first, 3);
    EXPECT_GT(right.second, width - 4);
    EXPECT_NEAR((centre.first + centre.second) / 2, width / 2, 3);
    EXPECT_EQ(centre.second - centre.first, left.second - left.first) << "the same text, moved";
}

// The sentence is far too long for 120 pixels, so it must continue on further lines. Rows holding
// any ink are counted once each, and more than 20 of them stands for more than one line.
TEST_F(StaticTest, LongTextWrapsAtWords) {
    const HWND s =
        make("static", "You need to indicate the country where you purchased this product",
             WS_CHILD | WS_VISIBLE | SS_CENTER, 120, 60, 4);
    UpdateWindow(s);
    const HDC dc = GetDC(s);
    const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
    int inked_rows = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 120; ++x) {
            if (GetPixel(dc, x, y) == ink) {
                ++inked_rows;
                break;
            }
        }
    }
    ReleaseDC(s, dc);
    EXPECT_GT(inked_rows, 20) << "several lines of text";
}

// The two opposite corners of the 40 by 20 control must have the frame colour, while its middle
// must not, so a filled rectangle would fail.
TEST_F(StaticTest, FramesAndText) {
    const HWND frame = make("static", "", WS_CHILD | WS_VISIBLE | SS_BLACKFRAME, 40, 20, 5);
    UpdateWindow(frame);
    const HDC dc = GetDC(frame);
    EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(GetPixel(dc, 39, 19), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_NE(GetPixel(dc, 20, 10), GetSysColor(COLOR_WINDOWFRAME)) << "only the frame";
    ReleaseDC(frame, dc);

    // A static text takes a new text after creation, and its dialog code marks it as something the
    // keyboard does not stop at.
    const HWND label = make("static", "old", WS_CHILD | WS_VISIBLE | SS_LEFT, 100, 16, 6);
    SetWindowText(label, "new");
    char text[16];
    GetWindowText(label, text, sizeof text);
    EXPECT_STREQ(text, "new");
    EXPECT_EQ(SendMessage(label, WM_GETDLGCODE, 0, 0), static_cast<LRESULT>(DLGC_STATIC));
}

} // namespace
} // namespace controls::testing
