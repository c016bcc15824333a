// The list box through its messages, keyboard and mouse, and the notifications it sends.
#include <string>
#include <vector>

#include "controls_fixture.h"

namespace controls::testing {
namespace {

// LBS_NOTIFY is what makes the list report to its parent; one test takes it out to see the
// silence. Without LBS_SORT strings keep the order in which they are added.
constexpr DWORD list_style =
    WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY;

// The tests use positions in this table as item indices, so adding or moving an entry changes
// their expected numbers: 3 and 4 are the only two with a D, and 11 is the accented one searched
// for in the other case. The \xF1 literal is split because the "a" after it would be read as a hex
// digit.
const char* const countries[] = {"Belgique",
                                 "Brasil",
                                 "Canada",
                                 "Danmark",
                                 "Deutschland",
                                 ("Espa\xF1"
                                  "a"),
                                 "France",
                                 "Island",
                                 "Italia",
                                 "Nederland",
                                 "Norge",
                                 "\xD6sterreich",
                                 "Portugal",
                                 "Suisse",
                                 "Sverige",
                                 "T\xFCrkiye",
                                 "United Kingdom"};
constexpr long country_count = sizeof countries / sizeof countries[0];

class ListBoxTest : public ControlsTest {
  protected:
    // The last argument, 580, is the control id that comes back in the notifications. The table
    // has more entries than a list of this height can show, which the scrolling tests need.
    HWND list(DWORD style = list_style) {
        const HWND l = make("listbox", "", style, 120, 80, 580);
        for (const char* c : countries) {
            SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c));
        }
        return l;
    }
    static long cur(HWND l) { return static_cast<long>(SendMessage(l, LB_GETCURSEL, 0, 0)); }
    static long top(HWND l) { return static_cast<long>(SendMessage(l, LB_GETTOPINDEX, 0, 0)); }
    static int item_height(HWND l) {
        return static_cast<int>(SendMessage(l, LB_GETITEMHEIGHT, 0, 0));
    }
    // Counts whole items only. An index is in view when it is at least top() and less than top()
    // plus this number, which is how the tests below check it.
    static long visible(HWND l) {
        RECT rc;
        GetClientRect(l, &rc);
        return (rc.bottom - rc.top) / item_height(l);
    }
    // LB_GETTEXT is given no buffer size, so the array must be longer than any string used here.
    // It starts zeroed, so a refused index yields an empty string.
    static std::string text(HWND l, long index) {
        char buffer[128] = {};
        SendMessage(l, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
        return buffer;
    }
};

TEST_F(ListBoxTest, StringMessages) {
    const HWND l = list();
    EXPECT_EQ(SendMessage(l, LB_GETCOUNT, 0, 0), country_count);
    EXPECT_EQ(cur(l), LB_ERR) << "nothing selected at first";
    EXPECT_EQ(text(l, 11), "\xD6sterreich");
    EXPECT_EQ(SendMessage(l, LB_GETTEXTLEN, 11, 0), 10);
    // The buffer is a string literal, which must not be written to: an index out of range has to
    // be refused before anything is copied.
    EXPECT_EQ(SendMessage(l, LB_GETTEXT, 99, reinterpret_cast<LPARAM>("")), LB_ERR);
    EXPECT_EQ(SendMessage(l, LB_GETTEXTLEN, 99, 0), LB_ERR);

    // The list grows from 17 to 18 here, so the append that follows lands at index 18, which is
    // country_count + 1. That makes 19, an index of 500 adds nothing, and the deletion leaves 18.
    EXPECT_EQ(SendMessage(l, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("Belize")), 1);
    EXPECT_EQ(text(l, 2), "Brasil");
    EXPECT_EQ(
        SendMessage(l, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Zz")),
        country_count + 1);
    EXPECT_EQ(SendMessage(l, LB_INSERTSTRING, 500, reinterpret_cast<LPARAM>("x")), LB_ERR);
    EXPECT_EQ(SendMessage(l, LB_DELETESTRING, 1, 0), country_count + 1) << "answers the count left";
    EXPECT_EQ(SendMessage(l, LB_DELETESTRING, 500, 0), LB_ERR);

    // With "Belize" deleted again, the table's indices hold once more: "Danmark" is 3 and
    // "Deutschland" 4. The "Zz" left at the end matches none of these searches.
    EXPECT_EQ(SendMessage(l, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("d")),
              3);
    EXPECT_EQ(SendMessage(l, LB_FINDSTRING, 3, reinterpret_cast<LPARAM>("d")), 4)
        << "starts after the index";
    EXPECT_EQ(SendMessage(l, LB_FINDSTRING, 4, reinterpret_cast<LPARAM>("D")), 3) << "wraps round";
    EXPECT_EQ(
        SendMessage(l, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("xyz")),
        LB_ERR);

    SendMessage(l, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(l, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(cur(l), LB_ERR);
}

TEST_F(ListBoxTest, SelectionByTheProgramSendsNoNotification) {
    const HWND l = list();
    // Drops whatever was collected while the list was made and filled, so the final count covers
    // only the selection messages.
    take_notes();
    EXPECT_EQ(SendMessage(l, LB_SETCURSEL, 14, 0), 14);
    EXPECT_EQ(cur(l), 14);
    EXPECT_LE(top(l), 14);
    EXPECT_GT(top(l) + visible(l), 14) << "the selected item is scrolled into view";
    // A refused index differs from -1, though both answer LB_ERR: 99 leaves the selection at 14,
    // while -1 clears it.
    EXPECT_EQ(SendMessage(l, LB_SETCURSEL, 99, 0), LB_ERR);
    EXPECT_EQ(cur(l), 14) << "an index out of range changes nothing";
    SendMessage(l, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(cur(l), LB_ERR) << "-1 removes the selection";
    EXPECT_EQ(count(LBN_SELCHANGE), 0);
}

// Keys from a selection, where they go, and that each move notifies.
struct KeyCase {
    const char* name;
    // Selected with LB_SETCURSEL before the key is sent, so a case does not depend on where the
    // one before it ended.
    long from;
    int vk;            // a key, or 0 for a typed character
    const char* typed; //
    long to;
};

TEST_F(ListBoxTest, KeysMoveTheSelectionAndNotify) {
    const HWND l = list();
    SetFocus(l);
    // A page is one item less than the list shows, so that one item stays as an overlap. If six
    // fit, page is 5: Page Down from 0 gives 5, and Page Up from 10 gives 5.
    const long page = visible(l) - 1;
    const KeyCase cases[] = {
        {"Down", 0, VK_DOWN, "", 1},
        {"Up", 5, VK_UP, "", 4},
        {"Up at the top", 0, VK_UP, "", 0},
        {"Down at the bottom", country_count - 1, VK_DOWN, "", country_count - 1},
        {"Page Down", 0, VK_NEXT, "", page},
        {"Page Up", 10, VK_PRIOR, "", 10 - page},
        {"Page Up near the top", 1, VK_PRIOR, "", 0},
        {"Home", 9, VK_HOME, "", 0},
        {"End", 2, VK_END, "", country_count - 1},
        {"a letter: the next item with it", 3, 0, "d", 4},
        {"a letter wraps round", 4, 0, "d", 3},
        {"an accented letter ignores case", 0, 0, "\xF6", 11},
        {"a letter no item has", 5, 0, "q", 5},
    };
    for (const KeyCase& c : cases) {
        SendMessage(l, LB_SETCURSEL, static_cast<WPARAM>(c.from), 0);
        // Must come after the selection is set and before the key, so that the count below belongs
        // to this key alone.
        take_notes();
        if (c.vk == 0) {
            type(l, c.typed);
        } else {
            key(l, c.vk);
        }
        EXPECT_EQ(cur(l), c.to) << c.name;
        // A notification is due only when the selection really moves. Up at the top, Down at the
        // bottom and a letter that no item has must stay silent.
        EXPECT_EQ(count(LBN_SELCHANGE), c.to != c.from ? 1 : 0) << c.name;
        EXPECT_LE(top(l), c.to) << c.name << ": in view";
        EXPECT_GT(top(l) + visible(l), c.to) << c.name << ": in view";
    }
}

TEST_F(ListBoxTest, FirstKeyWithoutSelectionSelectsTheFocusItem) {
    const HWND l = list();
    SetFocus(l);
    take_notes();
    // With nothing selected, Down does not step on to item 1: it selects item 0, where the focus
    // stands, and that counts as a change.
    key(l, VK_DOWN);
    EXPECT_EQ(cur(l), 0);
    EXPECT_EQ(count(LBN_SELCHANGE), 1);
}

TEST_F(ListBoxTest, WithoutNotifyStyleNothingIsSent) {
    const HWND l = list(list_style & ~static_cast<DWORD>(LBS_NOTIFY));
    SetFocus(l);
    take_notes();
    key(l, VK_DOWN);
    key(l, VK_DOWN);
    press(l, 5, item_height(l) / 2);
    release(l, 5, item_height(l) / 2);
    double_click(l, 5, item_height(l) / 2);
    // The first Down selects item 0 and the second item 1; the click in the first row brings the
    // selection back to 0. So the mouse worked too, and the empty list of notes is not due to
    // input being ignored.
    EXPECT_EQ(cur(l), 0);
    EXPECT_TRUE(take_notes().empty());
}

TEST_F(ListBoxTest, ClicksSelectAndDoubleClicksNotify) {
    const HWND l = list();
    const int h = item_height(l);
    take_notes();
    // The middle of the third row. With the list still at its top, the row is y divided by the
    // item height, so this is index 2.
    press(l, 5, 2 * h + h / 2);
    release(l, 5, 2 * h + h / 2);
    EXPECT_EQ(GetFocus(), l);
    EXPECT_EQ(cur(l), 2);
    EXPECT_EQ(count(LBN_SELCHANGE), 1);
    // One pixel into the fourth row, index 3, which is not the selected item: the double click has
    // to select it before it reports.
    double_click(l, 5, 3 * h + 1);
    EXPECT_EQ(cur(l), 3);
    // Also holds the notes of the first click, so only the last one is compared.
    const std::vector<Notification> notes = take_notes();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back(), (Notification{580, LBN_DBLCLK}))
        << "the double click comes after the selection";
}

TEST_F(ListBoxTest, DraggingBelowTheBottomScrolls) {
    const HWND l = list();
    RECT rc;
    GetClientRect(l, &rc);
    // Starts the drag on item 0, in the first row.
    press(l, 5, 1);
    // Each move below the client area scrolls by one item and selects the lowest one in view. Five
    // moves put the top at 5; if six items fit, the selection ends at 5 + 5 = 10. The release at
    // the same point adds no further step.
    for (int i = 0; i < 5; ++i) {
        move(l, 5, rc.bottom + 10);
    }
    release(l, 5, rc.bottom + 10);
    EXPECT_EQ(cur(l), visible(l) - 1 + 5);
    EXPECT_EQ(top(l), 5);
}

TEST_F(ListBoxTest, ScrollBarAndTopIndex) {
    const HWND l = list();
    int min = -1;
    int max = -1;
    GetScrollRange(l, SB_VERT, &min, &max);
    // The range ends at the top index that shows the last full page, not at the last item.
    // SB_BOTTOM below arrives at the same number.
    EXPECT_EQ(max, country_count - visible(l));
    SendMessage(l, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(top(l), 1);
    // The scroll code has wParam to itself, and the thumb position travels in the low word of
    // lParam.
    SendMessage(l, WM_VSCROLL, SB_THUMBTRACK, MAKELPARAM(4, 0));
    EXPECT_EQ(top(l), 4);
    EXPECT_EQ(GetScrollPos(l, SB_VERT), 4);
    SendMessage(l, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(top(l), max);
    EXPECT_EQ(SendMessage(l, LB_SETTOPINDEX, 2, 0), LB_OKAY);
    EXPECT_EQ(top(l), 2);
    EXPECT_EQ(SendMessage(l, LB_SETTOPINDEX, 99, 0), LB_ERR);
    EXPECT_EQ(cur(l), LB_ERR) << "scrolling selects nothing";
}

TEST_F(ListBoxTest, SortedListAndSelectionFollowingInsertions) {
    const HWND l = make("listbox", "", list_style | LBS_SORT, 120, 80, 581);
    for (const char* s : {"pear", "Apple", "fig"}) {
        SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    }
    EXPECT_EQ(text(l, 0), "Apple");
    EXPECT_EQ(text(l, 2), "pear");
    SendMessage(l, LB_SETCURSEL, 1, 0); // fig
    // "banana" goes in between "Apple" and "fig", so "fig" moves from 1 to 2 and the selected
    // index has to move with it. Deleting "Apple" then takes both back to 1.
    EXPECT_EQ(SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("banana")), 1);
    EXPECT_EQ(text(l, cur(l)), "fig") << "the selection stays on its item";
    SendMessage(l, LB_DELETESTRING, 0, 0);
    EXPECT_EQ(text(l, cur(l)), "fig");
    SendMessage(l, LB_DELETESTRING, static_cast<WPARAM>(cur(l)), 0);
    EXPECT_EQ(cur(l), LB_ERR) << "deleting the selected item leaves none";
}

// A program keeps a value with each item (the Task List a window): it stays with its item
// when sorted additions and deletions move it.
TEST_F(ListBoxTest, ItemDataStaysWithItsItem) {
    const HWND l = make("listbox", "", list_style | LBS_SORT, 120, 80, 582);
    for (const char* s : {"pear", "fig"}) {
        // In a sorted list the place is known only from the answer: "pear" gets 0, then "fig" also
        // gets 0 and pushes "pear" to 1. The value stored is the first letter, so it shows which
        // item it belongs to.
        const LRESULT at = SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        EXPECT_EQ(SendMessage(l, LB_SETITEMDATA, static_cast<WPARAM>(at), s[0]), 0);
    }
    SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("apple"));
    EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 0, 0), 0) << "none set for a new item";
    EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 1, 0), 'f');
    EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 2, 0), 'p');
    // Removes "fig". "pear" moves from 2 to 1 with its value, and index 2 no longer exists for
    // reading or for writing.
    SendMessage(l, LB_DELETESTRING, 1, 0);
    EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 1, 0), 'p');
    EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 2, 0), LB_ERR);
    EXPECT_EQ(SendMessage(l, LB_SETITEMDATA, 2, 1), LB_ERR);
}

TEST_F(ListBoxTest, HeightShrinksToWholeItems) {
    const HWND fitted = list();
    RECT rc;
    GetClientRect(fitted, &rc);
    EXPECT_EQ(rc.bottom % item_height(fitted), 0) << "client height " << rc.bottom;
    // The border takes two of the 80 pixels, so 78 are on offer. With items 16 high, for example,
    // the client area becomes 64, which is above 78 - 16 = 62.
    EXPECT_GT(rc.bottom, 80 - 2 - item_height(fitted)) << "by less than one item";
    const HWND free = make("listbox", "", list_style | LBS_NOINTEGRALHEIGHT, 120, 80, 582);
    GetClientRect(free, &rc);
    EXPECT_EQ(rc.bottom, 80 - 2) << "inside its one-pixel border";
}

TEST_F(ListBoxTest, DialogCode) {
    // Tells a dialog to leave the arrow keys and typed characters to the list, which needs them to
    // move and to search by letter. Tab is not claimed, so it still moves between controls.
    EXPECT_EQ(SendMessage(list(), WM_GETDLGCODE, 0, 0),
              static_cast<LRESULT>(DLGC_WANTARROWS | DLGC_WANTCHARS));
}

} // namespace
} // namespace controls::testing
