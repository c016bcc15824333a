// Update rectangles, WM_PAINT and the non-client area: frames, captions and scroll bars.
#include "gdi/gdi.h"
#include "gdi/rect.h"
#include "gdi/style_painter.h"
#include "user/menu_tracker.h"
#include "user/window_manager.h"
#include "user/window_states.h"
#include "user/window_tree.h"

#include <algorithm>

namespace user {

namespace {

using gdi::intersect;
using gdi::is_empty;
using gdi::offset;

// The client area in its own coordinates, with its top left corner at 0,0: a client area at
// (4,23)-(204,123) in the window gives (0,0,200,100).
RECT client_local(const Window& w) {
    RECT c = client_rect_in_window(w);
    return RECT{0, 0, static_cast<int16_t>(c.right - c.left),
                static_cast<int16_t>(c.bottom - c.top)};
}

// Pre-order over a visible window and what it holds, first children last: they are on top,
// painted after the others. An icon is visited, what lies inside it is not. Indices rather
// than iterators, and no copies: nothing is allocated however often the waits walk.
template <typename F>
bool walk_visible_from(HWND h, F& f) {
    Window* w = find_window(h);
    if (!w || !w->visible_flag())
        return false;
    // A true from the callback ends the whole walk, not just this branch; the searches below stop
    // at their first hit this way.
    if (f(*w))
        return true;
    if (w->minimized)
        return false;
    // The bound is tested again before the index is used, because the callback or a deeper level
    // may have shortened the list since the loop began.
    for (size_t i = w->children.size(); i-- > 0;)
        if (i < w->children.size() && walk_visible_from(w->children[i], f))
            return true;
    return false;
}

// Over every top-level window, bottom to top.
template <typename F>
bool walk_visible(F&& f) {
    const std::vector<HWND>& tops = window_tree().z_order();
    for (size_t i = tops.size(); i-- > 0;)
        if (i < tops.size() && walk_visible_from(tops[i], f))
            return true;
    return false;
}

// Which outer edges of a scroll bar lie on a black line of the window's frame (its border,
// or the caption's lower edge): the bar is drawn one pixel over it there, so that the two
// share one line instead of showing two.
struct BarOverlap {
    bool start = false; // top (vertical) or left (horizontal) end
    bool end = false;   // bottom or right end
    bool outer = false; // the long side away from the client area
};

void draw_scroll_bar(HDC dc, const RECT& bar, const ScrollBarState& sb, bool vertical,
                     BarOverlap overlap) {
    // An empty range disables the bar, and it also keeps the division by max - min below away from
    // zero.
    bool disabled = sb.max <= sb.min;
    int length = vertical ? bar.bottom - bar.top : bar.right - bar.left;
    int arrow = vertical ? gdi::scroll_arrow_height : gdi::scroll_bar_width;
    RECT first = bar, second = bar, track = bar;
    if (vertical) {
        first.bottom = static_cast<int16_t>(bar.top + arrow);
        second.top = static_cast<int16_t>(bar.bottom - arrow);
        track.top = first.bottom;
        track.bottom = second.top;
    } else {
        first.right = static_cast<int16_t>(bar.left + arrow);
        second.left = static_cast<int16_t>(bar.right - arrow);
        track.left = first.right;
        track.right = second.left;
    }
    RECT thumb{0, 0, 0, 0};
    // The thumb is as long as an arrow box, so it can travel track_length - arrow pixels. With
    // length 200, arrow 16, range 0 to 100 and pos 50, the track is 168 long and the thumb starts
    // 50 * 152 / 100 = 76 pixels into it. A track shorter than one thumb gets none. Nothing here
    // clamps pos, so it has to lie within min and max already.
    int track_length = length - 2 * arrow;
    if (!disabled && track_length >= arrow) {
        int offset_px = (sb.pos - sb.min) * (track_length - arrow) / (sb.max - sb.min);
        thumb = track;
        if (vertical) {
            thumb.top = static_cast<int16_t>(track.top + offset_px);
            thumb.bottom = static_cast<int16_t>(thumb.top + arrow);
        } else {
            thumb.left = static_cast<int16_t>(track.left + offset_px);
            thumb.right = static_cast<int16_t>(thumb.left + arrow);
        }
    }
    // The geometry above is the one hit-testing uses; only the drawing reaches over the frame.
    auto widen = [&](RECT& r) {
        if (!overlap.outer)
            return;
        if (vertical)
            r.right = static_cast<int16_t>(r.right + 1);
        else
            r.bottom = static_cast<int16_t>(r.bottom + 1);
    };
    // A missing thumb stays empty here: it grows in one direction only, from 0 by 0 to 1 by 0 or 0
    // by 1.
    for (RECT* r : {&first, &second, &track, &thumb})
        widen(*r);
    // Only the outer ends of the arrow boxes move. The ends that meet the track stay put, so boxes
    // and track still join without a gap.
    if (vertical) {
        first.top = static_cast<int16_t>(first.top - (overlap.start ? 1 : 0));
        second.bottom = static_cast<int16_t>(second.bottom + (overlap.end ? 1 : 0));
    } else {
        first.left = static_cast<int16_t>(first.left - (overlap.start ? 1 : 0));
        second.right = static_cast<int16_t>(second.right + (overlap.end ? 1 : 0));
    }
    gdi::draw_scroll_arrow(dc, first, vertical ? gdi::ScrollArrow::Up : gdi::ScrollArrow::Left,
                           false, disabled);
    gdi::draw_scroll_arrow(dc, second, vertical ? gdi::ScrollArrow::Down : gdi::ScrollArrow::Right,
                           false, disabled);
    gdi::draw_scroll_track(dc, track, false);
    // The track is edged in black along both long sides, like the boxes at its ends.
    if (!is_empty(track)) {
        HBRUSH black = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
        // Both lines are cut from the track after widening, so with an outer overlap the far one
        // falls exactly on the frame's own black line.
        RECT near_edge = track, far_edge = track;
        if (vertical) {
            near_edge.right = static_cast<int16_t>(track.left + 1);
            far_edge.left = static_cast<int16_t>(track.right - 1);
        } else {
            near_edge.bottom = static_cast<int16_t>(track.top + 1);
            far_edge.top = static_cast<int16_t>(track.bottom - 1);
        }
        FillRect(dc, &near_edge, black);
        FillRect(dc, &far_edge, black);
        DeleteObject(black);
    }
    if (!is_empty(thumb))
        gdi::draw_scroll_thumb(dc, thumb);
}

// Draws everything outside the client area straight onto the top-level window's surface, clipped
// to the part of the window that can be seen. The client area's update rectangle is left alone;
// that is the business of WM_PAINT.
void paint_non_client(Window& w) {
    // Cleared before the early returns, so that a window with nothing to show does not keep
    // painting_pending() answering true.
    w.frame_dirty = false;
    Window* top = top_level_of(&w);
    if (!top)
        return;
    // The surface has to exist before create_dc, which is handed a reference to it.
    ensure_surface(*top);
    RECT clip = visible_window_in_top(w);
    if (is_empty(clip))
        return;
    HDC dc = gdi::create_dc(*top->surface, window_origin_in_top(w), clip);
    // An icon has no caption, menu or bars to draw, so it leaves here, releasing the DC on its own
    // path.
    if (w.minimized) {
        draw_iconic_window(dc, w, looks_active(w));
        gdi::release_dc(dc);
        return;
    }
    RECT whole{0, 0, static_cast<int16_t>(w.width()), static_cast<int16_t>(w.height())};
    gdi::FrameLook look = frame_look(w);
    if (look.kind != gdi::FrameKind::None || look.caption)
        gdi::draw_window_frame(dc, whole, look, w.text.c_str());
    if (look.menu_height > 0)
        draw_menu_bar(dc, w);
    // Inverting works on the pixels just drawn by draw_window_frame, so it must come after it; a
    // second inversion without a redraw would undo the first.
    if (system_box_selected(w)) {
        const RECT box = gdi::frame_system_menu_rect(whole, look);
        InvertRect(dc, &box);
    }
    // A border, or a sizing frame's inner edge, is a black line next to the bars.
    bool edged = look.kind == gdi::FrameKind::Thin || look.kind == gdi::FrameKind::Sizing;
    // The top end meets a black line under a caption even without a border. The bottom end reaches
    // the frame only when no horizontal bar lies below it; the horizontal bar's right end follows
    // the same rule.
    if (has_vscroll(w))
        draw_scroll_bar(dc, vscroll_rect_in_window(w), w.vscroll, true,
                        BarOverlap{edged || look.caption, edged && !has_hscroll(w), edged});
    if (has_hscroll(w))
        draw_scroll_bar(dc, hscroll_rect_in_window(w), w.hscroll, false,
                        BarOverlap{edged, edged && !has_vscroll(w), edged});
    gdi::release_dc(dc);
}

} // namespace

// Adds an area, in client coordinates, to what the window must repaint; null means the whole
// client area. With children set, the visible children under that area are marked too, down the
// tree. Nothing is drawn here, and the window's own frame is not marked.
void invalidate_window(Window& window, const RECT* client_rect, bool erase, bool children) {
    RECT whole = client_local(window);
    RECT r = client_rect ? intersect(*client_rect, whole) : whole;
    // An area outside the client area changes nothing, not even the erase flag.
    if (is_empty(r))
        return;
    if (window.invalid) {
        // The update region is kept as a single bounding rectangle: (0,0,10,10) and (50,50,60,60)
        // become (0,0,60,60).
        window.update = gdi::unite(window.update, r);
    } else {
        window.update = r;
        window.invalid = true;
    }
    // Once asked for, an erase stays due until it is done or the window is validated; a later call
    // without erase does not cancel it.
    window.erase = window.erase || erase;
    if (!children)
        return;
    for (HWND c : window.children) {
        Window* child = find_window(c);
        if (!child || !child->visible_flag())
            continue;
        // A child's rect is in its parent's client coordinates, the same as r, so the two can be
        // intersected directly.
        RECT overlap = intersect(r, child->rect);
        if (is_empty(overlap))
            continue;
        child->frame_dirty = true;
        RECT cc = client_rect_in_window(*child);
        // From the parent's client area to the child's: overlap.left 30, child left 20 and a frame
        // of 1 give 30 - 20 - 1 = 9. Where the overlap covers the child's frame the result is
        // negative, and the call below clips it away.
        RECT local = offset(overlap, -child->rect.left - cc.left, -child->rect.top - cc.top);
        invalidate_window(*child, &local, true, true);
    }
}

// Marks the area a child covers in its parent, for when the child moves, hides or goes. The
// siblings there, and the child itself while visible, are marked along with it.
void invalidate_parent_area(Window& window) {
    if (!window.is_child())
        return;
    if (Window* parent = find_window(window.parent))
        invalidate_window(*parent, &window.rect, true, true);
}

namespace {

// The part of the top-level surface that painting the window's update region may touch.
RECT update_clip_in_top(const Window& w) {
    // An empty clip for a valid or hidden window means that painting through its DC changes no
    // pixels.
    if (!w.invalid || !is_visible(w))
        return RECT{0, 0, 0, 0};
    POINT origin = client_origin_in_top(w);
    return intersect(visible_client_in_top(w), offset(w.update, origin.x, origin.y));
}

} // namespace

// Sends WM_ERASEBKGND at once to the window and its visible descendants that are due one, parents
// before children. They stay invalid, so their WM_PAINT still follows.
void erase_now(Window& window) {
    if (!is_visible(window) || !gdi::has_gdi())
        return;
    // Handles are kept, not pointers, and each is looked up when its turn comes: a procedure
    // called below may destroy windows. The list grows during the loop, hence the index.
    std::vector<HWND> order{window.handle};
    for (size_t i = 0; i < order.size(); ++i) {
        Window* w = find_window(order[i]);
        if (!w || !w->visible_flag())
            continue;
        // Children are queued before the test on this window, since a child may need an erase when
        // its parent does not.
        for (HWND c : w->children)
            order.push_back(c);
        if (!w->invalid || !w->erase)
            continue;
        Window* top = top_level_of(w);
        ensure_surface(*top);
        RECT clip = update_clip_in_top(*w);
        // Taken back before the message is sent, so that a BeginPaint inside the procedure does
        // not send a second erase.
        w->erase = false;
        w->erase_declined = false;
        if (is_empty(clip))
            continue;
        HDC dc = gdi::create_dc(*top->surface, client_origin_in_top(*w), clip);
        bool erased = SendMessage(order[i], WM_ERASEBKGND, dc, 0) != 0;
        gdi::release_dc(dc);
        // The procedure may have destroyed the window, so it is looked up again. A refusal is
        // remembered for BeginPaint, which reports it in fErase.
        if (Window* again = find_window(order[i]))
            again->erase_declined = !erased;
    }
}

bool painting_pending() {
    WindowTree& tree = window_tree();
    if (!tree.painting_expected())
        return false;
    // Asks for the same two flags that paint_frames() and the WM_PAINT loops act on. The tree is
    // told there is nothing to paint only after a full walk has found neither.
    if (walk_visible([](const Window& w) { return w.frame_dirty || w.invalid; }))
        return true;
    tree.nothing_to_paint();
    return false;
}

void paint_frames() {
    if (!window_tree().painting_expected())
        return;
    walk_visible([](Window& w) {
        if (w.frame_dirty)
            paint_non_client(w);
        return false;
    });
}

// The task's lowest invalid window, a parent before its children, or 0 for none. Hidden windows
// and those inside an icon are not found, as the walk skips them.
HWND find_invalid_window(HINSTANCE task) {
    if (!window_tree().painting_expected())
        return 0;
    HWND found = 0;
    walk_visible([&](Window& w) {
        if (w.invalid && w.task == task) {
            found = w.handle;
            return true;
        }
        return false;
    });
    return found;
}

// Follows a WM_PAINT that was sent directly. A procedure that never calls BeginPaint would
// otherwise leave its window invalid, and the painting loops would find it again at once.
void validate_after_paint(HWND hwnd) {
    if (Window* w = find_window(hwnd)) {
        w->invalid = false;
        w->erase = false;
        w->erase_declined = false;
    }
}

void paint_other_tasks(HINSTANCE task) {
    if (!window_tree().painting_expected())
        return;
    // Bounds the rounds, 24 for 10 windows, so that procedures which keep invalidating windows
    // cannot hold the loop forever.
    size_t guard = window_tree().size() * 2 + 4;
    while (guard-- > 0) {
        // Frames come first in every round, because BeginPaint in the round before may have marked
        // those of the children.
        paint_frames();
        HWND found = 0;
        walk_visible([&](Window& w) {
            if (w.invalid && w.task != task && paints_on_the_way(w.task)) {
                found = w.handle;
                return true;
            }
            return false;
        });
        if (!found)
            return;
        SendMessage(found, WM_PAINT, 0, 0);
        validate_after_paint(found);
    }
}

// Like paint_other_tasks, but for the windows of every task.
void paint_all() {
    if (!painting_pending())
        return;
    size_t guard = window_tree().size() * 2 + 4;
    while (guard-- > 0) {
        paint_frames();
        HWND found = 0;
        walk_visible([&](Window& w) {
            if (w.invalid) {
                found = w.handle;
                return true;
            }
            return false;
        });
        if (!found)
            break;
        SendMessage(found, WM_PAINT, 0, 0);
        validate_after_paint(found);
    }
    // Needed when the guard ran out: the last WM_PAINT may have marked more frames.
    paint_frames();
}

} // namespace user

