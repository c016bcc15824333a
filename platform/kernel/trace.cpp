/*
 * Writes a session's events as lines of text to a file, standard output or a function. The calls
 * in the trace namespace look up the current kernel's sink each time and do nothing when there is
 * none, so callers need no check of their own. Each builds one line, passing free text through
 * trace_quote, and hands it to write_line. Quoting turns CP1252 into UTF-8 and escapes line ends,
 * so a caption or command can neither split a line nor end its own quotes.
 */
#include "kernel/trace.h"

#include "base/codepage.h"
#include "kernel/kernel.h"

#include <cerrno>
#include <cstring>

namespace kernel {

std::unique_ptr<TraceSink> TraceSink::open(const std::string& host_path, std::string* error) {
    std::unique_ptr<TraceSink> sink(new TraceSink);
    if (host_path == "-") {
        // m_owns_file is not set for stdout, so the destructor flushes it and leaves it open for
        // the rest of the process.
        sink->m_file = stdout;
        return sink;
    }
    // Mode "w" empties a file that already exists.
    sink->m_file = std::fopen(host_path.c_str(), "w");
    if (!sink->m_file) {
        if (error)
            *error = std::strerror(errno); // the caller names the file
        return nullptr;
    }
    sink->m_owns_file = true;
    return sink;
}

std::unique_ptr<TraceSink> TraceSink::to_function(std::function<void(std::string_view)> write) {
    std::unique_ptr<TraceSink> sink(new TraceSink);
    sink->m_function = std::move(write);
    return sink;
}

TraceSink::~TraceSink() {
    if (m_owns_file)
        std::fclose(m_file);
    else if (m_file)
        std::fflush(m_file);
}

// The line must come without a line end: a file gets one added here, while a function receives the
// text alone.
void TraceSink::write_line(std::string_view line) {
    if (m_function) {
        m_function(line);
        return;
    }
    if (!m_file)
        return;
    std::fwrite(line.data(), 1, line.size(), m_file);
    std::fputc('\n', m_file);
    // A trace is read while the session runs (and after a crash): each line goes out whole.
    std::fflush(m_file);
}

std::string trace_escape(std::string_view utf8_text) {
    constexpr char hex[] = "0123456789abcdef";
    // Two hex digits are enough because the codes passed here are single bytes; a larger code
    // would index past the table.
    auto escaped = [&](unsigned code) {
        return std::string("\\u00") + hex[code >> 4] + hex[code & 0xF];
    };
    std::string out;
    for (size_t i = 0; i < utf8_text.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8_text[i]);
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + static_cast<char>(c);
        else if (c < 0x20 || c == 0x7F)
            out += escaped(c);
        else if (c == 0xC2 && i + 1 < utf8_text.size() &&
                 static_cast<unsigned char>(utf8_text[i + 1]) < 0xA0 &&
                 static_cast<unsigned char>(utf8_text[i + 1]) >= 0x80)
            out += escaped(static_cast<unsigned char>(utf8_text[++i])); // C1, as U+0080..U+009F
        else
            out += static_cast<char>(c);
    }
    return out;
}

// Conversion must come before escaping, since trace_escape looks for C1 controls in their UTF-8
// form and would misread raw CP1252 bytes.
std::string trace_quote(std::string_view cp1252_text) {
    return "\"" + trace_escape(codepage::cp1252_to_utf8(cp1252_text)) + "\"";
}

namespace trace {

namespace {

TraceSink* sink() {
    Kernel* k = current_kernel();
    return k ? k->trace() : nullptr;
}

} // namespace

// Lets a caller skip costly preparation of a line that would go nowhere.
bool enabled() {
    return sink() != nullptr;
}

void line(std::string_view text) {
    if (TraceSink* s = sink())
        s->write_line(text);
}

void start(std::string_view module_file) {
    if (TraceSink* s = sink())
        s->write_line("start " + trace_quote(module_file));
}

void end(std::string_view module_file, int exit_code) {
    if (TraceSink* s = sink())
        s->write_line("end " + trace_quote(module_file) + " " + std::to_string(exit_code));
}

// A numeric resource is written bare and a named one in quotes, so a reader can tell 12 from "12".
void dialog(int resource, std::string_view caption) {
    if (TraceSink* s = sink())
        s->write_line("dialog " + std::to_string(resource) + " " + trace_quote(caption));
}

void dialog(std::string_view resource_name, std::string_view caption) {
    if (TraceSink* s = sink())
        s->write_line("dialog " + trace_quote(resource_name) + " " + trace_quote(caption));
}

std::string_view buttons_word(UINT style) {
    // Only the low four bits choose the buttons, so icon and other flags in style do not matter;
    // an unlisted value reads as OK.
    switch (style & 0x000F) {
    case 0:
        return "OK";
    case 1:
        return "OKCANCEL";
    case 2:
        return "ABORTRETRYIGNORE";
    case 3:
        return "YESNOCANCEL";
    case 4:
        return "YESNO";
    case 5:
        return "RETRYCANCEL";
    default:
        return "OK";
    }
}

std::string_view icon_word(UINT style) {
    // The icon sits in the next four bits: a style of 0x24 gives "question" here and "YESNO" from
    // buttons_word.
    switch (style & 0x00F0) {
    case 0x10:
        return "stop";
    case 0x20:
        return "question";
    case 0x30:
        return "exclamation";
    case 0x40:
        return "information";
    default:
        return "none";
    }
}

std::string_view answer_word(int answer) {
    switch (answer) {
    case 1:
        return "OK";
    case 2:
        return "CANCEL";
    case 3:
        return "ABORT";
    case 4:
        return "RETRY";
    case 5:
        return "IGNORE";
    case 6:
        return "YES";
    case 7:
        return "NO";
    // Any other answer, 0 included, is written as NONE, so the line keeps its shape.
    default:
        return "NONE";
    }
}

void msgbox(std::string_view caption, std::string_view text, UINT style, int answer) {
    if (TraceSink* s = sink()) {
        // With style 0x24 and answer 6 the line ends in YESNO question -> YES. The answer is part
        // of the line, so this can only be called once the box has been answered.
        std::string out = "msgbox " + trace_quote(caption) + " " + trace_quote(text) + " ";
        out += buttons_word(style);
        out += ' ';
        out += icon_word(style);
        out += " -> ";
        out += answer_word(answer);
        s->write_line(out);
    }
}

void dde_initiate(std::string_view application, std::string_view topic, bool answered) {
    if (TraceSink* s = sink())
        s->write_line("dde initiate " + trace_quote(application) + " " + trace_quote(topic) +
                      (answered ? " -> server" : " -> none"));
}

void dde_execute(std::string_view command, bool acknowledged) {
    if (TraceSink* s = sink())
        s->write_line("dde execute " + trace_quote(command) +
                      (acknowledged ? " -> ack" : " -> nack"));
}

void dde_terminate() {
    if (TraceSink* s = sink())
        s->write_line("dde terminate");
}

void beep() {
    if (TraceSink* s = sink())
        s->write_line("beep");
}

// The result is written as a plain number, whether it stands for success or an error.
void exec(std::string_view command_line, int show, UINT result) {
    if (TraceSink* s = sink())
        s->write_line("exec " + trace_quote(command_line) + " " + std::to_string(show) + " -> " +
                      std::to_string(result));
}

} // namespace trace

} // namespace kernel
