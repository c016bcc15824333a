/*
 * Checks the kernel's list of modules and the tasks started from them, through both the kernel's
 * own interface and the Win16 calls. A module is registered with its entry and resources;
 * start_task then gives a task that stays listed until end_task, while run_task starts a task,
 * calls the entry and ends the task itself. A module, an instance and a task each have their own
 * handle, and the tests check which calls accept which. The current task is shared state that
 * TaskSwitch sets for a scope.
 */
#include "kernel/kernel.h"
#include "win16/kernel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int dummy_main(HINSTANCE, HINSTANCE, LPSTR, int) {
    return 0;
}

// The bytes mean nothing; the tests compare the address, so the kernel has to hand out this very
// array and not a copy.
const unsigned char install_resources[] = {1, 2, 3};

class ModulesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Registered in lower case and started as "INSTALL": names are matched without regard to
        // case.
        m_kernel.modules().add(
            {"install", dummy_main, install_resources, sizeof install_resources});
        m_kernel.modules().add({"KESTRIM", dummy_main, nullptr, 0});
    }
    // The size told to the call can be smaller than the buffer, to test cutting. The returned
    // length leaves out the closing null.
    std::string file_name(HINSTANCE instance, int size = 128) {
        char buffer[128] = {};
        int length = GetModuleFileName(instance, buffer, size);
        EXPECT_EQ(length, static_cast<int>(std::string(buffer).size()));
        return buffer;
    }
    kernel::Kernel m_kernel;
    kernel::KernelScope m_scope{m_kernel};
};

TEST_F(ModulesTest, PreviousInstanceIsTheRunningInstanceOfTheSameModule) {
    kernel::Task* first = m_kernel.start_task("INSTALL", "d:\\install.exe");
    ASSERT_NE(first, nullptr);
    // Win16 uses values below 32 as error codes where a start returns a handle, so a real instance
    // must not fall there.
    EXPECT_GE(first->instance, 32);
    EXPECT_EQ(first->previous_instance, 0);
    kernel::Task* other = m_kernel.start_task("kestrim", "D:\\KESTRIM.EXE");
    EXPECT_EQ(other->previous_instance, 0) << "another module does not count";
    kernel::Task* second = m_kernel.start_task("INSTALL", "D:\\INSTALL.EXE");
    EXPECT_EQ(second->previous_instance, first->instance);
    EXPECT_NE(second->instance, first->instance);
    // Counts the two INSTALL instances and not the KESTRIM one.
    EXPECT_EQ(GetModuleUsage(first->instance), 2);

    // The handles are copied first, since the Task objects are not to be used once their tasks
    // have ended.
    HINSTANCE second_instance = second->instance;
    HINSTANCE first_instance = first->instance;
    m_kernel.end_task(second_instance, 0);
    m_kernel.end_task(first_instance, 0);
    EXPECT_EQ(m_kernel.tasks().find(first_instance), nullptr);
    kernel::Task* third = m_kernel.start_task("INSTALL", "D:\\INSTALL.EXE");
    EXPECT_EQ(third->previous_instance, 0) << "no instance runs any more";
    EXPECT_NE(third->instance, first_instance) << "handles are not reused at once";
    // No module of this name is registered, so there is no task.
    EXPECT_EQ(m_kernel.start_task("PROGMAN", "C:\\WINDOWS\\PROGMAN.EXE"), nullptr);
}

TEST_F(ModulesTest, ModuleFileNameIsUpperCaseAndBounded) {
    kernel::Task* task = m_kernel.start_task("INSTALL", "d:\\install.exe", "/x");
    EXPECT_EQ(file_name(task->instance), "D:\\INSTALL.EXE");
    EXPECT_EQ(task->command_line, "/x");
    // Three characters and the closing null fill a size of 4; a size of 1 holds just the null.
    EXPECT_EQ(file_name(task->instance, 4), "D:\\");
    EXPECT_EQ(file_name(task->instance, 1), "");
    EXPECT_EQ(file_name(0x7777), "");
    EXPECT_EQ(file_name(0), "") << "no current task";
    {
        kernel::TaskSwitch in_task(task->instance);
        EXPECT_EQ(kernel::current_task(), task);
        EXPECT_EQ(file_name(0), "D:\\INSTALL.EXE") << "0 is the current task";
    }
    // Leaving the block ended the switch, and there was no current task before it.
    EXPECT_EQ(kernel::current_task(), nullptr);
    HMODULE module = GetModuleHandle("INSTALL");
    EXPECT_NE(module, 0);
    EXPECT_EQ(file_name(module), "D:\\INSTALL.EXE") << "a module handle names its file";
}

