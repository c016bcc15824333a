// A sample of the look (caption, buttons, edit fields, accented text, icons, a list, cursors)
// drawn on one surface: each part shows its own colours where it was drawn and nothing spills
// between them, and the PNG of it, left in the build folder for a person to look at, holds
// the surface exactly.
#include <cstdio>
#include <cstring>
#include <set>

#include "gdi/png_writer.h"
#include "gdi/style_painter.h"
#include "gdi_fixture.h"

namespace gdi::testing {

namespace {

// Draws everything except the cursors through one DC that covers the whole surface, from back to
// front: the desktop, the window's face, its frame, then the parts on it, so a later part covers
// what lies under it. The positions are fixed numbers, and the table of parts in
// SampleShowsEachPartInItsColoursWhereItIsDrawn repeats them: whoever moves or resizes a part here
// must change its rectangle there too.
void draw_sample(Surface& surface) {
    HDC dc = create_dc(
        surface, POINT{0, 0},
        RECT{0, 0, static_cast<int16_t>(surface.width()), static_cast<int16_t>(surface.height())});
    RECT all{0, 0, static_cast<int16_t>(surface.width()), static_cast<int16_t>(surface.height())};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BACKGROUND));
    // On the 420 by 260 surface of the tests this leaves ten pixels of desktop on each side, which
    // the checks above and below the window look at.
    RECT window{10, 10, 410, 250};
    FrameLook look{FrameKind::Dialog, true, true, true};
    // Taken from the same look that draw_window_frame gets, so that the filled face and the frame
    // agree about where the client area begins.
    RECT client = frame_client_rect(window, look);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    draw_window_frame(dc, window, look, "Quillex Installation - Read Me");
    HFONT helv = create_point_font("Helv", 8, false);
    SelectObject(dc, helv);
    RECT b1{30, 50, 105, 73};
    draw_push_button(dc, b1, "&Continue", ButtonLook::Default | ButtonLook::Focused);
    RECT b2{115, 50, 190, 73};
    draw_push_button(dc, b2, "E&xit", ButtonLook::Normal);
    RECT b3{200, 50, 275, 73};
    draw_push_button(dc, b3, "&Back", ButtonLook::Pressed);
    RECT b4{285, 50, 360, 73};
    draw_push_button(dc, b4, "&Disabled", ButtonLook::Disabled);
    RECT edit{30, 85, 230, 105};
    FillRect(dc, &edit, GetSysColorBrush(COLOR_WINDOW));
    // The border hands back the rectangle within it, and the path is clipped to that, so long text
    // could not run over the border.
    RECT inner = draw_edit_border(dc, edit, BorderLook::Flat);
    const char* path = "C:\\QLX4\\";
    ExtTextOut(dc, inner.left + 2, inner.top + 2, ETO_CLIPPED, &inner, path,
               static_cast<UINT>(std::strlen(path)), nullptr);
    RECT sunk{240, 85, 380, 105};
    // The fill covers the whole rectangle, so it has to come before the border, or it would wipe
    // the border out.
    FillRect(dc, &sunk, GetSysColorBrush(COLOR_WINDOW));
    draw_edit_border(dc, sunk, BorderLook::Sunken);
    // From here text leaves the face colour visible between its strokes; the accented line is
    // checked to hold just face and black, which an opaque background would break.
    SetBkMode(dc, TRANSPARENT);
    RECT text{30, 115, 380, 150};
    // The literal is cut after some escapes because a hex escape takes in every hex digit that
    // follows: "\xE7ais" would be read as \xE7A followed by "is", while the cut ends the escape
    // before the letter a.
    const char* accents = "Fran\xE7"
                          "ais, \xE9t\xE9, M\xFCnchen, Stra\xDF"
                          "e, l\x92"
                          "aide \x80 5";
    DrawText(dc, accents, -1, &text, DT_LEFT | DT_WORDBREAK);
    int x = 30;
    // The signs land at x = 30, 70, 110 and 150. The checks look at 32 by 32 squares there, so
    // eight pixels of face remain between neighbours.
    for (MessageIcon icon : {MessageIcon::Information, MessageIcon::Stop, MessageIcon::Exclamation,
                             MessageIcon::Question}) {
        draw_message_icon(dc, x, 150, icon);
        x += 40;
    }
    RECT list{200, 150, 380, 200};
    FillRect(dc, &list, GetSysColorBrush(COLOR_WINDOW));
    // Each item is 13 rows high, the height of the Helv 8 cell, and ends at x = 363, where the
    // scroll bar starts.
    RECT item1{201, 151, 363, 164}, item2{201, 164, 363, 177};
    draw_list_item(dc, item1, "Australia", false, false);
    draw_list_item(dc, item2, "\xD6sterreich", true, true);
    // The three pieces share their edges and fill the list's height exactly: 17 + 16 + 17 = 50
    // rows, from 150 to 200.
    RECT up{363, 150, 380, 167}, track{363, 167, 380, 183}, down{363, 183, 380, 200};
    draw_scroll_arrow(dc, up, ScrollArrow::Up, false, false);
    draw_scroll_track(dc, track, false);
    // Covers the first ten of the track's 16 rows, so rows 177 to 182 still show the bare track
    // for the check of its colour.
    RECT thumb{363, 167, 380, 177};
    draw_scroll_thumb(dc, thumb);
    draw_scroll_arrow(dc, down, ScrollArrow::Down, false, false);
    // The cursors go straight onto the surface, without the DC, and the position given is the
    // hotspot: the arrow's tip is expected at exactly 60,215.
    draw_cursor(surface, 60, 215, CursorShape::Arrow);
    draw_cursor(surface, 100, 215, CursorShape::Hourglass);
    // Another font has to be selected before helv is deleted, since an object must not be deleted
    // while a DC still holds it.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(helv);
    release_dc(dc);
}

