// The non-client area of bordered controls: one black line around them, and a vertical
// scroll bar whose outer edges are that same line.
#include "session_fixture.h"

#include <string>

namespace user_test {
namespace {

// Bordered controls: one black line around them, the client colour right inside it, and a
// vertical scroll bar whose outer edges are that same line.
TEST_F(SessionTest, BorderedControlsHaveOneBlackLineSharedWithTheirScrollBar) {
    HWND dialog =
        CreateDialog(module(), MAKEINTRESOURCE(250), 0,
                     [](HWND, UINT m, WPARAM, LPARAM) -> BOOL { return m == WM_INITDIALOG; });
    ASSERT_NE(dialog, 0);
    HWND list = GetDlgItem(dialog, 580);
    // The scroll bar checks below need more content than fits, here and in the edit control.
    for (int i = 0; i < 30; ++i)
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("item"));
    std::string lines;
    for (int i = 0; i < 40; ++i)
        lines += "line\r\n";
    SetWindowText(GetDlgItem(dialog, 500), lines.c_str());

    struct BorderCase {
        const char* name;
        int id;
        bool scroll_bar;
    };
    const BorderCase cases[] = {
        {"single-line edit with ES_AUTOHSCROLL", 301, false},
        {"list box", 580, true},
        {"read-only multi-line edit", 500, true},
    };
    // Queued now and run inside run_loop, while the locals it captures by reference are still
    // alive.
    m_input.then([&] {
        const gdi::Surface& screen = m_session->compose();
        const uint32_t black = m_gdi.to_pixel(GetSysColor(COLOR_WINDOWFRAME));
        const uint32_t window = m_gdi.to_pixel(GetSysColor(COLOR_WINDOW));
        for (const BorderCase& c : cases) {
            HWND control = GetDlgItem(dialog, c.id);
            RECT r;
            GetWindowRect(control, &r);
            RECT client;
            GetClientRect(control, &client);
            // The window rectangle is in screen coordinates and the client one starts at 0,0, so
            // the client's origin is mapped to the screen before the two are compared.
            POINT inside{0, 0};
            ClientToScreen(control, &inside);
            const int client_right = inside.x + client.right;
            // Halfway across the client, not the window, so that the top and bottom probes miss
            // the scroll bar.
            const int mid_x = (r.left + client_right) / 2, mid_y = (r.top + r.bottom) / 2;
            EXPECT_EQ(screen.pixel(r.left, mid_y), black) << c.name << ": left";
            // Right and bottom edges are exclusive: a window from 10 to 110 has its border in
            // columns 10 and 109.
            EXPECT_EQ(screen.pixel(r.right - 1, mid_y), black) << c.name << ": right";
            EXPECT_EQ(screen.pixel(mid_x, r.top), black) << c.name << ": top";
            EXPECT_EQ(screen.pixel(mid_x, r.bottom - 1), black) << c.name << ": bottom";
            // A border two pixels thick would fail here.
            EXPECT_EQ(screen.pixel(r.left + 1, mid_y), window) << c.name << ": one line only";
            EXPECT_EQ(screen.pixel(mid_x, r.top + 1), window) << c.name << ": one line only";
            EXPECT_EQ(screen.pixel(mid_x, r.bottom - 2), window) << c.name << ": one line only";
            if (!c.scroll_bar) {
                // With no bar, the client's exclusive right edge is the border's own column.
                EXPECT_EQ(client_right, r.right - 1) << c.name;
                continue;
            }
            // The middle of the bar: with the client ending at 93 and the window at 110, column
            // 101.
            const int bar_x = (client_right + r.right) / 2;
            // Black just inside the border would mean that the bar draws an edge of its own beside
            // it, a double line.
            EXPECT_NE(screen.pixel(bar_x, r.top + 1), black) << c.name << ": the bar's top";
            EXPECT_NE(screen.pixel(bar_x, r.bottom - 2), black) << c.name << ": the bar's bottom";
            EXPECT_NE(screen.pixel(r.right - 2, mid_y), black) << c.name << ": the bar's side";
            // The first column past the client belongs to the bar.
            EXPECT_EQ(screen.pixel(client_right, mid_y), black)
                << c.name << ": the track is edged on the client's side";
        }
    });
    // Queued behind the checks, so the loop ends only after the pixels have been read.
    m_input.quit();
    run_loop(dialog);
}

} // namespace
} // namespace user_test
