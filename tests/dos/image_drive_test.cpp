// A drive that is a FAT disk image: the programs see what they see of a folder drive, except
// the image's own free space and clusters; an image that cannot be used leaves its drive not
// ready; and what the programs write is what the FAT tools read back.
#include "fat/fat_tools.h"
#include "fat/image_poker.h"
#include "support/machine_fixture.h"

#include "dos/fat/formatter.h"
#include "win16/dos.h"

#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace {

using dos::DosError;
using test_support::BareMachineFixture;

// The two configurations differ only in drive A, so any difference in what a program is told comes
// from how A is backed. 1457664 bytes is 2847 clusters of 512, the same cluster count a
// 1474560-byte floppy image has, so even the free space can be compared.
constexpr const char* image_floppy = "A=floppy image A.IMG\nC=fixed\nD=cdrom\n";
constexpr const char* folder_floppy = "A=floppy 1457664\nC=fixed\nD=cdrom\n";

// The shell's && chain exits with zero only when every tool is found, so one missing tool counts
// as having none of them.
bool have_fat_tools() {
    return std::system("command -v mkfs.fat >/dev/null && command -v mcopy >/dev/null && "
                       "command -v fsck.fat >/dev/null && command -v mattrib >/dev/null") == 0;
}

// Tests build an image with format() while no session is running, then boot a machine whose drive
// A names that file. A shut_down() comes before the image is inspected or replaced from outside.
class ImageDrive : public BareMachineFixture {
  protected:
    // A blank image of that size in the machine folder, as DOS's FORMAT makes it.
    void format(const std::string& name, uint64_t bytes,
                dos::fat::Medium medium = dos::fat::Medium::Floppy) {
        // O_TRUNC drops whatever an earlier round left, so a loop may format the same name at
        // another size. The ASSERT below returns from this helper only; the calling test goes on.
        const int fd = ::open(host(name).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        ASSERT_GE(fd, 0);
        std::string reason;
        // This is an EXPECT because an ASSERT would return before the close below and leak the
        // descriptor.
        EXPECT_TRUE(dos::fat::format_image(fd, {bytes, medium, "", 1}, &reason)) << reason;
        ::close(fd);
    }
    std::string image() const { return host("A.IMG").string(); }
};

// What a program learns from a call: its answer and the C library's error.
std::string answer(const char* what, long result) {
    // The error is read when this runs, so it must be called before any other DOS call can change
    // it.
    return std::string(what) + " -> " + std::to_string(result) + " errno " +
           std::to_string(dos::last_error());
}

// Flattens a whole search into one line, names in the order they were found, so comparing two
// lines compares the order too. A file of 10 bytes with the archive attribute becomes
// "NAME/32/10". The closing number is the code that stopped the search; when findfirst itself
// fails, it follows with no names before it.
std::string search(const char* pattern, unsigned mask) {
    std::string text = std::string("find ") + pattern + ":";
    dos::find_t found;
    unsigned rc = dos::findfirst(pattern, mask, &found);
    while (rc == 0) {
        text += " " + std::string(found.name) + "/" + std::to_string(found.attrib) + "/" +
                std::to_string(found.size);
        rc = dos::findnext(&found);
    }
    return text + " end " + std::to_string(rc);
}

// A session's worth of file work on A:, every answer written down, times aside (a folder's
// are the host's clock at the second, an image's DOS's two-second stamps).
std::vector<std::string> file_work(dos::FileSystem& fs) {
    std::vector<std::string> said;
    // The DOS call is an argument, so it has already run when the lambda reads the error. Clearing
    // the error afterwards keeps a code left by one step out of the next step's line.
    auto call = [&](const char* what, long result) {
        said.push_back(answer(what, result));
        dos::set_last_error(0);
    };
    // Reads in pieces of 64 bytes until a read returns nothing. A file that cannot be opened is
    // recorded with empty contents.
    auto read_all = [&](const char* path) {
        std::string bytes;
        if (dos::FILE* in = dos::fopen(path, "rb")) {
            char buffer[64];
            size_t got;
            while ((got = dos::fread(buffer, 1, sizeof buffer, in)) > 0)
                bytes.append(buffer, got);
            dos::fclose(in);
        }
        said.push_back(std::string("read ") + path + ": " + bytes);
    };
    char text[80];

    call("mkdir QLX4", dos::mkdir("A:\\QLX4"));
    call("mkdir QLX4 again", dos::mkdir("A:\\QLX4"));
    call("mkdir in a missing folder", dos::mkdir("A:\\NONE\\SUB"));
    call("mkdir PEND", dos::mkdir("a:\\qlx4\\pend"));
    call("chdir", dos::chdir("A:\\QLX4\\PEND"));
    // Drives count from 1, so 1 is A and 3 is C. From here until the switch back to C, a name
    // without a drive or folder means A:\QLX4\PEND.
    call("chdrive A", dos::chdrive(1));
    said.push_back(std::string("cwd ") + (dos::getcwd(text, sizeof text) ? text : "none"));
    said.push_back(std::string("fullpath ") +
                   (dos::fullpath(text, "order1.dat", sizeof text) ? text : "none"));
    int handle = dos::open("ORDER1.DAT", dos::OPEN_WRITE | dos::OPEN_CREATE | dos::OPEN_BINARY);
    // Only whether the handle lies past the five standard ones, 0 to 4, is recorded, not its
    // number.
    call("open new", handle >= 5);
    call("write", dos::write(handle, "order 1, amended", 16));
    // The text is 16 bytes long. Writing ONE at offset 6 replaces "1, " and leaves "order
    // ONEamended"; the single byte written at offset 20 then makes the length 21, with a gap at
    // offsets 16 to 19.
    call("seek back", dos::lseek(handle, 6, dos::SEEK_FROM_START));
    call("overwrite", dos::write(handle, "ONE", 3));
    call("seek past the end", dos::lseek(handle, 20, dos::SEEK_FROM_START));
    call("write past the end", dos::write(handle, "!", 1));
    call("length", dos::filelength(handle));
    call("close", dos::close(handle));
    call("open exclusive", dos::open("A:\\QLX4\\PEND\\ORDER1.DAT",
                                     dos::OPEN_WRITE | dos::OPEN_CREATE | dos::OPEN_EXCLUSIVE));
    handle = dos::open("A:\\QLX4\\PEND\\ORDER1.DAT", dos::OPEN_READ | dos::OPEN_BINARY);
    char bytes[32] = {};
    call("read", dos::read(handle, bytes, sizeof bytes));
    // The four gap bytes are masked with dots because their content is not part of the comparison.
    // The 21 is the file's length from the writes above.
    said.push_back(std::string("bytes ") + std::string(bytes, 21).replace(16, 4, "...."));
    call("write to a read handle", dos::write(handle, "x", 1));
    call("close", dos::close(handle));
    call("chdrive C", dos::chdrive(3));

    // Written in text mode and read back in binary, so the recorded bytes show how the line end
    // was stored.
    if (dos::FILE* out = dos::fopen("A:\\QLX4\\PURCHASE.FIL", "w")) {
        dos::fprintf(out, "licence %d: %s\n", 1, "Garamond Book");
        call("fclose", dos::fclose(out));
    }
    read_all("A:\\QLX4\\PURCHASE.FIL");
    // Emptied, then given up: the old content comes back.
    handle = dos::open("A:\\QLX4\\PURCHASE.FIL", dos::OPEN_WRITE | dos::OPEN_TRUNCATE);
    call("write emptied", dos::write(handle, "gone", 4));
    call("discard", dos::discard(handle));
    read_all("A:\\QLX4\\PURCHASE.FIL");
    // Made, then given up: no file.
    handle = dos::open("A:\\QLX4\\NEW.TMP", dos::OPEN_WRITE | dos::OPEN_CREATE);
    call("discard new", dos::discard(handle));
    call("access new", dos::access("A:\\QLX4\\NEW.TMP", dos::ACCESS_EXISTS));
    // A close the host refuses: the file stays unplaced.
    fs.set_fault_hook([](dos::Service service, std::string_view path) {
        return service == dos::Service::Close && path.find("LOST") != std::string_view::npos
                   ? DosError::AccessDenied
                   : DosError::None;
    });
    handle = dos::open("A:\\QLX4\\LOST.DAT", dos::OPEN_WRITE | dos::OPEN_CREATE);
    call("write lost", dos::write(handle, "never", 5));
    call("close refused", dos::close(handle));
    // Removed before the next step, so that the access check and all later closes meet the real
    // file system.
    fs.set_fault_hook(nullptr);
    call("access lost", dos::access("A:\\QLX4\\LOST.DAT", dos::ACCESS_EXISTS));

    call("replace", fs.replace_file("A:\\QLX4.INI", "[UserInfo]\r\nUserName=Ann\r\n"));
    // The lower-case spelling must reach the same file: the read that follows should show Bob, and
    // the root search further down a single QLX4.INI.
    call("replace again", fs.replace_file("A:\\qlx4.ini", "[UserInfo]\r\nUserName=Bob\r\n"));
    read_all("A:\\QLX4.INI");
    // The next four steps try to delete, open, replace and query the file while it is read-only.
    call("set read-only", dos::setfileattr("A:\\QLX4.INI", dos::ATTR_READONLY));
    call("unlink read-only", dos::unlink("A:\\QLX4.INI"));
    call("open read-only for writing", dos::open("A:\\QLX4.INI", dos::OPEN_WRITE));
    call("replace read-only", fs.replace_file("A:\\QLX4.INI", "x"));
    call("access write", dos::access("A:\\QLX4.INI", dos::ACCESS_WRITE));
    call("set hidden", dos::setfileattr("A:\\QLX4\\PURCHASE.FIL", dos::ATTR_HIDDEN));
    // Starting from zero gives the first query a fixed value to record should it fail.
    unsigned attributes = 0;
    call("get attributes", dos::getfileattr("A:\\QLX4\\PURCHASE.FIL", &attributes));
    call("attributes", attributes);
    call("get folder attributes", dos::getfileattr("A:\\QLX4", &attributes));
    call("folder attributes", attributes);

    // The searches come in pairs that differ in the mask, to show which entries the mask adds:
    // first the folders in the root, then PURCHASE.FIL, hidden a few steps earlier.
    said.push_back(search("A:\\*.*", dos::ATTR_NORMAL));
    said.push_back(search("A:\\*.*", dos::ATTR_SUBDIR));
    said.push_back(search("A:\\QLX4\\*.*", dos::ATTR_SUBDIR));
    said.push_back(search("A:\\QLX4\\*.*", dos::ATTR_SUBDIR | dos::ATTR_HIDDEN));
    said.push_back(search("A:\\QLX4\\PEND\\*.DAT", dos::ATTR_NORMAL));
    said.push_back(search("A:\\QLX4\\PEND\\ORDER?.*", dos::ATTR_NORMAL));
    said.push_back(search("A:\\NONE\\*.*", dos::ATTR_NORMAL));
    said.push_back(search("A:\\QLX4\\MISSING.TXT", dos::ATTR_NORMAL));

    call("rename into another folder",
         dos::rename("A:\\QLX4\\PEND\\ORDER1.DAT", "A:\\QLX4\\ORDER1.OLD"));
    call("rename onto a file", dos::rename("A:\\QLX4\\ORDER1.OLD", "A:\\QLX4\\PURCHASE.FIL"));
    // A's current directory is still the PEND chosen at the start, since changing the current
    // drive does not move it. This therefore renames the folder the drive stands in.
    call("rename a folder", dos::rename("A:\\QLX4\\PEND", "A:\\QLX4\\PENDING"));
    call("rename a missing file", dos::rename("A:\\QLX4\\NONE.TXT", "A:\\QLX4\\OTHER.TXT"));
    call("rename across drives", dos::rename("A:\\QLX4\\ORDER1.OLD", "C:\\ORDER1.OLD"));
    said.push_back(search("A:\\QLX4\\*.*", dos::ATTR_SUBDIR | dos::ATTR_HIDDEN));

    call("long name cut to 8.3",
         dos::open("A:\\QLX4\\LONGFILENAME.TXT", dos::OPEN_WRITE | dos::OPEN_CREATE) >= 5);
    // The open above kept only a yes or no, so the close names handle 5 outright. That counts on
    // no other file being open, which makes 5 the first free number; the device step below does
    // the same.
    call("close all", dos::close(5));
    call("bad name", dos::open("A:\\QLX4\\BAD NAME.TXT", dos::OPEN_WRITE | dos::OPEN_CREATE));
    call("device", dos::open("A:\\QLX4\\NUL", dos::OPEN_WRITE));
    call("close device", dos::close(5));
    call("folder as file", dos::open("A:\\QLX4\\PENDING", dos::OPEN_READ));
    call("unlink folder", dos::unlink("A:\\QLX4\\PENDING"));
    // The order matters here. PENDING is first removed while it is the current directory, then A
    // steps back to its root; QLX4 is tried while it still has contents, and only then is the
    // empty PENDING removed from outside.
    call("chdir into PENDING", dos::chdir("A:\\QLX4\\PENDING"));
    call("rmdir current", dos::rmdir("A:\\QLX4\\PENDING"));
    call("chdir back", dos::chdir("A:\\"));
    call("rmdir not empty", dos::rmdir("A:\\QLX4"));
    call("rmdir empty", dos::rmdir("A:\\QLX4\\PENDING"));
    call("rmdir root", dos::rmdir("A:\\"));
    call("unlink", dos::unlink("A:\\QLX4\\ORDER1.OLD"));
    call("unlink missing", dos::unlink("A:\\QLX4\\ORDER1.OLD"));
    said.push_back(search("A:\\QLX4\\*.*", dos::ATTR_SUBDIR | dos::ATTR_HIDDEN));

    // Both are FAT-shaped: 512-byte clusters of one sector, a folder one cluster.
    dos::diskfree_t space{};
    call("diskfree", dos::getdiskfree(1, &space));
    said.push_back("space " + std::to_string(space.total_clusters) + " " +
                   std::to_string(space.avail_clusters) + " " +
                   std::to_string(space.sectors_per_cluster) + " " +
                   std::to_string(space.bytes_per_sector));
    return said;
}

TEST_F(ImageDrive, ProgramsSeeWhatTheySeeOfAFolderDrive) {
    auto& on_folder = boot(folder_floppy);
    // The folder drive goes first and its answers are the expected ones; no answer is written into
    // the test by hand.
    const std::vector<std::string> folder = file_work(on_folder);
    shut_down();
    // Taken after the first session, so it already holds what that session left behind.
    const std::vector<std::string> folder_files = listing("A");
    format("A.IMG", 1474560);
    auto& on_image = boot(image_floppy);
    EXPECT_TRUE(on_image.drive_notices().empty());
    const std::vector<std::string> image = file_work(on_image);
    // The loop below indexes both lists by the length of the first, so unequal lengths must stop
    // the test here.
    ASSERT_EQ(image.size(), folder.size());
    for (size_t i = 0; i < folder.size(); ++i)
        EXPECT_EQ(image[i], folder[i]) << "step " << i;
    // Nothing reached the folder of the drive while the image was it.
    shut_down();
    EXPECT_EQ(listing("A"), folder_files);
}

// An image that is missing, refused or reached through a link: every call on the drive fails
// as on a drive with no disk, the user is told why, and nothing of the file is touched.
TEST_F(ImageDrive, AnImageThatCannotBeUsedLeavesItsDriveNotReady) {
    // Each case builds one unusable A.IMG, and its notice is the beginning of the message expected
    // for it, not necessarily the whole.
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* notice;
    };
    const Case cases[] = {
        {"missing", [] {}, "drive A: is not ready: its image A.IMG is not in the machine folder"},
        {"too short", [&] { put("A.IMG", "no boot sector"); },
         "drive A: is not ready: A.IMG is no FAT disk image (the image is shorter than a boot "
         "sector)"},
        {"impossible sector size",
         [&] {
             format("A.IMG", 1474560);
             // In a FAT boot sector the sector size is a little-endian word at offset 11: 0x2C +
             // 0x01 * 256 = 300, which is no power of two.
             fattest::poke(image(), 11, std::string("\x2c\x01", 2)); // 300 bytes per sector
         },
         "drive A: is not ready: A.IMG is no FAT disk image ("},
        {"a folder", [&] { folder("A.IMG"); },
         "drive A: is not ready: its image A.IMG cannot be opened"},
        {"a link",
         [&] {
             // The target is a properly formatted image, so the refusal can come only from the
             // link.
             format("OUT.IMG", 1474560);
             std::filesystem::create_symlink(host("OUT.IMG"), host("A.IMG"));
         },
         "drive A: is not ready: its image A.IMG is a link, and an image is only used through "
         "its own file"},
    };
    for (const Case& c : cases) {
        // The previous session ends before its image is replaced. remove_all deletes a link itself
        // and not what it points to, so OUT.IMG needs its own call.
        shut_down();
        std::filesystem::remove_all(host("A.IMG"));
        std::filesystem::remove_all(host("OUT.IMG"));
        c.make();
        // Only the link case makes this file; it is compared again at the end of the round to show
        // that nothing was written through the link.
        const std::string outside = test_support::read_host_file(host("OUT.IMG"));
        auto& fs = boot(image_floppy);
        const auto notices = fs.drive_notices();
        ASSERT_EQ(notices.size(), 1u) << c.what;
        // rfind with position 0 can match only at the start, which makes this a test for a prefix.
        EXPECT_EQ(notices[0].rfind(c.notice, 0), 0u) << c.what << ": " << notices[0];
        dos::find_t found;
        dos::diskfree_t space;
        char text[32];
        // 21 is the DOS error for a drive that is not ready. These three calls return the code
        // itself, while open and mkdir return -1 and leave it in last_dos_error.
        EXPECT_EQ(dos::findfirst("A:\\*.*", 0, &found), 21u) << c.what;
        EXPECT_EQ(dos::getdiskfree(1, &space), 21u) << c.what;
        EXPECT_EQ(fs.replace_file("A:\\QLX4.INI", "x"), 21) << c.what;
        EXPECT_EQ(dos::open("A:\\NEW.TXT", dos::OPEN_WRITE | dos::OPEN_CREATE), -1) << c.what;
        EXPECT_EQ(dos::last_dos_error(), 21u) << c.what;
        EXPECT_EQ(dos::mkdir("A:\\QLX4"), -1) << c.what;
        EXPECT_EQ(dos::last_dos_error(), 21u) << c.what;
        // Choosing the drive does not touch its disk; asking for its folder does.
        EXPECT_EQ(dos::chdrive(1), 0) << c.what;
        EXPECT_EQ(dos::getcwd(text, sizeof text), nullptr) << c.what;
        // Work on C shows that the unusable image takes down its own drive and not the rest of the
        // machine.
        EXPECT_EQ(dos::chdrive(3), 0) << c.what;
        EXPECT_EQ(dos::mkdir("C:\\WORK"), 0) << c.what;
        EXPECT_EQ(dos::rmdir("C:\\WORK"), 0) << c.what;
        // The session ends before the comparison, so that anything it might write while closing
        // would be seen.
        shut_down();
        EXPECT_EQ(test_support::read_host_file(host("OUT.IMG")), outside) << c.what;
    }
}

