// A crash at every write of a sequence of changes (folders made and removed, files written,
// replaced whole, grown in place, renamed, moved, deleted): each cut image is at worst lost
// clusters for fsck.fat, every file holds its old or its new content, and the next mount
// leaves an image fsck.fat finds clean.
#include "fat_tools.h"
#include "fsck_findings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace {

using dos::DosError;
using dos::fat::Volume;
using fattest::ImageFolder;
using fattest::Mounted;

using Snapshot = std::map<std::string, std::optional<std::string>>;

// One change to the volume, with what the test must know to judge a cut inside it. A file not
// named in touched has to keep its content exactly.
struct Step {
    // GrowsInPlace selects the wider set of fsck findings that a file growing in place may leave.
    // Moves demands that the file exists under at least one of its two names, so such a step lists
    // the old and the new name in touched.
    enum class Kind { Plain, GrowsInPlace, Moves };
    Step(std::string what_, std::function<void(Volume&)> run_,
         std::vector<std::string> touched_ = {}, Kind kind_ = Kind::Plain,
         std::optional<std::string> in_between_ = std::nullopt)
        : what(std::move(what_)), run(std::move(run_)), touched(std::move(touched_)), kind(kind_),
          in_between(std::move(in_between_)) {}

    std::string what;
    std::function<void(Volume&)> run;
    std::vector<std::string> touched; // files whose content may be old or new at a cut
    Kind kind;
    // A content between the old and the new that the file may have too: once put in place
    // early, a file written beside its place is written in place, as DOS shows it.
    std::optional<std::string> in_between;
};

void replace(Volume& volume, const std::string& path, const std::string& bytes) {
    fattest::write_whole(volume, path, bytes);
}

// Appends to a file opened in place.
void append(Volume& volume, const std::string& path, const std::string& bytes) {
    // The error is dropped here and in the helper below: the sequence goes on after the cut, when
    // a file may not open or a write may fail, and the image is judged afterwards.
    dos::OpenRequest request;
    request.access = dos::Access::Write;
    request.append = true;
    DosError error;
    const dos::fat::FileId file = volume.open(path, request, &error);
    if (!file)
        return;
    volume.write(file, bytes.data(), bytes.size(), &error);
    volume.close(file);
}

// Rewrites a file whole, and has its folder used halfway, which puts it in place early.
void replace_placed_early(Volume& volume, const std::string& folder, const std::string& path,
                          const std::string& bytes) {
    dos::OpenRequest request;
    request.access = dos::Access::Write;
    request.creation = dos::Creation::CreateOrTruncate;
    DosError error;
    const dos::fat::FileId file = volume.open(path, request, &error);
    if (!file)
        return;
    // For the 6000 bytes of the sequence this is 3000, the same length as the in_between content
    // given there; the two must be changed together.
    const size_t half = bytes.size() / 2;
    volume.write(file, bytes.data(), half, &error);
    // The entries are not used. Listing the folder while the file is still open is what counts.
    std::vector<dos::EntryInfo> entries;
    volume.list(folder, &entries);
    volume.write(file, bytes.data() + half, bytes.size() - half, &error);
    volume.close(file);
}

