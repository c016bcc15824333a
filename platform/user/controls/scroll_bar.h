// The geometry of a vertical scroll bar as the edit and list box controls draw it inside their
// own window: two square arrows, a square thumb between them, and what a point hits.
#pragma once

#include <win16/types.h>

namespace controls {

enum class ScrollPart { None, LineUp, LineDown, PageUp, PageDown, Thumb };

class VScrollBar {
  public:
    // The bar's rectangle in the control's client coordinates.
    void set_rect(const RECT& rect) { m_rect = rect; }
    const RECT& rect() const { return m_rect; }

    // Positions run from 0 to max; max 0 means there is nothing to scroll (no thumb).
    void set_range(int max);
    int max() const { return m_max; }
    void set_pos(int pos);
    int pos() const { return m_pos; }

    RECT up_arrow() const;
    RECT down_arrow() const;
    // Empty when there is nothing to scroll or no room for a thumb.
    RECT thumb() const;
    // The thumb drawn with its top at y (while it is dragged).
    RECT thumb_at(int y) const;
    ScrollPart hit(POINT pt) const;
    // The position whose thumb top is nearest to y.
    int pos_for_thumb_top(int y) const;

  private:
    int arrow_size() const;
    int track_top() const { return m_rect.top + arrow_size(); }
    int track_span() const; // the pixels the thumb's top can move over

    RECT m_rect{};
    int m_max = 0;
    int m_pos = 0;
};

} // namespace controls