// DOS reports the image's own clusters, whatever its size, and a file takes whole ones.
TEST_F(ImageDrive, FreeSpaceIsTheImagesOwn) {
    struct Case {
        uint64_t bytes;
        dos::fat::Medium medium;
        uint16_t total_clusters;
        uint16_t sectors_per_cluster;
    };
    using dos::fat::Medium;
    // DOS's own figures for its floppies; a hard disk's come from its size (0 here).
    const Case cases[] = {
        {368640, Medium::Floppy, 354, 2},   {737280, Medium::Floppy, 713, 2},
        {1474560, Medium::Floppy, 2847, 1}, {2949120, Medium::Floppy, 2863, 2},
        {2u << 20, Medium::HardDisk, 0, 0}, {64u << 20, Medium::HardDisk, 0, 0},
    };
    for (const Case& c : cases) {
        shut_down();
        format("A.IMG", c.bytes, c.medium);
        // The layout is read through the FAT code directly, giving figures to hold against what
        // the DOS call reports. It is unmounted again before the session opens the image.
        fattest::Mounted mounted(image(), fattest::read_only_mount());
        ASSERT_TRUE(mounted) << c.bytes;
        const dos::fat::Layout layout = mounted->layout();
        mounted.unmount();
        auto& fs = boot(image_floppy);
        dos::diskfree_t space{};
        ASSERT_EQ(dos::getdiskfree(1, &space), 0u) << c.bytes;
        EXPECT_EQ(space.total_clusters, layout.cluster_count) << c.bytes;
        // A zero in the table means there is no fixed figure, and the layout alone decides.
        if (c.total_clusters) {
            EXPECT_EQ(space.total_clusters, c.total_clusters) << c.bytes;
        }
        EXPECT_EQ(space.sectors_per_cluster, layout.sectors_per_cluster) << c.bytes;
        if (c.sectors_per_cluster) {
            EXPECT_EQ(space.sectors_per_cluster, c.sectors_per_cluster) << c.bytes;
        }
        EXPECT_EQ(space.bytes_per_sector, 512u) << c.bytes;
        EXPECT_EQ(space.avail_clusters, space.total_clusters) << c.bytes;
        // One byte more than three clusters must take a fourth. On the 1474560-byte floppy that is
        // 3 * 512 + 1 = 1537 bytes, so the free count falls from 2847 to 2843.
        const uint32_t cluster = 512u * space.sectors_per_cluster;
        ASSERT_EQ(fs.replace_file("A:\\DATA.BIN", std::string(3 * cluster + 1, 'x')), 0);
        ASSERT_EQ(dos::getdiskfree(1, &space), 0u);
        EXPECT_EQ(space.avail_clusters, space.total_clusters - 4) << c.bytes;
    }
}

