// A program file's own icon, or ours: a program is a small window with a blue caption, a
// document a page with a folded corner.
#include "shell/item_icon.h"

#include "shell/progman_state.h"

namespace progman {

namespace {

// The right and bottom edges stay unpainted, as FillRect leaves them out, so a width is simply
// right minus left.
void fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    RECT r{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
           static_cast<int16_t>(bottom)};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void frame(HDC dc, int left, int top, int right, int bottom) {
    RECT r{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
           static_cast<int16_t>(bottom)};
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void draw_program(HDC dc, int x, int y) {
    fill(dc, x + 2, y + 4, x + 30, y + 28, RGB(255, 255, 255));
    fill(dc, x + 2, y + 4, x + 30, y + 10, RGB(0, 0, 128));
    // The frame comes after the fills because it lies inside the same rectangle, and they would
    // paint over it.
    frame(dc, x + 2, y + 4, x + 30, y + 28);
    fill(dc, x + 4, y + 6, x + 8, y + 9, RGB(192, 192, 192));
    // Each bar is one pixel high and four shorter than the last: 20, 16, then 12 wide.
    for (int line = 0; line < 3; ++line)
        fill(dc, x + 6, y + 14 + 4 * line, x + 26 - 4 * line, y + 15 + 4 * line, RGB(0, 128, 128));
}

void draw_document(HDC dc, int x, int y) {
    fill(dc, x + 6, y + 2, x + 26, y + 30, RGB(255, 255, 255));
    frame(dc, x + 6, y + 2, x + 26, y + 30);
    // The folded corner: a grey triangle cut out of the top right.
    for (int i = 0; i < 6; ++i) {
        // White wipes out the frame around the corner, then grey lays a row of i + 1 pixels, from
        // 1 up to 6. Later white starts right of the earlier grey rows, so it spares them.
        fill(dc, x + 20 + i, y + 2, x + 26, y + 3 + i, RGB(255, 255, 255));
        fill(dc, x + 20, y + 2 + i, x + 21 + i, y + 3 + i, RGB(128, 128, 128));
    }
    for (int line = 0; line < 5; ++line)
        fill(dc, x + 9, y + 10 + 4 * line, x + 23 - (line % 2) * 4, y + 11 + 4 * line,
             RGB(0, 0, 0));
}

// Only text is folded to upper case, and only a to z, so tail must be given in capitals.
bool ends_with_nocase(std::string_view text, std::string_view tail) {
    // Without this check the unsigned subtraction below would wrap round.
    if (text.size() < tail.size())
        return false;
    for (size_t i = 0; i < tail.size(); ++i) {
        char c = text[text.size() - tail.size() + i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != tail[i])
            return false;
    }
    return true;
}

std::string_view program_of(std::string_view command_line) {
    // A leading space would otherwise be the first one found and leave an empty name.
    while (!command_line.empty() && command_line.front() == ' ')
        command_line.remove_prefix(1);
    return command_line.substr(0, command_line.find(' '));
}

} // namespace

IconKind icon_kind(std::string_view command_line) {
    std::string_view program = program_of(command_line);
    for (std::string_view extension : {".EXE", ".COM", ".BAT"})
        if (ends_with_nocase(program, extension))
            return IconKind::Program;
    return IconKind::Document;
}

HICON load_item_icon(const shell::ProgramItem& item) {
    std::string file = item.icon_path;
    if (file.empty()) {
        // An explicit icon path skips this test, so a document can still show an icon of its own.
        if (icon_kind(item.command_line) != IconKind::Program)
            return 0;
        file = program_of(item.command_line);
    }
    // A negative index must not reach the cast: -1 would become the value that asks ExtractIcon
    // for the number of icons.
    const UINT index = item.icon_index < 0 ? 0 : static_cast<UINT>(item.icon_index);
    HICON icon = ExtractIcon(program().instance, file.c_str(), index);
    return icon > 1 ? icon : 0; // 1: the file is no program
}

// The handle stays the caller's; a failed DrawIcon also falls back to our drawing.
void draw_item_icon(HDC dc, int x, int y, HICON program_icon, IconKind kind) {
    if (program_icon && DrawIcon(dc, x, y, program_icon))
        return;
    if (kind == IconKind::Program)
        draw_program(dc, x, y);
    else
        draw_document(dc, x, y);
}

} // namespace progman
