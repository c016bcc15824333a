// The quillex-rc executable: its exit status, its messages and what it leaves on disk.
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Runs the command-line compiler as a child process and checks its exit status, its error output
// and the files it leaves. run_tool starts it inside the test's folder and sends its errors to
// err.txt there, which this function then reads back byte for byte.
std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Changes into the folder first, so relative names in the arguments and messages refer to it.
// Returns the exit status, or -1 when the command did not exit normally, a value no test expects.
int run_tool(const test_support::TestFolder& dir, const std::string& arguments) {
    std::string command =
        "cd '" + dir.path().string() + "' && '" QUILLEX_RC_TOOL "' " + arguments + " 2> err.txt";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Tool, BrokenScriptFailsWithItsMessageAndWritesNothing) {
    const test_support::TestFolder dir("rc");
    dir.write("bad.rc", "STRINGTABLE\nBEGIN\n  1, \"a\"\n  2 \"b\" 3 4\nEND\n");
    EXPECT_EQ(run_tool(dir, "--symbol bad --depfile bad.d -o bad.cpp bad.rc"), 1);
    EXPECT_EQ(read(dir.path() / "err.txt"),
              "bad.rc:4: expected the string in quotes but found number 4\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "bad.cpp"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "bad.d"));
}

TEST(Tool, GoodScriptWritesTheSourceAndTheDepfile) {
    const test_support::TestFolder dir("rc");
    dir.write("ids.h", "#define ID_HELLO 5\n");
    dir.write("good.rc", "#include \"ids.h\"\nSTRINGTABLE\nBEGIN\n  ID_HELLO, \"hello\"\nEND\n");
    EXPECT_EQ(run_tool(dir, "--symbol my-prog --depfile good.d -o good.cpp good.rc"), 0)
        << read(dir.path() / "err.txt");
    std::string source = read(dir.path() / "good.cpp");
    // The hyphen in "my-prog" cannot stand in a C++ name and becomes an underscore.
    EXPECT_NE(source.find("const unsigned char quillex_resources_my_prog[]"), std::string::npos);
    EXPECT_NE(source.find("const size_t quillex_resources_my_prog_size"), std::string::npos);
    std::string depfile = read(dir.path() / "good.d");
    EXPECT_EQ(depfile.rfind("good.cpp:", 0), 0u) << depfile;
    // The included header must be listed by its full path.
    EXPECT_NE(depfile.find((dir.path() / "ids.h").string()), std::string::npos) << depfile;
}

TEST(Tool, UsageErrorsExitWithTwo) {
    const test_support::TestFolder dir("rc");
    // Status 2 marks a wrong command line, apart from the 1 for a broken script.
    EXPECT_EQ(run_tool(dir, "good.rc"), 2) << "no -o";
    EXPECT_EQ(run_tool(dir, "--frobnicate -o x.cpp good.rc"), 2);
}

} // namespace
