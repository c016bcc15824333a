// The include arrows hold in the tree, and the check finds each way of crossing one.
#include "include_rules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Turns findings into their printed form, so that a test can compare file, line and message as one
// string.
std::vector<std::string> lines_of(const std::vector<layers::Finding>& findings) {
    std::vector<std::string> lines;
    for (const layers::Finding& finding : findings)
        lines.push_back(layers::to_string(finding));
    return lines;
}

TEST(Layering, EveryIncludeOfTheTreeFollowsTheArrows) {
    // The variable must be set by whoever runs the test; without it the test fails rather than
    // passing unchecked.
    const char* source = std::getenv("QUILLEX_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "QUILLEX_SOURCE_DIR names the source tree";
    // All the lines are joined before the comparison, so one failure shows the complete list of
    // wrong includes.
    std::string report;
    for (const std::string& line :
         lines_of(layers::check_includes(source, layers::current_exceptions())))
        report += line + "\n";
    EXPECT_EQ(report, "");
}

// A small tree of its own per case: the headers that exist, the file under test, and what the
// check says of it.
class PlantedIncludes : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        // Random numbers in the name give each test a root of its own, so that leftovers or
        // parallel runs do not mix.
        m_root = fs::temp_directory_path() /
                 ("quillex-layers-test-" + std::to_string(random()) + std::to_string(random()));
        // The checker needs these headers to exist, as it looks for real files. They lie in the
        // parts' folders and are scanned too, but include nothing and so add no findings.
        for (const char* header :
             {"platform/include/win16/user.h", "platform/base/codepage.h",
              "platform/dos/file_system.h", "platform/kernel/kernel.h", "platform/kernel/trace.h",
              "platform/gdi/gdi.h", "platform/user/session.h", "common/include/common/paths.h",
              "install/installer.h", "utility/kestrim.h"})
            put(header, "#pragma once\n");
    }
    void TearDown() override {
        // With an error code, a folder that cannot be removed does not throw out of the clean-up.
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    // Creates the folders on the way and replaces a file that is already there. The stream is a
    // temporary and closes with its statement, so a check that follows reads the whole text.
    void put(const std::string& path, const std::string& text) {
        fs::create_directories((m_root / path).parent_path());
        std::ofstream(m_root / path) << text;
    }
    std::vector<std::string> check(const std::vector<layers::Exception>& exceptions = {}) {
        return lines_of(layers::check_includes(m_root, exceptions));
    }
    fs::path m_root;
};

TEST_F(PlantedIncludes, EachWrongIncludeIsNamedWithItsFileAndLine) {
    struct Case {
        const char* name;
        std::string file;
        std::string text;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"the arrows that hold",
         "platform/user/window.cpp",
         "#include \"gdi/gdi.h\"\n#include \"kernel/kernel.h\"\n#include <win16/user.h>\n"
         "#include <string>\n",
         {}},
        {"a program on the Windows interface and its own headers",
         "install/page.cpp",
         "#include \"installer.h\"\n#include \"common/paths.h\"\n#include \"win16/user.h\"\n",
         {}},
        {"a layer reaching up",
         "platform/gdi/text.cpp",
         "// Text.\n#include \"kernel/kernel.h\"\n",
         {"platform/gdi/text.cpp:2: gdi may not include kernel/kernel.h (kernel): gdi builds on "
          "base, win16"}},
        {"the cycle that was",
         "platform/dos/dos_calls.cpp",
         "#include \"dos/file_system.h\"\n#include \"kernel/kernel.h\"\n",
         {"platform/dos/dos_calls.cpp:2: dos may not include kernel/kernel.h (kernel): dos builds "
          "on base, win16"}},
        {"a program reaching inside with angle brackets",
         "install/page.cpp",
         "  #  include <user/session.h>\n",
         {"install/page.cpp:1: install may not include user/session.h (user): install builds on "
          "common, win16"}},
        {"through the source root",
         "install/page.cpp",
         "#include \"platform/dos/file_system.h\"\n",
         {"install/page.cpp:1: install may not include platform/dos/file_system.h (dos): install "
          "builds on common, win16"}},
        {"by a relative path",
         "utility/backup.cpp",
         "#include \"../platform/kernel/kernel.h\"\n",
         {"utility/backup.cpp:1: utility may not include ../platform/kernel/kernel.h (kernel): "
          "utility builds on common, win16"}},
        {"one program's header in another",
         "install/page.cpp",
         "#include \"kestrim.h\"\n",
         {"install/page.cpp:1: install may not include kestrim.h (utility): install builds on "
          "common, win16"}},
        {"Program Manager on the kernel",
         "platform/shell/window.cpp",
         "#include \"kernel/kernel.h\"\n",
         {"platform/shell/window.cpp:1: shell may not include kernel/kernel.h (kernel): shell "
          "builds on win16"}},
        {"the base on anything",
         "platform/base/codepage.cpp",
         "#include \"base/codepage.h\"\n#include \"win16/user.h\"\n",
         {"platform/base/codepage.cpp:2: base may not include win16/user.h (win16): base builds "
          "on nothing but itself"}},
        {"a header that is not there",
         "platform/dos/dos_calls.cpp",
         "#include \"dos/missing.h\"\n",
         {"platform/dos/dos_calls.cpp:1: \"dos/missing.h\" is no file of the tree"}},
    };
    // The name serves only to tell the cases apart in a failure.
    for (const Case& c : cases) {
        put(c.file, c.text);
        EXPECT_EQ(check(), c.expected) << c.name;
        // Each check reads the whole planted tree, so a file left behind would bring its finding
        // into the next case, such as that of gdi/text.cpp into the one for dos.
        fs::remove(m_root / c.file);
    }
}

TEST_F(PlantedIncludes, AnExceptionHoldsUntilItIsNoLongerNeeded) {
    put("platform/shell/dde.cpp", "#include \"kernel/trace.h\"\n");
    // File and include must equal what the checker sees, the path from the root and the text
    // between the quotes. The reason plays no part in the match.
    const layers::Exception trace{"platform/shell/dde.cpp", "kernel/trace.h", "for a while"};
    EXPECT_EQ(check({trace}), std::vector<std::string>{});
    // The same tree without the exception shows that the include is wrong and that the exception
    // alone silenced it.
    EXPECT_EQ(check(), std::vector<std::string>{
                           "platform/shell/dde.cpp:1: shell may not include kernel/trace.h "
                           "(kernel): shell builds on win16"});
    // Replaces the first text. The new include is allowed for shell, so nothing is left for the
    // exception to match, and the finding carries no line number.
    put("platform/shell/dde.cpp", "#include \"win16/user.h\"\n");
    EXPECT_EQ(check({trace}),
              std::vector<std::string>{"platform/shell/dde.cpp: no longer includes kernel/trace.h "
                                       "across an arrow: its exception can go"});
}

} // namespace
