// Compiled with a program's own include path (see CMakeLists.txt): the Windows interface is
// there, and no layer's insides, nor the launcher's.
#if !__has_include("win16/win16.h")
#error "the program-facing headers are not on this include path"
#endif

#if __has_include("base/codepage.h")
#error "the base is reachable"
#endif
#if __has_include("dos/file_system.h")
#error "the DOS layer's insides are reachable"
#endif
#if __has_include("kernel/kernel.h")
#error "the kernel's insides are reachable"
#endif
#if __has_include("gdi/gdi.h")
#error "GDI's insides are reachable"
#endif
#if __has_include("rc/module_resources.h") || __has_include("rc/format/resource_id.h")
#error "the resource reader's insides are reachable"
#endif
#if __has_include("user/session.h")
#error "USER's insides are reachable"
#endif
#if __has_include("display/open_front_end.h")
#error "the front-ends are reachable"
#endif
#if __has_include("app/modules.h")
#error "the launcher is reachable"
#endif
#if !defined(QUILLEX_REACH_platform_shell) && __has_include("shell/progman.h")
#error "Program Manager's insides are reachable"
#endif
#if !defined(QUILLEX_REACH_platform_dibapi) && __has_include("dibapi/packed_dib.h")
#error "the bitmap library's insides are reachable"
#endif
