/*
 * Works out the disk size and free space that DOS programs see for a drive kept in a host folder.
 * With a set capacity, the folder is walked once to count used clusters, and the change notices
 * (file_resized(), directory_added(), directory_removed()) then keep that count current, so each
 * change on the drive must be announced. Without one, report() asks the host file system each time
 * and scales its figures to a disk DOS can describe.
 */
#include "dos/drive_space.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <sys/statvfs.h>

namespace dos {

namespace {

constexpr uint32_t max_clusters = 65524;
constexpr uint32_t max_sectors_per_cluster = 64;
constexpr uint32_t sector_bytes = 512;

uint16_t clamp16(uint64_t value) {
    // Caps at 65535 instead of wrapping, which would turn 65536 into 0.
    return static_cast<uint16_t>(std::min<uint64_t>(value, 0xFFFF));
}

} // namespace

DiskGeometry geometry_for(uint64_t total_bytes) {
    DiskGeometry geometry;
    uint64_t limit = uint64_t{max_clusters} * max_sectors_per_cluster * sector_bytes;
    total_bytes = std::min(total_bytes, limit);
    // Clusters double in size until their number fits. 1 GiB in clusters of 32 sectors of 512
    // bytes would need 65536, over the maximum, so it takes 64 sectors and 32768 clusters. The cap
    // above ensures that 64 is enough.
    while (geometry.sectors_per_cluster < max_sectors_per_cluster &&
           total_bytes / geometry.cluster_bytes() > max_clusters)
        geometry.sectors_per_cluster *= 2;
    geometry.total_clusters = static_cast<uint32_t>(total_bytes / geometry.cluster_bytes());
    return geometry;
}

DriveSpace::DriveSpace(std::optional<uint64_t> capacity, std::string host_folder)
    : m_capacity(capacity), m_host_folder(std::move(host_folder)) {
    if (m_capacity)
        m_geometry = geometry_for(*m_capacity);
}

DiskFreeInfo DriveSpace::report() {
    DiskGeometry geometry = m_geometry;
    uint64_t free = 0;
    if (limited()) {
        free = free_clusters();
    } else {
        struct statvfs host;
        if (::statvfs(m_host_folder.c_str(), &host) != 0)
            return {};
        geometry = geometry_for(uint64_t{host.f_blocks} * host.f_frsize);
        free = uint64_t{host.f_bavail} * host.f_frsize / geometry.cluster_bytes();
    }
    DiskFreeInfo info;
    info.total_clusters = clamp16(geometry.total_clusters);
    // Host free space can far exceed the capped disk size, so free never exceeds the total.
    info.avail_clusters = clamp16(std::min<uint64_t>(free, geometry.total_clusters));
    info.sectors_per_cluster = clamp16(geometry.sectors_per_cluster);
    info.bytes_per_sector = clamp16(geometry.bytes_per_sector);
    return info;
}

uint64_t DriveSpace::clusters(uint64_t size) const {
    uint64_t cluster = m_geometry.cluster_bytes();
    // Rounds up to whole clusters: with 2048 bytes each, 2049 bytes take 2 and an empty file takes
    // none.
    return (size + cluster - 1) / cluster;
}

uint64_t DriveSpace::used_clusters() {
    if (!m_used) {
        uint64_t used = 0;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(
                 m_host_folder, std::filesystem::directory_options::skip_permission_denied, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            // Looks at a link itself, not its target, so links take no space in the count.
            auto status = it->symlink_status(ec);
            if (ec)
                break;
            // What a crash left of a file being written is not on the disk DOS sees.
            if (it->path().filename().string().find(':') != std::string::npos)
                continue;
            if (std::filesystem::is_directory(status))
                ++used;
            else if (std::filesystem::is_regular_file(status))
                used += clusters(it->file_size(ec));
        }
        m_used = used;
    }
    return *m_used;
}

uint64_t DriveSpace::free_clusters() {
    uint64_t used = used_clusters();
    // The folder may hold more than the set capacity; the unsigned subtraction would then wrap to
    // a huge number.
    return used >= m_geometry.total_clusters ? 0 : m_geometry.total_clusters - used;
}

uint64_t DriveSpace::max_file_size(uint64_t current_size) {
    if (!limited())
        return std::numeric_limits<uint64_t>::max();
    // A file may grow into its own clusters plus the free ones: 3000 bytes with 5 free clusters of
    // 2048 gives (2 + 5) * 2048 = 14336.
    return (clusters(current_size) + free_clusters()) * m_geometry.cluster_bytes();
}

bool DriveSpace::room_for_directory() {
    return !limited() || free_clusters() > 0;
}

void DriveSpace::file_resized(uint64_t old_size, uint64_t new_size) {
    // Before the first count there is nothing to adjust, as the walk will find the new size
    // itself.
    if (!limited() || !m_used)
        return;
    uint64_t before = clusters(old_size);
    uint64_t after = clusters(new_size);
    *m_used = *m_used + after >= before ? *m_used + after - before : 0;
}

void DriveSpace::directory_added() {
    if (limited() && m_used)
        ++*m_used;
}

void DriveSpace::directory_removed() {
    // A directory counts as one cluster, as in the walk; the check keeps the count from wrapping
    // below zero.
    if (limited() && m_used && *m_used > 0)
        --*m_used;
}

} // namespace dos
