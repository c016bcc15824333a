/*
 * Runs the outside tools and the library side by side on FAT images, so that tests can check each
 * against the other. ImageFolder keeps the images in a temporary folder and fills them with
 * mkfs.fat and mtools, while Mounted opens the same image through the library and keeps the reason
 * when it is refused. The tool commands go through run_tool, which collects their output and exit
 * status. Failures here are reported as test failures, mostly without stopping the test. A volume
 * should be unmounted before a tool or host_bytes reads its image, as it may still have something
 * to write.
 */
#include "fat_tools.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fattest {

namespace {

// mtools checks that an image's geometry is a real drive's; test images need not be.
const char mtools_environment[] = "MTOOLS_SKIP_CHECK=1 ";

} // namespace

// Inside single quotes the shell treats only the quote itself specially. Each one closes the word,
// adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
std::string shell_word(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

ToolRun run_tool(const std::string& command) {
    ToolRun result;
    // Error messages are joined to the output, so that a failing test can show them.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return result;
    }
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, got);
    const int status = ::pclose(pipe);
    // A tool ended by a signal has no exit status and is given -1, which no normal exit can
    // produce.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // 127 is the shell's answer for a command it cannot find.
    if (result.status == 127)
        ADD_FAILURE() << "a tool is missing (scripts/bootstrap installs dosfstools and mtools): "
                      << command << "\n"
                      << result.output;
    return result;
}

ImageFolder::ImageFolder() {
    std::string base = std::filesystem::temp_directory_path() / "qx-fat-XXXXXX";
    // mkdtemp replaces the X's in the string itself, so base holds the real name afterwards.
    if (!::mkdtemp(base.data()))
        ADD_FAILURE() << "no temporary folder";
    m_path = base;
}

ImageFolder::~ImageFolder() {
    // With an error code remove_all does not throw, which a destructor must not do.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::string ImageFolder::make_image(std::string_view name, unsigned kib, std::string_view options) {
    const std::string image = file(name);
    // mkfs.fat -C creates the file itself and refuses one that exists, so calling this again under
    // the same name needs the old image gone.
    std::filesystem::remove(image);
    // The options go in unquoted, so that one string can hold several of them, such as "-F 16 -s
    // 1"; the image name is quoted.
    ToolRun made = run_tool("mkfs.fat -C " + std::string(options) + " " + shell_word(image) + " " +
                            std::to_string(kib));
    EXPECT_EQ(made.status, 0) << made.output;
    return image;
}

void ImageFolder::put(const std::string& image, std::string_view dos_path, std::string_view bytes) {
    // The counter gives each call its own host file. The content goes through it because mcopy
    // copies from a file.
    const std::string host = file("put-" + std::to_string(m_files++));
    std::ofstream(host, std::ios::binary) << bytes;
    // "::" stands for the image named with -i, and -o overwrites an existing file without asking.
    ToolRun copied =
        run_tool(std::string(mtools_environment) + "mcopy -o -i " + shell_word(image) + " " +
                 shell_word(host) + " " + shell_word(std::string("::") + std::string(dos_path)));
    EXPECT_EQ(copied.status, 0) << dos_path << ": " << copied.output;
    std::filesystem::remove(host);
}

void ImageFolder::make_folder(const std::string& image, std::string_view dos_path) {
    ToolRun made = run_tool(std::string(mtools_environment) + "mmd -i " + shell_word(image) + " " +
                            shell_word(std::string("::") + std::string(dos_path)));
    EXPECT_EQ(made.status, 0) << dos_path << ": " << made.output;
}

std::optional<std::string> tool_read(const std::string& image, std::string_view dos_path) {
    ToolRun read =
        run_tool(std::string(mtools_environment) + "mcopy -n -i " + shell_word(image) + " " +
                 shell_word(std::string("::") + std::string(dos_path)) + " - 2>/dev/null");
    // Gives nullopt when mcopy fails, so that a missing file is not taken for an empty one.
    if (read.status != 0)
        return std::nullopt;
    return read.output;
}

