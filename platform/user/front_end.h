// Where the composed screen goes: a window, a browser page, or nowhere (headless).
#pragma once

#include "gdi/surface.h"

namespace user {

class FrontEnd {
  public:
    virtual ~FrontEnd() = default;
    // Whether a frame should be composed now (a display paces itself; headless never asks).
    virtual bool wants_frame() = 0;
    virtual void present(const gdi::Surface& frame) = 0;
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
