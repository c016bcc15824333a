// A window erased the moment it is shown, so that what its WM_PAINT draws afterwards stays:
// a picture painted by a dialog into its frame statics survives the statics' own painting.
#include "session_fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace user_test {
namespace {

using Messages = std::vector<UINT>;

// Paints through BeginPaint and notes whether it was left the erasing to do.
struct PaintWatch {
    std::vector<BOOL> erase_left;
    bool decline_erase = false;

    void install() {
        recorder().hook = [this](HWND hwnd, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m == WM_ERASEBKGND && decline_erase)
                return 0;
            if (m != WM_PAINT)
                return std::nullopt;
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            erase_left.push_back(ps.fErase);
            EndPaint(hwnd, &ps);
            return 0;
        };
    }
};

TEST_F(SessionTest, AWindowIsErasedWhenItIsShownAndPaintedLater) {
    HWND parent = make_recorder("Parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 300, 20);
    UpdateWindow(parent);
    struct ShowCase {
        const char* name;
        std::function<HWND()> show; // makes a window and shows it
    };
    const ShowCase cases[] = {
        {"ShowWindow",
         [] {
             HWND w = make_recorder("Top", WS_OVERLAPPEDWINDOW);
             ShowWindow(w, SW_SHOWNORMAL);
             return w;
         }},
        {"SetWindowPos with SWP_SHOWWINDOW",
         [] {
             HWND w = make_recorder("Top", WS_OVERLAPPEDWINDOW);
             SetWindowPos(w, 0, 0, 0, 0, 0,
                          SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
             return w;
         }},
        {"a child shown in a visible parent",
         [parent] {
             HWND w = make_recorder("", WS_CHILD, parent, 10, 10, 50, 30);
             ShowWindow(w, SW_SHOW);
             return w;
         }},
        {"a child made visible in a visible parent",
         [parent] { return make_recorder("", WS_CHILD | WS_VISIBLE, parent, 10, 10, 50, 30); }},
    };
    for (const ShowCase& c : cases) {
        PaintWatch watch;
        watch.install();
        recorder().entries.clear();
        HWND w = c.show();
        EXPECT_EQ(recorder().messages_of(w, {WM_ERASEBKGND, WM_PAINT}), Messages{WM_ERASEBKGND})
            << c.name << ": erased before the call returns, not painted yet";
        UpdateWindow(w);
        EXPECT_EQ(recorder().messages_of(w, {WM_ERASEBKGND, WM_PAINT}),
                  (Messages{WM_ERASEBKGND, WM_PAINT}))
            << c.name << ": BeginPaint does not erase again";
        EXPECT_EQ(watch.erase_left, std::vector<BOOL>{FALSE}) << c.name;
        DestroyWindow(w);
    }
    recorder().hook = nullptr;
}

TEST_F(SessionTest, AnEraseDeclinedAtShowingIsLeftToThePaint) {
    PaintWatch watch;
    watch.decline_erase = true;
    watch.install();
    HWND w = make_recorder("Top", WS_OVERLAPPEDWINDOW);
    ShowWindow(w, SW_SHOWNORMAL);
    UpdateWindow(w);
    EXPECT_EQ(recorder().count(WM_ERASEBKGND), 1);
    EXPECT_EQ(watch.erase_left, std::vector<BOOL>{TRUE}) << "fErase tells the procedure";
    recorder().hook = nullptr;
}

// A pump's peek looks at the windows only when one came to need painting since a look last
// found nothing: each way of coming to need it still reaches the very next peek.
TEST_F(SessionTest, APeekAfterNothingToPaintFindsEachNewNeed) {
    HWND shown = make_recorder("Shown", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 300, 20);
    HWND hidden = make_recorder("Hidden", WS_OVERLAPPEDWINDOW, 0, 20, 200);
    // Made where nobody sees it: its need of painting is unseen until it moves.
    HWND moved = make_recorder("", WS_CHILD | WS_VISIBLE, hidden, 10, 10, 50, 30);
    struct NeedCase {
        const char* name;
        std::function<HWND()> make_need; // the window that now waits for WM_PAINT
    };
    const NeedCase cases[] = {
        {"InvalidateRect",
         [shown] {
             InvalidateRect(shown, nullptr, FALSE);
             return shown;
         }},
        {"a child made visible",
         [shown] { return make_recorder("", WS_CHILD | WS_VISIBLE, shown, 10, 10, 50, 30); }},
        {"ShowWindow",
         [] {
             HWND w = make_recorder("Top", WS_OVERLAPPEDWINDOW);
             ShowWindow(w, SW_SHOWNORMAL);
             return w;
         }},
        {"SetParent to a shown window",
         [shown, moved] {
             SetParent(moved, shown);
             return moved;
         }},
    };
    for (const NeedCase& c : cases) {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
        const HWND w = c.make_need();
        ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) << c.name;
        EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT)) << c.name;
        EXPECT_EQ(msg.hwnd, w) << c.name;
        DispatchMessage(&msg);
    }
}