TEST_F(ModulesTest, ModuleHandleOnlyWhileRunning) {
    // Being registered is not enough: the module has a handle only while a task of it runs.
    EXPECT_EQ(GetModuleHandle("INSTALL"), 0);
    kernel::Task* task = m_kernel.start_task("INSTALL", "D:\\INSTALL.EXE");
    HMODULE module = GetModuleHandle("install");
    EXPECT_NE(module, 0);
    EXPECT_NE(module, task->instance);
    // A full path finds the module as well as its bare name does.
    EXPECT_EQ(GetModuleHandle("D:\\INSTALL.EXE"), module);
    EXPECT_EQ(GetModuleHandle("KESTRIM"), 0);
    EXPECT_EQ(GetModuleHandle(nullptr), 0);
    m_kernel.end_task(task->instance, 3);
    EXPECT_EQ(GetModuleHandle("INSTALL"), 0);
}

TEST_F(ModulesTest, ResourcesByInstanceOrModule) {
    kernel::Task* task = m_kernel.start_task("INSTALL", "D:\\INSTALL.EXE");
    auto by_instance = kernel::module_resources(task->instance);
    EXPECT_EQ(by_instance.data(), install_resources);
    EXPECT_EQ(by_instance.size(), sizeof install_resources);
    EXPECT_EQ(kernel::module_resources(GetModuleHandle("INSTALL")).data(), install_resources);
    kernel::Task* utility = m_kernel.start_task("KESTRIM", "D:\\KESTRIM.EXE");
    // This module was registered without resources, which gives an empty range, as an unknown
    // handle does.
    EXPECT_TRUE(kernel::module_resources(utility->instance).empty());
    EXPECT_TRUE(kernel::module_resources(0).empty());
    EXPECT_TRUE(kernel::module_resources(0x7777).empty());
}

TEST_F(ModulesTest, TaskSwitchesNest) {
    kernel::Task* a = m_kernel.start_task("INSTALL", "D:\\INSTALL.EXE");
    kernel::Task* b = m_kernel.start_task("KESTRIM", "D:\\KESTRIM.EXE");
    // Lasts to the end of the test, so the inner switch has to bring back a and not just clear the
    // current task.
    kernel::TaskSwitch in_a(a->instance);
    {
        kernel::TaskSwitch in_b(b->instance);
        EXPECT_EQ(kernel::current_task(), b);
    }
    EXPECT_EQ(kernel::current_task(), a);
    m_kernel.end_task(a->instance, 0);
    EXPECT_EQ(kernel::current_task(), nullptr) << "an ended task is no longer current";
}

TEST_F(ModulesTest, TaskCallsCountAndNameTheRunningTasks) {
    EXPECT_EQ(GetNumTasks(), 0u);
    EXPECT_EQ(GetCurrentTask(), 0) << "outside any task";
    kernel::Task* a = m_kernel.start_task("INSTALL", "D:\\INSTALL.EXE");
    kernel::Task* b = m_kernel.start_task("KESTRIM", "D:\\KESTRIM.EXE");
    // Copied so that IsTask can still be asked about b after the task has ended.
    const HTASK task_a = a->handle;
    const HTASK task_b = b->handle;
    EXPECT_EQ(GetNumTasks(), 2u);
    {
        kernel::TaskSwitch in_b(b->instance);
        EXPECT_EQ(GetCurrentTask(), task_b);
    }
    EXPECT_TRUE(IsTask(task_a));
    EXPECT_FALSE(IsTask(0));
    EXPECT_FALSE(IsTask(a->instance)) << "an instance handle is no task handle";
    m_kernel.end_task(b->instance, 0);
    EXPECT_EQ(GetNumTasks(), 1u);
    EXPECT_FALSE(IsTask(task_b)) << "the handle of an ended task";
    EXPECT_EQ(kernel::task_handle(a->instance), task_a);
}

