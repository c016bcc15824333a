// A frame window whose maximised child has a caption shows, in place of that hidden caption,
// the child's system-menu box at its menu bar's left end and the child's restore button at
// the bar's right end; the bar's items lie between them.
#pragma once

#include "user/window.h"

#include <optional>

namespace user {

struct ChildControls {
    HWND child = 0;
    RECT box{};     // the child's system-menu box, in the frame's window coordinates
    RECT restore{}; // the child's restore button, likewise
};

// The frame's topmost visible maximised child with a caption and a system menu, while the
// frame shows a menu bar; none otherwise.
std::optional<ChildControls> child_controls(const Window& frame);

// The maximised child whose caption the frame's bar stands in for, or 0.
HWND child_in_bar(const Window& frame);

// How far a maximised child lifts its caption out of sight above its parent's client area,
// or 0 when the parent shows no controls for it.
int hidden_caption_height(const Window& child);

} // namespace user
