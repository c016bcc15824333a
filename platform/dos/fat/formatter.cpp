#include "dos/fat/formatter.h"

#include "dos/dos_name.h"
#include "dos/fat/directory_entry.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace dos::fat {

namespace {

constexpr uint32_t sector_bytes = 512;

struct FloppyFormat {
    uint64_t image_bytes;
    uint32_t sectors_per_cluster;
    uint32_t root_entries;
    uint8_t media;
    uint32_t sectors_per_track;
};

// DOS's own floppy formats, double-sided all.
constexpr std::array<FloppyFormat, 5> floppy_formats{{
    {368640, 2, 112, 0xFD, 9},   // 360 KB, 5.25"
    {737280, 2, 112, 0xF9, 9},   // 720 KB, 3.5"
    {1228800, 1, 224, 0xF9, 15}, // 1.2 MB, 5.25"
    {1474560, 1, 224, 0xF0, 18}, // 1.44 MB, 3.5"
    {2949120, 2, 240, 0xF0, 36}, // 2.88 MB, 3.5"
}};

// The sectors per cluster DOS gives a FAT16 hard disk, by its size in sectors.
struct HardDiskStep {
    uint32_t up_to_sectors;
    uint32_t sectors_per_cluster;
};
constexpr std::array<HardDiskStep, 6> hard_disk_steps{{
    {32680, 2},    // up to 16 MB: 1 KB clusters
    {262144, 4},   // 128 MB: 2 KB
    {524288, 8},   // 256 MB: 4 KB
    {1048576, 16}, // 512 MB: 8 KB
    {2097152, 32}, // 1 GB: 16 KB
    {4194304, 64}, // 2 GB: 32 KB
}};
constexpr uint32_t fat12_hard_disk_sectors = 8400; // up to about 4 MB, DOS gives FAT12
constexpr uint64_t min_hard_disk_bytes = 65536;

std::optional<Layout> refuse(std::string* reason, std::string text) {
    if (reason)
        *reason = std::move(text);
    return std::nullopt;
}

// The smallest FAT of that kind that covers the clusters left beside it; their count.
uint32_t fit_fats(Layout* layout, FatKind kind) {
    layout->kind = kind;
    for (uint32_t fat = 1;; ++fat) {
        layout->sectors_per_fat = fat;
        if (layout->data_start() >= layout->total_sectors)
            return 0;
        const uint32_t clusters =
            (layout->total_sectors - layout->data_start()) / layout->sectors_per_cluster;
        if (fat_bytes_needed(kind, clusters) <= uint64_t{fat} * layout->bytes_per_sector)
            return clusters;
    }
}

// The FATs and the kind, which follows the cluster count. Where a FAT16 would hold too few
// clusters to be one, or FAT16 too many, the volume ends early instead.
void size_fats(Layout* layout) {
    layout->cluster_count = fit_fats(layout, FatKind::Fat12);
    if (layout->cluster_count < fat12_cluster_limit)
        return;
    layout->cluster_count = fit_fats(layout, FatKind::Fat16);
    uint32_t limit = fat16_cluster_limit - 1;
    if (layout->cluster_count < fat12_cluster_limit) {
        fit_fats(layout, FatKind::Fat12);
        limit = fat12_cluster_limit - 1;
    }
    if (layout->cluster_count > limit || layout->kind == FatKind::Fat12) {
        layout->cluster_count = limit;
        layout->total_sectors = layout->data_start() + limit * layout->sectors_per_cluster;
    }
}

void put_word(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void put_dword(uint8_t* at, uint32_t value) {
    put_word(at, value & 0xFFFF);
    put_word(at + 2, value >> 16);
}

// What runs when the volume is started from: says it is no system disk, waits for a key,
// and asks the BIOS to try the next device.
constexpr uint8_t boot_code[] = {
    0xFA,             // cli
    0x31, 0xC0,       // xor ax, ax
    0x8E, 0xD0,       // mov ss, ax
    0xBC, 0x00, 0x7C, // mov sp, 0x7C00
    0xFB,             // sti
    0x8E, 0xD8,       // mov ds, ax
    0xBE, 0x60, 0x7C, // mov si, message (0x7C60)
    0xAC,             // next: lodsb
    0x84, 0xC0,       // test al, al
    0x74, 0x09,       // jz done
    0xB4, 0x0E,       // mov ah, 0x0E
    0xBB, 0x07, 0x00, // mov bx, 7
    0xCD, 0x10,       // int 0x10
    0xEB, 0xF2,       // jmp next
    0x31, 0xC0,       // done: xor ax, ax
    0xCD, 0x16,       // int 0x16
    0xCD, 0x19,       // int 0x19
};
constexpr uint32_t boot_code_at = 0x3E;
constexpr uint32_t boot_message_at = 0x60;
constexpr char boot_message[] = "\r\nNon-System disk or disk error\r\n"
                                "Replace and press any key when ready\r\n";

std::array<char, 11> padded_label(const std::string& label) {
    std::array<char, 11> text;
    text.fill(' ');
    const std::string_view shown = label.empty() ? std::string_view("NO NAME") : label;
    std::memcpy(text.data(), shown.data(), shown.size());
    return text;
}

std::vector<uint8_t> boot_sector(const Layout& layout, const FormatRequest& request,
                                 uint32_t sectors_per_track, uint32_t heads) {
    std::vector<uint8_t> boot(layout.bytes_per_sector, 0);
    boot[0] = 0xEB;
    boot[1] = boot_code_at - 2;
    boot[2] = 0x90;
    std::memcpy(&boot[3], "MSDOS5.0", 8);
    put_word(&boot[11], layout.bytes_per_sector);
    boot[13] = static_cast<uint8_t>(layout.sectors_per_cluster);
    put_word(&boot[14], layout.reserved_sectors);
    boot[16] = static_cast<uint8_t>(layout.fat_count);
    put_word(&boot[17], layout.root_entries);
    if (layout.total_sectors < 0x10000)
        put_word(&boot[19], layout.total_sectors);
    else
        put_dword(&boot[32], layout.total_sectors);
    boot[21] = layout.media;
    put_word(&boot[22], layout.sectors_per_fat);
    put_word(&boot[24], sectors_per_track);
    put_word(&boot[26], heads);
    boot[36] = request.medium == Medium::Floppy ? 0x00 : 0x80; // the BIOS drive
    boot[38] = 0x29;                                           // the extended block follows
    put_dword(&boot[39], request.serial);
    const std::array<char, 11> label = padded_label(layout.label);
    std::memcpy(&boot[43], label.data(), label.size());
    std::memcpy(&boot[54], layout.kind == FatKind::Fat12 ? "FAT12   " : "FAT16   ", 8);
    std::memcpy(&boot[boot_code_at], boot_code, sizeof boot_code);
    std::memcpy(&boot[boot_message_at], boot_message, sizeof boot_message);
    boot[510] = 0x55;
    boot[511] = 0xAA;
    return boot;
}

bool write_at(int fd, const std::vector<uint8_t>& bytes, uint64_t offset) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                 static_cast<off_t>(offset + done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

} // namespace

std::optional<Layout> format_layout(const FormatRequest& request, std::string* reason) {
    if (request.label.size() > 11)
        return refuse(reason, "a label of more than 11 characters");
    for (char c : request.label)
        if (is_unreachable_name(std::string(1, c)) ||
            std::string_view("+,;=[].").find(c) != std::string_view::npos)
            return refuse(reason, "a label with a character DOS refuses");
    Layout layout;
    layout.bytes_per_sector = sector_bytes;
    layout.reserved_sectors = 1;
    layout.fat_count = 2;
    layout.serial = request.serial;
    layout.label = upper_ascii(request.label);
    if (request.medium == Medium::Floppy) {
        const FloppyFormat* format = nullptr;
        for (const FloppyFormat& candidate : floppy_formats)
            if (candidate.image_bytes == request.image_bytes)
                format = &candidate;
        if (!format)
            return refuse(reason, "no DOS floppy format holds " +
                                      std::to_string(request.image_bytes) + " bytes");
        layout.sectors_per_cluster = format->sectors_per_cluster;
        layout.root_entries = format->root_entries;
        layout.media = format->media;
        layout.total_sectors = static_cast<uint32_t>(format->image_bytes / sector_bytes);
        size_fats(&layout);
        return layout;
    }
    if (request.image_bytes < min_hard_disk_bytes ||
        request.image_bytes > uint64_t{hard_disk_steps.back().up_to_sectors} * sector_bytes)
        return refuse(reason, "a hard disk of " + std::to_string(request.image_bytes) +
                                  " bytes (64 KB to 2 GB)");
    layout.total_sectors = static_cast<uint32_t>(request.image_bytes / sector_bytes);
    layout.root_entries = 512;
    layout.media = 0xF8;
    if (layout.total_sectors <= fat12_hard_disk_sectors) {
        // Small disks get FAT12, with the smallest clusters that keep it one.
        layout.sectors_per_cluster = 1;
        for (size_fats(&layout); layout.kind != FatKind::Fat12; size_fats(&layout))
            layout.sectors_per_cluster *= 2;
        return layout;
    }
    for (const HardDiskStep& step : hard_disk_steps) {
        if (layout.total_sectors <= step.up_to_sectors) {
            layout.sectors_per_cluster = step.sectors_per_cluster;
            break;
        }
    }
    size_fats(&layout);
    return layout;
}

bool format_image(int fd, const FormatRequest& request, std::string* reason) {
    std::optional<Layout> layout = format_layout(request, reason);
    if (!layout)
        return false;
    auto host_refused = [&] {
        if (reason)
            *reason = std::string("the image cannot be written: ") + std::strerror(errno);
        return false;
    };
    // Emptied first, so that nothing of an earlier content shows through the zeros.
    if (::ftruncate(fd, 0) != 0 || ::ftruncate(fd, static_cast<off_t>(request.image_bytes)) != 0)
        return host_refused();
    uint32_t sectors_per_track = 63;
    uint32_t heads = 16;
    if (request.medium == Medium::Floppy) {
        for (const FloppyFormat& format : floppy_formats)
            if (format.image_bytes == request.image_bytes)
                sectors_per_track = format.sectors_per_track;
        heads = 2;
    } else {
        // The BIOS's translation: more heads for larger disks, up to 255.
        while (heads < 255 && uint64_t{layout->total_sectors} > uint64_t{1024} * heads * 63)
            heads = heads == 128 ? 255 : heads * 2;
    }
    if (!write_at(fd, boot_sector(*layout, request, sectors_per_track, heads), 0))
        return host_refused();
    std::vector<uint8_t> fat(size_t{layout->sectors_per_fat} * layout->bytes_per_sector, 0);
    fat[0] = layout->media;
    fat[1] = 0xFF;
    fat[2] = 0xFF;
    if (layout->kind == FatKind::Fat16)
        fat[3] = 0xFF;
    for (uint32_t copy = 0; copy < layout->fat_count; ++copy)
        if (!write_at(fd, fat,
                      layout->offset_of(layout->fat_start() + copy * layout->sectors_per_fat)))
            return host_refused();
    if (!layout->label.empty()) {
        ShortName name;
        const std::array<char, 11> label = padded_label(layout->label);
        std::memcpy(name.data(), label.data(), name.size());
        const DirectoryEntry entry = DirectoryEntry::make(name, entry_attr::volume, 0, 0);
        std::vector<uint8_t> bytes(entry.bytes().begin(), entry.bytes().end());
        if (!write_at(fd, bytes, layout->offset_of(layout->root_start())))
            return host_refused();
    }
    return true;
}

} // namespace dos::fat