// Builds the steps in the order they must run, since later ones rename, replace or delete what
// earlier ones made. Each pattern has its own seed, so the old content of a file can be told from
// the new.
std::vector<Step> sequence() {
    using fattest::pattern;
    std::vector<Step> steps = {
        {"make A", [](Volume& v) { v.make_directory("A"); }},
        {"make A\\B", [](Volume& v) { v.make_directory("A\\B"); }},
        {"write A\\ONE.TXT",
         [](Volume& v) { replace(v, "A\\ONE.TXT", pattern(2000, 1)); },
         {"A\\ONE.TXT"}},
        {"write A\\B\\TWO.TXT",
         [](Volume& v) { replace(v, "A\\B\\TWO.TXT", pattern(5000, 2)); },
         {"A\\B\\TWO.TXT"}},
        {"write THREE.TXT",
         [](Volume& v) { replace(v, "THREE.TXT", pattern(700, 3)); },
         {"THREE.TXT"}},
        {"replace A\\ONE.TXT",
         [](Volume& v) { replace(v, "A\\ONE.TXT", pattern(3000, 4)); },
         {"A\\ONE.TXT"}},
        {"append to THREE.TXT",
         [](Volume& v) { append(v, "THREE.TXT", pattern(1500, 5)); },
         {"THREE.TXT"},
         Step::Kind::GrowsInPlace},
        {"rename TWO.TXT",
         [](Volume& v) { v.rename("A\\B\\TWO.TXT", "A\\B\\TWO.BAK"); },
         {"A\\B\\TWO.TXT", "A\\B\\TWO.BAK"},
         Step::Kind::Moves},
        {"move THREE.TXT",
         [](Volume& v) { v.rename("THREE.TXT", "A\\THREE.TXT"); },
         {"THREE.TXT", "A\\THREE.TXT"},
         Step::Kind::Moves},
    };
    // Enough files to grow A\B by a cluster of slots.
    for (int i = 0; i < 20; ++i) {
        // With ".", ".." and TWO.BAK the folder comes to 23 entries of 32 bytes, 736 bytes in all,
        // more than one cluster of 512. The sizes run from 100 to 1943 bytes, so the files take
        // from one to four clusters.
        const std::string path = "A\\B\\F" + std::to_string(i) + ".TXT";
        // The path and i are captured by value, because the step runs long after this loop has
        // ended.
        steps.emplace_back(
            "write " + path,
            [path, i](Volume& v) { replace(v, path, pattern(100 + i * 97, 10 + i)); },
            std::vector<std::string>{path});
    }
    // A\C has to lose X before it can be removed, as only an empty folder can go.
    std::vector<Step> rest = {
        {"replace TWO.BAK, placed early",
         [](Volume& v) { replace_placed_early(v, "A\\B", "A\\B\\TWO.BAK", pattern(6000, 6)); },
         {"A\\B\\TWO.BAK"},
         Step::Kind::GrowsInPlace,
         pattern(6000, 6).substr(0, 3000)},
        {"delete A\\ONE.TXT", [](Volume& v) { v.remove_file("A\\ONE.TXT"); }, {"A\\ONE.TXT"}},
        {"delete A\\B\\F3.TXT", [](Volume& v) { v.remove_file("A\\B\\F3.TXT"); }, {"A\\B\\F3.TXT"}},
        {"make A\\C", [](Volume& v) { v.make_directory("A\\C"); }},
        {"write A\\C\\X", [](Volume& v) { replace(v, "A\\C\\X", "x"); }, {"A\\C\\X"}},
        {"delete A\\C\\X", [](Volume& v) { v.remove_file("A\\C\\X"); }, {"A\\C\\X"}},
        {"remove A\\C", [](Volume& v) { v.remove_directory("A\\C"); }},
        {"shrink A\\THREE.TXT",
         [](Volume& v) { replace(v, "A\\THREE.TXT", pattern(100, 7)); },
         {"A\\THREE.TXT"}},
    };
    steps.insert(steps.end(), rest.begin(), rest.end());
    return steps;
}

// Lists each path once, in the order of first use. A renamed file is there under both names, so
// the test sees where it is at every cut.
std::vector<std::string> tracked_files(const std::vector<Step>& steps) {
    std::vector<std::string> files;
    for (const Step& step : steps)
        for (const std::string& path : step.touched)
            if (std::find(files.begin(), files.end(), path) == files.end())
                files.push_back(path);
    return files;
}

// A file that cannot be read is recorded as nullopt, which differs from an empty file. Missing
// before and missing after therefore compare as equal.
Snapshot snapshot(Volume& volume, const std::vector<std::string>& files) {
    Snapshot state;
    for (const std::string& path : files) {
        std::string bytes;
        state[path] = volume.read_file(path, &bytes) == DosError::None
                          ? std::optional<std::string>(bytes)
                          : std::nullopt;
    }
    return state;
}

// The size and the options are handed to mkfs.fat; what also becomes the name of the test
// instance.
struct CrashImage {
    const char* what;
    unsigned kib;
    const char* options;
};

// GoogleTest finds this by argument type and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const CrashImage& image, std::ostream* out) {
    *out << image.what;
}

class CrashAtEveryWrite : public ::testing::TestWithParam<CrashImage> {};

