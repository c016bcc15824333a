// The mount-time check repairs what a crash can leave: lost clusters, chains longer than
// their file, FAT copies that differ. fsck.fat finds each before the mount and none after.
#include "fat_tools.h"
#include "image_poker.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using dos::DosError;
using fattest::ImageFolder;
using fattest::ImagePoker;
using fattest::Mounted;

// Each case starts from the same healthy image, damages it by hand and states what the next
// writable mount must count as repaired. The clusters used by the damage lie outside the 2 to 5
// that DIR and FILE.DAT occupy.
TEST(MountCheck, RepairsWhatACrashLeaves) {
    struct Case {
        const char* what;
        std::function<void(ImagePoker&)> leave;
        uint32_t lost;
        uint32_t trimmed;
        // Counted in FAT sectors, not in entries.
        uint32_t copied;
    };
    // A cluster is lost when no directory entry leads to it. In the second case cluster 100 points
    // at 3, but 3 still belongs to FILE.DAT, so one cluster is freed and not four.
    const Case cases[] = {
        {"a lost chain",
         [](ImagePoker& p) {
             p.set_fat(100, 101);
             p.set_fat(101, 102);
             p.set_fat(102, 0xFFF);
         },
         3, 0, 0},
        {"a lost cluster that points into a file", [](ImagePoker& p) { p.set_fat(100, 3); }, 1, 0,
         0},
        {"a lost cluster in the first FAT only",
         [](ImagePoker& p) { p.set_fat(200, 0xFFF, ImagePoker::Copies::First); }, 1, 0, 0},
        {"a second FAT behind the first",
         [](ImagePoker& p) {
             // Both copies are set and the first is then cleared, which leaves the mark in the
             // second alone. The first FAT wins, so nothing is lost; entry 300 lies at bytes 450
             // and 451, within one sector, so one sector is copied.
             p.set_fat(300, 0xFFF);
             p.set_fat(300, 0, ImagePoker::Copies::First);
         },
         0, 0, 1},
        {"a chain longer than its file",
         [](ImagePoker& p) {
             // The chain becomes 3, 4, 5, 7, though 1500 bytes need three clusters of 512. It is
             // cut after 5, and the freed 7 counts as lost too, hence one of each.
             p.set_fat(5, 7);
             p.set_fat(7, 0xFFF);
         },
         1, 1, 0},
        {"an empty file with a cluster",
         [](ImagePoker& p) {
             // DIR and FILE.DAT hold root slots 0 and 1, so slot 2 is free. A size of 0 needs no
             // cluster, so the whole chain goes.
             p.put_entry(p.root_slot(2), "EMPTY      ", 0x20, 10, 0);
             p.set_fat(10, 0xFFF);
         },
         1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageFolder folder;
        const std::string image = folder.make_image("disk.img", 1440);
        const std::string bytes = fattest::pattern(1500, 3);
        {
            Mounted volume(image);
            ASSERT_TRUE(volume);
            ASSERT_EQ(volume->make_directory("DIR"), DosError::None); // cluster 2
            ASSERT_EQ(fattest::write_whole(*volume, "FILE.DAT", bytes), DosError::None); // 3-5
        }
        ImagePoker poker(image);
        c.leave(poker);
        // Shows that the damage is real to an independent checker; without this a case that
        // changed nothing useful could go unnoticed.
        EXPECT_NE(fattest::fsck(image).status, 0) << "fsck.fat finds nothing to repair";
        {
            // This mount does the repairs. They must not count as damage or turn the volume read
            // only.
            Mounted volume(image);
            ASSERT_TRUE(volume);
            EXPECT_FALSE(volume->read_only());
            EXPECT_TRUE(volume->check().damage.empty());
            EXPECT_EQ(volume->check().lost_clusters_freed, c.lost);
            EXPECT_EQ(volume->check().chains_trimmed, c.trimmed);
            EXPECT_EQ(volume->check().fat_sectors_copied, c.copied);
            // DIR takes one cluster and FILE.DAT three. The number is the same for all cases
            // because every extra cluster is given back.
            EXPECT_EQ(volume->free_space().avail_clusters, 2847 - 4);
        }
        EXPECT_TRUE(fattest::fsck_clean(image));
        EXPECT_EQ(fattest::tool_read(image, "/FILE.DAT"), bytes);
    }
}

// Mounted read only, a volume is never written, repairs included.
TEST(MountCheck, ReadOnlyRepairsNothing) {
    ImageFolder folder;
    const std::string image = folder.make_image("disk.img", 1440);
    ImagePoker poker(image);
    poker.set_fat(100, 0xFFF);
    // Taken after the damage, so the comparison at the end covers the lost cluster as well.
    const std::string before = fattest::host_bytes(image);
    {
        Mounted volume(image, fattest::read_only_mount());
        ASSERT_TRUE(volume);
        EXPECT_TRUE(volume->read_only());
        EXPECT_EQ(volume->check().lost_clusters_freed, 0u);
        EXPECT_EQ(volume->make_directory("NEW"), DosError::AccessDenied);
    }
    // Compared after the volume is closed, so a write made while unmounting would show too.
    EXPECT_EQ(fattest::host_bytes(image), before);
}

} // namespace