std::vector<std::string> tool_list(const std::string& image, std::string_view dos_path) {
    // mdir's lines: "NAME     EXT   size date time [long name]"; "<DIR>" for folders.
    ToolRun listed = run_tool(std::string(mtools_environment) + "mdir -a -i " + shell_word(image) +
                              " " + shell_word(std::string("::") + std::string(dos_path)));
    std::vector<std::string> names;
    std::istringstream lines(listed.output);
    std::string line;
    while (std::getline(lines, line)) {
        // Skips the header, the totals and the empty lines. An entry needs 13 characters because
        // the name fills columns 0 to 7 and the extension columns 9 to 11.
        if (line.size() < 13 || line[0] == ' ' || line.rfind("Directory for", 0) == 0)
            continue;
        std::string base = line.substr(0, 8);
        std::string ext = line.substr(9, 3);
        while (!base.empty() && base.back() == ' ')
            base.pop_back();
        while (!ext.empty() && ext.back() == ' ')
            ext.pop_back();
        if (base == "." || base == ".." || base.empty())
            continue;
        names.push_back(ext.empty() ? base : base + "." + ext);
    }
    return names;
}

ToolRun fsck(const std::string& image) {
    return run_tool("fsck.fat -n " + shell_word(image));
}

bool fsck_clean(const std::string& image) {
    ToolRun checked = fsck(image);
    if (checked.status != 0)
        ADD_FAILURE() << "fsck.fat -n " << image << ":\n" << checked.output;
    return checked.status == 0;
}

Mounted::Mounted(const std::string& image, dos::fat::MountOptions options) {
    const bool read_only = options.access == dos::fat::VolumeAccess::ReadOnly;
    m_fd = ::open(image.c_str(), (read_only ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (m_fd < 0) {
        m_refusal = "cannot open " + image;
        return;
    }
    // When the mount is refused, m_volume stays empty and m_refusal holds the reason; the
    // descriptor stays open until the destructor.
    m_volume = dos::fat::Volume::mount(m_fd, std::move(options), &m_refusal);
}

Mounted::~Mounted() {
    // The volume goes first, because it works through the descriptor and may still write while
    // unmounting.
    m_volume.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

dos::fat::Timestamp fixed_time() {
    // Packed as FAT stores it: years count from 1980, so 1999 is 19, and seconds count in twos, so
    // 30 is stored as 15.
    return {static_cast<uint16_t>((1999 - 1980) << 9 | 12 << 5 | 31),
            static_cast<uint16_t>(23 << 11 | 58 << 5 | 30 / 2)};
}

dos::fat::MountOptions fixed_clock() {
    dos::fat::MountOptions options;
    options.clock = fixed_time;
    return options;
}

dos::fat::MountOptions read_only_mount() {
    dos::fat::MountOptions options;
    options.access = dos::fat::VolumeAccess::ReadOnly;
    return options;
}

dos::DosError write_whole(dos::fat::Volume& volume, std::string_view path, std::string_view bytes) {
    dos::OpenRequest request;
    request.access = dos::Access::Write;
    request.creation = dos::Creation::CreateOrTruncate;
    dos::DosError error;
    const dos::fat::FileId file = volume.open(path, request, &error);
    if (!file)
        return error;
    // In pieces of odd sizes, so that writes start and end inside clusters.
    size_t done = 0;
    while (done < bytes.size()) {
        // For 5000 bytes the pieces are 1000, 1223, 1669 and the remaining 1108.
        const size_t piece = std::min<size_t>(bytes.size() - done, 1000 + done % 777);
        const int64_t wrote = volume.write(file, bytes.data() + done, piece, &error);
        // A negative count carries its reason in error. A short one has no error of its own and is
        // reported as a full disk.
        if (wrote != static_cast<int64_t>(piece)) {
            volume.close(file);
            return wrote < 0 ? error : dos::DosError::DiskFull;
        }
        done += piece;
    }
    // Closing can fail too, so its result is the result of the whole write.
    return volume.close(file);
}

std::string read_whole(dos::fat::Volume& volume, std::string_view path) {
    std::string bytes;
    const dos::DosError error = volume.read_file(path, &bytes);
    EXPECT_EQ(error, dos::DosError::None) << path;
    return bytes;
}

// The bytes depend only on the seed and the position, so a shorter pattern is the beginning of a
// longer one with the same seed. The unsigned arithmetic wraps around, which is well defined.
std::string pattern(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    uint32_t state = seed * 2654435761u + 1;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 16);
    }
    return bytes;
}

std::string host_bytes(const std::string& file) {
    std::error_code ec;
    std::string bytes(static_cast<size_t>(std::filesystem::file_size(file, ec)), '\0');
    std::ifstream(file, std::ios::binary)
        .read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Overwrites bytes in place; the file is opened without truncation, so the rest of it stays. A
// failed ASSERT here leaves only this function, and the calling test runs on.
void poke(const std::string& file, uint64_t offset, std::string_view bytes) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << file;
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
              static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

} // namespace fattest
