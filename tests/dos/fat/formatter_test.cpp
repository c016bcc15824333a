// Blank images as DOS formats them, for floppies and hard disks: their parameter blocks,
// fsck.fat clean, mtools writing into them, the library mounting them.
#include "dos/fat/formatter.h"

#include "fat_tools.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace {

using dos::DosError;
using dos::fat::FatKind;
using dos::fat::FormatRequest;
using dos::fat::Medium;
using fattest::ImageFolder;
using fattest::Mounted;

// The file is opened without O_TRUNC, so old bytes and an old length reach format_image, which has
// to deal with both. LabelsAndRefusals depends on this. The descriptor belongs to this helper and
// is closed whatever the result.
bool format(const std::string& image, const FormatRequest& request, std::string* reason) {
    const int fd = ::open(image.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0);
    const bool made = dos::fat::format_image(fd, request, reason);
    ::close(fd);
    return made;
}

// Reads a little-endian number of up to four bytes, the order in which FAT stores its fields. The
// cast to uint8_t stops bytes from 0x80 up from being sign-extended: 40 0B at offset 19 gives
// 0x0B40, which is 2880.
uint32_t le(const std::string& bytes, size_t at, size_t count) {
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i)
        value |= uint32_t{static_cast<uint8_t>(bytes[at + i])} << (8 * i);
    return value;
}

// The 1.44 MB floppy exactly as DOS 5 and later format it.
TEST(Formatter, AFloppyAsDosFormatsIt) {
    ImageFolder folder;
    const std::string image = folder.file("a.img");
    // Medium and size stay at their defaults, so the size check below also pins the default
    // request to a 1474560-byte floppy.
    FormatRequest request;
    request.serial = 0x1234ABCD;
    std::string reason;
    ASSERT_TRUE(format(image, request, &reason)) << reason;
    const std::string bytes = fattest::host_bytes(image);
    // An ASSERT, because the field checks that follow index straight into these bytes.
    ASSERT_EQ(bytes.size(), 1474560u);
    struct Field {
        const char* what;
        size_t at;
        size_t count;
        uint32_t value;
    };
    // Offsets are from the start of the image. The second FAT starts at 512 + 9 * 512 = 5120,
    // after the boot sector and nine FAT sectors. Its first three bytes F0 FF FF hold the two
    // reserved FAT12 entries: 0xFF0, with the media byte in its low part, and 0xFFF.
    const Field fields[] = {
        {"jump", 0, 1, 0xEB},
        {"bytes per sector", 11, 2, 512},
        {"sectors per cluster", 13, 1, 1},
        {"reserved sectors", 14, 2, 1},
        {"FATs", 16, 1, 2},
        {"root entries", 17, 2, 224},
        {"sectors", 19, 2, 2880},
        {"media", 21, 1, 0xF0},
        {"sectors per FAT", 22, 2, 9},
        {"sectors per track", 24, 2, 18},
        {"heads", 26, 2, 2},
        {"hidden sectors", 28, 4, 0},
        {"drive", 36, 1, 0},
        {"extended signature", 38, 1, 0x29},
        {"serial", 39, 4, 0x1234ABCD},
        {"boot signature", 510, 2, 0xAA55},
        {"first FAT", 512, 3, 0xFFFFF0},
        {"second FAT", 512 + 9 * 512, 3, 0xFFFFF0},
    };
    for (const Field& field : fields)
        EXPECT_EQ(le(bytes, field.at, field.count), field.value) << field.what;
    EXPECT_EQ(bytes.substr(43, 11), "NO NAME    ");
    EXPECT_EQ(bytes.substr(54, 8), "FAT12   ");
    // The search starts after the three reserved bytes of the first FAT. The next byte that is not
    // zero must be the media byte opening the second FAT at 5120, so every entry between them is
    // free.
    EXPECT_EQ(bytes.find_first_not_of('\0', 512 + 3), 512u + 9 * 512) << "the FAT is empty";

    EXPECT_TRUE(fattest::fsck_clean(image));
    // mtools writes before the library mounts the image, so the read at the end crosses from one
    // implementation to the other.
    folder.put(image, "/FROM.TXT", "put by mtools");
    const fattest::ToolRun listed =
        fattest::run_tool("MTOOLS_SKIP_CHECK=1 mdir -i " + fattest::shell_word(image) + " ::/");
    EXPECT_NE(listed.output.find("1234-ABCD"), std::string::npos) << listed.output;
    Mounted volume(image);
    ASSERT_TRUE(volume) << volume.refusal();
    // Of 2880 sectors, 1 is the boot sector, 18 are FATs and 14 hold the 224 root entries of 32
    // bytes. That leaves 2847 clusters of one sector.
    EXPECT_EQ(volume->free_space().total_clusters, 2847);
    EXPECT_EQ(fattest::read_whole(*volume, "FROM.TXT"), "put by mtools");
}

