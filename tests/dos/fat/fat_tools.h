// What the FAT volume tests share: images in a temporary folder, made and read by the real
// tools (mkfs.fat, mtools, fsck.fat) as independent writers and readers, and volumes mounted
// on them.
#pragma once

#include "dos/fat/fat_volume.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fattest {

// The output and status of a command run through the shell, standard error included.
struct ToolRun {
    int status = -1;
    std::string output;
};
ToolRun run_tool(const std::string& command);
// A text as one shell word.
std::string shell_word(std::string_view text);

// A temporary folder removed with its owner.
class ImageFolder {
  public:
    ImageFolder();
    ~ImageFolder();
    ImageFolder(const ImageFolder&) = delete;
    ImageFolder& operator=(const ImageFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(std::string_view name) const { return m_path + "/" + std::string(name); }

    // An image made by mkfs.fat: size in KiB, then its own options ("-F 16", "-s 4").
    std::string make_image(std::string_view name, unsigned kib, std::string_view options = "");
    // Puts bytes on an image with mcopy ("::/DIR/NAME.EXT"); mmd makes folders on the way.
    void put(const std::string& image, std::string_view dos_path, std::string_view bytes);
    void make_folder(const std::string& image, std::string_view dos_path);

  private:
    std::string m_path;
    int m_files = 0;
};

// A file as mcopy reads it from the image; nothing when mcopy fails.
std::optional<std::string> tool_read(const std::string& image, std::string_view dos_path);
// The names of a folder as mdir lists them (8.3 form, "NAME.EXT"), without "." and "..".
std::vector<std::string> tool_list(const std::string& image, std::string_view dos_path);
// What fsck.fat -n says, its status included.
ToolRun fsck(const std::string& image);
// True when fsck finds nothing at all.
bool fsck_clean(const std::string& image);

// A volume mounted on an image file, with the descriptor it was given.
class Mounted {
  public:
    explicit Mounted(const std::string& image, dos::fat::MountOptions options = {});
    ~Mounted();
    Mounted(const Mounted&) = delete;
    Mounted& operator=(const Mounted&) = delete;

    explicit operator bool() const { return m_volume != nullptr; }
    dos::fat::Volume& operator*() { return *m_volume; }
    dos::fat::Volume* operator->() { return m_volume.get(); }
    const std::string& refusal() const { return m_refusal; }
    // Closes the volume (and puts its files in place) before the end of the test.
    void unmount() { m_volume.reset(); }

  private:
    int m_fd = -1;
    std::unique_ptr<dos::fat::Volume> m_volume;
    std::string m_refusal;
};

// A fixed clock, so that tests can compare stamps: 1999-12-31 23:58:30.
dos::fat::Timestamp fixed_time();
dos::fat::MountOptions fixed_clock();
dos::fat::MountOptions read_only_mount();

// Writes a whole file through the volume's handles; DosError::None when all went.
dos::DosError write_whole(dos::fat::Volume& volume, std::string_view path, std::string_view bytes);
std::string read_whole(dos::fat::Volume& volume, std::string_view path);

// Bytes that differ from position to position, so a misplaced cluster shows.
std::string pattern(size_t size, unsigned seed);

// The host file's bytes, and bytes put at an offset of it.
std::string host_bytes(const std::string& file);
void poke(const std::string& file, uint64_t offset, std::string_view bytes);

} // namespace fattest
