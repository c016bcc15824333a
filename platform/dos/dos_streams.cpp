// The program-facing streams of win16/dos.h. A stream belongs to the current FileSystem,
// which frees what a program leaves open; a pointer it does not know is refused.
#include "win16/dos.h"

#include "dos/file_system.h"
#include "dos/file_system_impl.h"
#include "dos/stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace dos {

namespace {

constexpr char end_of_text = 0x1A; // Ctrl+Z ends a text file, as DOS editors wrote it

// Finds the stream by comparing addresses, so an unknown pointer is never dereferenced. An unknown
// stream sets InvalidHandle; a null one, or no current FileSystem, answers null without setting an
// error.
FileSystem* owner_of(FILE* stream) {
    FileSystem* f = current_fs();
    if (!f || !stream)
        return nullptr;
    for (const auto& owned : f->internals().streams)
        if (owned.get() == stream)
            return f;
    f->set_error(DosError::InvalidHandle);
    return nullptr;
}

// Fills the read-ahead; false at the end of the file or on an error (flags set).
bool refill(FileSystem& f, FILE& stream) {
    // Once Ctrl+Z has been read the file stays ended, whatever bytes follow on the disk, until
    // fseek() clears the mark.
    if (stream.end_mark) {
        stream.at_end = true;
        return false;
    }
    DosError error = DosError::None;
    int64_t got = f.read(stream.handle, stream.buffer.data(), stream.buffer.size(), &error);
    if (got < 0) {
        stream.failed = true;
        f.set_error(error);
        return false;
    }
    // The new bytes overwrite the buffer from its beginning, so callers refill only when start has
    // reached end.
    stream.start = 0;
    stream.end = static_cast<size_t>(got);
    if (got == 0) {
        stream.at_end = true;
        return false;
    }
    return true;
}

int peek_raw(FileSystem& f, FILE& stream) {
    if (stream.start == stream.end && !refill(f, stream))
        return END_OF_FILE;
    // Bytes come back as 0 to 255, so that 0xFF does not turn into a negative number.
    return static_cast<unsigned char>(stream.buffer[stream.start]);
}

// One character with the text-mode translation: CR LF reads as LF, Ctrl+Z ends the file.
int get_char(FileSystem& f, FILE& stream) {
    int c = peek_raw(f, stream);
    if (c == END_OF_FILE)
        return c;
    ++stream.start;
    if (!stream.text)
        return c;
    if (c == end_of_text) {
        stream.end_mark = true;
        stream.at_end = true;
        // Throwing away the rest of the buffer makes feof() true at once and sends the next read
        // to refill(), which stops at end_mark.
        stream.start = stream.end;
        return END_OF_FILE;
    }
    // The CR is already consumed here, so peeking may refill the buffer when the LF lies in the
    // next block. Only a following LF is swallowed; any other character stays unread and the CR is
    // returned itself.
    if (c == '\r') {
        bool had_end = stream.at_end;
        if (peek_raw(f, stream) == '\n') {
            ++stream.start;
            return '\n';
        }
        stream.at_end = had_end; // a lone CR at the very end is still a character
    }
    return c;
}

// Before a write, unread read-ahead is given back so that the write lands where the program
// believes it is.
void drop_read_ahead(FileSystem& f, FILE& stream) {
    // The handle stands past everything read ahead. With 512 bytes fetched and 100 consumed, it
    // moves back by 412 to the program's own position.
    if (stream.start < stream.end)
        f.seek(stream.handle, -static_cast<int64_t>(stream.end - stream.start), SeekOrigin::Current,
               nullptr);
    stream.start = stream.end = 0;
}

// Writes raw bytes; false when not all of them went (a full disk, an error).
bool put_raw(FileSystem& f, FILE& stream, const char* bytes, size_t count) {
    // put_bytes() asks for an empty piece whenever a line holds nothing before its LF; no write
    // call is made for it.
    if (count == 0)
        return true;
    DosError error = DosError::None;
    int64_t wrote = f.write(stream.handle, bytes, count, &error);
    // Handle writes report a full disk by a short count without an error, so a short write with no
    // code is turned into DiskFull.
    if (wrote < 0 || static_cast<size_t>(wrote) < count) {
        stream.failed = true;
        f.set_error(error == DosError::None ? DosError::DiskFull : error);
        return false;
    }
    return true;
}

// Writes count bytes of text; answers how many of them went out whole.
size_t put_bytes(FileSystem& f, FILE& stream, const char* bytes, size_t count) {
    // The answer counts the program's bytes, not those on disk: "a\nb" goes out as four bytes and
    // answers 3. A failed text write answers the count up to the last piece that went out whole; a
    // failed binary write answers 0.
    if (!stream.writable) {
        stream.failed = true;
        f.set_error(DosError::AccessDenied);
        return 0;
    }
    drop_read_ahead(f, stream);
    if (!stream.text)
        return put_raw(f, stream, bytes, count) ? count : 0;
    size_t done = 0;
    while (done < count) {
        const void* found = std::memchr(bytes + done, '\n', count - done);
        size_t line_end =
            found ? static_cast<size_t>(static_cast<const char*>(found) - bytes) : count;
        if (!put_raw(f, stream, bytes + done, line_end - done))
            return done;
        // done now stands on the LF, or at count when none is left; the LF is counted only after
        // its CR LF pair has been written.
        done = line_end;
        if (done < count) {
            if (!put_raw(f, stream, "\r\n", 2))
                return done;
            ++done;
        }
    }
    return done;
}

} // namespace

