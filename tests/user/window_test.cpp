// Windows: destruction with owned windows and children, activation moving on, input routing
// through hit-testing and capture, painting, accelerators, closing, and the composed screen.
#include "session_fixture.h"

#include "gdi/png_writer.h"
#include "support/test_folder.h"

#include <cstdio>
#include <string>
#include <vector>

namespace user_test {
namespace {

using Messages = std::vector<UINT>;

// Carries no window and no position, so the window that closes is decided by which one is active.
user::InputEvent system_close() {
    user::InputEvent e;
    e.kind = user::InputKind::SystemClose;
    return e;
}

TEST_F(SessionTest, DestroyWindowTakesOwnedWindowsAndChildrenAndActivationMovesOn) {
    HWND other = make_recorder("Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 300, 20);
    HWND owner = make_recorder("Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND popup = make_recorder("Popup", WS_POPUP | WS_CAPTION | WS_VISIBLE, owner, 40, 40);
    HWND child = make_recorder("", WS_CHILD | WS_VISIBLE, owner, 5, 5, 50, 20);
    // Focus on a child activates its top-level window, which takes activation from the popup to
    // the owner.
    SetFocus(child);
    EXPECT_EQ(GetActiveWindow(), owner);
    std::vector<HWND> destroyed;
    recorder().hook = [&](HWND hwnd, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_DESTROY)
            destroyed.push_back(hwnd);
        return std::nullopt;
    };
    EXPECT_TRUE(DestroyWindow(owner));
    // The owned popup goes first, then the owner hears WM_DESTROY before its own child does.
    EXPECT_EQ(destroyed, (std::vector<HWND>{popup, owner, child}));
    EXPECT_FALSE(IsWindow(owner) || IsWindow(popup) || IsWindow(child));
    // With the owner and its popup gone, the one remaining top-level window takes both activation
    // and focus.
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_EQ(GetFocus(), other);
    EXPECT_EQ(GetParent(popup), 0);
}

// A dialog that becomes active brings the window that owns it along: no other program's
// window is left between them.
TEST_F(SessionTest, AnActivatedDialogBringsItsOwnerAlong) {
    HWND owner = make_recorder("Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 20, 20, 300, 200);
    HWND dialog =
        make_recorder("Dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, owner, 60, 60, 80, 60);
    HWND other = make_recorder("Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 20, 20, 300, 200);
    SetActiveWindow(other);
    // The point (250, 180) lies in both large windows, which span 20 to 320 across and 20 to 220
    // down, but outside the dialog at 60 to 140 by 60 to 120. It therefore tells which large
    // window is on top.
    ASSERT_EQ(WindowFromPoint(POINT{250, 180}), other);
    // Only the dialog is activated. The owner's rise above the other window has to follow from
    // that.
    SetActiveWindow(dialog);
    EXPECT_EQ(WindowFromPoint(POINT{90, 90}), dialog);
    EXPECT_EQ(WindowFromPoint(POINT{250, 180}), owner) << "the owner is above the other window";
}

TEST_F(SessionTest, ClicksGoToTheChildUnderTheMouseOrToTheCapture) {
    HWND top = make_recorder("Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 50, 50, 300, 200);
    HWND child = make_recorder("", WS_CHILD | WS_VISIBLE, top, 10, 10, 100, 50);
    // The child is 100 by 50 without a border, so its centre is at client x 50, the number the
    // checks below rely on.
    POINT c = center_of(child);
    recorder().entries.clear();
    m_input.click(c);
    // The second press, quick after the first: a double click.
    m_input.look([c] { return std::optional(user::mouse_event(user::InputKind::MouseDown, c)); },
                 test_support::At::Idle, test_support::Pace::Press::Second);
    // Runs as a step of the input script, so the capture starts only after the double click has
    // been delivered.
    m_input.then([&] { SetCapture(child); });
    // Inside the top window but right of and below the child, so only the capture can bring this
    // click to the child.
    m_input.click(POINT{280, 220});
    m_input.quit();
    run_loop();
    // The second press arrives as WM_LBUTTONDBLCLK in place of WM_LBUTTONDOWN. The third, far away
    // from it, is a plain press again.
    EXPECT_EQ(
        recorder().messages_of(child, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}),
        (Messages{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    const auto& down = recorder().entries;
    auto first = std::find_if(down.begin(), down.end(), [&](const Recorder::Entry& e) {
        return e.hwnd == child && e.message == WM_LBUTTONDOWN;
    });
    ASSERT_NE(first, down.end());
    EXPECT_EQ(LOWORD(first->lParam), 50) << "client coordinates";
    // Searched from the end and for any window, so a release that went to the top window instead
    // would be found and fail the check below.
    auto last_up = std::find_if(down.rbegin(), down.rend(), [&](const Recorder::Entry& e) {
        return e.message == WM_LBUTTONUP;
    });
    ASSERT_NE(last_up, down.rend());
    EXPECT_EQ(last_up->hwnd, child) << "captured";
    // The child's client area starts at screen x c.x - 50, so a captured click at 280 is reported
    // as 280 - c.x + 50. If c.x were 112, that would be 218.
    EXPECT_EQ(LOWORD(last_up->lParam), static_cast<WORD>(280 - c.x + 50));
}

TEST_F(SessionTest, AWindowsScrollBarScrollsByLineAndPage) {
    HWND w =
        make_recorder("Scroll", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_VSCROLL, 0, 20, 20, 200, 200);
    SetScrollRange(w, SB_VERT, 0, 10, TRUE);
    SetScrollPos(w, SB_VERT, 0, TRUE);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 0);
    RECT window, client;
    GetWindowRect(w, &window);
    GetClientRect(w, &client);
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    // The client area leaves out the bar, so its right edge is where the bar begins. Half the
    // bar's width further is the bar's middle.
    int bar_x = origin.x + client.right + GetSystemMetrics(SM_CXVSCROLL) / 2;
    // Three pixels above the bar's lower end, which is within the down arrow.
    POINT down_arrow{static_cast<int16_t>(bar_x),
                     static_cast<int16_t>(origin.y + client.bottom - 3)};
    // Forty pixels above the lower end is past the arrow but still below the thumb, which sits at
    // the top while the position is 0. A click there pages down.
    POINT low_track{static_cast<int16_t>(bar_x),
                    static_cast<int16_t>(origin.y + client.bottom - 40)};
    // WM_NCHITTEST takes screen coordinates, hence the points built from the converted client
    // origin.
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(down_arrow.x, down_arrow.y)), HTVSCROLL);
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(origin.x + 5, origin.y + 5)), HTCLIENT);
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(window.left + 40, window.top + 8)),
              HTCAPTION);
    std::vector<WPARAM> codes;
    // The hook notes each code and sets no new position, so the thumb is still at the top for the
    // second click.
    recorder().hook = [&](HWND, UINT m, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_VSCROLL)
            codes.push_back(wParam);
        return std::nullopt;
    };
    m_input.click(down_arrow);
    m_input.click(low_track);
    m_input.quit();
    run_loop();
    // Each click gives two codes: the action on the press and SB_ENDSCROLL on the release.
    EXPECT_EQ(codes, (std::vector<WPARAM>{SB_LINEDOWN, SB_ENDSCROLL, SB_PAGEDOWN, SB_ENDSCROLL}));
}

TEST_F(SessionTest, PaintingErasesFirstAndValidates) {
    HWND w = make_recorder("Paint", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // Uses up the paint that creating the visible window left pending, so the entries recorded
    // after the clear come from InvalidateRect alone.
    UpdateWindow(w);
    recorder().entries.clear();
    InvalidateRect(w, nullptr, TRUE);
    UpdateWindow(w);
    // WM_PAINT is recorded first because BeginPaint sends WM_ERASEBKGND from within its handling.
    // The background is still erased before anything is drawn.
    EXPECT_EQ(recorder().messages_of(w, {WM_PAINT, WM_ERASEBKGND}),
              (Messages{WM_PAINT, WM_ERASEBKGND}));
    recorder().entries.clear();
    UpdateWindow(w);
    EXPECT_EQ(recorder().count(WM_PAINT), 0) << "BeginPaint validated the window";
    RECT r{0, 0, 10, 10};
    InvalidateRect(w, &r, FALSE);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(w, &update, FALSE));
    EXPECT_EQ(update.right, 10);
    // A null rectangle validates the whole client area, so no update region is left.
    ValidateRect(w, nullptr);
    EXPECT_FALSE(GetUpdateRect(w, &update, FALSE));
}

TEST_F(SessionTest, AcceleratorsTranslateWhateverHasTheFocus) {
    HWND main = make_recorder("Main", WS_OVERLAPPEDWINDOW);
    HACCEL accel = LoadAccelerators(module(), "MainAcc");
    ASSERT_NE(accel, 0);
    HWND dialog =
        CreateDialog(module(), MAKEINTRESOURCE(200), main,
                     [](HWND, UINT m, WPARAM, LPARAM) -> BOOL { return m == WM_INITDIALOG; });
    // The focus is in a control of the dialog, not in the main window that is to receive the
    // command.
    SetFocus(GetDlgItem(dialog, 101));
    recorder().entries.clear();
    m_input.key('N', user::modifier::kControl);
    m_input.quit();
    // The loop gets the dialog, the accelerator table and the window that receives its commands,
    // so Ctrl+N must be translated before the dialog's control sees it.
    run_loop(dialog, accel, main);
    ASSERT_EQ(recorder().messages_of(main, {WM_COMMAND}), (Messages{WM_COMMAND}));
    auto it = std::find_if(recorder().entries.begin(), recorder().entries.end(),
                           [](const Recorder::Entry& e) { return e.message == WM_COMMAND; });
    EXPECT_EQ(it->wParam, 640);
    // In a 16-bit WM_COMMAND the high word 1 marks an accelerator, and the low word 0 says that no
    // control sent it.
    EXPECT_EQ(it->lParam, MAKELPARAM(0, 1));
    EXPECT_EQ(GetWindowTextLength(GetDlgItem(dialog, 101)), 0) << "the character was taken";
}

TEST_F(SessionTest, CloseFromTheSystemMenuUnlessTheClassSaysNoClose) {
    WNDCLASS wc{};
    wc.style = CS_NOCLOSE;
    // DefWindowProc destroys a window on WM_CLOSE, so the window surviving shows that the close
    // was held back by the class style and not by its procedure.
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "Sticky";
    RegisterClass(&wc);
    HWND sticky = CreateWindow("Sticky", "Sticky", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100,
                               0, 0, 0, nullptr);
    m_input.event(system_close());
    m_input.quit();
    run_loop();
    EXPECT_TRUE(IsWindow(sticky));

    // Created last and visible, this window is the active one when the second close arrives.
    HWND plain = make_recorder("Plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    m_input.event(system_close());
    m_input.quit();
    run_loop();
    EXPECT_FALSE(IsWindow(plain));
    // The sticky window does not use the recorder's procedure, so this counts the plain window's
    // WM_CLOSE only.
    EXPECT_EQ(recorder().count(WM_CLOSE), 1);
}

// Closing the display without a shell to ask is the active window's Close, not the end of
// the session: the program decides, as its system menu's Close would let it.
TEST_F(SessionTest, ClosingTheDisplayClosesTheActiveWindowAsItsSystemMenuWould) {
    HWND behind = make_recorder("Behind", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND active = make_recorder("Active", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 40, 40);
    ASSERT_EQ(GetActiveWindow(), active);
    user::InputEvent close;
    // Same path as a system close but another event kind. It must end one window and leave both
    // the one behind and the session alive.
    close.kind = user::InputKind::CloseDisplay;
    m_input.event(close);
    m_input.quit();
    run_loop();
    EXPECT_FALSE(IsWindow(active));
    EXPECT_TRUE(IsWindow(behind));
    EXPECT_FALSE(m_session->ended()) << "the session goes on";
}

TEST_F(SessionTest, TheComposedScreenShowsWindowsOnTheDesktopAndTheCursor) {
    HWND w = make_recorder("Shown", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
    UpdateWindow(w);
    const gdi::Surface& screen = m_session->compose();
    POINT inside{0, 0};
    ClientToScreen(w, &inside);
    EXPECT_EQ(screen.pixel(inside.x + 50, inside.y + 50),
              m_gdi.to_pixel(GetSysColor(COLOR_WINDOW)));
    // A point near the lower left corner of the 640 by 480 screen, where no window lies, so the
    // desktop colour shows.
    EXPECT_EQ(screen.pixel(5, 470), m_gdi.to_pixel(GetSysColor(COLOR_BACKGROUND)));

    SetCursorPos(400, 400);
    std::vector<uint32_t> arrow, wait;
    // Composes the screen anew and copies the 50 by 50 square around the cursor at (400, 400),
    // giving 2500 pixels per call. Only the cursor changes between the two calls.
    auto grab = [&](std::vector<uint32_t>& out) {
        const gdi::Surface& s = m_session->compose();
        for (int y = 390; y < 440; ++y)
            for (int x = 390; x < 440; ++x)
                out.push_back(s.pixel(x, y));
    };
    grab(arrow);
    SetCursor(LoadCursor(0, IDC_WAIT));
    grab(wait);
    EXPECT_NE(arrow, wait) << "the wait cursor is drawn";

    const test_support::TestFolder folder("screenshot");
    const auto path = folder / "screen.png";
    ASSERT_TRUE(m_session->screenshot(path.string()));
    gdi::Surface back;
    // Reading the file back shows that it is a valid PNG. The width of 640 shows that it holds the
    // whole screen, not one window.
    ASSERT_TRUE(gdi::read_png(path.string(), back));
    EXPECT_EQ(back.width(), 640);
}

TEST_F(SessionTest, TheTextPictureNamesWindowsControlsAndTheFocus) {
    HWND dialog =
        CreateDialog(module(), MAKEINTRESOURCE(200), 0,
                     [](HWND, UINT m, WPARAM, LPARAM) -> BOOL { return m == WM_INITDIALOG; });
    SetFocus(GetDlgItem(dialog, 200));
    HWND list = CreateWindow("listbox", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 200, 10, 80, 60,
                             dialog, static_cast<HMENU>(400), 0, nullptr);
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<intptr_t>("first"));
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<intptr_t>("second"));
    // The index counts from 0, so this selects "second", which the picture puts in brackets.
    SendMessage(list, LB_SETCURSEL, 1, 0);
    std::string picture = m_session->text_picture();
    EXPECT_NE(picture.find("listbox 400 \"\" items 2 \"first\" [\"second\"]"), std::string::npos)
        << picture;
    EXPECT_NE(picture.find("window \"Keyboard\" (dialog 200)"), std::string::npos) << picture;
    EXPECT_NE(picture.find("button 200 \"&Continue\" default focus"), std::string::npos) << picture;
    // The label's id is -1, which reads as 65535 in an unsigned 16-bit word.
    EXPECT_NE(picture.find("static 65535 \"&Name:\""), std::string::npos) << picture;
}

TEST_F(SessionTest, ScriptsFindControlsByIdAndByTextWithOrWithoutTheirAmpersand) {
    HWND dialog =
        CreateDialog(module(), MAKEINTRESOURCE(200), 0,
                     [](HWND, UINT m, WPARAM, LPARAM) -> BOOL { return m == WM_INITDIALOG; });
    HWND cont = GetDlgItem(dialog, 200);
    // The dialog template and this button share the number 200. The search must return the
    // control, not the dialog.
    EXPECT_EQ(user::find_control(dialog, 200), cont);
    EXPECT_EQ(user::find_control(dialog, "&Continue"), cont);
    EXPECT_EQ(user::find_control(dialog, "Continue"), cont);
    EXPECT_EQ(user::find_control(dialog, "Save & Quit"), GetDlgItem(dialog, 301));
    // The label is found by the id -1 and by its text without the ampersand, and both must give
    // the same window.
    EXPECT_EQ(user::find_control(dialog, -1), user::find_control(dialog, "Name:"));
    EXPECT_EQ(user::find_control(dialog, "Nothing"), 0);
    EXPECT_EQ(user::active_target(), dialog);
}

TEST_F(SessionTest, TheDesktopWindowMeasuresTheScreenAndIsNoTopLevelWindow) {
    HWND desktop = GetDesktopWindow();
    ASSERT_NE(desktop, 0);
    RECT r;
    GetWindowRect(desktop, &r);
    EXPECT_EQ(r.right - r.left, 640);
    EXPECT_EQ(r.bottom - r.top, 480);
    GetClientRect(desktop, &r);
    EXPECT_EQ(r.right, 640);
    // With neither class nor title given, FindWindow accepts any top-level window. This test makes
    // none, so 0 shows that the desktop is not counted as one.
    EXPECT_EQ(FindWindow(nullptr, nullptr), 0);
    EXPECT_EQ(GetActiveWindow(), 0);
}

TEST_F(SessionTest, ClientAreasInsideTheirFrames) {
    struct FrameCase {
        const char* name;
        DWORD style;
        int inset_x; // each side
        // Taken off the width in total. A border of 1 on each side cuts 2, leaving 98 of 100. A
        // vertical scroll bar adds its width on the right only, so inset_x stays 1.
        int width_cut;
    };
    HWND top = make_recorder("Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 0, 400, 300);
    const FrameCase cases[] = {
        {"a plain child", WS_CHILD, 0, 0},
        {"a bordered child", WS_CHILD | WS_BORDER, 1, 2},
        {"a class style bit 0x80 is no modal frame", WS_CHILD | WS_BORDER | 0x80, 1, 2},
        {"a vertical scroll bar", WS_CHILD | WS_BORDER | WS_VSCROLL, 1,
         2 + GetSystemMetrics(SM_CXVSCROLL)},
    };
    for (const FrameCase& c : cases) {
        HWND child = make_recorder("", c.style, top, 10, 10, 100, 50);
        RECT client;
        GetClientRect(child, &client);
        EXPECT_EQ(client.right, 100 - c.width_cut) << c.name;
        POINT origin{0, 0};
        ClientToScreen(child, &origin);
        POINT top_origin{0, 0};
        ClientToScreen(top, &top_origin);
        // A child's position counts from its parent's client origin, so that origin is subtracted.
        // A bordered child at 10 has its client area at 10 + 1 = 11.
        EXPECT_EQ(origin.x - top_origin.x, 10 + c.inset_x) << c.name;
        DestroyWindow(child);
    }
}

TEST_F(SessionTest, WindowWordsAndTexts) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    // Room for two words, at offsets 0 and 2. Offset 4 is the first one outside.
    wc.cbWndExtra = 4;
    wc.lpszClassName = "Worded";
    RegisterClass(&wc);
    HWND w = CreateWindow("Worded", "Title", WS_OVERLAPPED, 0, 0, 50, 50, 0, 0, 0, nullptr);
    // SetWindowWord returns the previous value, which is 0 because the extra bytes start out
    // cleared.
    EXPECT_EQ(SetWindowWord(w, 2, 0xBEEF), 0);
    EXPECT_EQ(GetWindowWord(w, 2), 0xBEEF);
    EXPECT_EQ(GetWindowWord(w, 4), 0) << "beyond the extra bytes";
    char text[4];
    // The size includes the terminating zero, so a buffer of 4 takes three characters of "Title".
    EXPECT_EQ(GetWindowText(w, text, sizeof text), 3);
    EXPECT_STREQ(text, "Tit");
    EXPECT_EQ(GetWindowTextLength(w), 5);
    // Class name and title are both matched without regard to case.
    EXPECT_EQ(FindWindow("worded", "TITLE"), w);
    EXPECT_EQ(FindWindow("Worded", "Other"), 0);
    EXPECT_EQ(FindWindow(nullptr, "Title"), w);
}

// What the Task List walks: the windows and the tasks that made them.
TEST_F(SessionTest, AWindowsTaskIsTheTaskThatMadeIt) {
    struct Seen {
        HWND window = 0;
        HTASK made_by = 0;
        HTASK window_task = 0;
        int enumerated = 0;
    };
    // Static because the program's entry and the enumeration callback are lambdas without
    // captures. It outlives the test, so it is reset before use.
    static Seen seen;
    seen = Seen{};
    add_module("MAKER", [](HINSTANCE, HINSTANCE, LPSTR, int) {
        seen.window = make_recorder("Mine", WS_OVERLAPPEDWINDOW);
        seen.made_by = GetCurrentTask();
        seen.window_task = GetWindowTask(seen.window);
        EnumTaskWindows(
            seen.made_by,
            [](HWND hwnd, LPARAM) {
                // Adds 1 for the task's own window and 100 for any other, so a total of 1 means it
                // came exactly once and alone. One foreign window as well would give 101.
                seen.enumerated += hwnd == seen.window ? 1 : 100;
                return TRUE;
            },
            0);
        return 0;
    });
    // Made by the test body before any program runs, so it belongs to no task. It is also the
    // foreign window that the enumeration must leave out.
    HWND outside = make_recorder("Outside", WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(m_session->run_module("MAKER", "C:\\MAKER.EXE"), 0);
    EXPECT_NE(seen.made_by, 0);
    EXPECT_EQ(seen.window_task, seen.made_by);
    EXPECT_EQ(seen.enumerated, 1) << "only the task's own window";
    EXPECT_FALSE(IsTask(seen.made_by)) << "the task has ended";
    EXPECT_EQ(GetWindowTask(outside), 0) << "made outside any task";
}

} // namespace
} // namespace user_test
