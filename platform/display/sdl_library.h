// SDL2, loaded when the first window opens: a headless or browser session never maps it,
// nor the forty-odd libraries it brings (sound, X, Wayland), which cost more than half of a
// headless start. The window front-end reaches SDL only through this table.
#pragma once

#include <SDL.h>

#include <string>

namespace display {

// Each call the window front-end makes, as SDL declares it.
#define QUILLEX_SDL_CALLS(X)                                                                       \
    X(CreateRenderer)                                                                              \
    X(CreateTexture)                                                                               \
    X(CreateWindow)                                                                                \
    X(DestroyRenderer)                                                                             \
    X(DestroyTexture)                                                                              \
    X(DestroyWindow)                                                                               \
    X(free)                                                                                        \
    X(GetClipboardText)                                                                            \
    X(GetCurrentVideoDriver)                                                                       \
    X(GetDisplayUsableBounds)                                                                      \
    X(GetError)                                                                                    \
    X(GetRendererOutputSize)                                                                       \
    X(GetWindowFlags)                                                                              \
    X(GetWindowID)                                                                                 \
    X(InitSubSystem)                                                                               \
    X(PollEvent)                                                                                   \
    X(QuitSubSystem)                                                                               \
    X(RenderClear)                                                                                 \
    X(RenderCopy)                                                                                  \
    X(RenderGetScale)                                                                              \
    X(RenderPresent)                                                                               \
    X(RenderReadPixels)                                                                            \
    X(RenderSetIntegerScale)                                                                       \
    X(RenderSetLogicalSize)                                                                        \
    X(SetClipboardText)                                                                            \
    X(SetHint)                                                                                     \
    X(SetWindowFullscreen)                                                                         \
    X(SetWindowMinimumSize)                                                                        \
    X(ShowCursor)                                                                                  \
    X(StartTextInput)                                                                              \
    X(UpdateTexture)                                                                               \
    X(WaitEventTimeout)

struct SdlLibrary {
#define QUILLEX_SDL_MEMBER(name) decltype(&::SDL_##name) name = nullptr;
    QUILLEX_SDL_CALLS(QUILLEX_SDL_MEMBER)
#undef QUILLEX_SDL_MEMBER
};

// The calls, the library loaded on the first use and kept for the process's life (SDL's
// threads and hooks outlive any one window). Null when it cannot be loaded; *error says why.
const SdlLibrary* sdl_library(std::string* error);

} // namespace display
