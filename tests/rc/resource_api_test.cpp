// The program-facing resource calls over a module whose blob is the sample script's.
#include "kernel/kernel.h"
#include "rc/module_resources.h"
#include "sample_blob.h"

#include <win16/kernel.h>
#include <win16/resource.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Calls the Win16 resource functions as a running program would, against a module whose resources
// are the sample blob. The fixture registers that module with a kernel, starts a task from it and
// keeps the task's instance handle, which the tests pass to each call; this function only fills
// the module's entry point. The tests cover copying strings, finding and loading raw resources,
// and the rc loaders that return parsed dialogs, menus, accelerators and icons. The last test has
// no fixture and so no kernel, and expects failure values.
int dummy_main(HINSTANCE, HINSTANCE, LPSTR, int) {
    return 0;
}

class ResourceCalls : public ::testing::Test {
  protected:
    ResourceCalls() : m_scope(m_kernel) {
        // The module must be registered before start_task, which looks it up by this name.
        m_kernel.modules().add(
            {"SAMPLE", dummy_main, quillex_resources_test_rc, quillex_resources_test_rc_size});
        m_instance = m_kernel.start_task("SAMPLE", "D:\\SAMPLE.EXE")->instance;
    }

    // Declared before m_scope on purpose: members are built in this order and destroyed in
    // reverse, so the scope always refers to a living kernel.
    kernel::Kernel m_kernel;
    kernel::KernelScope m_scope;
    HINSTANCE m_instance = 0;
};

TEST_F(ResourceCalls, LoadStringCopiesWithinTheBufferAndCountsWhatItCopied) {
    // The size counts the NUL, the result does not. The first text has 21 characters, so 22 bytes
    // just hold it, 21 bytes cut it to 20, and 1 byte leaves room for the NUL alone. An id without
    // a string returns 0 and still empties the buffer.
    struct Case {
        UINT id;
        int size;
        int result;
        std::string text;
    } cases[] = {
        {19000, 100, 21, "%s is already running"},
        {19000, 22, 21, "%s is already running"},
        {19000, 21, 20, "%s is already runnin"},
        {19000, 1, 0, ""},
        {10514, 50, 10, "\xD6sterreich"},
        {19003, 50, 0, ""},
        {4, 50, 0, ""},
    };
    for (const auto& c : cases) {
        char buffer[128];
        // The filler shows that the NUL came from the call, and that the byte just past the given
        // size was left alone. The sizes stay below 128, so that byte lies inside the array.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(LoadString(m_instance, c.id, buffer, c.size), c.result) << c.id << "/" << c.size;
        EXPECT_EQ(std::string(buffer), c.text) << c.id << "/" << c.size;
        EXPECT_EQ(buffer[c.size], 'x') << "nothing written past the buffer";
    }
    // With size 0 not even a NUL may be written.
    char untouched = 'x';
    EXPECT_EQ(LoadString(m_instance, 19000, &untouched, 0), 0);
    EXPECT_EQ(untouched, 'x');
    char buffer[8];
    EXPECT_EQ(LoadString(0x7777, 19000, buffer, sizeof buffer), 0) << "unknown instance";
}

TEST_F(ResourceCalls, FindResourceByNumberNameOrHashNumber) {
    EXPECT_NE(FindResource(m_instance, MAKEINTRESOURCE(100), RT_DIALOG), 0);
    // "#100" is the textual form of the number 100 and must find the same dialog.
    EXPECT_NE(FindResource(m_instance, "#100", RT_DIALOG), 0);
    EXPECT_NE(FindResource(m_instance, "mainmenu", RT_MENU), 0);
    EXPECT_NE(FindResource(m_instance, "MainAcc", RT_ACCELERATOR), 0);
    EXPECT_NE(FindResource(m_instance, "CDhIcon", RT_ICON), 0);
    EXPECT_NE(FindResource(m_instance, "Notes", RT_RCDATA), 0);
    EXPECT_NE(FindResource(m_instance, MAKEINTRESOURCE(20100), MAKEINTRESOURCE(268)), 0);
    EXPECT_EQ(FindResource(m_instance, MAKEINTRESOURCE(20103), MAKEINTRESOURCE(268)), 0);
    EXPECT_EQ(FindResource(m_instance, MAKEINTRESOURCE(100), RT_MENU), 0) << "type matters";
    // The name exists, but only as a menu; type and name must both match.
    EXPECT_EQ(FindResource(m_instance, "MainMenu", MAKEINTRESOURCE(268)), 0);
    EXPECT_EQ(FindResource(0x7777, MAKEINTRESOURCE(100), RT_DIALOG), 0);
}

