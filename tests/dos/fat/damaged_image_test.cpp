// Images with damage no crash of ours leaves: chains that loop or break, clusters in two
// chains, folders inside themselves, files larger than their chains, impossible boot sectors.
// Each is refused or mounted read only and read as far as it is sound, and never changed.
#include "fat_tools.h"
#include "image_poker.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using dos::DosError;
using fattest::ImageFolder;
using fattest::ImagePoker;
using fattest::Mounted;

// A floppy laid out by the library itself, so its clusters are known: DIR at cluster 2,
// FILE.DAT (1500 bytes) at 3 to 5, DIR\IN.TXT (100 bytes) at 6.
class SmallImage : public ::testing::Test {
  protected:
    // The tests below also call this directly, once for each case, to go back to a sound image;
    // make_image removes the old one first.
    void SetUp() override {
        m_image = m_folder.make_image("disk.img", 1440);
        {
            Mounted volume(m_image);
            ASSERT_TRUE(volume);
            // The order of these three calls fixes the cluster numbers. With clusters of 512 bytes
            // the folder takes one, the 1500 bytes take three and the 100 bytes take one.
            ASSERT_EQ(volume->make_directory("DIR"), DosError::None);
            ASSERT_EQ(fattest::write_whole(*volume, "FILE.DAT", m_file), DosError::None);
            ASSERT_EQ(fattest::write_whole(*volume, "DIR\\IN.TXT", m_inner), DosError::None);
        }
        ImagePoker poker(m_image);
        // Checks the layout that the cases rely on, so that a change in how clusters are handed
        // out fails here and not as a puzzling case. 0xFFF ends a FAT12 chain.
        ASSERT_EQ(poker.fat(2), 0xFFFu);
        ASSERT_EQ(poker.fat(3), 4u);
        ASSERT_EQ(poker.fat(5), 0xFFFu);
        ASSERT_EQ(poker.fat(6), 0xFFFu);
    }

    ImageFolder m_folder;
    std::string m_image;
    // The contents have different seeds, so a read that strays into the other file's clusters
    // shows.
    const std::string m_file = fattest::pattern(1500, 1);
    const std::string m_inner = fattest::pattern(100, 2);
};

// Lists every folder and reads every file it can reach, a few folders deep (a folder inside
// itself has no end); none of it may hang, and no read may pass a file's size.
void read_everything(dos::fat::Volume& volume, const std::string& folder, int depth) {
    std::vector<dos::EntryInfo> entries;
    // The root is depth 0, so folders are listed down to depth 4 and the walk through a folder
    // inside itself ends there.
    if (depth > 4 || volume.list(folder, &entries) != DosError::None)
        return;
    for (const dos::EntryInfo& entry : entries) {
        // Following these would lead back to this folder or to its parent.
        if (entry.name == "." || entry.name == "..")
            continue;
        // The root is the empty string, and its entries get no leading backslash.
        const std::string path = folder.empty() ? entry.name : folder + "\\" + entry.name;
        if (entry.attributes & dos::attr::directory) {
            read_everything(volume, path, depth + 1);
            continue;
        }
        std::string bytes;
        if (volume.read_file(path, &bytes) == DosError::None) {
            // A damaged file may give fewer bytes than its entry says, but never more; a refused
            // read is accepted as well.
            EXPECT_LE(bytes.size(), entry.size) << path;
        }
    }
}

