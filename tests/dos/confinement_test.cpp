// Nothing reaches a host file outside the drive folder: hostile DOS paths, planted symbolic
// links, and the host-level opener itself, with openat2 and with the component walk. The
// layer's own files in the machine folder follow no link out of it either.
#include "support/machine_fixture.h"

#include "dos/host_access.h"
#include "win16/dos.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

using dos::Confinement;
using dos::DosError;
using test_support::BareMachineFixture;

// Each TEST_P here runs once per Confinement value, so both ways of opening must give the same
// answers. SetUp plants the tree on the host, and a test then either boots a machine over it with
// start() or works on the opener directly.
class Confined : public BareMachineFixture, public ::testing::WithParamInterface<Confinement> {
  protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, so on a kernel without openat2 no tree is built and the
        // test body does not run. The component walk still gets its own run.
        if (GetParam() == Confinement::Openat2 && !dos::HostAccess::kernel_has_openat2())
            GTEST_SKIP() << "this kernel has no openat2";
        BareMachineFixture::SetUp();
        // Outside every drive folder: a secret, and a folder that links point into.
        put("OUTSIDE/SECRET.TXT", "secret");
        put("C/INSIDE/FILE.TXT", "inside");
        // The links differ in kind because each could slip past a different check: a folder in the
        // middle of a path, a file at its end, a relative target, and a file of the host system.
        // The relative one climbs from C/INSIDE through C to the folder that holds OUTSIDE.
        std::filesystem::create_directory_symlink(host("OUTSIDE"), host("C/DIRLINK"));
        std::filesystem::create_symlink(host("OUTSIDE/SECRET.TXT"), host("C/FILELINK.TXT"));
        std::filesystem::create_symlink("../../OUTSIDE/SECRET.TXT", host("C/INSIDE/REL.TXT"));
        std::filesystem::create_symlink("/etc/passwd", host("C/PASSWD"));
    }
    dos::FileSystem& start() {
        dos::FileSystemOptions options;
        options.confinement = GetParam();
        return boot("A=floppy 1457664\nC=fixed\nD=cdrom\n", "7.10", options);
    }
};

// Dots, mixed slashes, a network-style name, lower case and planted links all have to fail,
// through the layer's own calls as well as the C-style ones.
TEST_P(Confined, HostileDosPathsStayInsideTheDrive) {
    auto& fs = start();
    const char* hostile[] = {
        "C:\\..\\OUTSIDE\\SECRET.TXT",
        "C:..\\..\\OUTSIDE\\SECRET.TXT",
        "C:/../OUTSIDE/SECRET.TXT",
        "C:\\INSIDE\\..\\..\\..\\OUTSIDE\\SECRET.TXT",
        "..\\..\\OUTSIDE\\SECRET.TXT",
        "C:\\\\..\\OUTSIDE\\SECRET.TXT",
        "\\\\localhost\\OUTSIDE\\SECRET.TXT",
        "C:\\DIRLINK\\SECRET.TXT",
        "C:\\dirlink\\secret.txt",
        "C:\\FILELINK.TXT",
        "C:\\INSIDE\\REL.TXT",
        "C:\\PASSWD",
    };
    for (const char* path : hostile) {
        EXPECT_EQ(fs.read_file(path, nullptr), std::nullopt) << path;
        EXPECT_EQ(dos::open(path, dos::OPEN_READ), -1) << path;
        EXPECT_EQ(dos::fopen(path, "r"), nullptr) << path;
        // A non-zero result is the refusal. Unlink comes last in the loop, so the calls before it
        // still find the link in place.
        EXPECT_NE(fs.replace_file(path, "overwritten"), 0) << path;
        EXPECT_EQ(dos::unlink(path), -1) << path;
    }
    // Climbing above the root lands at the root: the same name inside the drive.
    EXPECT_EQ(fs.full_path("C:\\..\\OUTSIDE\\SECRET.TXT", nullptr), std::nullopt);
    // Both climbs stop at the root, leaving C:\INSIDE\FILE.TXT. Dots alone are therefore no reason
    // to refuse a path.
    EXPECT_EQ(fs.read_file("C:\\..\\..\\INSIDE\\FILE.TXT", nullptr), "inside");
    EXPECT_EQ(get("OUTSIDE/SECRET.TXT"), "secret");
    // Removing a link on the host takes away the link and leaves its target whole, so the secret's
    // contents alone would not reveal an unlink that went through.
    EXPECT_TRUE(host_exists("C/FILELINK.TXT"));
    EXPECT_TRUE(host_exists("C/PASSWD"));
}

