// The DOS file services as the programs call them: the C library of a DOS compiler, in
// namespace dos. Constants carry names of their own (OPEN_READ, ERR_NOENT, ATTR_HIDDEN) so
// that they can never collide with the host's macros of the same meaning.
#pragma once

#include "win16/types.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace dos {

// --- Errors. Every call that fails sets the last error to one of these C library values
// (and the last DOS error to the DOS code behind it).
constexpr int ERR_NOENT = 2;  // no such file or directory (also: invalid drive, bad name)
constexpr int ERR_BADF = 9;   // not an open handle or stream
constexpr int ERR_NOMEM = 12; // no memory
constexpr int ERR_ACCES = 13; // access denied: read-only, existing directory, drive not ready
constexpr int ERR_EXIST = 17; // exists already (exclusive create)
constexpr int ERR_XDEV = 18;  // rename to another drive
constexpr int ERR_INVAL = 22; // invalid argument
constexpr int ERR_MFILE = 24; // too many open files
constexpr int ERR_NOSPC = 28; // no space left on the disk
constexpr int ERR_RANGE = 34; // result does not fit the buffer

int last_error();               // the C library error of the last failed call (errno)
void set_last_error(int error); // for a program that clears it before a call
unsigned last_dos_error();      // the DOS error code behind it

// --- Handles. open's flags: one access mode, plus any of the others.
constexpr unsigned OPEN_READ = 0x0000;
constexpr unsigned OPEN_WRITE = 0x0001;
constexpr unsigned OPEN_READWRITE = 0x0002;
constexpr unsigned OPEN_APPEND = 0x0008;
constexpr unsigned OPEN_CREATE = 0x0100;
constexpr unsigned OPEN_TRUNCATE = 0x0200;
constexpr unsigned OPEN_EXCLUSIVE = 0x0400; // with OPEN_CREATE: fail when the file exists
constexpr unsigned OPEN_TEXT = 0x4000;      // accepted; handles never translate line ends
constexpr unsigned OPEN_BINARY = 0x8000;
// open's permission for a created file: without PERM_WRITE it becomes read-only.
constexpr unsigned PERM_READ = 0x0100;
constexpr unsigned PERM_WRITE = 0x0080;
// lseek's origins.
constexpr int SEEK_FROM_START = 0;
constexpr int SEEK_FROM_CURRENT = 1;
constexpr int SEEK_FROM_END = 2;

int open(const char* path, unsigned flags, unsigned permission = PERM_READ | PERM_WRITE);
int close(int handle); // 0 or -1
// Closes a handle without keeping what was written through it: a file that its open made is
// gone again, one that its open emptied (OPEN_TRUNCATE) holds its old bytes. 0, or -1 when the
// handle wrote into an existing file in place, which nothing takes back; closed either way.
int discard(int handle);
int read(int handle, void* buffer, unsigned count);        // bytes read, 0 at end, -1
int write(int handle, const void* buffer, unsigned count); // bytes written (short when full), -1
int32_t lseek(int handle, int32_t offset, int origin);     // new position or -1
int32_t filelength(int handle);                            // length or -1

// --- Files and directories: 0 on success, -1 with the last error set.
constexpr int ACCESS_EXISTS = 0;
constexpr int ACCESS_WRITE = 2;
constexpr int ACCESS_READ = 4;
constexpr int ACCESS_READWRITE = 6;
int access(const char* path, int mode);
int unlink(const char* path);
int rename(const char* old_path, const char* new_path);
int mkdir(const char* path); // ERR_NOENT when the parent is missing, ERR_ACCES when it exists
int rmdir(const char* path); // ERR_ACCES when not empty, the current directory or read-only
int chdir(const char* path); // a drive letter changes that drive's directory, not the drive
int chdrive(int drive);      // 1 = A; 0 or -1
int getdrive();              // 1 = A
// The current directory of the current drive, such as "C:\QLX4"; null with ERR_RANGE when it
// does not fit in size bytes.
char* getcwd(char* buffer, int size);
// The full path that path names, as every call here resolves it: drive, current directory,
// "." and ".." (never above the root), 8.3 names in upper case, such as "C:\" for "C:\QLX4\..".
// The folders need not exist. Null with ERR_NOENT for a drive that is not there or a name no
// path may hold, ERR_RANGE when it does not fit in size bytes.
char* fullpath(char* buffer, const char* path, int size);
// A file's or directory's attributes (ATTR_ below): 0, or the DOS error (2 file not found,
// 3 path not found, 5 access denied). setfileattr sets read-only, hidden, system and archive.
unsigned getfileattr(const char* path, unsigned* attributes);
unsigned setfileattr(const char* path, unsigned attributes);

// --- Searches.
constexpr unsigned ATTR_NORMAL = 0x00;
constexpr unsigned ATTR_READONLY = 0x01;
constexpr unsigned ATTR_HIDDEN = 0x02;
constexpr unsigned ATTR_SYSTEM = 0x04;
constexpr unsigned ATTR_VOLUME = 0x08;
constexpr unsigned ATTR_SUBDIR = 0x10;
constexpr unsigned ATTR_ARCHIVE = 0x20;

struct find_t {
    char reserved[21]; // the search's state: leave it alone between findfirst and findnext
    uint8_t attrib;
    uint16_t wr_time; // hours << 11 | minutes << 5 | seconds / 2
    uint16_t wr_date; // (year - 1980) << 9 | month << 5 | day
    uint32_t size;
    char name[13]; // 8.3, upper case
};

// 0, or the DOS error: 2 file not found, 3 path not found, 18 no more files (also 15 invalid
// drive, 21 drive not ready). Ordinary files are always found; hidden, system and directory
// entries only when attributes names them.
unsigned findfirst(const char* pattern, unsigned attributes, find_t* info);
unsigned findnext(find_t* info);

struct diskfree_t {
    uint16_t total_clusters;
    uint16_t avail_clusters;
    uint16_t sectors_per_cluster;
    uint16_t bytes_per_sector;
};
// drive 0 = current, 1 = A. 0, or the DOS error (15 invalid drive, 21 not ready).
unsigned getdiskfree(unsigned drive, diskfree_t* info);

// --- Streams. Modes "r", "w", "a", each with "+" for both directions, and "t" (text, the
// default) or "b" (binary). Text mode reads CR LF as LF and writes LF as CR LF.
struct FILE;
constexpr int END_OF_FILE = -1;

FILE* fopen(const char* path, const char* mode);
int fclose(FILE* stream);
char* fgets(char* buffer, int size, FILE* stream);
int fgetc(FILE* stream);
size_t fread(void* buffer, size_t size, size_t count, FILE* stream);
size_t fwrite(const void* buffer, size_t size, size_t count, FILE* stream);
int fputs(const char* text, FILE* stream);
int fputc(int c, FILE* stream);
int fprintf(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
int vfprintf(FILE* stream, const char* format, va_list args);
int fflush(FILE* stream);
int feof(FILE* stream);
int ferror(FILE* stream);
int32_t ftell(FILE* stream);
int fseek(FILE* stream, int32_t offset, int origin);

} // namespace dos