// The sample as name.png, and a copy three times as large where single pixels can be judged,
// as name_x3.png.
void render_sample(Surface& surface, const std::string& name) {
    draw_sample(surface);
    std::string error;
    // A fatal assertion leaves just the function it stands in, which must return void for that
    // reason; the calling test goes on after it.
    ASSERT_TRUE(write_png(surface, name + ".png", &error)) << error;
    Surface large(surface.width() * 3, surface.height() * 3);
    // Dividing by three maps each 3 by 3 block to one source pixel: x = 3, 4 and 5 all read column
    // 1.
    for (int y = 0; y < large.height(); ++y)
        for (int x = 0; x < large.width(); ++x)
            large.set_pixel(x, y, surface.pixel(x / 3, y / 3));
    ASSERT_TRUE(write_png(large, name + "_x3.png", &error)) << error;
}

// Walks the rectangle without its right column and bottom row, as GDI counts them, and keeps each
// colour once however often it occurs. The coordinates are not clipped here, so the rectangle must
// lie on the surface.
std::set<uint32_t> colours_in(const Surface& surface, const RECT& r) {
    std::set<uint32_t> colours;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            colours.insert(surface.pixel(x, y));
    return colours;
}

// The colours as hex text in order, so that a failure shows which one is extra or missing.
std::string shown(const std::set<uint32_t>& colours) {
    std::string text;
    // Room for the six digits of a 0x00RRGGBB pixel and the closing zero; blue comes out as
    // 0000FF.
    char hex[8];
    for (uint32_t colour : colours) {
        std::snprintf(hex, sizeof hex, "%06X", colour);
        // The separator goes before each colour but the first. As a set is sorted, equal sets give
        // equal text, which lets the test compare the strings.
        text += std::string(text.empty() ? "" : " ") + hex;
    }
    return text;
}

} // namespace

TEST_F(GdiTest, SampleRendersToPng) {
    Surface surface(420, 260);
    render_sample(surface, "gdi_sample");
    // The files read back as the surface: the picture itself and the copy three times over.
    Surface back;
    std::string error;
    // The sizes are asserted before any pixel is read, because the loops below use one picture's
    // coordinates in the other.
    ASSERT_TRUE(read_png("gdi_sample.png", back, &error)) << error;
    ASSERT_EQ(back.width(), 420);
    ASSERT_EQ(back.height(), 260);
    Surface large;
    ASSERT_TRUE(read_png("gdi_sample_x3.png", large, &error)) << error;
    ASSERT_EQ(large.width(), 3 * 420);
    ASSERT_EQ(large.height(), 3 * 260);
    // Differing pixels are counted and reported once per picture; an expectation for each pixel
    // could print 420 * 260 = 109200 failures.
    int differ = 0, differ_large = 0;
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
            differ += back.pixel(x, y) != surface.pixel(x, y);
    // The enlarged file is held against the surface itself, not against the small file, so a fault
    // in one file cannot hide one in the other.
    for (int y = 0; y < large.height(); ++y)
        for (int x = 0; x < large.width(); ++x)
            differ_large += large.pixel(x, y) != surface.pixel(x / 3, y / 3);
    EXPECT_EQ(differ, 0) << "pixels of gdi_sample.png that differ from the surface";
    EXPECT_EQ(differ_large, 0) << "pixels of gdi_sample_x3.png that differ from the surface";
}

