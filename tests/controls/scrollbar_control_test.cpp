// The "scrollbar" control: its range and position messages, and what it tells its parent
// when the mouse presses its parts or drags its thumb.
#include "controls_fixture.h"

namespace controls::testing {
namespace {

class ScrollBarControl : public ControlsTest {
  protected:
    using Note = ScrollNote;
    // Gives a bar 117 long and 17 across, with range 10 to 20 and position 15. The range starts
    // above 0, so code that forgets to add the minimum shows up. Notes gathered during the set-up
    // are thrown away, so each test starts with none.
    HWND bar(DWORD kind) {
        const bool vertical = kind == SBS_VERT;
        const HWND b = make("scrollbar", "", WS_CHILD | WS_VISIBLE | kind, vertical ? 17 : 117,
                            vertical ? 117 : 17, 30);
        SendMessage(b, SBM_SETRANGE, FALSE, MAKELPARAM(10, 20));
        SendMessage(b, SBM_SETPOS, 15, MAKELPARAM(TRUE, 0));
        take_scroll_notes();
        return b;
    }
};

TEST_F(ScrollBarControl, RangeAndPosition) {
    const HWND b = bar(SBS_VERT);
    EXPECT_EQ(SendMessage(b, SBM_GETRANGE, 0, 0), MAKELONG(10, 20));
    EXPECT_EQ(SendMessage(b, SBM_GETPOS, 0, 0), 15);
    EXPECT_EQ(SendMessage(b, SBM_SETPOS, 99, 0), 15) << "answers the old position";
    EXPECT_EQ(SendMessage(b, SBM_GETPOS, 0, 0), 20) << "clamped to the range";
    // The new range ends below the current 20, so the position is pulled down to 5 without a call
    // to set it.
    SendMessage(b, SBM_SETRANGE, FALSE, MAKELPARAM(0, 5));
    EXPECT_EQ(SendMessage(b, SBM_GETPOS, 0, 0), 5);
    EXPECT_TRUE(take_scroll_notes().empty()) << "the program's own calls notify nothing";
}

// Presses along a bar 117 long: arrows of 17, the thumb of 17 at position 15 of 10..20 sits
// at 17 + 5 * 66 / 10 = 50.
TEST_F(ScrollBarControl, PressesNotifyTheParent) {
    for (DWORD kind : {static_cast<DWORD>(SBS_VERT), static_cast<DWORD>(SBS_HORZ)}) {
        const HWND b = bar(kind);
        const UINT message = kind == SBS_VERT ? WM_VSCROLL : WM_HSCROLL;
        // Turns a distance along the bar into a point, 8 being the middle of its 17 pixels across.
        auto at = [&](int along) {
            return kind == SBS_VERT ? std::make_pair(8, along) : std::make_pair(along, 8);
        };
        // 5 lies in the first arrow (0 to 16), 110 in the last (100 to 116), 30 in the track
        // before the thumb at 50, and 90 in the track after its end at 67.
        const struct {
            int along;
            UINT code;
        } presses[] = {{5, SB_LINEUP}, {110, SB_LINEDOWN}, {30, SB_PAGEUP}, {90, SB_PAGEDOWN}};
        // Nobody answers the notes by moving the bar, so the thumb stays at 50 and the same places
        // hold for each press.
        for (const auto& p : presses) {
            const auto [x, y] = at(p.along);
            press(b, x, y);
            release(b, x, y);
            EXPECT_EQ(take_scroll_notes(),
                      (std::vector<Note>{{message, p.code, 0}, {message, SB_ENDSCROLL, 0}}))
                << "at " << p.along;
        }
        const auto [x0, y0] = at(55);
        // The thumb is grabbed 5 pixels in and moved by 33, so its top goes from 50 to 83. That is
        // 66 past the arrow, 10 steps above the minimum: position 20.
        const auto [x1, y1] = at(55 + 66 / 2);
        press(b, x0, y0);
        move(b, x1, y1);
        release(b, x1, y1);
        const std::vector<Note> notes = take_scroll_notes();
        // An assertion that stops the test, because the lines below index the notes.
        ASSERT_EQ(notes.size(), 3u);
        EXPECT_EQ(notes[0], (Note{message, SB_THUMBTRACK, 20}));
        EXPECT_EQ(notes[1], (Note{message, SB_THUMBPOSITION, 20}));
        EXPECT_EQ(notes[2].code, static_cast<UINT>(SB_ENDSCROLL));
        EXPECT_EQ(SendMessage(b, SBM_GETPOS, 0, 0), 15) << "only the parent moves it";
        // The next round creates its bar with the same id, so this one goes first.
        DestroyWindow(b);
    }
}

} // namespace
} // namespace controls::testing
