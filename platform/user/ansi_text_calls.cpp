// The cp1252 character calls and wsprintf.
#include "kernel/ansi_text.h"
#include "win16/user.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Changes the case of single-byte text, steps through it and classifies it, and formats strings
// through vsnprintf. The case tests hold no tables of their own: a character is upper case when
// ansi_lower_char changes it and lower case when kernel::ansi_upper does, and the alphabetic tests
// build on those two.
char ansi_lower_char(char c) {
    auto u = static_cast<unsigned char>(c);
    if (u >= 'A' && u <= 'Z')
        return static_cast<char>(u + 32);
    // 0xD7, the multiplication sign, sits among the capitals but has no lower case.
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7)
        return static_cast<char>(u + 32);
    if (u == 0x8A || u == 0x8C || u == 0x8E)
        return static_cast<char>(u + 16);
    if (u == 0x9F)
        return static_cast<char>(0xFF);
    return c;
}

} // namespace

// Windows' own format: %ld and %lu take a LONG, which here is an int.
int wsprintf(LPSTR buffer, LPCSTR format, ...) {
    if (!buffer || !format)
        return 0;
    std::string translated;
    for (const char* p = format; *p; ++p) {
        translated += *p;
        if (*p != '%')
            continue;
        ++p;
        while (*p && std::string_view("-+ #0123456789.").find(*p) != std::string_view::npos)
            translated += *p++;
        // The size letter is dropped so that vsnprintf reads an int: "%5ld" becomes "%5d".
        if (*p == 'l' || *p == 'h')
            ++p;
        if (!*p)
            break;
        // Copying the conversion here also takes the second sign of "%%", which would otherwise
        // start a new conversion.
        translated += *p;
    }
    va_list args;
    va_start(args, format);
    // The limit of 1025 counts the terminating null, so at most 1024 characters are written.
    // vsnprintf returns the uncut length, or a negative number on failure, hence the clamp.
    int n = std::vsnprintf(buffer, 1025, translated.c_str(), args);
    va_end(args);
    return std::clamp(n, 0, 1024);
}

LPSTR AnsiUpper(LPSTR text) {
    if (text)
        for (char* p = text; *p; ++p)
            *p = kernel::ansi_upper(*p);
    return text;
}

LPSTR AnsiLower(LPSTR text) {
    if (text)
        for (char* p = text; *p; ++p)
            *p = ansi_lower_char(*p);
    return text;
}

LPSTR AnsiNext(LPCSTR text) {
    if (!text)
        return nullptr;
    return const_cast<LPSTR>(*text ? text + 1 : text);
}

LPSTR AnsiPrev(LPCSTR start, LPCSTR text) {
    if (!text)
        return nullptr;
    return const_cast<LPSTR>(text > start ? text - 1 : start);
}

BOOL IsCharUpper(char c) {
    return ansi_lower_char(c) != c ? TRUE : FALSE;
}

BOOL IsCharLower(char c) {
    return kernel::ansi_upper(c) != c ? TRUE : FALSE;
}

BOOL IsCharAlpha(char c) {
    auto u = static_cast<unsigned char>(c);
    // These three are cp1252 letters with no partner in the other case, so they are named
    // outright.
    return IsCharUpper(c) || IsCharLower(c) || u == 0xDF || u == 0xAA || u == 0xBA ? TRUE : FALSE;
}

BOOL IsCharAlphaNumeric(char c) {
    return IsCharAlpha(c) || (c >= '0' && c <= '9') ? TRUE : FALSE;
}