// The next session after a crash frees the clusters the crash left lost, and a damaged image
// is read as far as it is sound but never written.
TEST_F(ImageDrive, LostClustersAreFreedAndADamagedImageIsOnlyRead) {
    format("A.IMG", 1474560);
    {
        // The block closes the volume before the image's bytes are changed from outside.
        fattest::Mounted volume(image(), fattest::fixed_clock());
        // 1500 bytes take three clusters of 512 and "second" takes one, which are the four
        // clusters in use that the free count below expects.
        ASSERT_EQ(fattest::write_whole(*volume, "FIRST.TXT", std::string(1500, '1')),
                  DosError::None);
        ASSERT_EQ(fattest::write_whole(*volume, "SECOND.TXT", "second"), DosError::None);
    }
    // The chain written below runs 100 to 101 to 102 and ends with 0xFFF, the FAT12 end mark. No
    // directory entry names cluster 100, which is what makes the three lost.
    fattest::ImagePoker poker(image());
    // Three clusters that a file being written held when its session was killed.
    for (uint32_t cluster = 100; cluster < 103; ++cluster)
        poker.set_fat(cluster, cluster == 102 ? 0xFFF : cluster + 1);
    auto& fs = boot(image_floppy);
    EXPECT_TRUE(fs.drive_notices().empty());
    dos::diskfree_t space{};
    ASSERT_EQ(dos::getdiskfree(1, &space), 0u);
    // Had the lost clusters stayed allocated, this would be 2840 instead of 2843.
    EXPECT_EQ(space.avail_clusters, 2847 - 4);
    shut_down();
    {
        fattest::Mounted again(image(), fattest::read_only_mount());
        ASSERT_TRUE(again);
        // Nothing is left to free, so the session wrote its repair into the image and did not just
        // leave the clusters out of its count.
        EXPECT_EQ(again->check().lost_clusters_freed, 0u);
        EXPECT_TRUE(again->check().damage.empty());
    }

    // SECOND.TXT's entry now names FIRST.TXT's first cluster: two files on one chain.
    const std::string before = fattest::host_bytes(image());
    // A directory entry holds the low word of its first cluster at offset 26. Slot 0 is FIRST.TXT,
    // the first file written.
    const uint64_t first = poker.root_slot(0) + 26;
    // The casts to uint8_t keep a byte above 0x7F from being sign-extended and spoiling the other
    // half of the word. The shift binds tighter than the or, so only the second byte moves up.
    poker.set_first_cluster(poker.root_slot(1), static_cast<uint8_t>(before[first]) |
                                                    static_cast<uint8_t>(before[first + 1]) << 8);
    // Taken after the damage was done, as this is the state the session must leave byte for byte.
    const std::string damaged = fattest::host_bytes(image());
    auto& reader = boot(image_floppy);
    ASSERT_EQ(reader.drive_notices().size(), 1u);
    EXPECT_EQ(reader.drive_notices()[0].rfind("drive A: can only be read: its image A.IMG is "
                                              "damaged (",
                                              0),
              0u)
        << reader.drive_notices()[0];
    EXPECT_EQ(reader.read_file("A:\\FIRST.TXT", nullptr), std::string(1500, '1'));
    EXPECT_EQ(dos::open("A:\\NEW.TXT", dos::OPEN_WRITE | dos::OPEN_CREATE), -1);
    EXPECT_EQ(dos::last_error(), dos::ERR_ACCES);
    EXPECT_EQ(dos::unlink("A:\\FIRST.TXT"), -1);
    // replace_file returns the DOS code, 5 for access denied, where open and unlink return -1 and
    // leave an error behind.
    EXPECT_EQ(reader.replace_file("A:\\FIRST.TXT", "x"), 5);
    shut_down();
    EXPECT_EQ(fattest::host_bytes(image()), damaged);
}

