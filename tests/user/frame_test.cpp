// A window's frame: what each part of it answers to WM_NCHITTEST, the cursor it shows, and
// moving and sizing it with the mouse and with the keys of Move and Size.
#include "session_fixture.h"

#include "gdi/style_painter.h"
#include "user/input_state.h"

namespace user_test {
namespace {

// A sizing window at 100,100 of 300 x 200: its frame is 4 pixels, its caption 20 below it.
constexpr int kLeft = 100, kTop = 100, kWidth = 300, kHeight = 200;
// Right and bottom are exclusive: 400 and 300 lie just outside the window, and its last pixels are
// at 399 and 299. That is why the cases below press at kRight - 1 and kBottom - 1.
constexpr int kRight = kLeft + kWidth, kBottom = kTop + kHeight;
// The middle row of the caption: 100 + 4 for the frame + 10 for half the caption gives 114.
constexpr int kCaptionY = kTop + gdi::frame_sizing + gdi::caption_height / 2;

// Mouse and key steps are only queued on m_input; nothing reaches the window until play() runs the
// loop. A check between two steps therefore has to be queued as well, with m_input.then.
class FrameTest : public SessionTest {
  protected:
    void SetUp() override {
        m_window = make_recorder("Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, kLeft, kTop, kWidth,
                                 kHeight);
        SetFocus(m_window);
    }
    // Asks the window procedure directly, without mouse input or a running loop. The point is in
    // screen coordinates, as WM_NCHITTEST expects.
    LRESULT hit_at(int x, int y) const {
        return SendMessage(m_window, WM_NCHITTEST, 0, MAKELPARAM(x, y));
    }
    RECT rect() const {
        RECT r;
        GetWindowRect(m_window, &r);
        return r;
    }
    // The casts make the narrowing to 16 bits explicit, which the braces would otherwise refuse
    // for values known only at run time.
    static POINT at(int x, int y) {
        return POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    }
    void mouse(user::InputKind kind, int x, int y) {
        m_input.event(user::mouse_event(kind, at(x, y)));
    }
    // The left button pressed at one point, the mouse moved to another in a few steps, released.
    void drag(int x, int y, int to_x, int to_y) {
        // The pointer is brought to the starting point first, so that the press is not also a jump
        // from wherever the last step left it.
        mouse(user::InputKind::MouseMove, x, y);
        mouse(user::InputKind::MouseDown, x, y);
        // Multiplying before dividing makes the fourth step land exactly on the target. From y 114
        // to 144 the steps are 121, 129, 136 and 144; adding a rounded quarter each time would end
        // at 142.
        for (int i = 1; i <= 4; ++i)
            mouse(user::InputKind::MouseMove, x + (to_x - x) * i / 4, y + (to_y - y) * i / 4);
        mouse(user::InputKind::MouseUp, to_x, to_y);
    }
    // The quit goes in behind the steps already queued, so call this after the whole script is
    // written. Effects of the script can be checked directly once it returns.
    void play() {
        m_input.quit();
        run_loop();
    }
    // Position and size in one string, such as "100,100 300x200", so that one comparison covers
    // all four edges and a failure prints both rectangles readably.
    static std::string text_of(const RECT& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
               std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
    }

