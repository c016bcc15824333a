// The system's cursors, drawn from shapes of our own: the arrow and the hourglass from
// pictures, the others (I-beam, sizing arrows, cross) from their lines, in black with a white
// edge so that they show on any colour.
#include <cstddef>

#include "gdi/style_painter.h"

namespace gdi {

namespace {

// '#' outline (black), '.' inside (white), anything else transparent.
constexpr const char* arrow_shape[] = {
    "#",         "##",        "#.#",        "#..#",        "#...#",     "#....#",   "#.....#",
    "#......#",  "#.......#", "#........#", "#.....#####", "#..#..#",   "#.# #..#", "##  #..#",
    "#    #..#", "     #..#", "      #..#", "      #..#",  "       ##",
};

constexpr const char* hourglass_shape[] = {
    "################", "#..............#",  "################", " #............# ",
    " #............# ", " #.##########.# ",  "  #.########.#  ", "   #.######.#   ",
    "    #.####.#    ", "     #.##.#     ",  "      #..#      ", "      #..#      ",
    "     #....#     ", "    #..##..#    ",  "   #...##...#   ", "  #...####...#  ",
    " #..########..# ", " #############.# ", "################", "#..............#",
    "################",
};

template <size_t N>
void stamp(Surface& surface, int x, int y, const char* const (&shape)[N]) {
    for (size_t row = 0; row < N; ++row)
        for (size_t col = 0; shape[row][col]; ++col) {
            char c = shape[row][col];
            if (c == '#')
                surface.set_pixel(x + static_cast<int>(col), y + static_cast<int>(row), 0x000000);
            else if (c == '.')
                surface.set_pixel(x + static_cast<int>(col), y + static_cast<int>(row), 0xFFFFFF);
        }
}

// A cursor made of lines: which pixels of its box are black. Its hotspot is the box's centre.
struct LineCursor {
    int size; // the box is size x size, size odd
    bool (*black)(int x, int y, int centre);
};

int distance(int a, int b) {
    return a > b ? a - b : b - a;
}

// An arrowhead: the pixels within reach rows of the tip along the arrow, widening by one each
// row on either side.
bool head(int along, int across, int reach) {
    return along >= 0 && along < reach && distance(across, 0) <= along;
}

bool i_beam(int x, int y, int c) {
    // A stem with a serif of three pixels either side at each end, a gap where they meet.
    const bool end = y == 0 || y == 2 * c;
    return end ? distance(x, c) >= 1 && distance(x, c) <= 3 : x == c && y > 0 && y < 2 * c;
}

bool size_vertical(int x, int y, int c) {
    const int n = 2 * c;
    return (x == c) || head(y, x - c, 4) || head(n - y, x - c, 4);
}

bool size_horizontal(int x, int y, int c) {
    return size_vertical(y, x, c);
}

// Down from the top-left corner to the bottom-right: the heads fill the corners' triangles.
bool size_falling(int x, int y, int c) {
    const int n = 2 * c;
    return x == y || x + y <= 4 || (n - x) + (n - y) <= 4;
}

bool size_rising(int x, int y, int c) {
    return size_falling(2 * c - x, y, c);
}

bool size_all(int x, int y, int c) {
    return size_vertical(x, y, c) || size_horizontal(x, y, c);
}

bool cross(int x, int y, int c) {
    return (x == c || y == c) && !(x == c && y == c);
}

LineCursor line_cursor(CursorShape shape) {
    switch (shape) {
    case CursorShape::IBeam:
        return {17, i_beam};
    case CursorShape::SizeNS:
        return {17, size_vertical};
    case CursorShape::SizeWE:
        return {17, size_horizontal};
    case CursorShape::SizeNWSE:
        return {15, size_falling};
    case CursorShape::SizeNESW:
        return {15, size_rising};
    case CursorShape::SizeAll:
        return {21, size_all};
    default:
        return {21, cross};
    }
}

// The black pixels, with white round them wherever they do not touch another black one.
void stamp_lines(Surface& surface, int x, int y, const LineCursor& cursor) {
    const int c = cursor.size / 2;
    auto black = [&](int px, int py) {
        return px >= 0 && py >= 0 && px < cursor.size && py < cursor.size &&
               cursor.black(px, py, c);
    };
    for (int py = -1; py <= cursor.size; ++py)
        for (int px = -1; px <= cursor.size; ++px) {
            if (black(px, py)) {
                surface.set_pixel(x + px, y + py, 0x000000);
                continue;
            }
            bool edge = false;
            for (int dy = -1; dy <= 1 && !edge; ++dy)
                for (int dx = -1; dx <= 1 && !edge; ++dx)
                    edge = black(px + dx, py + dy);
            if (edge)
                surface.set_pixel(x + px, y + py, 0xFFFFFF);
        }
}

} // namespace

POINT cursor_hotspot(CursorShape shape) {
    switch (shape) {
    case CursorShape::Arrow:
        return POINT{0, 0};
    case CursorShape::Hourglass:
        return POINT{8, 10};
    default: {
        const auto c = static_cast<int16_t>(line_cursor(shape).size / 2);
        return POINT{c, c};
    }
    }
}

void draw_cursor(Surface& surface, int x, int y, CursorShape shape) {
    POINT hot = cursor_hotspot(shape);
    switch (shape) {
    case CursorShape::Arrow:
        stamp(surface, x - hot.x, y - hot.y, arrow_shape);
        break;
    case CursorShape::Hourglass:
        stamp(surface, x - hot.x, y - hot.y, hourglass_shape);
        break;
    default:
        stamp_lines(surface, x - hot.x, y - hot.y, line_cursor(shape));
        break;
    }
}

} // namespace gdi