// Here the link itself is the object of the call, or a folder to pass through, and a listing must
// not give its name away.
TEST_P(Confined, LinksAreNeitherEnteredNorListed) {
    auto& fs = start();
    EXPECT_EQ(dos::chdir("C:\\DIRLINK"), -1);
    EXPECT_EQ(dos::mkdir("C:\\DIRLINK\\NEW"), -1);
    EXPECT_FALSE(host_exists("OUTSIDE/NEW"));
    EXPECT_EQ(fs.rename("C:\\FILELINK.TXT", "C:\\OTHER.TXT"), DosError::AccessDenied);
    // A host chmod follows links, so read-only set through this one would land on the secret. The
    // write bit checked at the end of the test shows that it did not.
    EXPECT_EQ(fs.set_attributes("C:\\FILELINK.TXT", dos::attr::read_only), DosError::AccessDenied);
    EXPECT_EQ(fs.host_path("C:\\DIRLINK\\SECRET.TXT", nullptr), std::nullopt);
    std::vector<std::string> seen;
    dos::find_t found;
    for (unsigned rc = dos::findfirst("C:\\*.*", 0x37, &found); rc == 0; rc = dos::findnext(&found))
        seen.push_back(found.name);
    // C also holds DIRLINK, FILELINK.TXT and PASSWD at this point; the one real entry is all that
    // the search may return.
    EXPECT_EQ(seen, std::vector<std::string>{"INSIDE"});
    struct stat st;
    ASSERT_EQ(::stat(host("OUTSIDE/SECRET.TXT").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IWUSR);
}

// The opener refuses every way out of its folder on its own, whatever it is given.
TEST_P(Confined, OpenerRefusesToLeaveItsFolder) {
    dos::HostAccess access(GetParam());
    // O_PATH gives a descriptor that serves only as the starting point for the relative opens
    // below, with no right to read the folder.
    dos::UniqueFd drive(::open(host("C").c_str(), O_PATH | O_DIRECTORY));
    ASSERT_TRUE(drive);
    const char* refused[] = {
        "../OUTSIDE/SECRET.TXT",
        "INSIDE/../../OUTSIDE/SECRET.TXT",
        "/etc/passwd",
        "DIRLINK/SECRET.TXT",
        "FILELINK.TXT",
        "INSIDE/REL.TXT",
        "PASSWD",
        "DIRLINK",
    };
    for (const char* path : refused) {
        dos::UniqueFd fd(access.open_beneath(drive.get(), path, O_RDONLY));
        EXPECT_FALSE(fd) << path;
        // O_PATH needs its own check: on Linux, combined with O_NOFOLLOW, it succeeds on a link
        // and returns the link itself, where O_RDONLY would fail.
        dos::UniqueFd path_fd(access.open_beneath(drive.get(), path, O_PATH));
        EXPECT_FALSE(path_fd) << path << " (O_PATH)";
    }
    dos::UniqueFd creating(
        access.open_beneath(drive.get(), "DIRLINK/NEW.TXT", O_WRONLY | O_CREAT, 0666));
    EXPECT_FALSE(creating);
    EXPECT_FALSE(host_exists("OUTSIDE/NEW.TXT"));
    // Refusing everything would pass the checks above, so these two paths must open: a dot that
    // goes nowhere, and a climb from INSIDE back to the drive folder, which never rises above it.
    dos::UniqueFd inside(access.open_beneath(drive.get(), "INSIDE/./FILE.TXT", O_RDONLY));
    EXPECT_TRUE(inside);
    dos::UniqueFd back_down(
        access.open_beneath(drive.get(), "INSIDE/../INSIDE/FILE.TXT", O_RDONLY));
    EXPECT_TRUE(back_down);
}

// The attribute side file, its folder and the temporary it is written to are reached with no
// link followed: what is planted there is neither read nor written through.
TEST_P(Confined, TheAttributeSideFileFollowsNoLink) {
    const std::string outside_bits = "0x6 A.TXT\n"; // would show as hidden and system if read
    // The file system runs inside the test process, so links planted under names with this pid are
    // the ones it could meet.
    const std::string pid = std::to_string(::getpid());
    struct Case {
        const char* what;
        std::vector<std::string> links; // below the machine folder, to the outside side file
        bool kept;                      // the attribute is kept (else refused)
    };
    // With the folder itself a link there is nowhere to store the attribute, so setting it fails.
    // In the other cases the folder is real and the attribute is stored there despite the planted
    // links.
    const Case cases[] = {
        {"the folder is a link", {".dosattrib"}, false},
        {"the side file is a link", {".dosattrib/C"}, true},
        {"its temporaries' names are links",
         {".dosattrib/C.new", ".dosattrib/:replace-" + pid + "-1",
          ".dosattrib/:replace-" + pid + "-2"},
         true},
    };
    put("C/A.TXT");
    dos::FileSystemOptions options;
    options.confinement = GetParam();
    options.attributes = dos::AttributeStore::SideFile;
    for (const Case& c : cases) {
        // Every case starts from nothing. remove_all deletes a link without following it, so a
        // linked .dosattrib left by the case before goes without touching its target.
        std::filesystem::remove_all(host(".dosattrib"));
        std::filesystem::remove_all(outside());
        std::filesystem::create_directories(outside("attributes"));
        std::ofstream(outside("attributes/C")) << outside_bits;
        if (c.links.front() != ".dosattrib")
            folder(".dosattrib");
        for (const std::string& link : c.links) {
            // All file links lead to the same outside side file, so a write through any one of
            // them would change the bits compared below.
            if (link == ".dosattrib")
                std::filesystem::create_directory_symlink(outside("attributes"), host(link));
            else
                std::filesystem::create_symlink(outside("attributes/C"), host(link));
        }
        auto& fs = boot("C=fixed\n", "6.22", options);
        // The outside file gives A.TXT 0x6, so zero here means that it was not read through the
        // link.
        EXPECT_EQ(fs.stat("C:\\A.TXT", nullptr)->attributes, 0) << c.what;
        EXPECT_EQ(fs.set_attributes("C:\\A.TXT", dos::attr::hidden),
                  c.kept ? DosError::None : DosError::AccessDenied)
            << c.what;
        EXPECT_EQ(fs.stat("C:\\A.TXT", nullptr)->attributes, c.kept ? dos::attr::hidden : 0)
            << c.what;
        // A second boot has to take the attribute from the stored side file, which shows that it
        // reached the disk and not just the first machine's memory.
        EXPECT_EQ(boot("C=fixed\n", "6.22", options).stat("C:\\A.TXT", nullptr)->attributes,
                  c.kept ? dos::attr::hidden : 0)
            << c.what;
        std::vector<std::string> there;
        for (const auto& entry : std::filesystem::directory_iterator(outside("attributes")))
            there.push_back(entry.path().filename().string());
        // A temporary created through the linked folder would appear here as a second name, even
        // if the side file's own contents were intact.
        EXPECT_EQ(there, std::vector<std::string>{"C"}) << c.what;
        EXPECT_EQ(test_support::read_host_file(outside("attributes/C")), outside_bits) << c.what;
        if (c.kept) {
            // Where the attribute is kept, a regular file now stands at the side file's name, even
            // where a link was planted. It holds 0x2 alone, with nothing merged from the outside
            // 0x6.
            EXPECT_FALSE(std::filesystem::is_symlink(host(".dosattrib/C"))) << c.what;
            EXPECT_EQ(get(".dosattrib/C"), "0x2 A.TXT\n") << c.what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothWays, Confined,
                         ::testing::Values(Confinement::Openat2, Confinement::ComponentWalk),
                         [](const auto& info) {
                             // The names end up in the test's full name, where googletest accepts
                             // only letters, digits and underscores, and they must differ from
                             // each other.
                             return info.param == Confinement::Openat2 ? std::string("Openat2")
                                                                       : std::string("Walk");
                         });

} // namespace