using namespace user;

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    Window* w = find_window(hwnd);
    if (!w || !ps)
        return 0;
    *ps = PAINTSTRUCT{};
    Window* top = top_level_of(w);
    ensure_surface(*top);
    POINT origin = client_origin_in_top(*w);
    // Must be worked out before the window is validated below, since update_clip_in_top gives an
    // empty rectangle for a valid one.
    RECT clip = update_clip_in_top(*w);
    ps->rcPaint = w->invalid ? w->update : RECT{0, 0, 0, 0};
    // The flags are copied and cleared before WM_ERASEBKGND goes out, so what the procedure
    // invalidates while erasing is not wiped out here.
    bool erase = w->erase;
    bool declined = w->erase_declined;
    w->invalid = false;
    w->erase = false;
    w->erase_declined = false;
    // The children lie on the area painted now: their frames are drawn again after it.
    for (HWND c : w->children)
        if (Window* child = find_window(c))
            child->frame_dirty = true;
    HDC dc = gdi::create_dc(*top->surface, origin, clip);
    ps->hdc = dc;
    // An erase the window declined when it was shown is still the procedure's to do.
    ps->fErase = declined ? TRUE : FALSE;
    // A zero answer leaves the erasing to the caller through fErase. With an empty clip the
    // message is not sent.
    if (erase && !is_empty(clip))
        ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, dc, 0) ? FALSE : TRUE;
    return dc;
}

