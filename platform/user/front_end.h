// Where the composed screen goes: a window, a browser page, or nowhere (headless).
#pragma once

#include "gdi/surface.h"

#include <optional>
#include <string>
#include <string_view>

namespace user {

class FrontEnd {
  public:
    virtual ~FrontEnd() = default;
    // Whether a frame should be composed now (a display paces itself; headless never asks).
    virtual bool wants_frame() = 0;
    virtual void present(const gdi::Surface& frame) = 0;

    // The session beeped (MessageBeep): a display lets the person hear or see it.
    virtual void beep() {}

    // ---- The host's clipboard, tied to the session's (texts in cp1252, lines in CR LF) ----
    // The session's clipboard now holds this text: the host's may offer it.
    virtual void clipboard_changed(std::string_view) {}
    // Text the person put on the host's clipboard (or pasted into the page) since the session
    // last asked; nothing when there is none newer than the session's own.
    virtual std::optional<std::string> newer_host_clipboard() { return std::nullopt; }
};

class HeadlessFrontEnd final : public FrontEnd {
  public:
    bool wants_frame() override { return false; }
    void present(const gdi::Surface&) override {}
};

} // namespace user