TEST(TaskCalls, AnswerNothingWithoutAKernel) {
    EXPECT_EQ(GetNumTasks(), 0u);
    EXPECT_EQ(GetCurrentTask(), 0);
    // With no current kernel no number can be a task, whatever its value.
    EXPECT_FALSE(IsTask(0x9010));
}

TEST_F(ModulesTest, RegisteringAgainReplacesTheImage) {
    m_kernel.modules().add({"Install", dummy_main, nullptr, 0});
    // The name differs only in case, so this replaces the fixture's entry, resources included, and
    // the name is kept in upper case.
    EXPECT_EQ(m_kernel.modules().find("INSTALL")->resources, nullptr);
    EXPECT_EQ(m_kernel.modules().find("INSTALL")->name, "INSTALL");
}

} // namespace

namespace {

// A program that records what its entry saw and, the first time, starts itself again.
struct EntryRecord {
    HINSTANCE instance;
    HINSTANCE previous;
    // Strings and not pointers, because the record is read after the entry has returned and its
    // local file buffer is gone.
    std::string command_line;
    int show;
    std::string own_file;
};
// An entry has a fixed signature with no room for a context, so the test passes its list through
// this pointer, which must be set before the run.
std::vector<EntryRecord>* g_records = nullptr;

// Records its arguments before anything else, so the outer call makes the first record. That call
// then starts the module again; the nested call finds two records and does not start a third.
int recording_main(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
    char file[64] = {};
    GetModuleFileName(instance, file, sizeof file);
    g_records->push_back({instance, previous, command_line, show, file});
    if (g_records->size() == 1) {
        auto nested = kernel::kernel().run_task("RECORDER", "D:\\REC.EXE", "again", 2);
        // The nested run has the outer instance as its previous one and so returns 8; the outer
        // has none and returns 5.
        EXPECT_EQ(nested, 8);
        EXPECT_EQ(kernel::current_task()->instance, instance) << "back in the outer task";
    }
    return previous ? 8 : 5;
}

TEST(RunTask, EntrySeesItsTaskAndANestedStartSeesThePreviousInstance) {
    kernel::Kernel k;
    kernel::KernelScope scope(k);
    std::vector<std::string> trace;
    // Each line arrives as a view and is copied into a string, to be compared after the run.
    k.set_trace(
        kernel::TraceSink::to_function([&](std::string_view line) { trace.emplace_back(line); }));
    std::vector<EntryRecord> records;
    g_records = &records;
    k.modules().add({"RECORDER", recording_main, nullptr, 0});
    HINSTANCE outer = 0;
    // The last argument receives the instance of the outer task, needed afterwards because that
    // task is gone when run_task returns.
    EXPECT_EQ(k.run_task("recorder", "d:\\rec.exe", "", 1, &outer), 5);
    // The list is local to this test, so the pointer is cleared once the run is over.
    g_records = nullptr;
    // Stops here on a wrong count, as the lines below index both records.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].instance, outer);
    EXPECT_EQ(records[0].previous, 0);
    EXPECT_EQ(records[0].show, 1);
    EXPECT_EQ(records[0].own_file, "D:\\REC.EXE");
    EXPECT_EQ(records[1].previous, outer);
    EXPECT_EQ(records[1].command_line, "again");
    EXPECT_EQ(records[1].show, 2);
    // Both tasks were ended by run_task, without a call of end_task here.
    EXPECT_TRUE(k.tasks().all().empty());
    EXPECT_EQ(kernel::current_task(), nullptr);
    // The nested run ends before the outer one, so its code 8 comes first. In raw strings the two
    // backslashes are both real: the trace writes the path with its backslash doubled.
    EXPECT_EQ(trace,
              (std::vector<std::string>{R"(start "D:\\REC.EXE")", R"(start "D:\\REC.EXE")",
                                        R"(end "D:\\REC.EXE" 8)", R"(end "D:\\REC.EXE" 5)"}));
    EXPECT_FALSE(k.run_task("NOSUCH", "D:\\X.EXE", "", 1));
}

} // namespace
