/*
 * Turns a DOS error into a C error number: codes named in the switch get their own answer first,
 * then those from WriteProtected to 36 become ERR_ACCES, and whatever is left, known or not,
 * becomes ERR_INVAL, so each input has an answer.
 */
#include "dos/dos_error.h"

#include "win16/dos.h"

namespace dos {

int errno_from_dos(DosError error) {
    int code = to_int(error);
    switch (error) {
    case DosError::None:
        return 0;
    case DosError::FileNotFound:
    case DosError::PathNotFound:
    case DosError::InvalidDrive:
    case DosError::NoMoreFiles:
        return ERR_NOENT;
    case DosError::TooManyOpenFiles:
        return ERR_MFILE;
    case DosError::AccessDenied:
    case DosError::CurrentDirectory:
        return ERR_ACCES;
    case DosError::InvalidHandle:
        return ERR_BADF;
    case DosError::NotSameDevice:
        return ERR_XDEV;
    case DosError::DiskFull:
        return ERR_NOSPC;
    case DosError::FileExists:
        return ERR_EXIST;
    default:
        break;
    }
    // Write protection, not ready and the other device errors all read as access denied.
    if (code >= to_int(DosError::WriteProtected) && code <= 36)
        return ERR_ACCES;
    return ERR_INVAL;
}

} // namespace dos
