// A FAT volume against the real tools: what the library writes, mtools and fsck.fat read
// back; what mtools writes, the library reads; folders, names, attributes, stamps and space.
#include "fat_tools.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using dos::DosError;
using dos::EntryInfo;
using dos::fat::FatKind;
using fattest::ImageFolder;
using fattest::Mounted;

// Keeps the order of the listing and drops the two dot entries, which sub-directories have and the
// root does not.
std::vector<std::string> names_of(const std::vector<EntryInfo>& entries) {
    std::vector<std::string> names;
    for (const EntryInfo& entry : entries)
        if (entry.name != "." && entry.name != "..")
            names.push_back(entry.name);
    return names;
}

// Listings come in slot order, which these tests do not want to depend on, so both sides are
// compared sorted. The argument is a copy and the caller's list keeps its order.
std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// Every size of image DOS knows, each FAT kind and sector size: files of sizes around the
// cluster size written through the library, in the root and two folders down, read back by
// mtools, and the image clean for fsck.fat.
TEST(FatVolume, ToolsReadWhatItWrites) {
    struct Case {
        const char* what;
        unsigned kib;
        const char* options;
        FatKind kind;
    };
    // The options go to mkfs.fat: -F sets the FAT kind, -s the sectors per cluster, -S the sector
    // size and -f the number of FATs. The last case has no second FAT, so code that takes two
    // copies for granted fails there.
    const Case cases[] = {
        {"360 KB floppy", 360, "", FatKind::Fat12},
        {"720 KB floppy", 720, "", FatKind::Fat12},
        {"1.2 MB floppy", 1200, "", FatKind::Fat12},
        {"1.44 MB floppy", 1440, "", FatKind::Fat12},
        {"2.88 MB floppy", 2880, "", FatKind::Fat12},
        {"4 MB FAT12 disk", 4096, "-F 12", FatKind::Fat12},
        {"16 MB FAT16 disk", 16384, "-F 16", FatKind::Fat16},
        {"64 MB, 2 KB clusters", 65536, "-F 16 -s 4", FatKind::Fat16},
        {"1024-byte sectors", 16384, "-F 16 -S 1024", FatKind::Fat16},
        {"4096-byte sectors, one FAT", 65536, "-F 16 -S 4096 -f 1", FatKind::Fat16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageFolder folder;
        const std::string image = folder.make_image("disk.img", c.kib, c.options);
        Mounted volume(image);
        ASSERT_TRUE(volume) << volume.refusal();
        EXPECT_EQ(volume->layout().kind, c.kind);
        EXPECT_FALSE(volume->read_only());
        // File sizes are derived from the cluster size of the case, so the same boundaries are
        // tested on every image.
        const uint32_t cluster = volume->layout().cluster_bytes();
        ASSERT_EQ(volume->make_directory("DATA"), DosError::None);
        // Lower and mixed case on purpose: the path must find DATA, and the new folder is listed
        // below as SUB.
        ASSERT_EQ(volume->make_directory("data\\Sub"), DosError::None);
        // With 512-byte clusters the sizes around the boundary are 511, 512, 513 and 1543 bytes,
        // which take 1, 1, 2 and 4 clusters. The empty file takes none.
        const std::vector<std::pair<std::string, std::string>> files = {
            {"EMPTY.TXT", ""},
            {"ONE", "1"},
            {"DATA\\SHORT.BIN", fattest::pattern(cluster - 1, 1)},
            {"DATA\\EXACT.BIN", fattest::pattern(cluster, 2)},
            {"DATA\\SUB\\OVER.BIN", fattest::pattern(cluster + 1, 3)},
            {"DATA\\SUB\\LONGER.DAT", fattest::pattern(3 * cluster + 7, 4)},
            {"BIG.DAT", fattest::pattern(20000, 5)},
        };
        for (const auto& [path, bytes] : files)
            ASSERT_EQ(fattest::write_whole(*volume, path, bytes), DosError::None) << path;
        // The tools read the image file on their own, so the volume is closed before they look.
        volume.unmount();

        EXPECT_TRUE(fattest::fsck_clean(image));
        for (const auto& [path, bytes] : files) {
            std::string tool_path = "/" + path;
            // mtools separates folders with forward slashes, the library with backslashes.
            std::replace(tool_path.begin(), tool_path.end(), '\\', '/');
            EXPECT_EQ(fattest::tool_read(image, tool_path), bytes) << path;
        }
        EXPECT_EQ(sorted(fattest::tool_list(image, "/")),
                  (std::vector<std::string>{"BIG.DAT", "DATA", "EMPTY.TXT", "ONE"}));
        EXPECT_EQ(sorted(fattest::tool_list(image, "/DATA/SUB")),
                  (std::vector<std::string>{"LONGER.DAT", "OVER.BIN"}));
    }
}

// The largest FAT16 volume: 32 KB clusters, and a file in its very last clusters once all the
// others are marked bad.
TEST(FatVolume, TwoGigabyteDisk) {
    ImageFolder folder;
    // 2096128 KiB in 32 KB clusters is 65504 before the system area is taken off, which stays
    // under the 65524 clusters a FAT16 volume may have. A full 2 GB would give 65536.
    const std::string image = folder.make_image("big.img", 2096128, "-F 16 -s 64");
    dos::fat::Layout layout;
    {
        // A short read-only mount to learn the layout; it is closed before the FAT is changed
        // underneath it.
        Mounted probe(image, fattest::read_only_mount());
        ASSERT_TRUE(probe) << probe.refusal();
        layout = probe->layout();
    }
    EXPECT_EQ(layout.kind, FatKind::Fat16);
    EXPECT_EQ(layout.cluster_bytes(), 32768u);
    const uint32_t usable = 5;
    std::string bad;
    // 0xFFF7 marks a bad FAT16 cluster, stored low byte first. The loop stops five short of the
    // last cluster, so the volume has to allocate at the very end of the disk, where offsets are
    // largest.
    for (uint32_t cluster = 2; cluster <= layout.max_cluster() - usable; ++cluster)
        bad += "\xF7\xFF";
    // The 4 skips the two reserved entries, so the marks begin at cluster 2. All copies get them,
    // since FATs that differ would be something for the mount to repair.
    for (uint32_t copy = 0; copy < layout.fat_count; ++copy)
        fattest::poke(
            image, layout.offset_of(layout.fat_start() + copy * layout.sectors_per_fat) + 4, bad);

    Mounted volume(image);
    ASSERT_TRUE(volume) << volume.refusal();
    const dos::DiskFreeInfo space = volume->free_space();
    // Bad clusters still count in the total, though not as available.
    EXPECT_EQ(space.total_clusters, layout.cluster_count);
    EXPECT_EQ(space.avail_clusters, usable);
    // The size worked out from the free-space answer must not pass 2 GB. The first factor is
    // widened so that the product is computed in 64 bits.
    EXPECT_LE(uint64_t{space.total_clusters} * space.sectors_per_cluster * space.bytes_per_sector,
              2147483648ull);
    // 100000 bytes need four clusters, as three hold 98304. One of the five is then left, too
    // little for the second file of the same size.
    const std::string bytes = fattest::pattern(100000, 9);
    ASSERT_EQ(fattest::write_whole(*volume, "FAR.DAT", bytes), DosError::None);
    EXPECT_EQ(fattest::write_whole(*volume, "NOROOM.DAT", bytes), DosError::DiskFull);
    volume.unmount();
    // The write that ran out of space must not leave lost clusters behind either.
    EXPECT_TRUE(fattest::fsck_clean(image));
    EXPECT_EQ(fattest::tool_read(image, "/FAR.DAT"), bytes);
}

// Files and folders that mtools put there, long names among them: the library sees their
// short names only, reads them whole, and leaves every long name it did not touch alone.
TEST(FatVolume, ReadsWhatToolsWrite) {
    ImageFolder folder;
    const std::string image = folder.make_image("disk.img", 1440);
    const std::string big = fattest::pattern(5000, 7);
    // mtools keeps the mixed case as a long name, while the library is expected to show PROGRAMS.
    folder.make_folder(image, "/Programs");
    folder.put(image, "/README.TXT", "read me\r\n");
    folder.put(image, "/Programs/A long name.txt", big);
    folder.put(image, "/Programs/Mixed.Txt", "mixed");
    folder.put(image, "/Programs/KEEP ME.DOC", "kept");

    Mounted volume(image);
    ASSERT_TRUE(volume) << volume.refusal();
    EXPECT_TRUE(volume->check().damage.empty());
    std::vector<EntryInfo> root;
    ASSERT_EQ(volume->list("", &root), DosError::None);
    EXPECT_EQ(names_of(root), (std::vector<std::string>{"PROGRAMS", "README.TXT"}));
    std::vector<EntryInfo> programs;
    ASSERT_EQ(volume->list("PROGRAMS", &programs), DosError::None);
    // Checked before the first two entries are indexed.
    ASSERT_GE(programs.size(), 2u);
    EXPECT_EQ(programs[0].name, ".");
    EXPECT_EQ(programs[1].name, "..");
    // A long name gets a short one made of its first six usable characters and a number: "A long
    // name.txt" loses its spaces and becomes ALONGN~1.TXT. Mixed.Txt fits 8.3 and just turns into
    // capitals.
    EXPECT_EQ(sorted(names_of(programs)),
              (std::vector<std::string>{"ALONGN~1.TXT", "KEEPME~1.DOC", "MIXED.TXT"}));
    // 5000 bytes span ten clusters of 512, so the read has to follow a chain that mtools
    // allocated. The lower-case path must match as well.
    EXPECT_EQ(fattest::read_whole(*volume, "programs\\alongn~1.txt"), big);
    EXPECT_EQ(fattest::read_whole(*volume, "PROGRAMS\\MIXED.TXT"), "mixed");
    EntryInfo info;
    ASSERT_EQ(volume->stat("PROGRAMS\\ALONGN~1.TXT", &info), DosError::None);
    EXPECT_EQ(info.size, 5000u);
    EXPECT_EQ(info.attributes & dos::attr::archive, dos::attr::archive);
    EXPECT_NE(info.dos_date, 0);

    // Deleting a long-named file takes its long name with it; the others keep theirs.
    ASSERT_EQ(volume->remove_file("PROGRAMS\\ALONGN~1.TXT"), DosError::None);
    // The long name Mixed.Txt no longer fits the renamed file and has to go with the old short
    // name.
    ASSERT_EQ(volume->rename("PROGRAMS\\MIXED.TXT", "PROGRAMS\\PLAIN.TXT"), DosError::None);
    volume.unmount();
    EXPECT_TRUE(fattest::fsck_clean(image));
    // mdir shows long names, which the library's own listing does not, so it can tell whether any
    // stale ones remain.
    const fattest::ToolRun listed = fattest::run_tool("MTOOLS_SKIP_CHECK=1 mdir -i " +
                                                      fattest::shell_word(image) + " ::/Programs");
    EXPECT_EQ(listed.output.find("A long name"), std::string::npos) << listed.output;
    EXPECT_EQ(listed.output.find("Mixed.Txt"), std::string::npos) << listed.output;
    EXPECT_NE(listed.output.find("KEEP ME.DOC"), std::string::npos) << listed.output;
    EXPECT_EQ(fattest::tool_read(image, "/Programs/PLAIN.TXT"), "mixed");
}

// Attributes and stamps as the library sets them are what mtools shows.
TEST(FatVolume, AttributesAndStampsReachTheTools) {
    ImageFolder folder;
    const std::string image = folder.make_image("disk.img", 1440);
    // With the fixed clock the stamps can be compared exactly, here and in the output of mdir.
    Mounted volume(image, fattest::fixed_clock());
    ASSERT_TRUE(volume);
    ASSERT_EQ(fattest::write_whole(*volume, "SYS.COM", "x"), DosError::None);
    ASSERT_EQ(volume->make_directory("HIDDEN"), DosError::None);
    // The directory bit is passed in as a trap: a file must not become a folder this way, and the
    // stat below expects the other three bits alone.
    ASSERT_EQ(volume->set_attributes("SYS.COM", dos::attr::read_only | dos::attr::system |
                                                    dos::attr::hidden | dos::attr::directory),
              DosError::None);
    // The reverse case: the directory bit is left out here, and the folder must keep it.
    ASSERT_EQ(volume->set_attributes("HIDDEN", dos::attr::hidden), DosError::None);
    EntryInfo info;
    ASSERT_EQ(volume->stat("SYS.COM", &info), DosError::None);
    EXPECT_EQ(info.attributes, dos::attr::read_only | dos::attr::system | dos::attr::hidden);
    // Setting attributes must leave the stamp of the write as it was.
    EXPECT_EQ(info.dos_date, fattest::fixed_time().dos_date);
    EXPECT_EQ(info.dos_time, fattest::fixed_time().dos_time);
    ASSERT_EQ(volume->stat("HIDDEN", &info), DosError::None);
    EXPECT_EQ(info.attributes, dos::attr::directory | dos::attr::hidden);

    // A read-only file cannot be written, emptied or deleted, but it can be renamed.
    dos::OpenRequest write;
    write.access = dos::Access::Write;
    DosError error;
    // A failed open returns 0 and gives its cause through the last argument.
    EXPECT_EQ(volume->open("SYS.COM", write, &error), 0u);
    EXPECT_EQ(error, DosError::AccessDenied);
    // Replacing the contents by name must respect the attribute just as opening for writing does.
    EXPECT_EQ(volume->replace_file("SYS.COM", "new"), DosError::AccessDenied);
    EXPECT_EQ(volume->remove_file("SYS.COM"), DosError::AccessDenied);
    EXPECT_EQ(volume->rename("SYS.COM", "IO.SYS"), DosError::None);
    volume.unmount();

    EXPECT_TRUE(fattest::fsck_clean(image));
    const fattest::ToolRun attributes = fattest::run_tool(
        "MTOOLS_SKIP_CHECK=1 mattrib -i " + fattest::shell_word(image) + " ::/IO.SYS");
    EXPECT_NE(attributes.output.find("R"), std::string::npos) << attributes.output;
    EXPECT_NE(attributes.output.find("S"), std::string::npos) << attributes.output;
    EXPECT_NE(attributes.output.find("H"), std::string::npos) << attributes.output;
    // The file and the folder are both hidden, so mdir needs -a to list them.
    const fattest::ToolRun listed =
        fattest::run_tool("MTOOLS_SKIP_CHECK=1 mdir -a -i " + fattest::shell_word(image) + " ::/");
    // mdir shows minutes, so the 30 seconds of the fixed time are covered by the comparison with
    // stat above.
    EXPECT_NE(listed.output.find("1999-12-31  23:58"), std::string::npos) << listed.output;
}

// Free space in DOS's terms: what mdir counts free, and every file taking whole clusters.
TEST(FatVolume, FreeSpaceAsDosCountsIt) {
    ImageFolder folder;
    const std::string image = folder.make_image("disk.img", 1440);
    Mounted volume(image);
    ASSERT_TRUE(volume);
    dos::DiskFreeInfo space = volume->free_space();
    EXPECT_EQ(space.total_clusters, 2847);
    // Nothing is used on a blank image: the root lies outside the clusters.
    EXPECT_EQ(space.avail_clusters, 2847);
    EXPECT_EQ(space.sectors_per_cluster, 1);
    EXPECT_EQ(space.bytes_per_sector, 512);
    ASSERT_EQ(fattest::write_whole(*volume, "A.DAT", std::string(10000, 'a')), DosError::None);
    ASSERT_EQ(volume->make_directory("DIR"), DosError::None);
    space = volume->free_space();
    // 10000 bytes take 20 clusters of 512, as 19 hold 9728, and the new folder takes one for its
    // dot entries.
    EXPECT_EQ(space.avail_clusters, 2847 - 20 - 1);
    volume.unmount();
    const fattest::ToolRun listed =
        fattest::run_tool("MTOOLS_SKIP_CHECK=1 mdir -i " + fattest::shell_word(image) + " ::/");
    // The 2826 clusters left, times 512, make 1446912 bytes, which mdir prints in groups of three
    // digits.
    EXPECT_NE(listed.output.find("1 446 912 bytes free"), std::string::npos) << listed.output;
}

// A sub-directory grows by a cluster when its slots are used up; the root is fixed in size.
TEST(FatVolume, FoldersGrowAndTheRootFillsUp) {
    ImageFolder folder;
    const std::string image = folder.make_image("disk.img", 360); // 112 root entries
    Mounted volume(image);
    ASSERT_TRUE(volume);
    // Made first, so that the count of root slots below starts with this one.
    ASSERT_EQ(volume->make_directory("MANY"), DosError::None);
    std::vector<std::string> expected;
    // With "." and ".." the folder ends up with 102 entries. Three clusters hold 96, so the fourth
    // is needed and the folder has to grow three times.
    for (int i = 0; i < 100; ++i) { // 1 KB clusters hold 32 entries: four clusters
        const std::string name = "F" + std::to_string(i) + ".TXT";
        ASSERT_EQ(fattest::write_whole(*volume, "MANY\\" + name, name), DosError::None);
        expected.push_back(name);
    }
    // 111 folders and MANY fill the 112 root slots exactly.
    for (int i = 1; i < 112; ++i) // MANY took the first slot
        ASSERT_EQ(volume->make_directory("D" + std::to_string(i)), DosError::None) << i;
    // A full root answers AccessDenied and not DiskFull. There is still space: of 354 clusters, 4
    // hold MANY, 100 its files and 111 the folders, which leaves 139.
    EXPECT_EQ(volume->make_directory("ONEMORE"), DosError::AccessDenied);
    EXPECT_EQ(fattest::write_whole(*volume, "ONEMORE", "x"), DosError::AccessDenied);
    // Removing one folder frees one root slot, and the next write must be able to use it again.
    EXPECT_EQ(volume->remove_directory("D7"), DosError::None);
    EXPECT_EQ(fattest::write_whole(*volume, "ONEMORE", "x"), DosError::None);
    volume.unmount();
    EXPECT_TRUE(fattest::fsck_clean(image));
    // Expected names are sorted as well, because in text order F10.TXT comes before F2.TXT.
    EXPECT_EQ(sorted(fattest::tool_list(image, "/MANY")), sorted(expected));
    EXPECT_EQ(fattest::tool_read(image, "/MANY/F99.TXT"), "F99.TXT");
    EXPECT_EQ(fattest::tool_read(image, "/ONEMORE"), "x");
}

// Renames in a folder and moves between folders; a folder is renamed only where it is.
TEST(FatVolume, RenamesAndMoves) {
    ImageFolder folder;
    const std::string image = folder.make_image("disk.img", 1440);
    Mounted volume(image);
    ASSERT_TRUE(volume);
    const std::string bytes = fattest::pattern(3000, 11);
    ASSERT_EQ(volume->make_directory("FROM"), DosError::None);
    ASSERT_EQ(volume->make_directory("TO"), DosError::None);
    ASSERT_EQ(volume->make_directory("FROM\\INNER"), DosError::None);
    ASSERT_EQ(fattest::write_whole(*volume, "FROM\\FILE.DAT", bytes), DosError::None);
    ASSERT_EQ(fattest::write_whole(*volume, "FROM\\EMPTY", ""), DosError::None);
    ASSERT_EQ(fattest::write_whole(*volume, "TO\\TAKEN", "taken"), DosError::None);
    // Taken after all the setup, as the baseline for the check that renaming costs no space.
    const uint16_t free_before = volume->free_space().avail_clusters;

    struct Case {
        const char* from;
        const char* to;
        DosError result;
    };
    // The rows run in order on one volume and build on each other: FILE.DAT becomes RENAMED.DAT,
    // which the next row moves to TO, and INNER must be OUTER before its move is refused. A target
    // that exists is not overwritten, and the empty path stands for the root, which cannot be
    // renamed.
    const Case cases[] = {
        {"FROM\\FILE.DAT", "FROM\\RENAMED.DAT", DosError::None},
        {"FROM\\RENAMED.DAT", "TO\\MOVED.DAT", DosError::None},
        {"FROM\\EMPTY", "TO\\EMPTY", DosError::None},
        {"FROM\\INNER", "FROM\\OUTER", DosError::None},
        {"FROM\\OUTER", "TO\\OUTER", DosError::AccessDenied},
        {"TO\\MOVED.DAT", "TO\\TAKEN", DosError::AccessDenied},
        {"FROM\\GONE", "TO\\GONE", DosError::FileNotFound},
        {"FROM\\OUTER", "NOWHERE\\OUTER", DosError::PathNotFound},
        {"", "X", DosError::AccessDenied},
    };
    for (const Case& c : cases)
        EXPECT_EQ(volume->rename(c.from, c.to), c.result) << c.from << " -> " << c.to;
    // A move changes directory entries and leaves the data where it is. TO has five entries at the
    // end, and its single cluster has room for 16, so it does not grow.
    EXPECT_EQ(volume->free_space().avail_clusters, free_before);
    volume.unmount();
    EXPECT_TRUE(fattest::fsck_clean(image));
    EXPECT_EQ(fattest::tool_read(image, "/TO/MOVED.DAT"), bytes);
    EXPECT_EQ(fattest::tool_read(image, "/TO/EMPTY"), "");
    // The folder whose moves were refused is still in its old place, and the files that moved left
    // no entry behind.
    EXPECT_EQ(sorted(fattest::tool_list(image, "/FROM")), (std::vector<std::string>{"OUTER"}));
}

// What each service answers for paths that lead nowhere, names no DOS path holds, and entries
// of the wrong kind.
TEST(FatVolume, ErrorsAsDosGivesThem) {
    ImageFolder folder;
    const std::string image = folder.make_image("disk.img", 1440);
    Mounted volume(image);
    ASSERT_TRUE(volume);
    // DIR and FULL each hold a file, so they serve both for wrong-kind cases and for the removal
    // of a folder that is not empty.
    ASSERT_EQ(volume->make_directory("DIR"), DosError::None);
    ASSERT_EQ(fattest::write_whole(*volume, "DIR\\FILE.TXT", "text"), DosError::None);
    ASSERT_EQ(volume->make_directory("FULL"), DosError::None);
    ASSERT_EQ(fattest::write_whole(*volume, "FULL\\X", "x"), DosError::None);

    EntryInfo info;
    std::vector<EntryInfo> entries;
    std::string text;
    // Holds the answer itself and not the call: the services run while the table is being built,
    // and the loop afterwards merely compares.
    struct Case {
        const char* what;
        DosError result;
        DosError expected;
    };
    // The calls run from top to bottom, and each must fail without changing anything, since later
    // rows and the checks below use the same entries. A missing last name gives FileNotFound for
    // files. A missing folder on the way, or a name that 8.3 cannot hold such as the 12 letters of
    // LONGFILENAME, gives PathNotFound.
    const Case cases[] = {
        {"stat of a missing file", volume->stat("DIR\\NONE.TXT", &info), DosError::FileNotFound},
        {"stat through a missing folder", volume->stat("NONE\\FILE.TXT", &info),
         DosError::PathNotFound},
        {"stat through a file", volume->stat("DIR\\FILE.TXT\\X", &info), DosError::PathNotFound},
        {"a name too long for 8.3", volume->stat("DIR\\LONGFILENAME.TXT", &info),
         DosError::PathNotFound},
        {"a name with a space", volume->stat("A B", &info), DosError::PathNotFound},
        {"two dots", volume->stat("A.B.C", &info), DosError::PathNotFound},
        {"a dot entry", volume->stat("DIR\\..", &info), DosError::PathNotFound},
        {"listing a file", volume->list("DIR\\FILE.TXT", &entries), DosError::PathNotFound},
        {"making what is there", volume->make_directory("DIR"), DosError::AccessDenied},
        {"making the root", volume->make_directory(""), DosError::AccessDenied},
        {"removing a file as a folder", volume->remove_directory("DIR\\FILE.TXT"),
         DosError::AccessDenied},
        {"removing a missing folder", volume->remove_directory("NONE"), DosError::PathNotFound},
        {"removing a folder with a file", volume->remove_directory("FULL"), DosError::AccessDenied},
        {"removing the root", volume->remove_directory(""), DosError::AccessDenied},
        {"removing a folder as a file", volume->remove_file("DIR"), DosError::AccessDenied},
        {"removing a missing file", volume->remove_file("DIR\\NONE"), DosError::FileNotFound},
        {"attributes of a missing file", volume->set_attributes("NONE", 0), DosError::FileNotFound},
        {"attributes of the root", volume->set_attributes("", 0), DosError::AccessDenied},
        {"reading a folder", volume->read_file("DIR", &text), DosError::AccessDenied},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;

    DosError error;
    dos::OpenRequest request;
    // CreateNew must refuse a file that exists, and TruncateExisting below must refuse one that
    // does not.
    request.creation = dos::Creation::CreateNew;
    request.access = dos::Access::Write;
    EXPECT_EQ(volume->open("DIR\\FILE.TXT", request, &error), 0u);
    EXPECT_EQ(error, DosError::FileExists);
    request.creation = dos::Creation::TruncateExisting;
    EXPECT_EQ(volume->open("DIR\\NONE.TXT", request, &error), 0u);
    EXPECT_EQ(error, DosError::FileNotFound);
    char byte;
    // 12345 is not an open handle. Reading reports the failure as -1, so that 0 can mean the end
    // of the file.
    EXPECT_EQ(volume->read(12345, &byte, 1, &error), -1);
    EXPECT_EQ(error, DosError::InvalidHandle);
    EXPECT_EQ(volume->close(12345), DosError::InvalidHandle);

    // A file cannot be deleted while it is open; the folder of an emptied one is not empty.
    const dos::fat::FileId open = volume->open("FULL\\X", dos::OpenRequest{}, &error);
    // The id 0 stands for a failed open.
    ASSERT_NE(open, 0u);
    EXPECT_EQ(volume->remove_file("FULL\\X"), DosError::AccessDenied);
    EXPECT_EQ(volume->close(open), DosError::None);
    // The same call that was refused a moment ago succeeds once the handle is closed.
    EXPECT_EQ(volume->remove_file("FULL\\X"), DosError::None);
    // X was the last entry besides the dots, so the folder that could not be removed in the table
    // now can.
    EXPECT_EQ(volume->remove_directory("FULL"), DosError::None);
    volume.unmount();
    EXPECT_TRUE(fattest::fsck_clean(image));
}

// Handles: positions, seeking past the end (the gap reads as zeros), lengths cut and extended,
// appending, reading beyond the end.
TEST(FatVolume, HandlesReadWriteSeekAndResize) {
    ImageFolder folder;
    const std::string image = folder.make_image("disk.img", 1440);
    Mounted volume(image);
    ASSERT_TRUE(volume);
    ASSERT_EQ(fattest::write_whole(*volume, "FILE.DAT", fattest::pattern(1500, 3)), DosError::None);
    dos::OpenRequest request;
    request.access = dos::Access::ReadWrite;
    DosError error;
    const dos::fat::FileId file = volume->open("FILE.DAT", request, &error);
    ASSERT_NE(file, 0u);
    // Seeking beyond the end is allowed and returns the new position. The write that follows is
    // what extends the file, to 3003 bytes.
    EXPECT_EQ(volume->seek(file, 3000, dos::SeekOrigin::Start, &error), 3000);
    EXPECT_EQ(volume->write(file, "end", 3, &error), 3);
    EXPECT_EQ(volume->length(file, &error), 3003);
    // Negative offsets are fine from the end: 3003 - 3 is 3000, the start of "end".
    EXPECT_EQ(volume->seek(file, -3, dos::SeekOrigin::End, &error), 3000);
    char back[8] = {};
    // Eight bytes are asked for and three are left, so the read is short. The next one, at the
    // end, returns 0 and is not an error.
    EXPECT_EQ(volume->read(file, back, sizeof back, &error), 3);
    EXPECT_EQ(std::string(back, 3), "end");
    EXPECT_EQ(volume->read(file, back, sizeof back, &error), 0);
    // A position before the start of the file is refused.
    EXPECT_EQ(volume->seek(file, -1, dos::SeekOrigin::Start, &error), -1);
    EXPECT_EQ(error, DosError::InvalidParameter);
    // Cutting to 1000 and growing to 1200 must give zeros in the last 200 bytes. The old pattern
    // could still lie in the clusters, first of all in bytes 1000 to 1023 of the second one, and
    // must not come back.
    EXPECT_EQ(volume->set_length(file, 1000), DosError::None);
    EXPECT_EQ(volume->set_length(file, 1200), DosError::None);
    EXPECT_EQ(volume->close(file), DosError::None);

    request.access = dos::Access::Write;
    request.append = true;
    const dos::fat::FileId appender = volume->open("FILE.DAT", request, &error);
    ASSERT_NE(appender, 0u);
    // The seek to 0 succeeds, yet with append set the write must land at the end, at 1200. Were
    // the position obeyed, "tail" would overwrite the first four bytes.
    EXPECT_EQ(volume->seek(appender, 0, dos::SeekOrigin::Start, &error), 0);
    EXPECT_EQ(volume->write(appender, "tail", 4, &error), 4);
    // The handle was opened for writing alone, so reading through it is refused.
    EXPECT_EQ(volume->read(appender, back, 1, &error), -1);
    EXPECT_EQ(error, DosError::AccessDenied);
    EXPECT_EQ(volume->close(appender), DosError::None);
    volume.unmount();

    EXPECT_TRUE(fattest::fsck_clean(image));
    // 1000 bytes of the pattern, 200 zeros and the 4 appended ones: 1204 in all, with no trace of
    // the earlier write at 3000.
    const std::string expected =
        fattest::pattern(1500, 3).substr(0, 1000) + std::string(200, '\0') + "tail";
    EXPECT_EQ(fattest::tool_read(image, "/FILE.DAT"), expected);
}

// A full disk gives short writes with DiskFull; what was written stays whole.
TEST(FatVolume, FullDiskWritesWhatFits) {
    ImageFolder folder;
    const std::string image = folder.make_image("disk.img", 360); // 354 clusters of 1 KB
    Mounted volume(image);
    ASSERT_TRUE(volume);
    dos::OpenRequest request;
    request.access = dos::Access::Write;
    request.creation = dos::Creation::CreateNew;
    DosError error;
    const dos::fat::FileId file = volume->open("BIG.DAT", request, &error);
    ASSERT_NE(file, 0u);
    // 409600 bytes against the 362496 that 354 clusters can hold, so the write runs out of space
    // in the middle.
    const std::string bytes = fattest::pattern(400 * 1024, 5);
    // The count of bytes written and the error come together: a short write returns what fitted
    // and sets DiskFull, not -1.
    EXPECT_EQ(volume->write(file, bytes.data(), bytes.size(), &error), 354 * 1024);
    EXPECT_EQ(error, DosError::DiskFull);
    // With no cluster left and the last one full, even one byte finds no place.
    EXPECT_EQ(volume->write(file, "x", 1, &error), 0);
    EXPECT_EQ(error, DosError::DiskFull);
    EXPECT_EQ(volume->free_space().avail_clusters, 0);
    EXPECT_EQ(volume->close(file), DosError::None);
    // A new folder needs a cluster of its own. Making one on a full disk answers AccessDenied,
    // while writing files answers DiskFull.
    EXPECT_EQ(volume->make_directory("NOROOM"), DosError::AccessDenied);
    EXPECT_EQ(volume->replace_file("SMALL", "small"), DosError::DiskFull);
    EntryInfo info;
    // The failed replacement must not leave an empty or partial SMALL behind.
    EXPECT_EQ(volume->stat("SMALL", &info), DosError::FileNotFound);
    volume.unmount();
    EXPECT_TRUE(fattest::fsck_clean(image));
    // The file must hold exactly the part reported as written, with its size and chain in
    // agreement for fsck.
    EXPECT_EQ(fattest::tool_read(image, "/BIG.DAT"), bytes.substr(0, 354 * 1024));
}

} // namespace
