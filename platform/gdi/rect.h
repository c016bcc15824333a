// Rectangle arithmetic for the platform's own code: RECT holds 16-bit coordinates, so every
// result is cut to them here, in one place, as the Windows calls cut theirs.
#pragma once

#include "win16/types.h"

#include <algorithm>
#include <cstdint>

namespace gdi {

inline RECT make_rect(int left, int top, int right, int bottom) {
    return RECT{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                static_cast<int16_t>(bottom)};
}

// A rectangle of width x height with its top-left corner at origin.
inline RECT rect_at(POINT origin, int width, int height) {
    return make_rect(origin.x, origin.y, origin.x + width, origin.y + height);
}

inline bool is_empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// The common part of two rectangles; the empty rectangle at 0,0 when they do not meet.
inline RECT intersect(const RECT& a, const RECT& b) {
    RECT r = make_rect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                       std::min(a.bottom, b.bottom));
    return is_empty(r) ? RECT{0, 0, 0, 0} : r;
}

// The smallest rectangle holding both; an empty one adds nothing.
inline RECT unite(const RECT& a, const RECT& b) {
    if (is_empty(a))
        return b;
    if (is_empty(b))
        return a;
    return make_rect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                     std::max(a.bottom, b.bottom));
}

inline RECT offset(const RECT& r, int dx, int dy) {
    return make_rect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
}

// Whether a point lies inside: the left and top edges belong to the rectangle, the right and
// bottom ones do not.
inline bool contains(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
inline bool contains(const RECT& r, POINT p) {
    return contains(r, p.x, p.y);
}

} // namespace gdi