// Compares exact sets of colours by region: a missing colour means that a part was not drawn, an
// extra one that something spilled into it. Shapes are not checked, apart from two pixels at the
// arrow's tip.
TEST_F(GdiTest, SampleShowsEachPartInItsColoursWhereItIsDrawn) {
    Surface surface(420, 260);
    draw_sample(surface);
    // GetSysColor gives a COLORREF with red in the low byte, while the surface holds 0x00RRGGBB,
    // so the expected colours are converted before they are compared.
    const auto sys = [this](int index) { return m_gdi.to_pixel(GetSysColor(index)); };
    const uint32_t face = sys(COLOR_BTNFACE), black = 0x000000, white = 0xFFFFFF;
    // The dotted focus inverts what lies under it, as the display inverts it.
    const uint32_t face_dots = m_gdi.colors().invert(face),
                   highlight_dots = m_gdi.colors().invert(sys(COLOR_HIGHLIGHT));
    struct Part {
        const char* what;
        RECT where;
        std::set<uint32_t> shows; // every one of these, and nothing else
    };
    // The rectangles follow from those in draw_sample, many of them drawn in to leave out a
    // border. The default button spans 30,50 to 105,73; eight pixels less at the sides and five
    // less at top and bottom give the label's 38,55 to 97,68. The edit fields lose two pixels on
    // each side.
    const Part parts[] = {
        {"the desktop above the window", {0, 0, 420, 10}, {sys(COLOR_BACKGROUND)}},
        {"the desktop below the window", {0, 250, 420, 260}, {sys(COLOR_BACKGROUND)}},
        {"the caption bar with its title",
         {40, 15, 400, 33},
         {sys(COLOR_ACTIVECAPTION), sys(COLOR_CAPTIONTEXT)}},
        {"the caption left of its centred title", {40, 15, 95, 33}, {sys(COLOR_ACTIVECAPTION)}},
        {"the system menu box", {14, 14, 34, 33}, {face, black, white}},
        {"the client area where nothing is drawn", {300, 205, 400, 240}, {face}},
        // No dot falls on the label: the mnemonic's underline stays black, never inverted.
        {"the default button's label with the focus dots",
         {38, 55, 97, 68},
         {face, sys(COLOR_BTNTEXT), face_dots}},
        {"the default button's double frame line", {30, 50, 32, 73}, {black, face}},
        {"a plain button's frame line and highlight",
         {115, 50, 117, 73},
         {black, face, sys(COLOR_BTNHIGHLIGHT), sys(COLOR_BTNSHADOW)}},
        {"a plain button's label", {123, 55, 182, 68}, {face, sys(COLOR_BTNTEXT)}},
        {"the pressed button's label", {208, 55, 267, 68}, {face, sys(COLOR_BTNTEXT)}},
        {"the disabled button's label, in grey", {293, 55, 352, 68}, {face, sys(COLOR_GRAYTEXT)}},
        {"the path in the flat edit field",
         {32, 87, 228, 103},
         {sys(COLOR_WINDOW), sys(COLOR_WINDOWTEXT)}},
        {"the empty sunken edit field", {242, 87, 378, 103}, {sys(COLOR_WINDOW)}},
        {"the accented line, drawn without a background", {30, 115, 380, 150}, {face, black}},
        {"the information sign", {30, 150, 62, 182}, {face, black, white, 0x0000FF}},
        {"the stop sign", {70, 150, 102, 182}, {face, black, white, 0xFF0000}},
        {"the exclamation sign", {110, 150, 142, 182}, {face, black, 0xFFFF00}},
        {"the question sign", {150, 150, 182, 182}, {face, black, white, 0x0000FF}},
        {"the face between the signs and the list", {186, 150, 199, 200}, {face}},
        {"an unselected list item",
         {201, 151, 363, 164},
         {sys(COLOR_WINDOW), sys(COLOR_WINDOWTEXT)}},
        {"the selected list item with its focus dots",
         {201, 164, 363, 177},
         {sys(COLOR_HIGHLIGHT), sys(COLOR_HIGHLIGHTTEXT), highlight_dots}},
        {"the list below its items", {201, 177, 363, 200}, {sys(COLOR_WINDOW)}},
        {"the scroll bar's up arrow",
         {363, 150, 380, 167},
         {face, black, sys(COLOR_BTNHIGHLIGHT), sys(COLOR_BTNSHADOW)}},
        {"the scroll bar's track", {363, 177, 380, 183}, {sys(COLOR_SCROLLBAR)}},
        {"the arrow cursor", {60, 215, 72, 235}, {face, black, white}},
        {"the hourglass cursor", {90, 200, 115, 235}, {face, black, white}},
    };
    // These expectations do not stop the test, so one run names every part that is wrong.
    for (const Part& part : parts)
        EXPECT_EQ(shown(colours_in(surface, part.where)), shown(part.shows)) << part.what;
    EXPECT_EQ(surface.pixel(60, 215), black) << "the arrow's tip at its hotspot";
    EXPECT_EQ(surface.pixel(59, 215), face) << "nothing left of the arrow's tip";
}

// Runs the fixture with 2 in place of its default argument; the test on it then accepts nothing
// but black and white pixels.
class MonochromeSample : public GdiTest {
  protected:
    MonochromeSample() : GdiTest(2) {}
};

TEST_F(MonochromeSample, RendersToPng) {
    Surface surface(420, 260);
    // A name of its own keeps these pictures from overwriting those of the colour sample.
    render_sample(surface, "gdi_sample_mono");
    // Stops at the first pixel of another colour and names its place.
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
            ASSERT_TRUE(surface.pixel(x, y) == 0 || surface.pixel(x, y) == 0xFFFFFF)
                << x << "," << y;
}

} // namespace gdi::testing
