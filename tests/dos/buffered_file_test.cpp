// A file written in many chunks may wait in memory on its way to the host, and a read-only
// handle reads ahead: neither may ever show to the program. Every other service sees what was
// written, a full disk shows at the very write that does not fit, and what one handle writes
// in place reaches another handle's reads at once.
#include "support/machine_fixture.h"

#include <functional>
#include <string>

namespace {

using dos::Access;
using dos::Creation;
using dos::DosError;
using test_support::BareMachineFixture;

constexpr size_t kChunk = 10240; // the installer's own chunk

// Chunk n of a file: bytes that tell every chunk and every place in it apart.
std::string chunk(size_t n) {
    std::string bytes(kChunk, '\0');
    for (size_t i = 0; i < kChunk; ++i)
        bytes[i] = static_cast<char>('a' + (n * 7 + i / 512) % 26);
    return bytes;
}

class BufferedFiles : public BareMachineFixture {
  public:
    int open(const char* path, Access access, Creation creation) {
        DosError error{};
        const int handle = m_files->open(path, {access, creation}, &error);
        EXPECT_GE(handle, 5) << path << " " << static_cast<int>(error);
        return handle;
    }
    // Chunks from..to-1 written through handle, each whole.
    void write_chunks(int handle, size_t from, size_t to, std::string* written) {
        for (size_t n = from; n < to; ++n) {
            const std::string bytes = chunk(n);
            DosError error{};
            ASSERT_EQ(m_files->write(handle, bytes.data(), bytes.size(), &error),
                      static_cast<int64_t>(kChunk))
                << "chunk " << n;
            *written += bytes;
        }
    }
    std::string read_all(int handle) {
        std::string bytes;
        char buffer[4096];
        DosError error{};
        for (int64_t got; (got = m_files->read(handle, buffer, sizeof buffer, &error)) > 0;)
            bytes.append(buffer, static_cast<size_t>(got));
        return bytes;
    }
    uint16_t free_clusters() {
        dos::DiskFreeInfo info{};
        EXPECT_EQ(m_files->disk_free(3, &info), DosError::None);
        return info.avail_clusters;
    }