TEST_P(CrashAtEveryWrite, LeavesOldOrNewContentAndAtWorstLostClusters) {
    ImageFolder folder;
    const std::string base = folder.make_image("base.img", GetParam().kib, GetParam().options);
    // Kept in memory so that every run, cut or not, starts from the same bytes.
    const std::string blank = fattest::host_bytes(base);
    const std::vector<Step> steps = sequence();
    const std::vector<std::string> files = tracked_files(steps);
    const std::string image = folder.file("cut.img");

    // The uncut run: where each step's writes begin, and the files before and after it.
    std::vector<uint64_t> first_write;
    std::vector<Snapshot> states;
    uint64_t writes = 0;
    {
        // The stream is a temporary, closed at the end of the statement, so the image is complete
        // before it is mounted.
        std::ofstream(image, std::ios::binary | std::ios::trunc) << blank;
        dos::fat::MountOptions options = fattest::fixed_clock();
        // Counts the write and answers true, which lets it through.
        options.write_hook = [&](uint64_t, size_t) { return ++writes, true; };
        Mounted volume(image, options);
        ASSERT_TRUE(volume) << volume.refusal();
        states.push_back(snapshot(*volume, files));
        for (const Step& step : steps) {
            // Taken before the step runs. If the first step makes writes 0 to 4, the list begins
            // 0, 5.
            first_write.push_back(writes);
            step.run(*volume);
            states.push_back(snapshot(*volume, files));
        }
    }
    // One more entry than there are steps, so that first_write[step + 1] exists for the last step
    // too. It comes after the volume is gone, so writes made while unmounting belong to the last
    // step.
    first_write.push_back(writes);
    ASSERT_TRUE(fattest::fsck_clean(image));
    // Guards against a hook that sees too few writes, which would leave the loop below with little
    // to cut.
    ASSERT_GT(writes, steps.size());

    for (uint64_t cut = 0; cut < writes; ++cut) {
        size_t step = 0;
        // Finds the step that made this write: with 0, 5, 9 in the list, cut 4 is in step 0 and
        // cut 5 in step 1. A step without writes is passed over, and the last entry, equal to
        // writes, ends the search.
        while (first_write[step + 1] <= cut)
            ++step;
        SCOPED_TRACE("cut at write " + std::to_string(cut) + ", in \"" + steps[step].what + "\"");
        std::ofstream(image, std::ios::binary | std::ios::trunc) << blank;
        {
            dos::fat::MountOptions options = fattest::fixed_clock();
            uint64_t made = 0;
            // Lets exactly the writes numbered 0 to cut - 1 through and refuses each later one, so
            // a cut of 0 refuses the very first.
            options.write_hook = [&](uint64_t, size_t) { return made++ < cut; };
            Mounted volume(image, options);
            ASSERT_TRUE(volume);
            for (const Step& each : steps)
                each.run(*volume);
        }
        // Must come before the next mount, which repairs the image and would hide what the crash
        // left.
        const fattest::ToolRun checked = fattest::fsck(image);
        ASSERT_EQ(fattest::unexpected_findings(checked.output,
                                               steps[step].kind == Step::Kind::GrowsInPlace
                                                   ? fattest::Growth::InPlace
                                                   : fattest::Growth::None),
                  "")
            << checked.output;

        Mounted volume(image, fattest::fixed_clock());
        ASSERT_TRUE(volume);
        ASSERT_TRUE(volume->check().damage.empty()) << volume->check().damage[0];
        const Snapshot now = snapshot(*volume, files);
        // states holds one snapshot more than there are steps: the one at step was taken just
        // before it ran, the next one just after.
        const Snapshot& before = states[step];
        const Snapshot& after = states[step + 1];
        const std::vector<std::string>& touched = steps[step].touched;
        for (const std::string& path : files) {
            const bool changing = std::find(touched.begin(), touched.end(), path) != touched.end();
            if (changing) {
                EXPECT_TRUE(now.at(path) == before.at(path) || now.at(path) == after.at(path) ||
                            (steps[step].in_between && now.at(path) == steps[step].in_between))
                    << path << " is neither its old nor its new content";
            } else {
                EXPECT_EQ(now.at(path), before.at(path)) << path;
            }
        }
        // Needed beside the check of each file: the old name may be gone, as it is after the move,
        // and the new name may be missing, as it is before. Both tests would pass with the file
        // lost under both names.
        if (steps[step].kind == Step::Kind::Moves) {
            EXPECT_TRUE(now.at(touched[0]) || now.at(touched[1])) << "the moved file is lost";
        }
        // Unmounted first, so that whatever the volume still has to write is in the image when
        // fsck.fat reads it.
        volume.unmount();
        ASSERT_TRUE(fattest::fsck_clean(image)) << "the mount did not repair the cut image";
    }
}

INSTANTIATE_TEST_SUITE_P(Images, CrashAtEveryWrite,
                         ::testing::Values(CrashImage{"Fat12Floppy", 1440, ""},
                                           CrashImage{"Fat16Disk", 4096, "-F 16 -s 1"}),
                         [](const auto& info) { return std::string(info.param.what); });

} // namespace