constexpr COLORREF picture = RGB(255, 0, 0);
bool picture_modal = false;

// Draws the picture into both frame statics from the dialog's WM_PAINT, and lets the
// dialog manager go on painting.
BOOL picture_proc(HWND dialog, UINT m, WPARAM wParam, LPARAM) {
    switch (m) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_PAINT:
        for (int id : {106, 107}) {
            HWND area = GetDlgItem(dialog, id);
            RECT r;
            GetClientRect(area, &r);
            HDC dc = GetDC(area);
            HBRUSH brush = CreateSolidBrush(picture);
            FillRect(dc, &r, brush);
            DeleteObject(brush);
            ReleaseDC(area, dc);
        }
        return FALSE;
    case WM_COMMAND:
        if (wParam == IDOK) {
            if (picture_modal)
                EndDialog(dialog, 1);
            else
                DestroyWindow(dialog);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

class PictureTest : public SessionTest {
  protected:
    uint32_t screen_pixel(HWND hwnd, int x, int y) {
        POINT p{static_cast<int16_t>(x), static_cast<int16_t>(y)};
        ClientToScreen(hwnd, &p);
        return m_session->compose().pixel(p.x, p.y);
    }
    // The picture inside each frame, and the frame around it.
    void expect_picture(HWND dialog, const std::string& when) {
        struct Area {
            int id;
            int frame_color;
        };
        for (Area a : {Area{106, COLOR_WINDOW}, Area{107, COLOR_WINDOWFRAME}}) {
            HWND area = GetDlgItem(dialog, a.id);
            RECT r;
            GetClientRect(area, &r);
            EXPECT_EQ(screen_pixel(area, r.right / 2, r.bottom / 2), m_gdi.to_pixel(picture))
                << when << ", static " << a.id;
            EXPECT_EQ(screen_pixel(area, 0, 0), m_gdi.to_pixel(GetSysColor(a.frame_color)))
                << when << ", static " << a.id;
        }
    }
    // Then the statics are painted again on their own: frames do not erase what they hold.
    void expect_picture_after_static_repaint(HWND dialog) {
        expect_picture(dialog, "first painting");
        for (int id : {106, 107}) {
            InvalidateRect(GetDlgItem(dialog, id), nullptr, TRUE);
            UpdateWindow(GetDlgItem(dialog, id));
        }
        expect_picture(dialog, "the statics painted again");
    }
};

TEST_F(PictureTest, APictureDrawnInTheDialogsPaintSurvivesItsFrameStatics) {
    m_input.then([this] { expect_picture_after_static_repaint(GetActiveWindow()); });
    m_input.key(VK_RETURN);
    picture_modal = true;
    EXPECT_EQ(DialogBox(module(), MAKEINTRESOURCE(240), 0, picture_proc), 1)
        << "a modal dialog the dialog manager shows";

    picture_modal = false;
    HWND modeless = CreateDialog(module(), MAKEINTRESOURCE(241), 0, picture_proc);
    ASSERT_NE(modeless, 0);
    m_input.then([this, modeless] { expect_picture_after_static_repaint(modeless); });
    m_input.quit();
    run_loop(modeless);
}

} // namespace
} // namespace user_test