  protected:
    dos::FileSystem* m_files = nullptr;
};

// What another service sees of the file being written: the whole of what was written, or the
// fault, as a message for the test to name.
struct Look {
    const char* service;
    std::function<std::string(BufferedFiles&, dos::FileSystem&, const std::string& written)> check;
};

// Many chunks through one handle, rewriting a file that holds something else: after every
// number of chunks, below and past what the handle holds back, each service sees exactly what
// was written, the handle goes on writing, and the close leaves the whole file on the host.
TEST_F(BufferedFiles, EveryOtherServiceSeesEveryChunkWritten) {
    const Look looks[] = {
        {"read_file",
         [](BufferedFiles&, dos::FileSystem& fs, const std::string& written) {
             int error = 0;
             return fs.read_file("C:\\DATA\\FILE.DAT", &error) == written ? "" : "other bytes";
         }},
        {"the same folder through another letter",
         [](BufferedFiles&, dos::FileSystem& fs, const std::string& written) {
             int error = 0;
             return fs.read_file("E:\\DATA\\FILE.DAT", &error) == written ? "" : "other bytes";
         }},
        {"stat",
         [](BufferedFiles&, dos::FileSystem& fs, const std::string& written) {
             auto info = fs.stat("C:\\DATA\\FILE.DAT", nullptr);
             return info && info->size == written.size() ? "" : "another size";
         }},
        {"find_first",
         [](BufferedFiles&, dos::FileSystem& fs, const std::string& written) {
             dos::EntryInfo found{};
             uint32_t search = 0;
             return fs.find_first("C:\\DATA\\*.DAT", 0, &found, &search) == DosError::None &&
                            found.size == written.size()
                        ? ""
                        : "another size";
         }},
        {"a second handle",
         [](BufferedFiles& test, dos::FileSystem& fs, const std::string& written) {
             const int reader =
                 test.open("C:\\DATA\\FILE.DAT", Access::Read, Creation::OpenExisting);
             const std::string bytes = test.read_all(reader);
             DosError error{};
             const int64_t length = fs.file_length(reader, &error);
             fs.close(reader);
             return bytes == written && length == static_cast<int64_t>(written.size())
                        ? ""
                        : "other bytes";
         }},
        {"a copy into the same folder",
         [](BufferedFiles& test, dos::FileSystem& fs, const std::string& written) {
             const int reader =
                 test.open("C:\\DATA\\FILE.DAT", Access::Read, Creation::OpenExisting);
             const int copy =
                 test.open("C:\\DATA\\COPY.BIN", Access::Write, Creation::CreateOrTruncate);
             const std::string bytes = test.read_all(reader);
             DosError error{};
             fs.write(copy, bytes.data(), bytes.size(), &error);
             fs.close(reader);
             fs.close(copy);
             int read_error = 0;
             return fs.read_file("C:\\DATA\\COPY.BIN", &read_error) == written ? "" : "other bytes";
         }},
    };
    put("C/DATA/FILE.DAT", "an older file");
    std::filesystem::create_directory_symlink(host("C"), host("E"));
    m_files = &boot("C=fixed\nE=fixed\n");
    for (const Look& look : looks)
        for (size_t chunks : {1, 6, 7, 13, 40}) {
            SCOPED_TRACE(std::string(look.service) + " after " + std::to_string(chunks) +
                         " chunks");
            std::string written;
            const int handle =
                open("C:\\DATA\\FILE.DAT", Access::Write, Creation::CreateOrTruncate);
            write_chunks(handle, 0, chunks, &written);
            EXPECT_EQ(look.check(*this, *m_files, written), "");
            write_chunks(handle, chunks, chunks + 9, &written);
            EXPECT_EQ(look.check(*this, *m_files, written), "") << "after 9 more";
            EXPECT_EQ(m_files->close(handle), DosError::None);
            EXPECT_EQ(get("C/DATA/FILE.DAT"), written);
        }
}

// The disk's free space counts every byte a write acknowledged, held back or not, and a file
// that does not fit is cut at the very write that passes the capacity, with the count an
// unbuffered write gives.
TEST_F(BufferedFiles, AFullDiskShowsAtTheWriteThatDoesNotFit) {
    m_files = &boot("C=fixed 1000000\n");
    const uint16_t before = free_clusters();
    const uint64_t cluster = 512; // a disk of this size has one sector per cluster
    const int handle = open("C:\\BIG.DAT", Access::Write, Creation::CreateOrTruncate);
    std::string written;
    write_chunks(handle, 0, 20, &written);
    EXPECT_EQ(free_clusters(), before - (written.size() + cluster - 1) / cluster);

    const uint64_t room = uint64_t{before} * cluster;
    DosError error{};
    int64_t last = 0;
    for (size_t n = 20; written.size() < room; ++n) {
        const std::string bytes = chunk(n);
        last = m_files->write(handle, bytes.data(), bytes.size(), &error);
        ASSERT_GE(last, 0);
        written += bytes.substr(0, static_cast<size_t>(last));
        if (last < static_cast<int64_t>(kChunk))
            break;
    }
    EXPECT_EQ(written.size(), room);
    EXPECT_EQ(last, static_cast<int64_t>(room % kChunk));
    EXPECT_EQ(error, DosError::DiskFull);
    EXPECT_EQ(m_files->write(handle, "x", 1, &error), 0) << "nothing more fits";
    EXPECT_EQ(free_clusters(), 0);
    EXPECT_EQ(m_files->close(handle), DosError::None);
    EXPECT_EQ(get("C/BIG.DAT"), written);
}

// A handle that reads what it wrote, after a seek, finds all of it; a seek past the end and a
// write there leave the gap as zeros, as on the host.
TEST_F(BufferedFiles, ASeekFindsWhatTheSameHandleWrote) {
    m_files = &boot("C=fixed\n");
    const int handle = open("C:\\BOTH.DAT", Access::ReadWrite, Creation::CreateOrTruncate);
    std::string written;
    write_chunks(handle, 0, 20, &written);
    DosError error{};
    EXPECT_EQ(m_files->seek(handle, 0, dos::SeekOrigin::Start, &error), 0);
    EXPECT_EQ(read_all(handle), written);
    EXPECT_EQ(m_files->seek(handle, 0, dos::SeekOrigin::End, &error),
              static_cast<int64_t>(written.size()));
    EXPECT_EQ(m_files->seek(handle, 100, dos::SeekOrigin::Current, &error),
              static_cast<int64_t>(written.size() + 100));
    EXPECT_EQ(m_files->write(handle, "end", 3, &error), 3);
    written += std::string(100, '\0') + "end";
    EXPECT_EQ(m_files->file_length(handle, &error), static_cast<int64_t>(written.size()));
    EXPECT_EQ(m_files->seek(handle, -1, dos::SeekOrigin::Start, &error), -1);
    EXPECT_EQ(error, DosError::InvalidParameter);
    EXPECT_EQ(m_files->close(handle), DosError::None);
    EXPECT_EQ(get("C/BOTH.DAT"), written);
}

// What a handle writes into a file in place reaches the reads of a handle that read ahead in
// it: an overwrite inside what was read ahead, and growth after the reader met the end.
TEST_F(BufferedFiles, AReaderSeesWhatAnotherHandleWritesInPlace) {
    std::string contents;
    for (size_t n = 0; n < 10; ++n)
        contents += chunk(n);
    put("C/SHARED.DAT", contents);
    m_files = &boot("C=fixed\n");
    const int reader = open("C:\\SHARED.DAT", Access::Read, Creation::OpenExisting);
    const int writer = open("C:\\SHARED.DAT", Access::ReadWrite, Creation::OpenExisting);
    DosError error{};
    char head[16];
    ASSERT_EQ(m_files->read(reader, head, sizeof head, &error), 16);

    ASSERT_EQ(m_files->seek(writer, 1000, dos::SeekOrigin::Start, &error), 1000);
    ASSERT_EQ(m_files->write(writer, "OVERWRITTEN", 11, &error), 11);
    contents.replace(1000, 11, "OVERWRITTEN");
    EXPECT_EQ(contents.substr(16), read_all(reader)) << "an overwrite inside the read-ahead";

    ASSERT_EQ(m_files->seek(writer, 0, dos::SeekOrigin::End, &error),
              static_cast<int64_t>(contents.size()));
    ASSERT_EQ(m_files->write(writer, "MORE", 4, &error), 4);
    EXPECT_EQ(read_all(reader), "MORE") << "growth after the reader met the end";
    EXPECT_EQ(m_files->file_length(reader, &error), static_cast<int64_t>(contents.size() + 4));
    m_files->close(reader);
    m_files->close(writer);
}

} // namespace
