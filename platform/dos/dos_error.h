// The error values of the DOS file services, and how the C library layer reports them.
#pragma once

namespace dos {

// DOS error codes, numbered as the DOS function calls report them.
enum class DosError : int {
    None = 0,
    FileNotFound = 2,
    PathNotFound = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    InvalidHandle = 6,
    InvalidAccess = 12,
    InvalidDrive = 15,
    CurrentDirectory = 16, // an attempt to remove a drive's current directory
    NotSameDevice = 17,
    NoMoreFiles = 18,
    WriteProtected = 19,
    NotReady = 21, // no disk in the drive
    DiskFull = 39, // only from the whole-file services; handle writes are short instead
    FileExists = 80,
    InvalidParameter = 87,
};

constexpr int to_int(DosError error) {
    return static_cast<int>(error);
}

// The C library's errno value for a DOS error: the mapping of the DOS compilers' run-time
// libraries (both "not found" codes give ENOENT, the write-protect to sharing range EACCES).
int errno_from_dos(DosError error);

} // namespace dos
