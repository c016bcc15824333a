// The read-only multi-line edit that shows long texts: wrapping, scrolling by keys, by its
// scroll bar's messages and by EM_LINESCROLL, and the scroll bar's position.
#include <string>
#include <vector>

#include "controls_fixture.h"

namespace controls::testing {
namespace {

// Without ES_AUTOHSCROLL a multi-line edit wraps at its width, so the line counts below are of
// wrapped lines and depend on the font.
constexpr DWORD reader =
    WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL;

// About 40 KB of paragraphs with CR LF breaks, accented letters and a tab.
std::string long_text() {
    std::string text;
    for (int i = 0; i < 200; ++i) {
        // Each round adds a long line, a short one that begins with a tab, and an empty one. The
        // literals are split after \xDF and \xE7 where needed to keep a following letter from
        // joining the hex escape; the text ends in a line break, so its last lines are blank.
        text += "Paragraph " + std::to_string(i) +
                ": caf\xE9, K\xF6ln, Z\xFCrich, Stra\xDF"
                "e, gar\xE7on and l\x92\xE9t\xE9 in a sentence long enough to wrap "
                "over several lines of the field.\r\n\tIndented.\r\n\r\n";
    }
    return text;
}

class MultiLineTest : public ControlsTest {
  protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // Kept beside the window so that tests can compare the control's text with exactly what
        // was put in.
        m_text = long_text();
        m_edit = make("edit", "", reader, 200, 100);
        SetWindowText(m_edit, m_text.c_str());
    }
    long first() { return static_cast<long>(SendMessage(m_edit, EM_GETFIRSTVISIBLELINE, 0, 0)); }
    long lines() { return static_cast<long>(SendMessage(m_edit, EM_GETLINECOUNT, 0, 0)); }
    long page() {
        RECT rc;
        GetClientRect(m_edit, &rc);
        TEXTMETRIC tm{};
        const HDC dc = GetDC(m_edit);
        // A fresh DC has the system font. The edit's own must be selected before measuring, and
        // the old one put back before the DC is released.
        const HGDIOBJ old =
            SelectObject(dc, static_cast<HGDIOBJ>(SendMessage(m_edit, WM_GETFONT, 0, 0)));
        GetTextMetrics(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(m_edit, dc);
        return (rc.bottom - rc.top - 1) / tm.tmHeight;
    }

    std::string m_text;
    HWND m_edit = 0;
};

TEST_F(MultiLineTest, HoldsTheWholeTextAndWrapsIt) {
    // The length counts CR and LF but nothing for the places where lines wrap, so it equals the
    // size of the string set.
    EXPECT_EQ(SendMessage(m_edit, WM_GETTEXTLENGTH, 0, 0), static_cast<LRESULT>(m_text.size()));
    EXPECT_EQ(text_of(m_edit), m_text);
    // Each paragraph is at least one wrapped line, the indented line and the empty line.
    EXPECT_GT(lines(), 200 * 4);
    EXPECT_EQ(first(), 0);
}

TEST_F(MultiLineTest, LineMessages) {
    // The lines start at 0, 7, 15 and 17: "first" and its break take 7 bytes, "second" and its
    // break 8, and the empty line only its break.
    SetWindowText(m_edit, "first\r\nsecond\r\n\r\nlast");
    EXPECT_EQ(lines(), 4);
    EXPECT_EQ(SendMessage(m_edit, EM_LINEINDEX, 1, 0), 7);
    EXPECT_EQ(SendMessage(m_edit, EM_LINEINDEX, 9, 0), -1);
    // Takes a character index, not a line number: 7 is the first character of "second", which has
    // 6.
    EXPECT_EQ(SendMessage(m_edit, EM_LINELENGTH, 7, 0), 6);
    EXPECT_EQ(SendMessage(m_edit, EM_LINEFROMCHAR, 15, 0), 2);
    char buffer[16] = {};
    // EM_GETLINE reads the buffer's size from its first word. Setting the first byte is enough, as
    // the array is zeroed and the low byte comes first. The copied line gets no terminating null,
    // hence the explicit length of 4 below.
    buffer[0] = sizeof buffer;
    EXPECT_EQ(SendMessage(m_edit, EM_GETLINE, 3, reinterpret_cast<LPARAM>(buffer)), 4);
    EXPECT_EQ(std::string(buffer, 4), "last");
}

// Each key, from the first line, and where it leaves the view.
struct KeyCase {
    const char* name;
    int vk;
    bool ctrl;
    // The order matters: a value is used as the index into expected in the loop below.
    enum Where { Top, One, Page, Bottom } where;
};

TEST_F(MultiLineTest, KeysScrollTheView) {
    const KeyCase cases[] = {
        {"Down", VK_DOWN, false, KeyCase::One},       {"Up at the top", VK_UP, false, KeyCase::Top},
        {"Page Down", VK_NEXT, false, KeyCase::Page}, {"End", VK_END, false, KeyCase::Bottom},
        {"Ctrl+End", VK_END, true, KeyCase::Bottom},  {"Home", VK_HOME, false, KeyCase::Top},
    };
    SetFocus(m_edit);
    // The highest first line the view can have, with the last page filling the field.
    const long bottom = lines() - page();
    for (const KeyCase& c : cases) {
        // The message scrolls by a number of lines and not to one, so the way back to the top is
        // minus the current first line. The cast packs it into the low word, where -5 becomes
        // 65531 and is read as signed again.
        SendMessage(m_edit, EM_LINESCROLL, 0, MAKELPARAM(static_cast<WORD>(-first()), 0));
        ASSERT_EQ(first(), 0);
        if (c.ctrl) {
            key_with(VK_CONTROL, m_edit, c.vk);
        } else {
            key(m_edit, c.vk);
        }
        const long expected[] = {0, 1, page(), bottom};
        EXPECT_EQ(first(), expected[c.where]) << c.name;
        EXPECT_EQ(GetScrollPos(m_edit, SB_VERT), expected[c.where])
            << c.name << ": the bar follows";
    }
    // End has already reached the last page, so Down and Page Down must leave the view where it
    // is.
    key(m_edit, VK_END);
    key(m_edit, VK_DOWN);
    key(m_edit, VK_NEXT);
    EXPECT_EQ(first(), bottom) << "no scrolling past the last page";
    // A page here is the full number of lines in view, with no line of overlap, unlike the list
    // box.
    key(m_edit, VK_PRIOR);
    EXPECT_EQ(first(), bottom - page());
    key(m_edit, VK_UP);
    EXPECT_EQ(first(), bottom - page() - 1);
}

TEST_F(MultiLineTest, ScrollBarMessages) {
    int min = -1;
    int max = -1;
    GetScrollRange(m_edit, SB_VERT, &min, &max);
    EXPECT_EQ(min, 0);
    // Also the value SB_BOTTOM has to reach further down.
    EXPECT_EQ(max, lines() - page()) << "the last position shows the last page";

    SendMessage(m_edit, WM_VSCROLL, SB_LINEDOWN, 0);
    SendMessage(m_edit, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(first(), 2);
    SendMessage(m_edit, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(first(), 2 + page());
    SendMessage(m_edit, WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(first(), 1 + page());
    // An absolute position, whatever the view showed before. The text has over 800 lines, so 300
    // is well inside the range.
    SendMessage(m_edit, WM_VSCROLL, SB_THUMBTRACK, MAKELPARAM(300, 0));
    EXPECT_EQ(first(), 300);
    EXPECT_EQ(GetScrollPos(m_edit, SB_VERT), 300);
    SendMessage(m_edit, WM_VSCROLL, SB_PAGEUP, 0);
    EXPECT_EQ(first(), 300 - page());
    SendMessage(m_edit, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(first(), max);
    // -5 is sent as the word 65531. It has to be taken as signed and clamped to 0; read as
    // unsigned it would end at the other end of the text.
    SendMessage(m_edit, WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(static_cast<WORD>(-5), 0));
    EXPECT_EQ(first(), 0) << "positions are clamped";
}

TEST_F(MultiLineTest, LineScrollAndNewText) {
    SendMessage(m_edit, EM_LINESCROLL, 0, MAKELPARAM(25, 0));
    EXPECT_EQ(first(), 25);
    SendMessage(m_edit, EM_LINESCROLL, 0, MAKELPARAM(static_cast<WORD>(-10), 0));
    EXPECT_EQ(first(), 15);
    SetWindowText(m_edit, "short");
    EXPECT_EQ(first(), 0) << "a new text starts at its top";
    EXPECT_EQ(lines(), 1);
    SendMessage(m_edit, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(first(), 0) << "nothing to scroll";
}

TEST_F(MultiLineTest, ReadOnlyKeepsItsText) {
    SetFocus(m_edit);
    // Covers both ways in: letters and Backspace arrive as characters, Delete as a key.
    type(m_edit, "abc\b");
    key(m_edit, VK_DELETE);
    EXPECT_EQ(text_of(m_edit), m_text);
}

TEST_F(MultiLineTest, EditableMultiLineTakesLineBreaks) {
    const HWND e =
        make("edit", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL, 200, 60, 11);
    SetFocus(e);
    // The return character is stored as CR LF. The caret ends in column 3 of the second line, so
    // Up puts it behind the first "abc", where the "!" goes.
    type(e, "abc\rabc");
    EXPECT_EQ(text_of(e), "abc\r\nabc");
    key(e, VK_UP);
    type(e, "!");
    EXPECT_EQ(text_of(e), "abc!\r\nabc") << "Up keeps the column";
    // Home makes the column certain after Down, so that Backspace stands right behind the line
    // break and removes both of its bytes.
    key(e, VK_DOWN);
    key(e, VK_HOME);
    type(e, "\b");
    EXPECT_EQ(text_of(e), "abc!abc") << "Backspace joins the lines";
}

} // namespace
} // namespace controls::testing

namespace controls::testing {
namespace {

// The rows of the client area that hold text after painting.
int inked_rows(HWND hwnd) {
    // Paints what is pending first; otherwise the pixels read below could be those of an earlier
    // state.
    UpdateWindow(hwnd);
    RECT rc;
    GetClientRect(hwnd, &rc);
    const HDC dc = GetDC(hwnd);
    const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
    int rows = 0;
    for (int y = rc.top; y < rc.bottom; ++y) {
        for (int x = rc.left; x < rc.right; ++x) {
            // Only pixels of exactly the text colour count, and the first one in a row ends that
            // row, so the result is a number of rows and not of pixels.
            if (GetPixel(dc, x, y) == ink) {
                ++rows;
                break;
            }
        }
    }
    ReleaseDC(hwnd, dc);
    return rows;
}

TEST_F(MultiLineTest, PaintsWhereverItIsScrolled) {
    EXPECT_GT(inked_rows(m_edit), 40) << "a full page of text at the top";
    // The last page ends in blank lines, so less ink is asked of it than of the first.
    SendMessage(m_edit, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_GT(inked_rows(m_edit), 20) << "the end of the text";
    SetWindowText(m_edit, "");
    EXPECT_EQ(inked_rows(m_edit), 0) << "an empty field is blank";
}

// A multi-line edit with ES_CENTER or ES_RIGHT lines its text up so: a click in the middle
// of the field lands in the middle of a centred word, and at its end for a right-aligned one.
TEST_F(ControlsTest, CentredAndRightAlignedLinesAreHitWhereTheyAreDrawn) {
    // Each case gives the caret expected from a click at half the width. Centred, the middle lies
    // between the second and third of four equal letters: 2. Right-aligned, the word lies wholly
    // to the right of the click: 0. Left-aligned, it ends before the click: 4.
    struct Case {
        DWORD align;
        LRESULT caret;
    } cases[] = {{ES_CENTER, 2}, {ES_RIGHT, 0}, {0, 4}};
    for (const Case& c : cases) {
        HWND edit = make("edit", "mmmm", WS_CHILD | WS_VISIBLE | ES_MULTILINE | c.align, 200, 40);
        RECT rc;
        GetClientRect(edit, &rc);
        const LPARAM middle = MAKELPARAM(rc.right / 2, 6);
        SendMessage(edit, WM_LBUTTONDOWN, MK_LBUTTON, middle);
        SendMessage(edit, WM_LBUTTONUP, 0, middle);
        // The answer packs the start in the low word and the end in the high word; after a plain
        // click both are the caret.
        const auto selection = static_cast<DWORD>(SendMessage(edit, EM_GETSEL, 0, 0));
        EXPECT_EQ(static_cast<LRESULT>(HIWORD(selection)), c.caret) << "align " << c.align;
        DestroyWindow(edit);
    }
}

} // namespace
} // namespace controls::testing

namespace controls::testing {
namespace {

// A tab moves the text after it to the next tab stop: every 32 dialog units of the edit's
// font, or where EM_SETTABSTOPS puts them (one value: that spacing; several: those stops,
// and the default spacing past the last of them). Seen by where the caret stands after it.
class TabStopTest : public ControlsTest {
  protected:
    void SetUp() override {
        ControlsTest::SetUp();
        m_edit = make("edit", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 400, 40);
        // The caret belongs to the window with the focus, and end_x measures by the caret.
        SetFocus(m_edit);
        const HDC dc = GetDC(m_edit);
        const HGDIOBJ old =
            SelectObject(dc, static_cast<HGDIOBJ>(SendMessage(m_edit, WM_GETFONT, 0, 0)));
        const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        // The average width of the 52 letters, rounded to the nearest pixel by adding half of 52:
        // the horizontal base unit of the font. The low word of the extent is the width.
        m_base_x = (LOWORD(GetTextExtent(dc, letters, 52)) + 26) / 52;
        SelectObject(dc, old);
        ReleaseDC(m_edit, dc);
    }
    // How far the end of the text stands from the start of its line, in pixels.
    int end_x(const std::string& text) {
        SetWindowText(m_edit, text.c_str());
        const auto end = static_cast<WORD>(text.size());
        // The caret is measured at the start as well as at the end, and only the difference is
        // used, so a left margin drops out. The text must fit on one line for the difference to
        // mean anything.
        SendMessage(m_edit, EM_SETSEL, 0, MAKELPARAM(0, 0));
        POINT start{};
        GetCaretPos(&start);
        SendMessage(m_edit, EM_SETSEL, 0, MAKELPARAM(end, end));
        POINT at{};
        GetCaretPos(&at);
        return at.x - start.x;
    }
    // Four horizontal dialog units make one average letter. With a base of 7 pixels, 32 units are
    // 56 pixels and 10 units are 17, rounded down.
    int px(int dialog_units) const { return dialog_units * m_base_x / 4; }

    HWND m_edit = 0;
    int m_base_x = 0;
};

TEST_F(TabStopTest, TabsGoToTheDefaultStopsOrToThoseSet) {
    // The expected distance is in dialog units, so the table holds for any font whose letters keep
    // these proportions. With stops at 10, 40 and 70, the fourth tab finds none left and goes to
    // the next multiple of 32 beyond 70, which is 96.
    struct Case {
        const char* name;
        std::vector<int16_t> stops; // empty: no EM_SETTABSTOPS
        const char* text;
        int dialog_units;
    } cases[] = {
        {"default: the first stop", {}, "i\t", 32},
        {"default: the next stop after a long word", {}, "WWWWW\t", 64},
        {"default: two tabs", {}, "i\t\t", 64},
        {"one value: its spacing", {20}, "i\t", 20},
        {"one value: twice its spacing", {20}, "i\t\t", 40},
        {"several: the first", {10, 40, 70}, "i\t", 10},
        {"several: each in turn", {10, 40, 70}, "i\t\t\t", 70},
        {"several: past the last, the default spacing", {10, 40, 70}, "i\t\t\t\t", 96},
        {"several: the first beyond the text", {10, 40, 70}, "WWWW\t", 40},
    };
    for (const Case& c : cases) {
        // Sent for the default cases too: a count of 0 clears the stops, so none are carried over
        // from the case before.
        ASSERT_TRUE(SendMessage(m_edit, EM_SETTABSTOPS, c.stops.size(),
                                reinterpret_cast<LPARAM>(c.stops.data())))
            << c.name;
        EXPECT_EQ(end_x(c.text), px(c.dialog_units)) << c.name;
    }
    // The loop ended with three stops set, so landing at 32 and not at 10 shows that they are
    // gone.
    EXPECT_TRUE(SendMessage(m_edit, EM_SETTABSTOPS, 0, 0)) << "back to the default";
    EXPECT_EQ(end_x("i\t"), px(32));
}

TEST_F(TabStopTest, OnlyAMultiLineEditTakesTabStops) {
    const int16_t stops[] = {20};
    HWND single = make("edit", "", WS_CHILD | WS_VISIBLE, 200, 20, 11);
    // A single-line edit answers false and does not take the stops.
    EXPECT_FALSE(SendMessage(single, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(stops)));
}

} // namespace
} // namespace controls::testing
