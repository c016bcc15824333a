// Streams: text-mode line ends both ways, binary mode, the line reader's limits, end of
// file and errors; and the handle table's limit.
#include "support/machine_fixture.h"

#include "win16/dos.h"

namespace {

using test_support::BareMachineFixture;

// Drives the C-style stream calls and checks them against the raw bytes of the host files behind
// the drives. The fixture boots a machine before each test. put and get work on the host side by
// paths such as C/IN.TXT, past any line-end translation, while fopen takes the DOS path C:\IN.TXT.
// write_with goes from program text to host bytes, lines_of from host bytes to the lines a program
// reads, and the last test goes below streams to the handles they use.
class Streams : public BareMachineFixture {
  protected:
    void SetUp() override {
        BareMachineFixture::SetUp();
        boot();
    }
    std::string write_with(const char* mode, const std::string& text) {
        dos::FILE* stream = dos::fopen("C:\\OUT.TXT", mode);
        EXPECT_NE(stream, nullptr) << mode;
        if (!stream)
            return {};
        EXPECT_EQ(dos::fwrite(text.data(), 1, text.size(), stream), text.size()) << mode;
        EXPECT_EQ(dos::fclose(stream), 0);
        // The bytes are fetched after the close, because a file made for writing takes its place
        // on the host at close.
        return get("C/OUT.TXT");
    }
    std::vector<std::string> lines_of(const char* mode, const std::string& bytes, int size = 128) {
        put("C/IN.TXT", bytes);
        std::vector<std::string> lines;
        dos::FILE* stream = dos::fopen("C:\\IN.TXT", mode);
        EXPECT_NE(stream, nullptr);
        if (!stream)
            return lines;
        std::vector<char> buffer(static_cast<size_t>(size));
        while (dos::fgets(buffer.data(), size, stream))
            lines.emplace_back(buffer.data());
        // fgets answers null both at the end and on an error; the two flags tell which one stopped
        // the loop.
        EXPECT_TRUE(dos::feof(stream));
        EXPECT_FALSE(dos::ferror(stream));
        dos::fclose(stream);
        return lines;
    }
};

using Lines = std::vector<std::string>;

TEST_F(Streams, LineEndsOnWriting) {
    struct Case {
        const char* mode;
        std::string text;
        std::string bytes;
    };
    // The t is optional: w alone already translates. The count fwrite returns is of the program's
    // characters, so "a\nb\n" must answer 4 though 6 bytes reach the host.
    const Case cases[] = {
        {"w", "a\nb\n", "a\r\nb\r\n"},
        {"wt", ";\n; Quillex INITIALIZATION FILE\n;\n\n",
         ";\r\n; Quillex INITIALIZATION FILE\r\n;\r\n\r\n"},
        {"w", "no end", "no end"},
        {"w", "\n\n", "\r\n\r\n"},
        {"w", "cr\r\n", "cr\r\r\n"}, // a program's own CR is written as it is
        {"wb", "a\nb\r\n", "a\nb\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(write_with(c.mode, c.text), c.bytes) << c.mode << " " << c.text;
}

TEST_F(Streams, LineEndsOnReading) {
    struct Case {
        const char* mode;
        std::string bytes;
        Lines lines;
    };
    // A CR is dropped just when an LF follows it, so the first one in "lone\rcr\r\n" stays, as
    // does a CR that is the file's last byte. In rb neither CR LF nor 0x1A is special.
    const Case cases[] = {
        {"r", "x\r\ny\r\n", {"x\n", "y\n"}},
        {"rt", "x\ny\n", {"x\n", "y\n"}},
        {"r", "x\r\ny", {"x\n", "y"}},
        {"r", "lone\rcr\r\n", {"lone\rcr\n"}},
        {"r", "end\r", {"end\r"}},
        {"r", "\r\n\r\n", {"\n", "\n"}},
        {"r",
         "text\r\n\x1A"
         "after",
         {"text\n"}}, // Ctrl+Z ends a text file
        {"rb", "x\r\ny\x1Az", {"x\r\n", "y\x1Az"}},
        {"r", "", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lines_of(c.mode, c.bytes), c.lines) << c.mode << " " << c.bytes;
    // A CR LF pair split by the read-ahead's edge still reads as one line end.
    std::string long_line(511, 'q');
    // The 511 letters put the CR at offset 511 and the LF at 512, on either side of a 512-byte
    // boundary. The buffer of 1024 keeps fgets from cutting the line itself.
    EXPECT_EQ(lines_of("r", long_line + "\r\nnext", 1024), (Lines{long_line + "\n", "next"}));
}

TEST_F(Streams, LineReaderCutsToTheBuffer) {
    // size 5 holds 4 characters and the NUL; the rest of the line comes with the next call.
    EXPECT_EQ(lines_of("r", "abcdefg\r\nhi\r\n", 5), (Lines{"abcd", "efg\n", "hi\n"}));
    EXPECT_EQ(lines_of("r", "abcd\r\n", 5), (Lines{"abcd", "\n"}));
}

TEST_F(Streams, ReadingByBlocks) {
    put("D/DISK_ID", "QLXCD 033410\r\nmore text that is never read\r\n");
    dos::FILE* stream = dos::fopen("D:\\DISK_ID", "r");
    ASSERT_NE(stream, nullptr);
    char head[33] = {};
    EXPECT_EQ(dos::fread(head, 1, 32, stream), 32u);
    EXPECT_STREQ(head, "QLXCD 033410\nmore text that is n"); // 32 characters after translation
    EXPECT_EQ(dos::fgetc(stream), 'e');
    // Positions count bytes in the file, not characters handed out: 33 characters were read, but
    // the CR dropped from the first line makes it 34.
    EXPECT_EQ(dos::ftell(stream), 34);
    EXPECT_EQ(dos::fseek(stream, 0, dos::SEEK_FROM_START), 0);
    char raw[4] = {};
    EXPECT_EQ(dos::fread(raw, 3, 1, stream), 1u);
    EXPECT_STREQ(raw, "QLX");
    EXPECT_EQ(dos::fclose(stream), 0);

    dos::FILE* binary = dos::fopen("D:\\DISK_ID", "rb");
    ASSERT_NE(binary, nullptr);
    char all[100];
    // Untranslated, the file is 12 + 2 + 28 + 2 = 44 bytes. Asking for 100 gives a short count and
    // sets the end-of-file flag.
    EXPECT_EQ(dos::fread(all, 1, sizeof all, binary), 44u);
    EXPECT_TRUE(dos::feof(binary));
    EXPECT_EQ(dos::fread(all, 1, sizeof all, binary), 0u);
    EXPECT_EQ(dos::fclose(binary), 0);
}

TEST_F(Streams, AppendFormatAndUpdate) {
    put("C/LOG.TXT", "first\r\n");
    dos::FILE* log = dos::fopen("C:\\LOG.TXT", "a");
    ASSERT_NE(log, nullptr);
    // Counted before translation: "entry 42" and the line end make 9, while 10 bytes reach the
    // file.
    EXPECT_EQ(dos::fprintf(log, "%s %d\n", "entry", 42), 9);
    EXPECT_EQ(dos::fputc('!', log), '!');
    EXPECT_EQ(dos::fclose(log), 0);
    EXPECT_EQ(get("C/LOG.TXT"), "first\r\nentry 42\r\n!");

    dos::FILE* update = dos::fopen("C:\\LOG.TXT", "r+b");
    ASSERT_NE(update, nullptr);
    char word[6] = {};
    EXPECT_EQ(dos::fread(word, 1, 5, update), 5u);
    EXPECT_EQ(dos::fwrite("X", 1, 1, update), 1u); // lands right after what was read
    EXPECT_EQ(dos::fclose(update), 0);
    // The X took the place of the CR at offset 5; the LF after it and the file's length are
    // unchanged.
    EXPECT_EQ(get("C/LOG.TXT"), "firstX\nentry 42\r\n!");
}

TEST_F(Streams, Failures) {
    EXPECT_EQ(dos::fopen("C:\\MISSING.TXT", "r"), nullptr);
    EXPECT_EQ(dos::last_error(), dos::ERR_NOENT);
    EXPECT_EQ(dos::fopen("C:\\NODIR\\NEW.TXT", "w"), nullptr);
    EXPECT_EQ(dos::last_error(), dos::ERR_NOENT);
    EXPECT_EQ(dos::fopen("C:\\X.TXT", "q"), nullptr);
    EXPECT_EQ(dos::last_error(), dos::ERR_INVAL);
    put("C/IN.TXT", "text");
    dos::FILE* reader = dos::fopen("C:\\IN.TXT", "r");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(dos::fputs("no", reader), dos::END_OF_FILE);
    EXPECT_TRUE(dos::ferror(reader));
    EXPECT_EQ(dos::fclose(reader), 0);
    // A stream that is closed, or never was, is refused.
    EXPECT_EQ(dos::fclose(reader), dos::END_OF_FILE);
    EXPECT_EQ(dos::last_error(), dos::ERR_BADF);
    int not_a_stream = 0;
    EXPECT_EQ(dos::fgets(reinterpret_cast<char*>(&not_a_stream), 4,
                         reinterpret_cast<dos::FILE*>(&not_a_stream)),
              nullptr);
}

// Twenty handles as DOS has, five of them the standard devices: fifteen files at once.
TEST_F(Streams, HandleTableHasALimit) {
    put("C/IN.TXT", "text");
    std::vector<int> handles;
    for (int i = 0; i < 15; ++i) {
        int handle = dos::open("C:\\IN.TXT", dos::OPEN_READ);
        ASSERT_GE(handle, 5) << i;
        EXPECT_LT(handle, 20);
        handles.push_back(handle);
    }
    EXPECT_EQ(dos::open("C:\\IN.TXT", dos::OPEN_READ), -1);
    EXPECT_EQ(dos::last_error(), dos::ERR_MFILE);
    // Streams draw on the same table as open, so a full table stops fopen too.
    EXPECT_EQ(dos::fopen("C:\\IN.TXT", "r"), nullptr);
    EXPECT_EQ(dos::close(handles.back()), 0);
    EXPECT_EQ(dos::close(handles.back()), -1);
    EXPECT_EQ(dos::last_error(), dos::ERR_BADF);
    // The closed number must leave the list, or the loop at the end would close it a second time
    // and fail.
    handles.pop_back();
    dos::FILE* stream = dos::fopen("C:\\IN.TXT", "r");
    EXPECT_NE(stream, nullptr);
    EXPECT_EQ(dos::fclose(stream), 0);
    for (int handle : handles)
        EXPECT_EQ(dos::close(handle), 0);
    // Handle 3 is below the first file handle, 5, and reading it fails even for zero bytes.
    EXPECT_EQ(dos::read(3, nullptr, 0), -1);
}

} // namespace
