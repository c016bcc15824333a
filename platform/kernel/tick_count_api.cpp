// The system timer: the session's clock, or the host's time since the launcher started when
// no kernel is installed.
#include "kernel/kernel.h"

DWORD GetTickCount() {
    if (const kernel::Kernel* k = kernel::current_kernel())
        return k->clock().now();
    static const kernel::SessionClock host(kernel::SessionClock::Kind::Host);
    return host.now();
}
