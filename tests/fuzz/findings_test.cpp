// What fuzzing found, each case kept as the smallest fault that showed it.
#include "dos/fat/fat_volume.h"
#include "dos/fat/formatter.h"
#include "dos/host_access.h"
#include "support/machine_fixture.h"

#include <cstring>
#include <sys/mman.h>

namespace {

using dos::Confinement;
using dos::DosError;

class HostPathOfALink : public test_support::BareMachineFixture,
                        public ::testing::WithParamInterface<Confinement> {
  protected:
    void SetUp() override {
        if (GetParam() == Confinement::Openat2 && !dos::HostAccess::kernel_has_openat2())
            GTEST_SKIP() << "this kernel has no openat2";
        BareMachineFixture::SetUp();
        put("OUTSIDE/SECRET.TXT", "secret");
        put("C/DATA/FILE.TXT", "inside");
        std::filesystem::create_directory_symlink(host("OUTSIDE"), host("C/DIRLINK"));
        std::filesystem::create_symlink(host("OUTSIDE/SECRET.TXT"), host("C/DATA/FILELINK.TXT"));
    }
};

// A link named by the last component once gave its own host path, which leads outside.
TEST_P(HostPathOfALink, IsRefusedLikeTheLinkItself) {
    dos::FileSystemOptions options;
    options.confinement = GetParam();
    auto& fs = boot("C=fixed\n", "6.22", options);
    struct Case {
        const char* path;
        bool answered;
    } cases[] = {
        {"C:\\DIRLINK", false},
        {"C:\\DATA\\..\\dirlink", false},
        {"C:\\DATA\\FILELINK.TXT", false},
        {"C:\\DATA\\FILE.TXT", true},
        {"C:\\DATA", true},
        {"C:\\DATA\\NEW.TXT", true},
    };
    for (const Case& c : cases) {
        DosError error = DosError::None;
        const auto answer = fs.host_path(c.path, &error);
        EXPECT_EQ(answer.has_value(), c.answered) << c.path;
        if (!c.answered) {
            EXPECT_EQ(error, DosError::AccessDenied) << c.path;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Openers, HostPathOfALink,
                         ::testing::Values(Confinement::Openat2, Confinement::ComponentWalk));

// A FAT entry whose stored name holds a dot or a blank inside once appeared in listings under
// a name that, typed back, named another entry ("AB.C" with no extension, read as AB + C).
TEST(FatEntryNames, OnlyNamesAPathReachesAreListed) {
    const int fd = ::memfd_create("fat-names", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::string reason;
    ASSERT_TRUE(dos::fat::format_image(fd, dos::fat::FormatRequest{}, &reason)) << reason;
    const uint64_t root = 19 * 512; // the 1.44 MB floppy's root directory
    const char* stored[] = {"AB.C       ", "A B     TXT", "PLAIN   TXT", "lower   txt"};
    for (size_t i = 0; i < std::size(stored); ++i) {
        char entry[32] = {};
        std::memcpy(entry, stored[i], 11);
        entry[11] = 0x20;
        ASSERT_EQ(::pwrite(fd, entry, sizeof entry, static_cast<off_t>(root + 32 * i)), 32);
    }
    {
        auto volume = dos::fat::Volume::mount(fd, {}, &reason);
        ASSERT_TRUE(volume) << reason;
        std::vector<dos::EntryInfo> entries;
        ASSERT_EQ(volume->list("", &entries), DosError::None);
        std::vector<std::string> names;
        for (const dos::EntryInfo& entry : entries) {
            names.push_back(entry.name);
            dos::EntryInfo again;
            EXPECT_EQ(volume->stat(entry.name, &again), DosError::None) << entry.name;
        }
        EXPECT_EQ(names, (std::vector<std::string>{"PLAIN.TXT", "lower.txt"}));
        dos::EntryInfo info;
        EXPECT_EQ(volume->stat("AB.C", &info), DosError::FileNotFound);
    }
    ::close(fd);
}

} // namespace
