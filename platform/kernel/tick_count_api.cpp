// The system timer: milliseconds since the launcher started.
#include "win16/kernel.h"

#include <chrono>

DWORD GetTickCount() {
    static const auto start = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}
