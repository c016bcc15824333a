// What fuzzing found, each case kept as the smallest fault that showed it.
#include "dos/host_access.h"
#include "support/machine_fixture.h"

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

} // namespace
