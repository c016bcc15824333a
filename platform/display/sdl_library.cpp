/*
 * Loads SDL2 at run time and fills a table of function pointers, one dlsym per name in
 * QUILLEX_SDL_CALLS. The table is handed out only if every name was found; otherwise the first
 * error is reported.
 */
#include "display/sdl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace display {

namespace {

constexpr const char* kSoname = "libSDL2-2.0.so.0";

struct Loaded {
    SdlLibrary calls;
    std::string error; // empty once every call was found
};

Loaded load() {
    Loaded loaded;
    void* handle = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        loaded.error = std::string("SDL2 cannot be loaded (") + (why ? why : kSoname) + ")";
        return loaded;
    }
#define QUILLEX_SDL_FIND(name)                                                                     \
    loaded.calls.name =                                                                            \
        reinterpret_cast<decltype(loaded.calls.name)>(dlsym(handle, "SDL_" #name));                \
    if (!loaded.calls.name && loaded.error.empty())                                                \
        loaded.error = std::string(kSoname) + " lacks SDL_" #name;
    QUILLEX_SDL_CALLS(QUILLEX_SDL_FIND)
#undef QUILLEX_SDL_FIND
    return loaded;
}

} // namespace

const SdlLibrary* sdl_library(std::string* error) {
    static std::once_flag once;
    static Loaded loaded;
    // Runs load() once even if several threads ask together. A failure is kept as well, so later
    // calls repeat the same error without trying again.
    std::call_once(once, [] { loaded = load(); });
    if (!loaded.error.empty()) {
        if (error)
            *error = loaded.error;
        return nullptr;
    }
    return &loaded.calls;
}

} // namespace display
