// Where the composed screen goes: a window, a browser page, or nowhere (headless).
#pragma once

#include "gdi/surface.h"

#include <optional>
#include <string>

namespace user {

class FrontEnd {
  public:
    virtual ~FrontEnd() = default;
    // Whether a frame should be composed now (a display paces itself; headless never asks).
    virtual bool wants_frame() = 0;
    virtual void present(const gdi::Surface& frame) = 0;

    // The session beeped (MessageBeep): a display lets the person hear or see it.
    virtual void beep() {}

    // The host's clipboard, tied to the session's. Texts here are the host's: UTF-8, lines
    // ending in LF; the session converts. A front-end without a clipboard keeps the defaults.
    //
    // The session's clipboard has changed and now holds this text (empty: no text at all).
    virtual void clipboard_changed(const std::string& /*text*/) {}
    // Text that the host's clipboard took since the session last looked: a copy made in
    // another program, or the text the user pasted into the page. The session then holds it
    // in place of its own. Nothing when there is no newer text; asked only when a program
    // opens the clipboard or asks what it holds, never polled.
    virtual std::optional<std::string> newer_host_text() { return std::nullopt; }
    // Whether it (and the input source that comes with it) may only be reached from the
    // thread that made the session, as a window system's may; the tasks' threads then ask
    // there.
    virtual bool bound_to_its_thread() const { return false; }
};

class HeadlessFrontEnd final : public FrontEnd {
  public:
    bool wants_frame() override { return false; }
    void present(const gdi::Surface&) override {}
};

} // namespace user