// Only gives the DC back; the window was already validated in BeginPaint.
void EndPaint(HWND, const PAINTSTRUCT* ps) {
    if (ps && ps->hdc && gdi::has_gdi())
        gdi::release_dc(ps->hdc);
}

// A null handle gives the screen. For a window the clip is its whole visible client area, whatever
// the update rectangle says, unlike in BeginPaint.
HDC GetDC(HWND hwnd) {
    if (!gdi::has_gdi())
        return 0;
    if (hwnd == 0)
        return gdi::create_screen_dc();
    Window* w = find_window(hwnd);
    if (!w)
        return 0;
    Window* top = top_level_of(w);
    ensure_surface(*top);
    return gdi::create_dc(*top->surface, client_origin_in_top(*w), visible_client_in_top(*w));
}

// The origin is the window's corner rather than the client area's, so the frame can be drawn on as
// well.
HDC GetWindowDC(HWND hwnd) {
    Window* w = find_window(hwnd);
    if (!w || !gdi::has_gdi())
        return 0;
    Window* top = top_level_of(w);
    ensure_surface(*top);
    return gdi::create_dc(*top->surface, window_origin_in_top(*w), visible_window_in_top(*w));
}

int ReleaseDC(HWND, HDC dc) {
    if (!dc || !gdi::has_gdi())
        return 0;
    gdi::release_dc(dc);
    return 1;
}