// What the programs write is what mtools reads back, names, bytes and attributes; what
// mcopy wrote, long names included, the programs find by its 8.3 name.
TEST_F(ImageDrive, TheFatToolsReadWhatTheProgramsWriteAndTheReverse) {
    if (!have_fat_tools())
        GTEST_SKIP() << "dosfstools and mtools are not installed (scripts/bootstrap installs them)";
    fattest::ImageFolder tools;
    const std::string made = tools.make_image("made.img", 1440);
    tools.put(made, "/Long Name Order.txt", "from mcopy");
    tools.make_folder(made, "/SAVED");
    tools.put(made, "/SAVED/OLD.DAT", "old");
    // The tools build the image in their own folder, and it is copied in before the session that
    // uses it starts.
    std::filesystem::copy_file(made, image());

    auto& fs = boot(image_floppy);
    EXPECT_EQ(search("A:\\*.*", dos::ATTR_SUBDIR),
              "find A:\\*.*: LONGNA~1.TXT/32/10 SAVED/16/0 end 18");
    EXPECT_EQ(fs.read_file("A:\\LONGNA~1.TXT", nullptr), "from mcopy");
    // What the tools put there is deleted again, so the root listing at the end holds only what
    // the programs made. OLD.DAT goes before SAVED because a folder must be empty to be removed.
    EXPECT_EQ(dos::unlink("A:\\LONGNA~1.TXT"), 0);
    EXPECT_EQ(dos::unlink("A:\\SAVED\\OLD.DAT"), 0);
    EXPECT_EQ(dos::rmdir("A:\\SAVED"), 0);
    ASSERT_EQ(dos::mkdir("A:\\QLX4"), 0);
    ASSERT_EQ(fs.replace_file("A:\\QLX4\\PURCHASE.FIL", "licence 1\r\n"), 0);
    // 70000 is past 65535, so a length or offset kept in 16 bits would show up as wrong contents.
    const std::string big = fattest::pattern(70000, 7);
    ASSERT_EQ(fs.replace_file("A:\\QLX4\\CDR0M.DES", big), 0);
    ASSERT_EQ(fs.replace_file("A:\\QLX4.INI", "[UserInfo]\r\n"), 0);
    // Attributes come last, because a read-only file refuses to be replaced.
    ASSERT_EQ(dos::setfileattr("A:\\QLX4.INI", dos::ATTR_READONLY | dos::ATTR_HIDDEN), 0);
    ASSERT_EQ(dos::setfileattr("A:\\QLX4\\CDR0M.DES", dos::ATTR_SYSTEM), 0);
    shut_down();

    EXPECT_TRUE(fattest::fsck_clean(image()));
    EXPECT_EQ(fattest::tool_list(image(), "/"), (std::vector<std::string>{"QLX4", "QLX4.INI"}));
    EXPECT_EQ(fattest::tool_read(image(), "/QLX4/PURCHASE.FIL"), "licence 1\r\n");
    EXPECT_EQ(fattest::tool_read(image(), "/QLX4/CDR0M.DES"), big);
    EXPECT_EQ(fattest::tool_read(image(), "/QLX4.INI"), "[UserInfo]\r\n");
    const fattest::ToolRun attributes =
        fattest::run_tool("MTOOLS_SKIP_CHECK=1 mattrib -i " + fattest::shell_word(image()) +
                          " ::/QLX4.INI ::/QLX4/CDR0M.DES");
    // The letters stand in fixed columns before the name, so the match includes the blanks between
    // them.
    EXPECT_NE(attributes.output.find("HR     ::/QLX4.INI"), std::string::npos) << attributes.output;
    EXPECT_NE(attributes.output.find("S       ::/QLX4/CDR0M.DES"), std::string::npos)
        << attributes.output;
}

