// The reader of the CD's INSTALL.INF that both programs share, each with its own line size:
// items are read by pairs of lines, each line less its last character, and a line too long for
// the buffer never puts the pairs out of step.
#include "common/install_inf.h"
#include "support/machine_fixture.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using Items = std::vector<std::pair<std::string, std::string>>;

class InstallInfTest : public test_support::MachineFixture {
  protected:
    // Every item the reader yields from the file, with buffers of size bytes.
    Items items(const std::string& bytes, int size) {
        put("D/INSTALL.INF", bytes);
        dos::FILE* file = dos::fopen("D:\\INSTALL.INF", "rt");
        EXPECT_NE(file, nullptr);
        Items out;
        std::vector<char> path(static_cast<size_t>(size));
        std::vector<char> title(static_cast<size_t>(size));
        while (ReadInstallInfItem(file, path.data(), title.data(), size))
            out.emplace_back(path.data(), title.data());
        dos::fclose(file);
        return out;
    }
};

TEST_F(InstallInfTest, ItemsArePairsOfLinesUpToTheEndOfTheList) {
    struct Case {
        const char* name;
        std::string bytes;
        int size;
        Items expected;
    } cases[] = {
        {"pairs to the end of the file",
         "\\QLX.EXE\r\nKorvu Purchaser\r\n\\KESTRIM.EXE\r\nBackup\r\n",
         128,
         {{"\\QLX.EXE", "Korvu Purchaser"}, {"\\KESTRIM.EXE", "Backup"}}},
        {"an empty line ends the list",
         "\\A.EXE\r\nA\r\n\r\n\\B.EXE\r\nB\r\n",
         128,
         {{"\\A.EXE", "A"}}},
        {"so does a line of one character and its end",
         "\\A\r\nA\r\nX\r\nB\r\n",
         128,
         {{"\\A", "A"}}},
        {"two characters and the end are a path", "XY\r\nT\r\n", 128, {{"XY", "T"}}},
        {"an empty title is a title", "\\A.EXE\r\n\r\n", 128, {{"\\A.EXE", ""}}},
        {"a path without its title names no item",
         "\\A.EXE\r\nA\r\n\\B.EXE\r\n",
         128,
         {{"\\A.EXE", "A"}}},
        {"a last line without its end loses a character",
         "\\A.EXE\r\nTitle",
         128,
         {{"\\A.EXE", "Titl"}}},
        {"an empty file", "", 128, {}},
        {"long lines are cut and lose their last character, and the pairs stay in step",
         "\\ABCDEFGHIJ\r\nA long title\r\n\\B\r\nB\r\n",
         8,
         {{"\\ABCDE", "A long"}, {"\\B", "B"}}},
        {"the installer's 128 bytes cut a title of 150 to 126",
         "\\A\r\n" + std::string(150, 't') + "\r\n\\B\r\nB\r\n",
         128,
         {{"\\A", std::string(126, 't')}, {"\\B", "B"}}},
        {"the utility's 200 bytes take it whole",
         "\\A\r\n" + std::string(150, 't') + "\r\n",
         200,
         {{"\\A", std::string(150, 't')}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(items(c.bytes, c.size), c.expected) << c.name;
}

} // namespace
