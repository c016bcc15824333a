// Whole-file reading and replacing, for the kernel's profile files and the program loader.
#include "dos/file_system.h"

#include "dos/file_system_impl.h"

#include <algorithm>

namespace dos {

// Reads a whole file into memory, or replaces one whole, by its DOS path. Both ways ask for a
// fault first, then resolve the path, settle device names and refuse what is no plain file before
// the drive is called. The plain read is the conditional one with no known identity. An identity
// that a read or a replacement hands out can go to a later read, which skips the bytes while it
// still matches.
std::optional<std::string> FileSystem::read_file(std::string_view dos_path, int* dos_error) {
    WholeFile file = read_file_unless(dos_path, std::nullopt);
    if (dos_error)
        *dos_error = file.error;
    if (file.error != 0)
        return std::nullopt;
    return std::move(file.bytes);
}

WholeFile FileSystem::read_file_unless(std::string_view dos_path,
                                       const std::optional<FileIdentity>& known) {
    WholeFile file;
    auto fail = [&](DosError error) {
        file.error = to_int(error);
        return std::move(file);
    };
    if (DosError error = m_impl->fault(Service::ReadFile, dos_path); error != DosError::None)
        return fail(error);
    Resolved path;
    if (DosError error = m_impl->resolve(dos_path, &path); error != DosError::None)
        return fail(error);
    // NUL reads as an empty file without error, and its identity stays unset.
    if (path.device == Device::Nul)
        return file;
    if (path.device != Device::None || path.is_directory() || (path.entry && !path.is_file()))
        return fail(DosError::AccessDenied);
    if (!path.entry)
        return fail(DosError::FileNotFound);
    Drive& drive = m_impl->drive(path.drive);
    // Taken before the bytes are read, so that a change in between pairs newer bytes with the
    // older identity, not the reverse.
    file.identity = drive.identity(path);
    if (known && file.identity == known) {
        file.unchanged = true;
        return file;
    }
    DosError error = DosError::None;
    std::unique_ptr<DriveFile> handle = drive.open(path, OpenRequest{}, &error);
    if (!handle)
        return fail(error);
    // Read in one piece of the size the file has, and on while it grows meanwhile.
    const int64_t length = handle->length(&error);
    std::string& bytes = file.bytes;
    // The spare byte lets the end show without growing: 100 bytes get a buffer of 101, and once
    // they are in, the next read has room to answer 0. It also keeps an empty file's buffer from
    // being zero bytes, which doubling could not enlarge.
    bytes.resize(static_cast<size_t>(std::max<int64_t>(length, 0)) + 1);
    size_t done = 0;
    for (;;) {
        // A full buffer would ask for 0 bytes, and the answer would pass for the end of the file.
        if (done == bytes.size())
            bytes.resize(bytes.size() * 2);
        const int64_t got = handle->read(bytes.data() + done, bytes.size() - done, &error);
        if (got < 0) {
            handle->close();
            return fail(DosError::AccessDenied);
        }
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    bytes.resize(done);
    handle->close();
    return file;
}

int FileSystem::replace_file(std::string_view dos_path, std::string_view bytes,
                             std::optional<FileIdentity>* written) {
    Impl& s = *m_impl;
    if (DosError error = s.fault(Service::ReplaceFile, dos_path); error != DosError::None)
        return to_int(error);
    Resolved path;
    if (DosError error = s.resolve(dos_path, &path); error != DosError::None)
        return to_int(error);
    if (path.device == Device::Nul)
        return 0;
    Drive& drive = s.drive(path.drive);
    // A name with no entry passes these checks and goes on to the drive.
    if (path.device != Device::None || drive.read_only() || path.is_directory() ||
        (path.entry && !path.is_file()) || s.entry_read_only(path))
        return to_int(DosError::AccessDenied);
    // A crash at this call cuts the new file short; the old one is never touched.
    const Completion completion = s.crash_pending() ? Completion::CutShort : Completion::Whole;
    const DosError error = drive.replace_file(path, bytes, completion);
    // Only after the drive has succeeded; a failed replacement returns its error instead.
    if (error == DosError::None && completion == Completion::CutShort)
        s.crash_now();
    // The file in place is found again as any later look finds it.
    if (written) {
        // Emptied first, so a failure from here on leaves no old identity behind. The path is
        // resolved anew because the first result describes the entry before the replacement.
        written->reset();
        Resolved placed;
        if (error == DosError::None && s.resolve(dos_path, &placed) == DosError::None &&
            placed.is_file())
            *written = s.drive(placed.drive).identity(placed);
    }
    return to_int(error);
}

} // namespace dos