// DOS 7 takes long names; the image keeps 8.3 names only, so a long one reaches it as its cut.
TEST_F(ImageDrive, LongNamesFromDos7AreCutTo83) {
    format("A.IMG", 1474560);
    auto& fs = boot(image_floppy, "7.10");
    ASSERT_EQ(fs.replace_file("A:\\LongFileName.txt", "long"), 0);
    EXPECT_EQ(search("A:\\*.*", 0), "find A:\\*.*: LONGFILE.TXT/32/4 end 18");
    // The full long name is cut in the same way on lookup, so it finds the file stored as
    // LONGFILE.TXT.
    EXPECT_EQ(fs.read_file("A:\\LONGFILENAME.TXT", nullptr), "long");
    char text[64];
    EXPECT_STREQ(dos::fullpath(text, "A:\\LONGFILENAME.TXT", sizeof text), "A:\\LONGFILENAME.TXT");
    // full_path gives the name the image would hold, while dos::fullpath above keeps the long
    // spelling.
    EXPECT_EQ(fs.full_path("A:\\LongFileName.txt", nullptr), "A:\\LONGFILE.TXT");
    // A blank inside the name has no 8.3 form to be cut to, so the open fails with 3, path not
    // found, even under DOS 7.
    EXPECT_EQ(dos::open("A:\\Long File.txt", dos::OPEN_WRITE | dos::OPEN_CREATE), -1);
    EXPECT_EQ(dos::last_dos_error(), 3u);
}

} // namespace
