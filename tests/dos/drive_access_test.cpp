// What the platform refuses as DOS does, although the tests run as root whom the host never
// refuses: the read-only CD, read-only files, an empty floppy drive, drives that are not
// there; and the directory services' own errors.
#include "support/machine_fixture.h"

#include "win16/dos.h"

#include <functional>

namespace {

using dos::DosError;
using test_support::BareMachineFixture;

// Lays out the host folders for the drives but leaves boot() to each test, so that a test can
// still add files or choose its own drive settings before the machine starts.
class DriveAccess : public BareMachineFixture {
  protected:
    void SetUp() override {
        BareMachineFixture::SetUp();
        put("D/INSTALL.INF", "items\n");
        // This folder stays empty, so being on the CD is the only reason left for rmdir to be
        // refused there.
        folder("D/VISUALS");
        put("C/QLX4/KEEP.TXT", "keep");
        // DirectoryServices deletes this file and then moves KEEP.TXT into its folder; the fault
        // test uses it as the path that the hook lets through.
        put("C/QLX4/PEND/ORDER.DAT", "order");
    }
};

// The internal services answer their DOS error; this records it as the C library would.
int noted(int dos_error) {
    // A zero leaves the recorded error alone, so after a success the caller still sees the 0 it
    // set before the call.
    if (dos_error != 0)
        dos::fs().set_error(static_cast<DosError>(dos_error));
    return dos_error;
}

// The calls have two conventions, -1 or an error code, so the loop checks only that the answer is
// not 0. A null from fopen is turned into -1 to fit.
struct Refusal {
    const char* what;
    std::function<int()> call; // -1 (or a non-zero code) when refused
};

TEST_F(DriveAccess, TheCdIsReadOnly) {
    auto& fs = boot();
    // The truncate row opens for reading, so the truncate flag alone asks for a change there. The
    // last two rows call the file system directly and get an error code back, which noted() has to
    // record before dos::last_error() can be compared.
    const Refusal refusals[] = {
        {"open for writing", [] { return dos::open("D:\\INSTALL.INF", dos::OPEN_WRITE); }},
        {"open read-write", [] { return dos::open("D:\\INSTALL.INF", dos::OPEN_READWRITE); }},
        {"create", [] { return dos::open("D:\\NEW.TXT", dos::OPEN_WRITE | dos::OPEN_CREATE); }},
        {"truncate",
         [] { return dos::open("D:\\INSTALL.INF", dos::OPEN_READ | dos::OPEN_TRUNCATE); }},
        {"fopen w", [] { return dos::fopen("D:\\INSTALL.INF", "w") ? 0 : -1; }},
        {"fopen a", [] { return dos::fopen("D:\\NEW.TXT", "a") ? 0 : -1; }},
        {"unlink", [] { return dos::unlink("D:\\INSTALL.INF"); }},
        {"mkdir", [] { return dos::mkdir("D:\\NEWDIR"); }},
        {"rmdir", [] { return dos::rmdir("D:\\VISUALS"); }},
        {"rename", [] { return dos::rename("D:\\INSTALL.INF", "D:\\OTHER.INF"); }},
        {"replace", [&] { return noted(fs.replace_file("D:\\INSTALL.INF", "x")); }},
        {"attributes", [&] { return noted(dos::to_int(fs.set_attributes("D:\\INSTALL.INF", 0))); }},
    };
    for (const auto& r : refusals) {
        // Cleared before each call, so that an error left by the row before cannot pass for this
        // one's.
        dos::set_last_error(0);
        EXPECT_NE(r.call(), 0) << r.what;
        EXPECT_EQ(dos::last_error(), dos::ERR_ACCES) << r.what;
    }
    // The error codes do not prove that nothing happened. The host folder must have gained no
    // NEW.TXT, NEWDIR or OTHER.INF and must have kept both of its entries.
    EXPECT_EQ(listing("D"), (std::vector<std::string>{"INSTALL.INF", "VISUALS"}));
    EXPECT_EQ(get("D/INSTALL.INF"), "items\n");
    // Reading is what a CD is for; its files show as read-only.
    EXPECT_EQ(fs.read_file("d:\\install.inf", nullptr), "items\n");
    int handle = dos::open("D:\\INSTALL.INF", dos::OPEN_READ | dos::OPEN_BINARY);
    ASSERT_GE(handle, 0);
    // Five letters and the newline make 6 bytes.
    EXPECT_EQ(dos::filelength(handle), 6);
    char buffer[8];
    // The refused write must not move the file position: the read after it still gets all 6 bytes
    // from the start, a short count for a buffer of 8.
    EXPECT_EQ(dos::write(handle, "x", 1), -1);
    EXPECT_EQ(dos::read(handle, buffer, sizeof buffer), 6);
    EXPECT_EQ(dos::close(handle), 0);
    EXPECT_EQ(dos::access("D:\\INSTALL.INF", dos::ACCESS_EXISTS), 0);
    EXPECT_EQ(dos::access("D:\\INSTALL.INF", dos::ACCESS_WRITE), -1);
    // The whole attribute value is compared, so any further bit set beside read-only would fail as
    // well.
    EXPECT_EQ(fs.stat("D:\\INSTALL.INF", nullptr)->attributes, dos::attr::read_only);
}

TEST_F(DriveAccess, ReadOnlyFiles) {
    put("C/QLX4/RO.TXT", "protected");
    make_read_only("C/QLX4/RO.TXT");
    auto& fs = boot();
    EXPECT_EQ(dos::unlink("C:\\QLX4\\RO.TXT"), -1);
    EXPECT_EQ(dos::last_error(), dos::ERR_ACCES);
    EXPECT_EQ(dos::open("C:\\QLX4\\RO.TXT", dos::OPEN_WRITE), -1);
    EXPECT_EQ(dos::fopen("C:\\QLX4\\RO.TXT", "w"), nullptr);
    // replace_file answers the DOS error itself, not -1 with the error kept aside, so it is
    // compared with the code directly.
    EXPECT_EQ(fs.replace_file("C:\\QLX4\\RO.TXT", "x"), dos::to_int(DosError::AccessDenied));
    EXPECT_EQ(get("C/QLX4/RO.TXT"), "protected");
    EXPECT_EQ(fs.read_file("C:\\QLX4\\RO.TXT", nullptr), "protected");
    // Renaming does not write the file: DOS allows it.
    EXPECT_EQ(dos::rename("C:\\QLX4\\RO.TXT", "C:\\QLX4\\RO2.TXT"), 0);
    // The attribute can be taken off again, and a file can be created read-only.
    ASSERT_EQ(fs.set_attributes("C:\\QLX4\\RO2.TXT", 0), DosError::None);
    // The same service was refused on this file at the top of the test. That it works now shows
    // that the attribute alone stood in the way.
    EXPECT_EQ(dos::unlink("C:\\QLX4\\RO2.TXT"), 0);
    // PERM_READ without write permission makes the new file read-only, but that holds only for
    // what comes after this handle: the write below succeeds, and the unlink after the close is
    // refused.
    int handle =
        dos::open("C:\\QLX4\\MADE.TXT", dos::OPEN_WRITE | dos::OPEN_CREATE, dos::PERM_READ);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(dos::write(handle, "abc", 3), 3); // the handle that created it may write
    EXPECT_EQ(dos::close(handle), 0);
    EXPECT_EQ(dos::unlink("C:\\QLX4\\MADE.TXT"), -1);
    EXPECT_EQ(get("C/QLX4/MADE.TXT"), "abc");
    // A read-only directory stays where it is.
    folder("C/QLX4/LOCKED");
    // The folder is empty and is not the current one, so the attribute is the only reason for
    // rmdir to fail.
    ASSERT_EQ(fs.set_attributes("C:\\QLX4\\LOCKED", dos::attr::read_only), DosError::None);
    EXPECT_EQ(dos::rmdir("C:\\QLX4\\LOCKED"), -1);
    EXPECT_EQ(dos::last_error(), dos::ERR_ACCES);
}

// No disk in A: and no drive at all: every service fails, none reaches the host folder.
TEST_F(DriveAccess, AbsentFloppyAndMissingDrives) {
    put("A/LEFT.TXT", "x"); // what the folder holds does not matter while the drive is empty
    // A: is a drive with no disk in it and B: is declared as no drive. Q: is not mentioned at all
    // and must behave just as B: does.
    auto& fs = boot("A=floppy absent\nB=none\nC=fixed\nD=cdrom\n");
    // These two only receive results; their contents are not looked at, since each call that fills
    // them must fail.
    dos::find_t found;
    dos::diskfree_t space;
    struct Case {
        const char* what;
        std::function<int(const std::string& drive)> call;
    };
    // Each call gets the drive with its colon, such as "A:", and adds the path itself. getdiskfree
    // wants a number instead, counted from 1, so 'A' gives 1, 'B' gives 2 and 'Q' gives 17.
    // LEFT.TXT does exist in the host folder of A:, so a service that looked there by mistake
    // would succeed and be noticed.
    const Case cases[] = {
        {"open", [](auto& d) { return dos::open((d + "\\LEFT.TXT").c_str(), dos::OPEN_READ); }},
        {"create",
         [](auto& d) {
             return dos::open((d + "\\N.TXT").c_str(), dos::OPEN_WRITE | dos::OPEN_CREATE);
         }},
        {"fopen", [](auto& d) { return dos::fopen((d + "\\LEFT.TXT").c_str(), "r") ? 0 : -1; }},
        {"access", [](auto& d) { return dos::access((d + "\\LEFT.TXT").c_str(), 0); }},
        {"unlink", [](auto& d) { return dos::unlink((d + "\\LEFT.TXT").c_str()); }},
        {"mkdir", [](auto& d) { return dos::mkdir((d + "\\SAVE").c_str()); }},
        {"rmdir", [](auto& d) { return dos::rmdir((d + "\\SAVE").c_str()); }},
        {"chdir", [](auto& d) { return dos::chdir((d + "\\").c_str()); }},
        {"findfirst",
         [&](auto& d) {
             return static_cast<int>(dos::findfirst((d + "\\*.*").c_str(), 0x10, &found));
         }},
        {"getdiskfree",
         [&](auto& d) { return static_cast<int>(dos::getdiskfree(d[0] - 'A' + 1, &space)); }},
        {"read_file",
         [&](auto& d) {
             int error = 0;
             return fs.read_file(d + "\\LEFT.TXT", &error) ? 0 : noted(error);
         }},
        {"replace_file", [&](auto& d) { return noted(fs.replace_file(d + "\\LEFT.TXT", "y")); }},
    };
    struct Drive {
        std::string letter;
        unsigned dos_error;
        int c_error;
    };
    // Both levels of error are expected: DOS error 21 reaches the C library as ERR_ACCES, and 15
    // as ERR_NOENT.
    const Drive drives[] = {
        {"A:", 21, dos::ERR_ACCES}, {"B:", 15, dos::ERR_NOENT}, {"Q:", 15, dos::ERR_NOENT}};
    for (const auto& drive : drives) {
        for (const auto& c : cases) {
            dos::set_last_error(0);
            EXPECT_NE(c.call(drive.letter), 0) << drive.letter << " " << c.what;
            EXPECT_EQ(dos::last_dos_error(), drive.dos_error) << drive.letter << " " << c.what;
            EXPECT_EQ(dos::last_error(), drive.c_error) << drive.letter << " " << c.what;
        }
    }
    // No N.TXT and no SAVE were made, and unlink did not take LEFT.TXT away.
    EXPECT_EQ(listing("A"), std::vector<std::string>{"LEFT.TXT"});
    // Selecting the empty drive works, as it does not touch the disk; using it does not.
    EXPECT_EQ(dos::chdrive(1), 0);
    char cwd[64];
    EXPECT_EQ(dos::getcwd(cwd, sizeof cwd), nullptr);
    // A name without a drive is looked up on the selected one, now the empty A:, so this fails
    // although the host folder holds the file.
    EXPECT_EQ(dos::access("LEFT.TXT", 0), -1);
    EXPECT_EQ(dos::chdrive(2), -1);
}

TEST_F(DriveAccess, DirectoryServices) {
    boot();
    struct Case {
        const char* what;
        std::function<int()> call;
        int c_error; // 0: succeeds
    };
    // The order of the rows matters, as each works on what the rows before it left. SAVE must
    // exist for "mkdir existing", SAVE\QLX makes SAVE not empty, and "chdir in" makes it the
    // current directory for the two refusals that follow. "chdir up" and "chdir root" then free
    // both folders for removal. KEEP.TXT must stay in place until the last row moves it.
    const Case cases[] = {
        {"mkdir", [] { return dos::mkdir("C:\\SAVE"); }, 0},
        {"mkdir existing", [] { return dos::mkdir("C:\\SAVE"); }, dos::ERR_ACCES},
        {"mkdir over a file", [] { return dos::mkdir("C:\\QLX4\\KEEP.TXT"); }, dos::ERR_ACCES},
        {"mkdir missing parent", [] { return dos::mkdir("C:\\NO\\SUCH"); }, dos::ERR_NOENT},
        {"mkdir root", [] { return dos::mkdir("C:\\"); }, dos::ERR_ACCES},
        {"mkdir nested", [] { return dos::mkdir("C:\\SAVE\\QLX"); }, 0},
        {"rmdir not empty", [] { return dos::rmdir("C:\\SAVE"); }, dos::ERR_ACCES},
        {"rmdir a file", [] { return dos::rmdir("C:\\QLX4\\KEEP.TXT"); }, dos::ERR_ACCES},
        {"rmdir missing", [] { return dos::rmdir("C:\\NOWHERE"); }, dos::ERR_NOENT},
        {"rmdir root", [] { return dos::rmdir("C:\\"); }, dos::ERR_ACCES},
        {"chdir in", [] { return dos::chdir("C:\\SAVE\\QLX"); }, 0},
        {"rmdir current", [] { return dos::rmdir("C:\\SAVE\\QLX"); }, dos::ERR_ACCES},
        {"rmdir above current", [] { return dos::rmdir("C:\\SAVE"); }, dos::ERR_ACCES},
        {"chdir up", [] { return dos::chdir(".."); }, 0},
        {"rmdir relative", [] { return dos::rmdir("QLX"); }, 0},
        {"chdir root", [] { return dos::chdir("C:\\"); }, 0},
        {"rmdir", [] { return dos::rmdir("C:\\SAVE"); }, 0},
        {"unlink a directory", [] { return dos::unlink("C:\\QLX4\\PEND"); }, dos::ERR_ACCES},
        {"unlink missing", [] { return dos::unlink("C:\\QLX4\\GONE.TXT"); }, dos::ERR_NOENT},
        {"unlink", [] { return dos::unlink("c:\\qlx4\\pend\\order.dat"); }, 0},
        {"rename onto existing", [] { return dos::rename("C:\\QLX4\\KEEP.TXT", "C:\\QLX4\\PEND"); },
         dos::ERR_ACCES},
        {"rename across drives", [] { return dos::rename("C:\\QLX4\\KEEP.TXT", "A:\\KEEP.TXT"); },
         dos::ERR_XDEV},
        {"rename into a folder",
         [] { return dos::rename("C:\\QLX4\\KEEP.TXT", "C:\\QLX4\\PEND\\k.txt"); }, 0},
    };
    for (const auto& c : cases) {
        dos::set_last_error(0);
        int rc = c.call();
        if (c.c_error == 0) {
            EXPECT_EQ(rc, 0) << c.what << " error " << dos::last_error();
        } else {
            EXPECT_EQ(rc, -1) << c.what;
            EXPECT_EQ(dos::last_error(), c.c_error) << c.what;
        }
    }
    // SAVE was made and removed again, and none of the refused calls left anything in the root.
    EXPECT_EQ(listing("C"), std::vector<std::string>{"QLX4"});
    // ORDER.DAT was deleted through a lower-case path, and the name given as k.txt is listed in
    // capitals.
    EXPECT_EQ(listing("C/QLX4/PEND"), std::vector<std::string>{"K.TXT"});
}

TEST_F(DriveAccess, FaultsCanBeInjectedPerServiceAndPath) {
    auto& fs = boot();
    // The hook is asked with the service and the path. Any answer but None becomes the error of
    // the call, while None lets it go on, as the open of ORDER.DAT below shows.
    fs.set_fault_hook([](dos::Service service, std::string_view path) {
        return service == dos::Service::Open && path.find("KEEP") != std::string_view::npos
                   ? DosError::AccessDenied
                   : DosError::None;
    });
    EXPECT_EQ(dos::open("C:\\QLX4\\KEEP.TXT", dos::OPEN_READ), -1);
    EXPECT_EQ(dos::last_error(), dos::ERR_ACCES);
    int handle = dos::open("C:\\QLX4\\PEND\\ORDER.DAT", dos::OPEN_READ);
    EXPECT_GE(handle, 0);
    EXPECT_EQ(dos::close(handle), 0);
}

} // namespace
