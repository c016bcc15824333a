// The temporaries this layer writes before a file takes its place: their names, which no DOS
// path reaches, and how one is made without following anything planted at its name.
#pragma once

#include "dos/host_access.h"

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace dos {

// ":replace-PID-N": the colon keeps every DOS path away from it, and the writer's pid tells a
// running session's temporaries from those of one that has ended.
std::string temporary_file_name(pid_t writer, uint64_t serial);

// A new file in the folder dir_fd under the next free temporary name of writer (*serial counts
// them). O_CREAT | O_EXCL: whatever stands at a name, a link above all, is passed over, never
// opened. The name goes to *name; fails with errno set.
UniqueFd create_temporary_file(const HostAccess& host, int dir_fd, int flags, mode_t mode,
                               pid_t writer, uint64_t* serial, std::string* name);

} // namespace dos
