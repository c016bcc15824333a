// The check a volume gets when it is mounted: every chain walked from the directories, each
// cluster owned once. What a crash of this library can leave is listed for repair; anything
// else is damage, which leaves the volume read only.
#pragma once

#include "dos/fat/allocation_table.h"
#include "dos/fat/boot_sector.h"
#include "dos/fat/image_device.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dos::fat {

struct CheckFindings {
    // A file whose chain goes on past its size: cut after keep clusters (0: the entry loses
    // its first cluster, at this slot of that folder).
    struct Trim {
        uint32_t folder = 0;
        uint32_t slot = 0;
        uint32_t keep = 0;
        uint32_t last_kept = 0; // the cluster that gets the end mark, when keep > 0
    };
    std::vector<Trim> trims;
    std::vector<uint32_t> lost; // allocated clusters that no chain reaches
    std::vector<std::string> damage;
};

CheckFindings check_volume(const Layout& layout, const AllocationTable& table, ImageDevice& device);

} // namespace dos::fat
