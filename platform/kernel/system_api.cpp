// GetVersion and the Windows and system directories.
#include "win16/kernel.h"

#include "kernel/kernel.h"

#include <cstring>
#include <string>

namespace {

constexpr DWORD windows_version = 0x0A03; // 3.10, minor in the high byte

// The two results differ by the NUL. For a path of 10 characters, a size of 10 copies nothing and
// returns 11, the size needed; a size of 11 copies it and returns 10.
UINT copy_directory(const std::string& path, LPSTR buffer, UINT size) {
    auto length = static_cast<UINT>(path.size());
    if (!buffer || size <= length)
        return static_cast<UINT>(length + 1);
    std::memcpy(buffer, path.data(), length);
    buffer[length] = '\0';
    return length;
}

} // namespace

DWORD GetVersion() {
    kernel::Kernel* k = kernel::current_kernel();
    DWORD dos = k ? k->machine().dos_version : 0x0616;
    // The DOS version fills the high word: 0x0616 gives 0x06160A03.
    return (dos << 16) | windows_version;
}

UINT GetWindowsDirectory(LPSTR buffer, UINT size) {
    kernel::Kernel* k = kernel::current_kernel();
    if (!k)
        return 0;
    return copy_directory(k->machine().windows_directory(), buffer, size);
}

UINT GetSystemDirectory(LPSTR buffer, UINT size) {
    kernel::Kernel* k = kernel::current_kernel();
    if (!k)
        return 0;
    return copy_directory(k->machine().windows_directory() + "\\SYSTEM", buffer, size);
}