TEST_F(SmallImage, DamageLeavesTheVolumeReadOnly) {
    using fattest::ImagePoker;
    // One kind of damage, a part of the message it must be reported with, and a file to read
    // afterwards.
    struct Case {
        const char* what;
        std::function<void(ImagePoker&)> damage;
        const char* reported;
        const char* file;
        std::string readable; // what still reads of file
    };
    const std::string file = m_file;
    const std::string inner = m_inner;
    // Clusters hold 512 bytes. A loop set at cluster 5 comes after all 1500 bytes, so the whole
    // file reads; damage at cluster 4 leaves clusters 3 and 4, or 1024 bytes. With its size set to
    // 100000 the file reads to the end of its chain, 1536 bytes, the last 36 of them zero. IN.TXT
    // pointed at cluster 4 shows FILE.DAT from byte 512. Root slot 1 is FILE.DAT; in DIR, slot 2
    // is IN.TXT and slot 3 is free.
    const Case cases[] = {
        {"a chain that loops after the file's end", [](ImagePoker& p) { p.set_fat(5, 3); },
         "a loop", "FILE.DAT", file},
        {"a chain that loops inside the file", [](ImagePoker& p) { p.set_fat(4, 3); }, "a loop",
         "FILE.DAT", file.substr(0, 1024)},
        {"a chain into a free cluster", [](ImagePoker& p) { p.set_fat(4, 0); }, "broken",
         "FILE.DAT", file.substr(0, 1024)},
        {"a chain out of the volume", [](ImagePoker& p) { p.set_fat(4, 4000); }, "broken",
         "FILE.DAT", file.substr(0, 1024)},
        {"a bad cluster in a chain", [](ImagePoker& p) { p.set_fat(4, 0xFF7); }, "broken",
         "FILE.DAT", file.substr(0, 1024)},
        {"a file larger than its chain", [](ImagePoker& p) { p.set_size(p.root_slot(1), 100000); },
         "shorter", "FILE.DAT", file + std::string(36, '\0')},
        {"a file with no cluster for its bytes",
         [](ImagePoker& p) { p.set_first_cluster(p.root_slot(1), 0); }, "without a valid cluster",
         "FILE.DAT", ""},
        {"two files on one chain",
         [](ImagePoker& p) { p.set_first_cluster(p.cluster_slot(2, 2), 4); }, "another chain",
         "DIR\\IN.TXT", file.substr(512, 100)},
        {"a folder inside itself",
         [](ImagePoker& p) { p.put_entry(p.cluster_slot(2, 3), "LOOP       ", 0x10, 2, 0); },
         "inside itself", "DIR\\IN.TXT", inner},
        {"a folder at the root's place",
         [](ImagePoker& p) { p.put_entry(p.cluster_slot(2, 3), "ROOT       ", 0x10, 0, 0); },
         "a folder without a valid cluster", "DIR\\IN.TXT", inner},
        {"a folder whose chain loops", [](ImagePoker& p) { p.set_fat(2, 2); }, "broken or loops",
         "DIR\\IN.TXT", inner},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An ASSERT inside SetUp leaves only SetUp, so the wrapper is needed to stop the test as
        // well.
        ASSERT_NO_FATAL_FAILURE(SetUp());
        ImagePoker poker(m_image);
        c.damage(poker);
        // Taken after the damage and before the mount, so that it holds exactly what the volume
        // was given.
        const std::string before = fattest::host_bytes(m_image);
        {
            Mounted volume(m_image);
            ASSERT_TRUE(volume) << volume.refusal();
            EXPECT_TRUE(volume->read_only());
            ASSERT_FALSE(volume->check().damage.empty());
            // Only the first finding is compared, so each damage has to be reported first by its
            // own message, not by one that follows from it.
            EXPECT_NE(volume->check().damage[0].find(c.reported), std::string::npos)
                << volume->check().damage[0];
            std::string bytes;
            // A file cut short by damage is still read without an error; only its length tells.
            ASSERT_EQ(volume->read_file(c.file, &bytes), DosError::None);
            EXPECT_EQ(bytes, c.readable);
            read_everything(*volume, "", 0);

            // Each service that changes something must be refused. open has no error code as its
            // result, so it answers 0 for the file and gives the reason through error.
            dos::OpenRequest write;
            write.access = dos::Access::Write;
            DosError error;
            EXPECT_EQ(volume->make_directory("NEW"), DosError::AccessDenied);
            EXPECT_EQ(volume->replace_file("NEW.TXT", "x"), DosError::AccessDenied);
            EXPECT_EQ(volume->remove_file("FILE.DAT"), DosError::AccessDenied);
            EXPECT_EQ(volume->rename("FILE.DAT", "OTHER.DAT"), DosError::AccessDenied);
            EXPECT_EQ(volume->set_attributes("FILE.DAT", 0), DosError::AccessDenied);
            EXPECT_EQ(volume->open("FILE.DAT", write, &error), 0u);
            EXPECT_EQ(error, DosError::AccessDenied);
        }
        // Compared after the inner block, so that unmounting is covered too.
        EXPECT_EQ(fattest::host_bytes(m_image), before) << "a damaged image was changed";
    }
}

// Boot sectors that no DOS volume has are refused, with the reason.
TEST_F(SmallImage, ImpossibleBootSectorsAreRefused) {
    // The bytes are written over the sound image at the offset, and reason is a part of the
    // refusal that must come back.
    struct Case {
        const char* what;
        uint64_t offset;
        std::string bytes;
        const char* reason;
    };
    // Numbers are stored low byte first: BC 02 is 700, 60 EA is 60000 sectors where the image has
    // 2880, and 14 00 is 20 sectors. 128 sectors of 512 bytes make the 64 KB cluster. Values with
    // a zero byte are built with an explicit length, since a plain literal would end at the zero
    // and write too little.
    const Case cases[] = {
        {"700 bytes per sector", 11, std::string("\xBC\x02", 2), "bytes per sector 700"},
        {"no bytes per sector", 11, std::string("\0\0", 2), "bytes per sector 0"},
        {"no sectors per cluster", 13, std::string("\0", 1), "sectors per cluster 0"},
        {"three sectors per cluster", 13, "\x03", "a power of two"},
        {"64 KB clusters", 13, "\x80", "at most 32768"},
        {"no reserved sector", 14, std::string("\0\0", 2), "no reserved sector"},
        {"no FAT", 16, std::string("\0", 1), "0 FATs"},
        {"no root directory", 17, std::string("\0\0", 2), "no root directory"},
        {"more sectors than the image", 19, std::string("\x60\xEA", 2), "do not fit"},
        {"no sectors at all", 19, std::string("\0\0", 2), "no sectors"},
        {"no room for data", 19, std::string("\x14\0", 2), "no room for data"},
        {"a FAT too small", 22, std::string("\x01\0", 2), "too small"},
        {"a FAT32 parameter block", 22, std::string("\0\0", 2), "FAT32"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(SetUp());
        fattest::poke(m_image, c.offset, c.bytes);
        Mounted volume(m_image);
        EXPECT_FALSE(volume);
        EXPECT_NE(volume.refusal().find(c.reason), std::string::npos) << volume.refusal();
    }

    // An image cut short of what its boot sector says, or of a boot sector.
    ASSERT_NO_FATAL_FAILURE(SetUp());
    // 1 MB is 2048 sectors, while the boot sector still says 2880.
    ASSERT_EQ(::truncate(m_image.c_str(), 1024 * 1024), 0);
    Mounted shortened(m_image);
    EXPECT_FALSE(shortened);
    EXPECT_NE(shortened.refusal().find("do not fit"), std::string::npos) << shortened.refusal();
    // 300 bytes do not even hold one sector of 512.
    ASSERT_EQ(::truncate(m_image.c_str(), 300), 0);
    Mounted tiny(m_image);
    EXPECT_FALSE(tiny);
    EXPECT_NE(tiny.refusal().find("shorter than a boot sector"), std::string::npos);
}

} // namespace
