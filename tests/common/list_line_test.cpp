// The list reader of INSTALL.INF: lines that fit are read as the stream's line reader reads
// them, and a line that does not fit is cut without its rest becoming the next line.
#include "common/list_line.h"
#include "support/machine_fixture.h"

#include <string>
#include <vector>

namespace {

class ListLineTest : public test_support::MachineFixture {
  protected:
    // Every line the reader yields from the file, with a buffer of size bytes.
    std::vector<std::string> lines(const std::string& bytes, int size) {
        put("D/LIST.INF", bytes);
        dos::FILE* file = dos::fopen("D:\\LIST.INF", "rt");
        EXPECT_NE(file, nullptr);
        std::vector<std::string> out;
        std::vector<char> line(static_cast<size_t>(size));
        while (ReadListLine(line.data(), size, file) != nullptr)
            out.emplace_back(line.data());
        dos::fclose(file);
        return out;
    }
};

TEST_F(ListLineTest, ALineThatDoesNotFitIsCutAndItsRestSkipped) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> expected;
    } cases[] = {
        {"lines that fit keep their line ends", "ab\r\ncd\r\n", {"ab\n", "cd\n"}},
        {"a line that fills the buffer with its line end", "abcd\r\nef\r\n", {"abcd\n", "ef\n"}},
        {"one character more: the line end is the rest", "abcde\r\nef\r\n", {"abcde", "ef\n"}},
        {"a long line loses its rest", "abcdefghij\r\nef\r\n", {"abcde", "ef\n"}},
        {"a long last line without a line end", "ab\r\nabcdefghij", {"ab\n", "abcde"}},
        {"a long line of LF ends", "abcdefgh\nx\ny\n", {"abcde", "x\n", "y\n"}},
        {"an empty line stays a line", "abcdefgh\r\n\r\nz\r\n", {"abcde", "\n", "z\n"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lines(c.bytes, 6), c.expected) << c.name;
}

} // namespace
