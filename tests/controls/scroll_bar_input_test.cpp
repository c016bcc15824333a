// The vertical scroll bars of the list box and the multi-line edit, used with the mouse: the
// arrows and the track (USER's part) and dragging the thumb (the controls' part).
#include <string>

#include "controls_fixture.h"

namespace controls::testing {
namespace {

// One test body serves both controls. The parameter picks the window to build, and m_first holds
// the message that asks that window for its first visible line, so the test itself need not know
// which one it has.
class ScrollBarInput : public ControlsTest, public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        ControlsTest::SetUp();
        if (std::string(GetParam()) == "listbox") {
            m_hwnd =
                make("listbox", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY,
                     120, 120, 20);
            // Sixty entries are far more than 120 pixels can show, so the bar has something to
            // scroll.
            for (int i = 0; i < 60; ++i) {
                const std::string item = "Item " + std::to_string(i);
                SendMessage(m_hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
            }
            m_first = LB_GETTOPINDEX;
        } else {
            m_hwnd =
                make("edit", "",
                     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY,
                     160, 120, 21);
            std::string text;
            for (int i = 0; i < 80; ++i) {
                text += "Line " + std::to_string(i) + "\r\n";
            }
            // The text is set in one call once it is complete, so the control lays out the 80
            // lines together.
            SetWindowText(m_hwnd, text.c_str());
            m_first = EM_GETFIRSTVISIBLELINE;
        }
        // Read after filling, since the scroll range depends on the contents.
        GetClientRect(m_hwnd, &m_client);
        GetScrollRange(m_hwnd, SB_VERT, &m_min, &m_max);
    }

    long first() { return static_cast<long>(SendMessage(m_hwnd, m_first, 0, 0)); }
    // The bar lies outside the client area, just right of it, so its middle is past
    // m_client.right, still in client coordinates.
    int bar_x() const { return m_client.right + GetSystemMetrics(SM_CXVSCROLL) / 2; }
    int arrow() const { return GetSystemMetrics(SM_CYVSCROLL); }
    // The thumb's top for a position, as the bar is drawn.
    int thumb_top(int pos) const {
        // Two arrows and a thumb of the same height are taken off. With a height of 117 and arrows
        // of 17 that leaves 66. The division needs m_max above m_min, which the test asserts
        // before its first use.
        const int span = m_client.bottom - 3 * arrow();
        return arrow() + (pos - m_min) * span / (m_max - m_min);
    }
    void click(int y) {
        press(m_hwnd, bar_x(), y);
        release(m_hwnd, bar_x(), y);
    }
    // The thumb is grabbed at its middle, so its top ends half a thumb above to_y. To reach a
    // given top, callers add arrow() / 2.
    void drag_thumb(int to_y) {
        const int grab = thumb_top(first()) + arrow() / 2;
        press(m_hwnd, bar_x(), grab);
        move(m_hwnd, bar_x(), (grab + to_y) / 2);
        move(m_hwnd, bar_x(), to_y);
        release(m_hwnd, bar_x(), to_y);
    }

    HWND m_hwnd = 0;
    UINT m_first = 0;
    RECT m_client{};
    int m_min = 0;
    int m_max = 0;
};

TEST_P(ScrollBarInput, ArrowsTrackAndThumb) {
    ASSERT_GT(m_max, 10) << "enough to scroll";
    click(m_client.bottom - arrow() / 2);
    EXPECT_EQ(first(), 1) << "down arrow";
    click(arrow() / 2);
    EXPECT_EQ(first(), 0) << "up arrow";
    // Two pixels above the down arrow; with the thumb at the top this is track below it.
    click(m_client.bottom - arrow() - 2);
    const long page = first();
    EXPECT_GT(page, 1) << "the track below the thumb pages down";
    // Just under the up arrow. This hits the track only because the page before moved the thumb
    // down by more than a pixel.
    click(arrow() + 1);
    EXPECT_EQ(first(), 0) << "the track above the thumb pages up";

    drag_thumb(thumb_top(m_max / 2) + arrow() / 2);
    // One position off is allowed, as pixels and positions do not divide evenly.
    EXPECT_NEAR(first(), m_max / 2, 1) << "the thumb dragged half-way";
    EXPECT_EQ(GetScrollPos(m_hwnd, SB_VERT), first()) << "the bar follows";
    EXPECT_EQ(GetCapture(), 0) << "the drag lets the mouse go";
    drag_thumb(m_client.bottom + 40);
    EXPECT_EQ(first(), m_max) << "dragged past the end";
    drag_thumb(-40);
    EXPECT_EQ(first(), 0) << "dragged past the top";
}

// Any value other than "listbox" builds an edit in SetUp.
INSTANTIATE_TEST_SUITE_P(Controls, ScrollBarInput, ::testing::Values("listbox", "edit"));

} // namespace
} // namespace controls::testing