// Every floppy format and hard disks from 1 MB to 2 GB: DOS's cluster sizes, the FAT kind
// by the cluster count, and images the tools and the library take.
TEST(Formatter, EverySizeDosKnows) {
    struct Case {
        const char* what;
        Medium medium;
        uint64_t bytes;
        FatKind kind;
        uint32_t cluster_bytes;
    };
    // The kind changes between 4 MB and 5 MB. FAT12 ends below 4085 clusters: 4 MB in 1 KB
    // clusters is 4096 less the system area, while 5 MB gives about 5100. The last size is written
    // out with ull because 2 << 30 does not fit an int.
    const Case cases[] = {
        {"360 KB", Medium::Floppy, 368640, FatKind::Fat12, 1024},
        {"720 KB", Medium::Floppy, 737280, FatKind::Fat12, 1024},
        {"1.2 MB", Medium::Floppy, 1228800, FatKind::Fat12, 512},
        {"1.44 MB", Medium::Floppy, 1474560, FatKind::Fat12, 512},
        {"2.88 MB", Medium::Floppy, 2949120, FatKind::Fat12, 1024},
        {"1 MB disk", Medium::HardDisk, 1 << 20, FatKind::Fat12, 512},
        {"4 MB disk", Medium::HardDisk, 4 << 20, FatKind::Fat12, 1024},
        {"5 MB disk", Medium::HardDisk, 5 << 20, FatKind::Fat16, 1024},
        {"16 MB disk", Medium::HardDisk, 16 << 20, FatKind::Fat16, 2048},
        {"100 MB disk", Medium::HardDisk, 100000000, FatKind::Fat16, 2048},
        {"200 MB disk", Medium::HardDisk, 200 << 20, FatKind::Fat16, 4096},
        {"2 GB disk", Medium::HardDisk, 2147483648ull, FatKind::Fat16, 32768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageFolder folder;
        const std::string image = folder.file("disk.img");
        FormatRequest request;
        request.medium = c.medium;
        request.image_bytes = c.bytes;
        std::string reason;
        ASSERT_TRUE(format(image, request, &reason)) << reason;
        // fsck looks before the library mounts the image, since a writable mount repairs some
        // damage and could hide a mistake of the formatter.
        EXPECT_TRUE(fattest::fsck_clean(image));
        folder.put(image, "/TOOL.TXT", "tool");
        Mounted volume(image);
        ASSERT_TRUE(volume) << volume.refusal();
        EXPECT_EQ(volume->layout().kind, c.kind);
        EXPECT_EQ(volume->layout().cluster_bytes(), c.cluster_bytes);
        // The volume may be smaller than its image: 100000000 bytes is no multiple of 512, so at
        // most 195312 whole sectors, 99999744 bytes, can be used.
        EXPECT_LE(volume->layout().volume_bytes(), c.bytes);
        EXPECT_EQ(fattest::read_whole(*volume, "TOOL.TXT"), "tool");
        ASSERT_EQ(fattest::write_whole(*volume, "OURS.TXT", "ours"), DosError::None);
        // The volume has to be closed before the tools open the image, so that they see its final
        // state.
        volume.unmount();
        EXPECT_TRUE(fattest::fsck_clean(image));
        EXPECT_EQ(fattest::tool_read(image, "/OURS.TXT"), "ours");
    }
}

// Formats over a larger file full of data with a label, then checks requests that must be turned
// down with a telling reason.
TEST(Formatter, LabelsAndRefusals) {
    ImageFolder folder;
    const std::string image = folder.file("disk.img");
    // Whatever the file held before is gone.
    std::ofstream(image, std::ios::binary) << fattest::pattern(3 << 20, 1);
    FormatRequest request;
    // Given in mixed case and expected in capitals, both from mdir and from the mounted volume.
    request.label = "Quillex";
    std::string reason;
    ASSERT_TRUE(format(image, request, &reason)) << reason;
    const std::string bytes = fattest::host_bytes(image);
    // The old file had 3 MB, so this size shows that the image was cut to fit the floppy.
    EXPECT_EQ(bytes.size(), 1474560u);
    // Data begins at sector 33 (1 + 18 + 14). Finding nothing but zeros from there on shows that
    // the old pattern was wiped and not merely hidden behind empty FATs.
    EXPECT_EQ(bytes.find_first_not_of('\0', 33 * 512), std::string::npos);
    const fattest::ToolRun listed =
        fattest::run_tool("MTOOLS_SKIP_CHECK=1 mdir -i " + fattest::shell_word(image) + " ::/");
    EXPECT_NE(listed.output.find("Volume in drive : is QUILLEX"), std::string::npos)
        << listed.output;
    {
        // The inner block closes the volume before fsck reads the image.
        Mounted volume(image);
        ASSERT_TRUE(volume);
        EXPECT_EQ(volume->label(), "QUILLEX");
        std::vector<dos::EntryInfo> entries;
        ASSERT_EQ(volume->list("", &entries), DosError::None);
        EXPECT_TRUE(entries.empty()) << "the label is no entry";
    }
    EXPECT_TRUE(fattest::fsck_clean(image));

    struct Case {
        const char* what;
        Medium medium;
        uint64_t bytes;
        const char* label;
        const char* reason;
    };
    // The reason is a fragment that the message must contain. 1457664 is 2847 * 512, the data
    // space of a 1.44 MB floppy, which is easily taken for its size of 1474560. "TWELVE CHARS" is
    // one character over the limit of 11.
    const Case refused[] = {
        {"a floppy's capacity, not its size", Medium::Floppy, 1457664, "", "no DOS floppy"},
        {"a hard disk too small", Medium::HardDisk, 1000, "", "64 KB to 2 GB"},
        {"a hard disk too large", Medium::HardDisk, 3ull << 30, "", "64 KB to 2 GB"},
        {"a label too long", Medium::Floppy, 1474560, "TWELVE CHARS", "more than 11"},
        {"a label with a wildcard", Medium::Floppy, 1474560, "A*B", "DOS refuses"},
    };
    for (const Case& c : refused) {
        FormatRequest bad;
        bad.medium = c.medium;
        bad.image_bytes = c.bytes;
        bad.label = c.label;
        // format_layout takes no descriptor, so these refusals are reached without an image to
        // write to.
        EXPECT_FALSE(dos::fat::format_layout(bad, &reason)) << c.what;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    }
}

} // namespace
