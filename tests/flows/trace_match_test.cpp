/*
 * Runs one small trace through expected_lines and match_trace together, covering matches, wrong
 * order, repeats and the report's text.
 */
#include "trace_match.h"

#include <gtest/gtest.h>

namespace {

TEST(TraceMatch, ExpectedLinesMustAppearInOrder) {
    // The first line alone ends in CRLF, so the trace's own carriage return must be stripped for
    // it to match.
    const std::string trace = "start \"D:\\\\INSTALL.EXE\"\r\n"
                              "dialog 160 \"Read Me\"\n"
                              "beep\n"
                              "end \"D:\\\\INSTALL.EXE\" 0\n";
    auto expect = [&](std::string_view expected) {
        return flows::match_trace(trace, flows::expected_lines(expected));
    };
    EXPECT_EQ(
        expect("# the whole run\nstart \"D:\\\\INSTALL.EXE\"\n\nend \"D:\\\\INSTALL.EXE\" 0\n"),
        "");
    EXPECT_EQ(expect("dialog 160 \"Read Me\"\r\nbeep\r\n"), "");
    EXPECT_EQ(expect(""), "");
    EXPECT_NE(expect("beep\ndialog 160 \"Read Me\"\n"), "") << "order matters";
    EXPECT_NE(expect("beep\nbeep\n"), "") << "each expected line takes its own trace line";
    // "beep" matches at index 2, so the search resumes at 3 and the report lists just the "end"
    // line.
    std::string report = expect("beep\nmsgbox \"x\"\n");
    EXPECT_NE(report.find("expected line 2 not found: msgbox \"x\""), std::string::npos) << report;
    EXPECT_NE(report.find("  end \"D:\\\\INSTALL.EXE\" 0"), std::string::npos) << report;
}

} // namespace
