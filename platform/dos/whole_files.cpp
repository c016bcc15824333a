// Whole-file reading and replacing, for the kernel's profile files and the program loader.
#include "dos/file_system.h"

#include "dos/file_system_impl.h"

namespace dos {

std::optional<std::string> FileSystem::read_file(std::string_view dos_path, int* dos_error) {
    auto fail = [&](DosError error) -> std::optional<std::string> {
        if (dos_error)
            *dos_error = to_int(error);
        return std::nullopt;
    };
    if (DosError error = m_impl->fault(Service::ReadFile, dos_path); error != DosError::None)
        return fail(error);
    Resolved path;
    if (DosError error = m_impl->resolve(dos_path, &path); error != DosError::None)
        return fail(error);
    if (dos_error)
        *dos_error = 0;
    if (path.device == Device::Nul)
        return std::string();
    if (path.device != Device::None || path.is_directory() || (path.entry && !path.is_file()))
        return fail(DosError::AccessDenied);
    if (!path.entry)
        return fail(DosError::FileNotFound);
    DosError error = DosError::None;
    std::unique_ptr<DriveFile> file = m_impl->drive(path.drive).open(path, OpenRequest{}, &error);
    if (!file)
        return fail(error);
    std::string bytes;
    char buffer[16384];
    for (;;) {
        const int64_t got = file->read(buffer, sizeof buffer, &error);
        if (got < 0) {
            file->close();
            return fail(DosError::AccessDenied);
        }
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    file->close();
    return bytes;
}

int FileSystem::replace_file(std::string_view dos_path, std::string_view bytes) {
    Impl& s = *m_impl;
    if (DosError error = s.fault(Service::ReplaceFile, dos_path); error != DosError::None)
        return to_int(error);
    Resolved path;
    if (DosError error = s.resolve(dos_path, &path); error != DosError::None)
        return to_int(error);
    if (path.device == Device::Nul)
        return 0;
    Drive& drive = s.drive(path.drive);
    if (path.device != Device::None || drive.read_only() || path.is_directory() ||
        (path.entry && !path.is_file()) || s.entry_read_only(path))
        return to_int(DosError::AccessDenied);
    // A crash at this call cuts the new file short; the old one is never touched.
    const Completion completion = s.crash_pending() ? Completion::CutShort : Completion::Whole;
    const DosError error = drive.replace_file(path, bytes, completion);
    if (error == DosError::None && completion == Completion::CutShort)
        s.crash_now();
    return to_int(error);
}

} // namespace dos