FILE* fopen(const char* path, const char* mode) {
    FileSystem* f = current_fs();
    if (!f || !path || !mode) {
        if (f)
            f->set_error(DosError::InvalidParameter);
        return nullptr;
    }
    OpenRequest request;
    // Owned from the start, so each early return below frees the stream.
    auto stream = std::unique_ptr<FILE, StreamDeleter>(new FILE);
    switch (mode[0]) {
    case 'r':
        request.access = Access::Read;
        request.creation = Creation::OpenExisting;
        break;
    case 'w':
        request.access = Access::Write;
        request.creation = Creation::CreateOrTruncate;
        break;
    case 'a':
        request.access = Access::Write;
        request.creation = Creation::OpenOrCreate;
        request.append = true;
        break;
    default:
        f->set_error(DosError::InvalidParameter);
        return nullptr;
    }
    // The whole mode is checked before the file is opened, so a bad letter cannot create or empty
    // a file. A plus widens the access but keeps the creation rule: "r+" still needs an existing
    // file and "w+" still empties it.
    for (const char* m = mode + 1; *m; ++m) {
        if (*m == '+')
            request.access = Access::ReadWrite;
        else if (*m == 'b')
            stream->text = false;
        else if (*m == 't')
            stream->text = true;
        else {
            f->set_error(DosError::InvalidParameter);
            return nullptr;
        }
    }
    DosError error = DosError::None;
    stream->handle = f->open(path, request, &error);
    if (stream->handle < 0) {
        f->set_error(error);
        return nullptr;
    }
    stream->readable = request.access != Access::Write;
    stream->writable = request.access != Access::Read;
    // The address is taken before ownership moves to the FileSystem's list; the object itself
    // stays where it is, and owner_of() recognises it by this address.
    FILE* result = stream.get();
    f->internals().streams.push_back(std::move(stream));
    return result;
}

int fclose(FILE* stream) {
    FileSystem* f = owner_of(stream);
    if (!f)
        return END_OF_FILE;
    // The stream is removed from the list even when closing fails, so the pointer is dead after
    // this call whatever it answers. The search below must succeed, since owner_of() has just
    // found the same entry.
    DosError error = f->close(stream->handle);
    auto& streams = f->internals().streams;
    streams.erase(std::find_if(streams.begin(), streams.end(),
                               [&](const auto& owned) { return owned.get() == stream; }));
    if (error != DosError::None) {
        f->set_error(error);
        return END_OF_FILE;
    }
    return 0;
}

int fgetc(FILE* stream) {
    FileSystem* f = owner_of(stream);
    if (!f)
        return END_OF_FILE;
    if (!stream->readable) {
        stream->failed = true;
        f->set_error(DosError::AccessDenied);
        return END_OF_FILE;
    }
    return get_char(*f, *stream);
}

