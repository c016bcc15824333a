/*
 * Builds the short JSON texts that tell a page its role, a beep, the clipboard's text or the
 * session's end. Free text passes through json_string, so that a quote or a line break in it
 * cannot end the string early.
 */
#include "display/page_news.h"

#include <cstdio>

namespace display::news {

std::string json_string(std::string_view utf8) {
    std::string out = "\"";
    for (const char c : utf8) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
        // characters below; as unsigned they are copied through unchanged.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                out += escaped;
            } else {
                out.push_back(c);
            }
        }
    }
    out += "\"";
    return out;
}

std::string role(DrivingPages::Role role, bool anyone_drives) {
    switch (role) {
    case DrivingPages::Role::Driving:
        return R"({"role":"driving"})";
    case DrivingPages::Role::TakenOver:
        return R"({"role":"taken"})";
    case DrivingPages::Role::Watching:
        break;
    }
    return std::string(R"({"role":"watching","driver":)") + (anyone_drives ? "true" : "false") +
           "}";
}

std::string beep() {
    return R"({"beep":true})";
}

std::string clipboard(std::string_view utf8) {
    return R"({"clipboard":)" + json_string(utf8) + "}";
}

std::string ended(int status, std::string_view utf8_summary) {
    return R"({"ended":true,"status":)" + std::to_string(status) + R"(,"summary":)" +
           json_string(utf8_summary) + "}";
}

} // namespace display::news
