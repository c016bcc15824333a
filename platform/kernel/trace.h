// The trace: one line per platform event, for tests, scripts and the curious user. Texts
// are written in double quotes with \n \r \t \" \\ and other control characters escaped,
// cp1252 shown as UTF-8.
#pragma once

#include "win16/types.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kernel {

// Where the lines go: a host file, standard output or a function (tests).
class TraceSink {
  public:
    // "-" is standard output. Null with *error set to the host's reason when the file cannot
    // be made.
    static std::unique_ptr<TraceSink> open(const std::string& host_path, std::string* error);
    static std::unique_ptr<TraceSink> to_function(std::function<void(std::string_view)> write);
    ~TraceSink();
    TraceSink(const TraceSink&) = delete;
    TraceSink& operator=(const TraceSink&) = delete;

    // One line, without its line end.
    void write_line(std::string_view line);

  private:
    TraceSink() = default;
    std::FILE* m_file = nullptr;
    bool m_owns_file = false;
    std::function<void(std::string_view)> m_function;
};

// A cp1252 text as the trace shows it: in double quotes, escaped, in UTF-8.
std::string trace_quote(std::string_view cp1252_text);
// A UTF-8 text escaped as the trace writes texts, without the quotes: \n \r \t \" \\, and
// every other control character (C0, DEL and C1) as \u00XX, so that no program's text can
// drive the terminal that shows it.
std::string trace_escape(std::string_view utf8_text);

// The lines. Each writes to the current kernel's sink, and does nothing without a kernel or
// a sink. Texts are cp1252, as the programs hold them.
namespace trace {

bool enabled();
void line(std::string_view text); // a line of a kind not listed here, already formatted

void start(std::string_view module_file);                              // start "D:\\INSTALL.EXE"
void end(std::string_view module_file, int exit_code);                 // end "D:\\INSTALL.EXE" 0
void dialog(int resource, std::string_view caption);                   // dialog 160 "Caption"
void dialog(std::string_view resource_name, std::string_view caption); // dialog "NAME" "Caption"
// msgbox "Caption" "Text" YESNO question -> NO; style is the MessageBox style, answer
// its result (IDOK 1 ... IDNO 7).
void msgbox(std::string_view caption, std::string_view text, UINT style, int answer);
void dde_initiate(std::string_view application, std::string_view topic, bool answered);
void dde_execute(std::string_view command, bool acknowledged); // -> ack / nack
void dde_terminate();
void beep();
void exec(std::string_view command_line, int show, UINT result); // exec "X" 1 -> 2

// The words the msgbox line uses for a style's button set and icon and for an answer.
std::string_view buttons_word(UINT style); // OK OKCANCEL ABORTRETRYIGNORE YESNOCANCEL ...
std::string_view icon_word(UINT style);    // information stop exclamation question none
std::string_view answer_word(int answer);  // OK CANCEL ABORT RETRY IGNORE YES NO

} // namespace trace

} // namespace kernel
