/*
 * Checks the text of the trace: how strings are quoted, what line an event writes and where the
 * lines go. The trace functions take no kernel but write to the sink of the current one, so a test
 * needs both a sink and a live KernelScope to see output. The fixture's sink gathers lines in a
 * vector, and the last test sends them to a file on the host.
 */
#include "kernel/kernel.h"
#include "kernel/trace.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TraceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_kernel.set_trace(kernel::TraceSink::to_function(
            [this](std::string_view line) { m_lines.emplace_back(line); }));
    }
    // Must stay above m_scope, which is built from it. Members are destroyed in reverse order, so
    // the scope ends while the kernel still exists.
    kernel::Kernel m_kernel;
    kernel::KernelScope m_scope{m_kernel};
    std::vector<std::string> m_lines;
};

TEST(TraceQuote, EscapesAndShowsCp1252AsUtf8) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"D:\\INSTALL.EXE", R"("D:\\INSTALL.EXE")"},
        {"a\nb\rc\td", R"("a\nb\rc\td")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"\xC9t\xE9 \x80", "\"\xC3\x89t\xC3\xA9 \xE2\x82\xAC\""},
        // No text may drive the terminal: C0, DEL and cp1252's unassigned bytes (C1 in UTF-8).
        {"\x1b[2J\x07\x7f\x01", R"("\u001b[2J\u0007\u007f\u0001")"},
        {"\x81\x8d\x8f\x90\x9d\x9b", "\"\\u0081\\u008d\\u008f\\u0090\\u009d\xE2\x80\xBA\""},
        {"", "\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kernel::trace_quote(c.text), c.expected) << c.expected;
}

TEST_F(TraceTest, EveryLineKind) {
    namespace trace = kernel::trace;
    trace::start("D:\\INSTALL.EXE");
    // A dialog known by number is traced bare, one known by name in quotes.
    trace::dialog(160, "Quillex Installation - Read Me");
    trace::dialog("MAINDLG", "Backup");
    // The style 0x0024 joins MB_YESNO (4) and MB_ICONQUESTION (0x20), and the answer 7 is IDNO. In
    // the same way, 0x0011 below is OKCANCEL with the stop icon, and 2 is IDCANCEL.
    trace::msgbox("Install", "Installation of Quillex is not finished.\nStop installation?", 0x0024,
                  7);
    trace::msgbox("", "Ready", 0, 1);
    trace::msgbox("Error", "Oops", 0x0011, 2);
    trace::dde_initiate("PROGMAN", "PROGMAN", true);
    trace::dde_initiate("PROGMAN", "PROGMAN", false);
    trace::dde_execute("[CreateGroup(\"Korvu\")]", true);
    trace::dde_execute("[AddItem(D:\\QLX.EXE,Korvu Purchaser)]", false);
    trace::dde_terminate();
    trace::beep();
    trace::exec("D:\\FREE\\PC\\FOLIREAD\\DISK1\\SETUP.EXE", 1, 2);
    trace::end("D:\\INSTALL.EXE", 0);
    std::vector<std::string> expected = {
        R"(start "D:\\INSTALL.EXE")",
        R"(dialog 160 "Quillex Installation - Read Me")",
        R"(dialog "MAINDLG" "Backup")",
        R"(msgbox "Install" "Installation of Quillex is not finished.\nStop installation?" YESNO question -> NO)",
        R"(msgbox "" "Ready" OK none -> OK)",
        R"(msgbox "Error" "Oops" OKCANCEL stop -> CANCEL)",
        R"(dde initiate "PROGMAN" "PROGMAN" -> server)",
        R"(dde initiate "PROGMAN" "PROGMAN" -> none)",
        R"(dde execute "[CreateGroup(\"Korvu\")]" -> ack)",
        R"(dde execute "[AddItem(D:\\QLX.EXE,Korvu Purchaser)]" -> nack)",
        "dde terminate",
        "beep",
        R"(exec "D:\\FREE\\PC\\FOLIREAD\\DISK1\\SETUP.EXE" 1 -> 2)",
        R"(end "D:\\INSTALL.EXE" 0)",
    };
    // Comparing the whole vector also checks the order and that no call wrote an extra line.
    EXPECT_EQ(m_lines, expected);
}

// start_task and end_task write these lines themselves, with the path in upper case although it
// was given in lower case. The 4 is the exit code handed to end_task.
TEST_F(TraceTest, TaskStartAndEndAreTraced) {
    m_kernel.modules().add({"INSTALL", nullptr, nullptr, 0});
    kernel::Task* task = m_kernel.start_task("INSTALL", "d:\\install.exe");
    m_kernel.end_task(task->instance, 4);
    EXPECT_EQ(m_lines, (std::vector<std::string>{R"(start "D:\\INSTALL.EXE")",
                                                 R"(end "D:\\INSTALL.EXE" 4)"}));
}

TEST(TraceOff, NothingWithoutASinkOrAKernel) {
    kernel::trace::beep(); // no kernel: nothing happens
    kernel::Kernel k;
    kernel::KernelScope scope(k);
    // Here a kernel is current but has no sink, the other way for tracing to be off.
    EXPECT_FALSE(kernel::trace::enabled());
    kernel::trace::beep();
}

TEST(TraceFile, LinesGoToTheHostFile) {
    const test_support::TestFolder folder("trace");
    const auto path = folder / "trace.txt";
    {
        // The kernel, and the sink moved into it, live only in this block, so the file is read
        // back after both are destroyed.
        std::string error;
        auto sink = kernel::TraceSink::open(path.string(), &error);
        ASSERT_TRUE(sink) << error;
        kernel::Kernel k;
        k.set_trace(std::move(sink));
        kernel::KernelScope scope(k);
        kernel::trace::beep();
        kernel::trace::dde_terminate();
    }
    EXPECT_EQ(folder.read("trace.txt"), "beep\ndde terminate\n");
    std::string error;
    // The parent folder does not exist, so open gives no sink and puts the reason in error.
    EXPECT_FALSE(kernel::TraceSink::open("/nonexistent-dir/x/trace.txt", &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
