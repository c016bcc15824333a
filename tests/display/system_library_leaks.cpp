// SDL's X11, GL and D-Bus libraries keep a few allocations for the life of the process, and SDL
// unloads the X libraries it opened, which leaves their stacks unnamed. Loading them here for
// good keeps the names, so that only those libraries' own leaks are excused.
#include <dlfcn.h>

#include <initializer_list>

namespace {

[[maybe_unused]] const bool kLoaded = [] {
    for (const char* library :
         {"libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXi.so.6", "libXrandr.so.2",
          "libXss.so.1", "libXfixes.so.3", "libxkbcommon.so.0", "libdbus-1.so.3", "libGL.so.1",
          "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    return true;
}();

} // namespace

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libX11.so\nleak:libxcb.so\nleak:libXi.so\nleak:libXcursor.so\n"
           "leak:libXrandr.so\nleak:libxkbcommon.so\nleak:libdbus-1.so\nleak:libGLX_mesa.so\n"
           "leak:swrast_dri.so\n";
}
