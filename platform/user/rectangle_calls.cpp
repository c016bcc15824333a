// The rectangle calls, on 16-bit coordinates.
#include "gdi/rect.h"
#include "win16/user.h"

namespace {

// Keeps the low 16 bits, so values out of range wrap: 40000 becomes -25536.
int16_t s16(int v) {
    return static_cast<int16_t>(v);
}

} // namespace

void SetRect(RECT* rect, int left, int top, int right, int bottom) {
    if (rect)
        *rect = RECT{s16(left), s16(top), s16(right), s16(bottom)};
}

void SetRectEmpty(RECT* rect) {
    if (rect)
        *rect = RECT{0, 0, 0, 0};
}

void CopyRect(RECT* dest, const RECT* source) {
    if (dest && source)
        *dest = *source;
}

// Moves each side outwards, so the width grows by twice dx: (10,10,20,20) by 3 and 2 gives
// (7,8,23,22). Negative amounts shrink it.
void InflateRect(RECT* rect, int dx, int dy) {
    if (rect)
        *rect = RECT{s16(rect->left - dx), s16(rect->top - dy), s16(rect->right + dx),
                     s16(rect->bottom + dy)};
}

void OffsetRect(RECT* rect, int dx, int dy) {
    if (rect)
        *rect = RECT{s16(rect->left + dx), s16(rect->top + dy), s16(rect->right + dx),
                     s16(rect->bottom + dy)};
}

// A null pointer counts as empty.
BOOL IsRectEmpty(const RECT* rect) {
    return !rect || gdi::is_empty(*rect);
}

BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b) {
    // With a null argument dest is left as it was; otherwise it is written even when the result is
    // empty and FALSE is returned.
    if (!dest || !a || !b)
        return FALSE;
    *dest = gdi::intersect(*a, *b);
    return gdi::is_empty(*dest) ? FALSE : TRUE;
}

// The result is the bounding rectangle, which may cover ground that neither source does.
BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b) {
    if (!dest || !a || !b)
        return FALSE;
    *dest = gdi::unite(*a, *b);
    return gdi::is_empty(*dest) ? FALSE : TRUE;
}

BOOL PtInRect(const RECT* rect, POINT point) {
    return rect && gdi::contains(*rect, point);
}

// A null on either side compares as unequal, even two nulls.
BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
           a->bottom == b->bottom;
}