char* fgets(char* buffer, int size, FILE* stream) {
    FileSystem* f = owner_of(stream);
    if (!f || !buffer || size <= 0)
        return nullptr;
    if (!stream->readable) {
        stream->failed = true;
        f->set_error(DosError::AccessDenied);
        return nullptr;
    }
    int count = 0;
    // One place is kept for the terminating zero: size 5 takes at most four characters, and the
    // rest of the line waits for the next call. A line end is stored as a single LF.
    while (count < size - 1) {
        int c = get_char(*f, *stream);
        if (c == END_OF_FILE)
            break;
        buffer[count++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    buffer[count] = '\0';
    // Nothing read means the end of the file or an error, and answers null. With size 1 there was
    // no room to read at all, so an empty string is a valid answer.
    if (count == 0 && size > 1)
        return nullptr;
    return stream->failed && count == 0 ? nullptr : buffer;
}

size_t fread(void* buffer, size_t size, size_t count, FILE* stream) {
    FileSystem* f = owner_of(stream);
    if (!f || !buffer || size == 0 || count == 0)
        return 0;
    if (!stream->readable) {
        stream->failed = true;
        f->set_error(DosError::AccessDenied);
        return 0;
    }
    char* out = static_cast<char*>(buffer);
    size_t wanted = size * count;
    size_t done = 0;
    while (done < wanted) {
        // Binary streams copy whole stretches of the buffer; text streams go character by
        // character because CR LF and Ctrl+Z must be translated.
        if (!stream->text) {
            if (stream->start == stream->end && !refill(*f, *stream))
                break;
            size_t take = std::min(wanted - done, stream->end - stream->start);
            std::memcpy(out + done, stream->buffer.data() + stream->start, take);
            stream->start += take;
            done += take;
        } else {
            int c = get_char(*f, *stream);
            if (c == END_OF_FILE)
                break;
            out[done++] = static_cast<char>(c);
        }
    }
    // Only whole items are counted: with items of 4 bytes and 10 bytes left the answer is 2,
    // though all 10 bytes are in the buffer and consumed.
    return done / size;
}

size_t fwrite(const void* buffer, size_t size, size_t count, FILE* stream) {
    FileSystem* f = owner_of(stream);
    if (!f || !buffer || size == 0 || count == 0)
        return 0;
    // An item that went out only in part is not counted, and the CR added before each LF does not
    // enter the count.
    return put_bytes(*f, *stream, static_cast<const char*>(buffer), size * count) / size;
}

int fputs(const char* text, FILE* stream) {
    FileSystem* f = owner_of(stream);
    if (!f || !text)
        return END_OF_FILE;
    size_t length = std::strlen(text);
    return put_bytes(*f, *stream, text, length) == length ? 0 : END_OF_FILE;
}

int fputc(int c, FILE* stream) {
    FileSystem* f = owner_of(stream);
    if (!f)
        return END_OF_FILE;
    char byte = static_cast<char>(c);
    // An LF on a text stream counts as one byte here although two are written.
    return put_bytes(*f, *stream, &byte, 1) == 1 ? static_cast<unsigned char>(byte) : END_OF_FILE;
}

int vfprintf(FILE* stream, const char* format, va_list args) {
    FileSystem* f = owner_of(stream);
    if (!f || !format)
        return -1;
    va_list measure;
    // The first pass only measures the text and uses up its argument list, so it works on a copy
    // and leaves args for the second pass.
    va_copy(measure, args);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0)
        return -1;
    // The extra byte takes the terminating zero that vsnprintf writes; it is trimmed off before
    // the text goes out.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(length));
    return put_bytes(*f, *stream, text.data(), text.size()) == text.size() ? length : -1;
}

int fprintf(FILE* stream, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int result = vfprintf(stream, format, args);
    va_end(args);
    return result;
}

int fflush(FILE* stream) {
    return owner_of(stream) ? 0 : END_OF_FILE; // writes are never held back
}

int feof(FILE* stream) {
    // The flag alone is not enough: if the file has grown since, a later read can fill the buffer
    // again, and there is no end while unread bytes remain.
    return owner_of(stream) && stream->at_end && stream->start == stream->end ? 1 : 0;
}

int ferror(FILE* stream) {
    // fseek() clears the end flags but leaves this one set.
    return owner_of(stream) && stream->failed ? 1 : 0;
}

int32_t ftell(FILE* stream) {
    FileSystem* f = owner_of(stream);
    if (!f)
        return -1;
    DosError error = DosError::None;
    int64_t position = f->seek(stream->handle, 0, SeekOrigin::Current, &error);
    if (position < 0) {
        f->set_error(error);
        return -1;
    }
    // Unread bytes are taken off the handle's position: 512 with 412 unread gives 100. It counts
    // bytes in the file, so a CR LF read as one character moves it by two.
    return static_cast<int32_t>(position - static_cast<int64_t>(stream->end - stream->start));
}

int fseek(FILE* stream, int32_t offset, int origin) {
    FileSystem* f = owner_of(stream);
    if (!f || origin < SEEK_FROM_START || origin > SEEK_FROM_END)
        return -1;
    // The program counts from its own position, the handle from the end of the read-ahead. With
    // 412 bytes unread, a move by 10 becomes -402. This has to happen before the buffer is
    // emptied, which loses the difference.
    if (origin == SEEK_FROM_CURRENT)
        offset -= static_cast<int32_t>(stream->end - stream->start);
    stream->start = stream->end = 0;
    stream->at_end = false;
    stream->end_mark = false;
    DosError error = DosError::None;
    // The cast passes the number on unchanged, so the SEEK_FROM_ values must agree with those of
    // SeekOrigin.
    if (f->seek(stream->handle, offset, static_cast<SeekOrigin>(origin), &error) < 0) {
        f->set_error(error);
        return -1;
    }
    return 0;
}

} // namespace dos
