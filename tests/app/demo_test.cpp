// `quillex demo`: the whole walkthrough on a fresh machine, its screenshots and progress, a
// stage that fails, a folder that is taken, and the default folder's name.
#include "app/commands.h"
#include "app/demo.h"
#include "app/modules.h"
#include "captured_output.h"
#include "gdi/png_writer.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using apptest::Outcome;
using apptest::read_and_close;
using apptest::read_file;

// Width and height from a PNG's header; 0 x 0 when the file is not a PNG.
std::pair<uint32_t, uint32_t> png_size(const fs::path& path) {
    const std::string data = read_file(path);
    // The 8-byte signature is followed by the header chunk: its length at 8, its type at 12, the
    // width at 16 and the height at 20. So 24 bytes are the least that hold both numbers, and the
    // size test keeps be32 from reading past the end of a short or empty file.
    if (data.size() < 24 || data.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
        return {0, 0};
    // PNG numbers are stored high byte first: 640 is 00 00 02 80, and 0x02 << 8 | 0x80 gives it
    // back. The cast matters where char is signed, since 0x80 would otherwise widen to 0xFFFFFF80
    // and set every higher bit.
    auto be32 = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i)
            v = v << 8 | static_cast<unsigned char>(data[at + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

class DemoTest : public ::testing::Test {
  protected:
    // Runs the demo in this process with two temporary files in place of its output streams. They
    // are read back only after run_demo returns, so a test sees the complete text. The stages are
    // a parameter, so a test can pass a short script of its own instead of the real walkthrough.
    Outcome demo(const fs::path& dir, std::span<const launcher::DemoStage> stages) {
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        Outcome outcome;
        outcome.status =
            launcher::run_demo(dir.string(), stages, launcher::register_modules, out, err);
        outcome.out = read_and_close(out);
        outcome.err = read_and_close(err);
        return outcome;
    }

    test_support::TestFolder m_folder{"demo"};
    // Built from m_folder, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    const fs::path m_root = m_folder.path();
};

TEST_F(DemoTest, TheWalkthroughEndsWellWithAScreenshotOfEachScreen) {
    const fs::path dir = m_root / "walk";
    Outcome outcome = demo(dir, launcher::demo_stages());
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");

    // Nineteen pictures against the twenty stages counted below, so neither number can be derived
    // from the other. Lower the array's size when a name goes: a slot without an initialiser is a
    // null pointer, which std::string(name) cannot take.
    const std::array<const char*, 19> pictures{
        "01-language",    "02-read-me",         "03-country",
        "04-licence",     "05-user-setup",      "06-copying",
        "07-installed",   "08-reader-offer",    "09-program-manager",
        "10-utility",     "11-backup",          "12-backup-confirm",
        "13-backup-done", "14-uninstall",       "15-uninstall-done",
        "16-restore",     "17-restore-confirm", "18-restore-done",
        "19-end"};
    // The demo's machine has a sixteen-colour display: every screen shows the VGA's colours.
    const std::set<uint32_t> vga = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                    0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                    0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    for (const char* name : pictures) {
        const fs::path picture = dir / "screenshots" / (std::string(name) + ".png");
        EXPECT_EQ(png_size(picture), std::make_pair(640u, 480u)) << picture;
        gdi::Surface shown;
        // An ASSERT, unlike the size check above, because the loops below read the pixels of this
        // surface.
        ASSERT_TRUE(gdi::read_png(picture.string(), shown)) << picture;
        // A set, so the message counts distinct colours and not pixels: a thousand pixels of one
        // stray shade are reported as 1.
        std::set<uint32_t> others;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (!vga.count(shown.pixel(x, y)))
                    others.insert(shown.pixel(x, y));
        EXPECT_TRUE(others.empty()) << name << " shows " << others.size() << " other colours";
    }

    // One line per stage, in order, then where everything is.
    EXPECT_NE(outcome.out.find("[ 1/20] language page\n[ 2/20] read-me page\n"), std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("[ 6/20] copying\n"), std::string::npos);
    EXPECT_NE(outcome.out.find("[20/20] Program Manager closed\n"), std::string::npos);
    EXPECT_NE(outcome.out.find((dir / "screenshots").string() + " (19 pictures)"),
              std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find((dir / "trace.txt").string()), std::string::npos);

    // The machine holds the restored installation, and the trace shows the journey.
    EXPECT_TRUE(fs::is_regular_file(dir / "C" / "WINDOWS" / "QLX4.INI"));
    EXPECT_TRUE(fs::is_regular_file(dir / "A" / "QLX4.INI"));
    const std::string trace = read_file(dir / "trace.txt");
    // The trace doubles the backslash inside its quotes, and the C++ literal doubles each again,
    // so four here stand for two in the file. The final 0 and line end belong to the match: a line
    // ending in another number does not pass.
    EXPECT_NE(trace.find("end \"D:\\\\INSTALL.EXE\" 0\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("end \"D:\\\\KESTRIM.EXE\" 0\n"), std::string::npos) << trace;
}

// The README shows the demo's own pictures: each one it names is what the demo takes today.
// scripts/refresh-screenshots brings them up to date.
TEST_F(DemoTest, TheReadmePicturesAreTheDemosOwn) {
    // getenv gives null when the variable is unset, and a path cannot be built from null, so the
    // test stops here.
    const char* source = std::getenv("QUILLEX_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string readme = read_file(fs::path(source) / "README.md");
    // The name's character class has no slash and no dot, so a match stays within one file name.
    // Group 1 is the name alone: docs/screenshots/19-end.png yields 19-end.png. A picture shown
    // twice in the README enters the set once.
    const std::regex picture("docs/screenshots/([A-Za-z0-9_-]+\\.png)");
    std::set<std::string> names;
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), picture);
         it != std::sregex_iterator(); ++it)
        names.insert((*it)[1].str());
    // With no names the loop below would compare nothing and the test would pass, for example
    // after the pictures moved to another folder.
    ASSERT_FALSE(names.empty());

    const fs::path dir = m_root / "walk";
    Outcome outcome = demo(dir, launcher::demo_stages());
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    for (const std::string& name : names) {
        const std::string shown = read_file(fs::path(source) / "docs/screenshots" / name);
        // Checked apart from the comparison, because two empty strings would compare equal.
        EXPECT_FALSE(shown.empty()) << name << " is not in docs/screenshots";
        // The files are compared byte for byte, so a change in how the PNG is encoded fails here
        // even if the pixels stay the same. EXPECT_TRUE over == keeps the binary data out of the
        // failure message, which EXPECT_EQ would print.
        EXPECT_TRUE(shown == read_file(dir / "screenshots" / name))
            << name << " is not the demo's picture: run scripts/refresh-screenshots";
    }
}
TEST_F(DemoTest, AStageThatFailsEndsTheDemoWithItsNameAndReason) {
    // The first stage can succeed, the second waits for a window that never opens, and the third
    // exists only to prove that nothing runs after a failure. Each script holds one command per
    // line.
    constexpr std::array<launcher::DemoStage, 3> stages{{
        {"language page", "start \"D:\\\\INSTALL.EXE\"\nexpect dialog 100\nclick \"English\""},
        {"read-me page", "expect window \"Nowhere\"\nclick \"Continue\""},
        {"never reached", "expect dialog 170"},
    }};
    const fs::path dir = m_root / "fails";
    Outcome outcome = demo(dir, stages);
    EXPECT_EQ(outcome.status, 1);
    // The stage number is padded to the width of the total, so it is [1/3] here but [ 1/20] in the
    // full walkthrough.
    EXPECT_NE(outcome.out.find("[1/3] language page\n[2/3] read-me page\n"), std::string::npos)
        << outcome.out;
    EXPECT_EQ(outcome.out.find("never reached"), std::string::npos);
    EXPECT_NE(outcome.err.find("expect window \"Nowhere\": the active window is"),
              std::string::npos)
        << outcome.err;
    EXPECT_NE(outcome.err.find("the demo stopped at step 2 of 3, read-me page"), std::string::npos)
        << outcome.err;
}

TEST_F(DemoTest, AFolderThatHoldsSomethingIsRefusedAndLeftAlone) {
    const fs::path dir = m_root / "taken";
    fs::create_directories(dir);
    std::ofstream(dir / "notes.txt") << "mine";
    Outcome outcome = demo(dir, launcher::demo_stages());
    EXPECT_EQ(outcome.status, launcher::exit_usage);
    EXPECT_NE(outcome.err.find("not empty"), std::string::npos) << outcome.err;
    // Empty output means the refusal comes before the first progress line, and the missing
    // machine.ini that no machine was begun in the folder.
    EXPECT_EQ(outcome.out, "");
    EXPECT_FALSE(fs::exists(dir / "machine.ini"));
}

TEST_F(DemoTest, TheDefaultFolderIsTheFirstFreeOne) {
    struct Case {
        const char* name;
        std::vector<std::string> taken; // folders with a file in them
        std::vector<std::string> empty; // folders left empty
        std::vector<std::string> files; // plain files of that name
        const char* expected;
    };
    // The search tries the plain name, then -2, then -3: with demo-machine and demo-machine-2 both
    // in use it answers demo-machine-3. An empty folder counts as free, but a plain file of that
    // name blocks it just as a used folder does.
    const Case cases[] = {
        {"nothing there", {}, {}, {}, "demo-machine"},
        {"an empty folder is free", {}, {"demo-machine"}, {}, "demo-machine"},
        {"a used folder is not", {"demo-machine"}, {}, {}, "demo-machine-2"},
        {"two used", {"demo-machine", "demo-machine-2"}, {}, {}, "demo-machine-3"},
        {"a file of that name", {}, {}, {"demo-machine"}, "demo-machine-2"},
    };
    for (const Case& c : cases) {
        const fs::path parent = m_root / "parent";
        // Each case starts from an empty parent, or the folders of the case before would count as
        // taken.
        fs::remove_all(parent);
        fs::create_directories(parent);
        for (const std::string& name : c.taken) {
            fs::create_directories(parent / name);
            std::ofstream(parent / name / "machine.ini") << "[machine]\n";
        }
        for (const std::string& name : c.empty)
            fs::create_directories(parent / name);
        for (const std::string& name : c.files)
            std::ofstream(parent / name) << "x";
        EXPECT_EQ(launcher::default_demo_folder(parent.string()), (parent / c.expected).string())
            << c.name;
    }
}

} // namespace
