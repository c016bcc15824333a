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
};

class HeadlessFrontEnd final : public FrontEnd {
  public:
    bool wants_frame() override { return false; }
    void present(const gdi::Surface&) override {}
};

} // namespace user
