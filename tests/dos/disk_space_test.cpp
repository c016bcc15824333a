// Free space: a drive's capacity in FAT clusters, the count kept up to date by writes and
// deletions, short writes on a full disk, the host's figures where no capacity is set.
#include "support/machine_fixture.h"

#include "dos/drive_space.h"
#include "win16/dos.h"

namespace {

using dos::DosError;
using test_support::BareMachineFixture;

class DiskSpace : public BareMachineFixture {};

uint32_t free_bytes(unsigned drive) {
    dos::diskfree_t info{};
    EXPECT_EQ(dos::getdiskfree(drive, &info), 0u) << "drive " << drive;
    return uint32_t{info.avail_clusters} * info.sectors_per_cluster * info.bytes_per_sector;
}

TEST_F(DiskSpace, GeometryFollowsTheCapacity) {
    struct Case {
        uint64_t bytes;
        uint32_t sectors_per_cluster;
        uint32_t clusters;
    };
    const Case cases[] = {
        {1457664, 1, 2847}, // a 1.44 MB floppy
        {2000000, 1, 3906},
        {33554432, 2, 32768}, // 32 MB: too many clusters of one sector
        {100000000, 4, 48828},
        {2147483648ull, 64, 65524}, // 2 GB and more: clamped as FAT16 is
        {50000000000ull, 64, 65524},
    };
    for (const auto& c : cases) {
        auto g = dos::geometry_for(c.bytes);
        EXPECT_EQ(g.sectors_per_cluster, c.sectors_per_cluster) << c.bytes;
        EXPECT_EQ(g.total_clusters, c.clusters) << c.bytes;
        EXPECT_EQ(g.bytes_per_sector, 512u);
        EXPECT_LE(g.cluster_bytes() * g.total_clusters, 2147483648ull) << c.bytes;
    }
}

TEST_F(DiskSpace, WritesAndDeletesChangeTheFreeSpace) {
    put("A/OLD.DAT", std::string(1000, 'x')); // two clusters, counted when first asked
    folder("A/DIR");                          // one cluster
    boot();
    dos::diskfree_t info{};
    ASSERT_EQ(dos::getdiskfree(1, &info), 0u);
    EXPECT_EQ(info.total_clusters, 2847);
    EXPECT_EQ(info.sectors_per_cluster, 1);
    EXPECT_EQ(info.bytes_per_sector, 512);
    EXPECT_EQ(info.avail_clusters, 2847 - 3);

    int handle = dos::open("A:\\NEW.DAT", dos::OPEN_WRITE | dos::OPEN_CREATE | dos::OPEN_BINARY);
    ASSERT_GE(handle, 0);
    std::string block(10000, 'y');
    EXPECT_EQ(dos::write(handle, block.data(), 10000), 10000);
    EXPECT_EQ(dos::close(handle), 0);
    EXPECT_EQ(free_bytes(1), (2847u - 3 - 20) * 512); // 10000 bytes take 20 clusters
    ASSERT_EQ(dos::unlink("A:\\OLD.DAT"), 0);
    ASSERT_EQ(dos::rmdir("A:\\DIR"), 0);
    EXPECT_EQ(free_bytes(1), (2847u - 20) * 512);
    ASSERT_EQ(m_fs->replace_file("A:\\NEW.DAT", "small"), 0);
    EXPECT_EQ(free_bytes(1), (2847u - 1) * 512);
    EXPECT_EQ(free_bytes(0), free_bytes(3)); // 0 is the current drive, C:
}

// A write that does not fit writes what fits, as on a full disk; then nothing more goes.
TEST_F(DiskSpace, FullFloppyGivesShortWrites) {
    boot("A=floppy 20480\nC=fixed\n"); // 40 clusters of 512 bytes
    int handle = dos::open("A:\\BIG.DAT", dos::OPEN_WRITE | dos::OPEN_CREATE | dos::OPEN_BINARY);
    ASSERT_GE(handle, 0);
    std::string block(15000, 'z');
    EXPECT_EQ(dos::write(handle, block.data(), 15000), 15000);
    EXPECT_EQ(dos::write(handle, block.data(), 15000), 20480 - 15000);
    EXPECT_EQ(dos::last_error(), dos::ERR_NOSPC);
    EXPECT_EQ(dos::write(handle, block.data(), 100), 0);
    EXPECT_EQ(free_bytes(1), 0u);
    // Rewriting what is there already needs no new space.
    EXPECT_EQ(dos::lseek(handle, 0, dos::SEEK_FROM_START), 0);
    EXPECT_EQ(dos::write(handle, block.data(), 10000), 10000);
    EXPECT_EQ(dos::close(handle), 0);
    EXPECT_EQ(std::filesystem::file_size(host("A/BIG.DAT")), 20480u);

    // Nothing else fits: a directory, a whole-file write (which leaves no temporary behind).
    EXPECT_EQ(dos::mkdir("A:\\SAVE"), -1);
    EXPECT_EQ(dos::last_error(), dos::ERR_ACCES);
    EXPECT_EQ(m_fs->replace_file("A:\\QLX4.INI", "[Settings]\r\n"),
              dos::to_int(DosError::DiskFull));
    EXPECT_EQ(listing("A"), std::vector<std::string>{"BIG.DAT"});
    dos::FILE* stream = dos::fopen("A:\\LOG.TXT", "w");
    ASSERT_NE(stream, nullptr); // an empty file takes no cluster
    EXPECT_EQ(dos::fputs("line\n", stream), dos::END_OF_FILE);
    EXPECT_TRUE(dos::ferror(stream));
    EXPECT_EQ(dos::fclose(stream), 0);
    ASSERT_EQ(dos::unlink("A:\\BIG.DAT"), 0);
    EXPECT_EQ(free_bytes(1), 20480u);
}

// Emptying a file frees its space at once, although its old contents stay on the host until
// the new ones are in place; a crash's leftovers take none.
TEST_F(DiskSpace, AnEmptiedFileCanBeWrittenAgainOnAFullDisk) {
    put("A/BIG.DAT", std::string(20480, 'o'));
    put("A/:replace-1-1", std::string(5000, 'l'));
    boot("A=floppy 20480\nC=fixed\n");
    int handle = dos::open("A:\\BIG.DAT", dos::OPEN_WRITE | dos::OPEN_CREATE | dos::OPEN_TRUNCATE |
                                              dos::OPEN_BINARY);
    ASSERT_GE(handle, 0);
    std::string block(20480, 'n');
    EXPECT_EQ(dos::write(handle, block.data(), 20480), 20480);
    EXPECT_EQ(dos::close(handle), 0);
    EXPECT_TRUE(get("A/BIG.DAT") == block);
    EXPECT_EQ(free_bytes(1), 0u);
}

TEST_F(DiskSpace, HostFiguresWithoutACapacity) {
    boot("C=fixed\nD=cdrom\n");
    dos::diskfree_t info{};
    ASSERT_EQ(dos::getdiskfree(3, &info), 0u);
    uint64_t total =
        uint64_t{info.total_clusters} * info.sectors_per_cluster * info.bytes_per_sector;
    EXPECT_GT(total, 0u);
    EXPECT_LE(total, 2147483648ull);
    EXPECT_LE(info.avail_clusters, info.total_clusters);
    EXPECT_EQ(info.bytes_per_sector, 512);
    // A CD has no room for anything.
    ASSERT_EQ(dos::getdiskfree(4, &info), 0u);
    EXPECT_EQ(info.avail_clusters, 0);
}

TEST_F(DiskSpace, DrivesThatCannotBeAsked) {
    boot("A=floppy absent\nC=fixed\n");
    dos::diskfree_t info{};
    EXPECT_EQ(dos::getdiskfree(1, &info), 21u); // no disk in the drive
    EXPECT_EQ(dos::getdiskfree(2, &info), 15u); // no drive B:
    EXPECT_EQ(dos::getdiskfree(5, &info), 15u);
    EXPECT_EQ(dos::getdiskfree(27, &info), 15u);
}

} // namespace