TEST_F(ResourceCalls, TextResourceLoadsAsGlobalMemoryUpToItsSize) {
    struct Case {
        WORD id;
        std::string bytes;
    } cases[] = {
        {20100, std::string("Read me first.\r\n", 16)},
        {20102, "EXACT\r\nBYTES"},
    };
    for (const auto& c : cases) {
        HRSRC found = FindResource(m_instance, MAKEINTRESOURCE(c.id), MAKEINTRESOURCE(268));
        ASSERT_NE(found, 0) << c.id;
        DWORD size = SizeofResource(m_instance, found);
        HGLOBAL memory = LoadResource(m_instance, found);
        ASSERT_NE(memory, 0) << c.id;
        // The memory must be exactly as large as the resource, not rounded up, since programs may
        // take its length from GlobalSize.
        EXPECT_EQ(GlobalSize(memory), size);
        auto* text = static_cast<const char*>(LockResource(memory));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text, c.bytes.size()), c.bytes) << c.id;
        if (c.id == 20102)
            EXPECT_EQ(size, c.bytes.size()) << "exactly the file, no terminator";
        else
            EXPECT_EQ(text[size - 1], '\0') << "a text ends with its NUL";
        // The lock is given back before the memory is freed.
        GlobalUnlock(memory);
        // FreeResource reports success with FALSE.
        EXPECT_EQ(FreeResource(memory), FALSE) << "freed";
    }
    EXPECT_EQ(SizeofResource(m_instance, 0), 0u);
    // A handle that FindResource did not return gives 0 and no access to memory.
    EXPECT_EQ(SizeofResource(m_instance, 9999), 0u);
    EXPECT_EQ(LoadResource(m_instance, 9999), 0);
    EXPECT_EQ(LockResource(0), nullptr);
}

TEST_F(ResourceCalls, ParsedResourcesOfTheRunningModule) {
    auto dialog = rc::load_dialog(m_instance, rc::ResourceId::from_win16(MAKEINTRESOURCE(110)));
    ASSERT_TRUE(dialog);
    // The same 11 controls that DialogControlsOfEveryKind lists one by one.
    EXPECT_EQ(dialog->controls.size(), 11u);
    auto menu = rc::load_menu(m_instance, rc::ResourceId::from_win16("MAINMENU"));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->items[0].id, 640);
    auto accelerators = rc::load_accelerators(m_instance, rc::ResourceId::from_win16("MainAcc"));
    ASSERT_TRUE(accelerators);
    EXPECT_EQ(accelerators->entries[0].key, 14);
    EXPECT_TRUE(rc::load_icon(m_instance, rc::ResourceId::from_win16("CDhIcon")));
    EXPECT_FALSE(rc::load_dialog(m_instance, rc::ResourceId(101))) << "missing";
    // The name is present under another type, so the loader must return nothing instead of parsing
    // menu bytes as a dialog.
    EXPECT_FALSE(rc::load_dialog(m_instance, rc::ResourceId(std::string("MainMenu"))))
        << "a menu is no dialog";
}

TEST(ResourceCallsWithoutKernel, FailQuietly) {
    // No Kernel or KernelScope exists here, so instance 1 belongs to no task and the calls must
    // return 0.
    char buffer[8] = "x";
    EXPECT_EQ(LoadString(1, 19000, buffer, sizeof buffer), 0);
    EXPECT_EQ(FindResource(1, MAKEINTRESOURCE(100), RT_DIALOG), 0);
    EXPECT_EQ(LoadResource(1, 1), 0);
}

} // namespace