void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    const WindowTree* tree = Current<WindowTree>::find();
    if (!tree)
        return;
    // A null handle repaints all top-level windows in full, with erasing; rect and erase are not
    // looked at.
    if (hwnd == 0) {
        for (HWND h : tree->z_order())
            if (Window* w = find_window(h)) {
                // Set here because invalidate_window marks the frames of children only, not that
                // of the window it is given.
                w->frame_dirty = true;
                invalidate_window(*w, nullptr, true, true);
            }
        return;
    }
    if (Window* w = find_window(hwnd))
        invalidate_window(*w, rect, erase != FALSE, true);
}

void ValidateRect(HWND hwnd, const RECT* rect) {
    Window* w = find_window(hwnd);
    if (!w || !w->invalid)
        return;
    // The update area is one rectangle, so it is dropped whole or kept whole. For (10,10,50,50),
    // validating (0,0,60,60) clears it, while (10,10,30,50) changes nothing.
    if (!rect || (rect->left <= w->update.left && rect->top <= w->update.top &&
                  rect->right >= w->update.right && rect->bottom >= w->update.bottom)) {
        w->invalid = false;
        w->erase = false;
        w->erase_declined = false;
    }
}

// Reports the update rectangle in client coordinates and leaves it pending; without one the caller
// gets an empty rectangle and FALSE.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
    Window* w = find_window(hwnd);
    if (!w || !w->invalid) {
        if (rect)
            *rect = RECT{0, 0, 0, 0};
        return FALSE;
    }
    if (rect)
        *rect = w->update;
    return TRUE;
}