    HWND m_window = 0;
};

TEST_F(FrameTest, EachPartOfTheFrameAnswersItsHitTestCode) {
    constexpr int corner = gdi::sizing_corner;
    struct Case {
        const char* part;
        int x, y;
        LRESULT hit;
    };
    // The notch cases pin both sides of each boundary. A corner owns the first `corner` pixels
    // along the border, offsets 0 to corner - 1, and at the far end the last `corner` pixels,
    // which start at kBottom - corner. Each border answers with its own code only between them.
    const Case cases[] = {
        {"the client area", 250, 200, HTCLIENT},
        {"the caption", 250, kCaptionY, HTCAPTION},
        {"the system-menu box", kLeft + 10, kCaptionY, HTSYSMENU},
        {"the maximise button", kRight - 10, kCaptionY, HTMAXBUTTON},
        {"the minimise button", kRight - 28, kCaptionY, HTMINBUTTON},
        {"the left border", kLeft + 1, 200, HTLEFT},
        {"the right border", kRight - 1, 200, HTRIGHT},
        {"the top border", 250, kTop + 1, HTTOP},
        {"the bottom border", 250, kBottom - 1, HTBOTTOM},
        {"the top-left corner", kLeft, kTop, HTTOPLEFT},
        {"the top-right corner", kRight - 1, kTop, HTTOPRIGHT},
        {"the bottom-left corner", kLeft, kBottom - 1, HTBOTTOMLEFT},
        {"the bottom-right corner", kRight - 1, kBottom - 1, HTBOTTOMRIGHT},
        {"the top border at the corner's notch", kLeft + corner - 1, kTop + 1, HTTOPLEFT},
        {"the top border past the notch", kLeft + corner, kTop + 1, HTTOP},
        {"the left border at the corner's notch", kLeft + 1, kTop + corner - 1, HTTOPLEFT},
        {"the left border past the notch", kLeft + 1, kTop + corner, HTLEFT},
        {"the right border above the bottom notch", kRight - 1, kBottom - corner - 1, HTRIGHT},
        {"the right border at the bottom notch", kRight - 1, kBottom - corner, HTBOTTOMRIGHT},
        {"left of the window", kLeft - 1, 200, HTNOWHERE},
        {"below the window", 250, kBottom, HTNOWHERE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hit_at(c.x, c.y), c.hit) << c.part;

    // Placed at x 420, clear of the main window, which ends at 400. The point 421 is one pixel
    // inside its left edge, the same inset that answers HTLEFT on the main window; without
    // WS_THICKFRAME it answers HTBORDER.
    HWND dialog = make_recorder("Dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 420,
                                100, 200, 100);
    SetWindowLong(dialog, GWL_EXSTYLE, WS_EX_DLGMODALFRAME);
    EXPECT_EQ(SendMessage(dialog, WM_NCHITTEST, 0, MAKELPARAM(421, 150)), HTBORDER)
        << "a frame that does not size is all border";
    // No hook changes the maximised place here, so the borders hang outside the screen and the
    // left edge is negative: -4, and the point asked for is x -3. The hit test has to read the
    // packed coordinates as signed for this to be found at all.
    ShowWindow(m_window, SW_SHOWMAXIMIZED);
    RECT maximized = rect();
    EXPECT_EQ(hit_at(maximized.left + 1, 200), HTBORDER)
        << "a maximised window is not sized by its borders";
    ShowWindow(m_window, SW_MINIMIZE);
    // The rectangle is read again because the icon has a place and size of its own. Two pixels in
    // from its bottom-left corner would be a sizing corner on a normal window.
    RECT icon = rect();
    EXPECT_EQ(hit_at(icon.left + 2, icon.bottom - 2), HTCAPTION) << "an icon is all caption";
}

TEST_F(FrameTest, EachPartShowsItsCursor) {
    // The position is relative to the parent's client area, while the mouse works in screen
    // coordinates, so the centre is asked for instead of being worked out from 10,10.
    HWND edit = CreateWindow("edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 120, 24,
                             m_window, static_cast<HMENU>(101), 0, nullptr);
    const POINT in_edit = user::window_center(edit);
    struct Case {
        const char* part;
        int x, y;
        LPCSTR cursor;
    };
    // The order matters at the end: the desktop follows a corner with a sizing cursor, so its
    // arrow has to be set anew and cannot be left over from the case before.
    const Case cases[] = {
        {"the client area, the class's arrow", 250, 250, IDC_ARROW},
        {"an edit, its class's I-beam", in_edit.x, in_edit.y, IDC_IBEAM},
        {"the caption", 250, kCaptionY, IDC_ARROW},
        {"the system-menu box", kLeft + 10, kCaptionY, IDC_ARROW},
        {"the left border", kLeft + 1, 200, IDC_SIZEWE},
        {"the right border", kRight - 1, 200, IDC_SIZEWE},
        {"the top border", 250, kTop + 1, IDC_SIZENS},
        {"the bottom border", 250, kBottom - 1, IDC_SIZENS},
        {"the top-left corner", kLeft, kTop, IDC_SIZENWSE},
        {"the bottom-right corner", kRight - 1, kBottom - 1, IDC_SIZENWSE},
        {"the top-right corner", kRight - 1, kTop, IDC_SIZENESW},
        {"the bottom-left corner", kLeft, kBottom - 1, IDC_SIZENESW},
        {"the desktop", 20, 20, IDC_ARROW},
    };
    std::vector<HCURSOR> shown;
    for (const Case& c : cases) {
        mouse(user::InputKind::MouseMove, c.x, c.y);
        // The cursor is noted in a step of its own right after each move. Read in this loop
        // instead, it would be the same value each time, since no move has been played yet.
        m_input.then([&shown] { shown.push_back(user::input_state().cursor); });
    }
    play();
    // Stops the test if a step did not run, because the loop below uses one index for both lists.
    ASSERT_EQ(shown.size(), std::size(cases));
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], LoadCursor(0, cases[i].cursor)) << cases[i].part;
}

TEST_F(FrameTest, ADragOfTheCaptionMovesTheWindowByExactlyTheDrag) {
    // Right by 40 and down by 30: the window should go from 100,100 to 140,130 with its size
    // unchanged.
    drag(250, kCaptionY, 290, kCaptionY + 30);
    m_input.then([this] {
        EXPECT_EQ(text_of(rect()), text_of(RECT{kLeft + 40, kTop + 30, kRight + 40, kBottom + 30}))
            << "moved by the drag";
    });
    // The caption is now 30 lower, so the second drag takes hold at y 144. It goes back by 100 and
    // 30: left 140 - 100 = 40, which is kLeft - 60, and top 130 - 30 = 100.
    drag(300, kCaptionY + 30, 200, kCaptionY);
    play();
    EXPECT_EQ(text_of(rect()), text_of(RECT{kLeft - 60, kTop, kRight - 60, kBottom}));
}

TEST_F(FrameTest, ADragOfABorderOrCornerSizesTheWindowDownToItsMinimumTrackSize) {
    // Raises only the minimum track size, to 200 x 150; the other fields stay as they were filled
    // in. Other messages answer nullopt, which leaves them to their usual handling.
    recorder().hook = [this](HWND hwnd, UINT message, WPARAM,
                             LPARAM lParam) -> std::optional<LRESULT> {
        if (hwnd == m_window && message == WM_GETMINMAXINFO) {
            auto* info = reinterpret_cast<MINMAXINFO*>(static_cast<intptr_t>(lParam));
            info->ptMinTrackSize = POINT{200, 150};
            return 0;
        }
        return std::nullopt;
    };
    struct Case {
        const char* what;
        int x, y, to_x, to_y;
        RECT after;
    };
    // The grabbed edge moves by the drag, not to the pointer: 399 to 449 is +50, so the right edge
    // goes from 400 to 450, and the 60 pixels down are ignored by a side border. At the minimum
    // the opposite edge stays put: dragging the left border by 289 would leave a width of 11, so
    // it stops at 400 - 200 = 200.
    const Case cases[] = {
        {"the right border out", kRight - 1, 200, kRight + 49, 260,
         RECT{kLeft, kTop, kRight + 50, kBottom}},
        {"the bottom-right corner out", kRight - 1, kBottom - 1, kRight + 19, kBottom + 9,
         RECT{kLeft, kTop, kRight + 20, kBottom + 10}},
        {"the top-left corner in", kLeft, kTop, kLeft + 30, kTop + 20,
         RECT{kLeft + 30, kTop + 20, kRight, kBottom}},
        {"the left border far in, to the minimum", kLeft + 1, 200, kRight - 10, 200,
         RECT{kRight - 200, kTop, kRight, kBottom}},
        {"the bottom-right corner far in, to the minimum", kRight - 1, kBottom - 1, kLeft + 5,
         kTop + 5, RECT{kLeft, kTop, kLeft + 200, kTop + 150}},
    };
    for (const Case& c : cases) {
        m_input.clear();
        // The case before has resized the window, and the expected rectangles all assume the
        // starting one.
        SetWindowPos(m_window, 0, kLeft, kTop, kWidth, kHeight, SWP_NOZORDER);
        drag(c.x, c.y, c.to_x, c.to_y);
        play();
        EXPECT_EQ(text_of(rect()), text_of(c.after)) << c.what;
    }
}

TEST_F(FrameTest, MoveAndSizeFromTheKeysTakeTheArrowsAndEnterAndEscapeLeavesThePlace) {
    struct Case {
        const char* what;
        UINT command;
        std::vector<int> keys;
        RECT after;
    };
    const RECT same{kLeft, kTop, kRight, kBottom};
    // An arrow moves by 8 pixels, so Right twice and Down once give +16 and +8. In Size the first
    // arrow only picks the edge: three Rights are one pick and two steps, +16. After Down has
    // picked the bottom edge, Right picks the corner without moving, and the next Down and Right
    // add 8 each.
    const Case cases[] = {
        {"Move: right twice, down, Enter",
         SC_MOVE,
         {VK_RIGHT, VK_RIGHT, VK_DOWN, VK_RETURN},
         RECT{kLeft + 16, kTop + 8, kRight + 16, kBottom + 8}},
        {"Move, then Escape", SC_MOVE, {VK_RIGHT, VK_DOWN, VK_ESCAPE}, same},
        {"Size: the right edge out by two steps",
         SC_SIZE,
         {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RETURN},
         RECT{kLeft, kTop, kRight + 16, kBottom}},
        {"Size: the left edge out by one",
         SC_SIZE,
         {VK_LEFT, VK_LEFT, VK_RETURN},
         RECT{kLeft - 8, kTop, kRight, kBottom}},
        {"Size: the bottom edge, then across it the corner",
         SC_SIZE,
         {VK_DOWN, VK_RIGHT, VK_DOWN, VK_RIGHT, VK_RETURN},
         RECT{kLeft, kTop, kRight + 8, kBottom + 8}},
        {"Size, then Escape", SC_SIZE, {VK_RIGHT, VK_RIGHT, VK_ESCAPE}, same},
    };
    for (const Case& c : cases) {
        m_input.clear();
        SetWindowPos(m_window, 0, kLeft, kTop, kWidth, kHeight, SWP_NOZORDER);
        // Posted, not sent: SendMessage would return only when the Move or Size loop had ended,
        // keeping this step open while the keys that end that loop are still queued behind it.
        m_input.then([this, &c] { PostMessage(m_window, WM_SYSCOMMAND, c.command, 0); });
        for (int key : c.keys)
            m_input.key(key);
        play();
        EXPECT_EQ(text_of(rect()), text_of(c.after)) << c.what;
        EXPECT_EQ(GetCapture(), 0) << c.what << ": the loop let the mouse go";
    }
}

TEST_F(FrameTest, GetMinMaxInfoSetsWhereAndHowLargeAMaximisedWindowIs) {
    MINMAXINFO offered{};
    // Keeps a copy of the structure as it arrives, before writing the new size and position into
    // it, so that the test can check both the defaults offered and the effect of the answer.
    recorder().hook = [&](HWND hwnd, UINT message, WPARAM,
                          LPARAM lParam) -> std::optional<LRESULT> {
        if (hwnd == m_window && message == WM_GETMINMAXINFO) {
            auto* info = reinterpret_cast<MINMAXINFO*>(static_cast<intptr_t>(lParam));
            offered = *info;
            info->ptMaxSize = POINT{320, 240};
            info->ptMaxPosition = POINT{10, 20};
            return 0;
        }
        return std::nullopt;
    };
    ShowWindow(m_window, SW_SHOWMAXIMIZED);
    EXPECT_EQ(text_of(rect()), "10,20 320x240");
    // What it is offered first: the screen with the borders outside it.
    EXPECT_EQ(offered.ptMaxPosition.x, -gdi::frame_sizing);
    EXPECT_EQ(offered.ptMaxPosition.y, -gdi::frame_sizing);
    // The frame lies outside the screen on both sides: 640 + 2 * 4 = 648 wide from x -4, and
    // likewise 488 high from y -4.
    EXPECT_EQ(offered.ptMaxSize.x, 640 + 2 * gdi::frame_sizing);
    EXPECT_EQ(offered.ptMaxSize.y, 480 + 2 * gdi::frame_sizing);
    EXPECT_EQ(offered.ptMinTrackSize.x, GetSystemMetrics(SM_CXMINTRACK));
    EXPECT_EQ(offered.ptMinTrackSize.y, GetSystemMetrics(SM_CYMINTRACK));
    // Restoring must bring back the rectangle from before, so the maximised one may not overwrite
    // it.
    ShowWindow(m_window, SW_RESTORE);
    EXPECT_EQ(text_of(rect()), text_of(RECT{kLeft, kTop, kRight, kBottom}));
}

} // namespace
} // namespace user_test
