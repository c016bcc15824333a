// The temporaries this layer writes before a file takes its place: their names, which no DOS
// path reaches, how one is made without following anything planted at its name, and the
// removal of those that a session ended abruptly left behind.
#pragma once

#include "dos/host_access.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace dos {

// ":replace-PID-N": the colon keeps every DOS path away from it, and the writer's pid tells a
// running session's temporaries from those of one that has ended.
std::string temporary_file_name(pid_t writer, uint64_t serial);
// The writer of a name exactly as temporary_file_name makes it; nothing for any other name.
std::optional<pid_t> temporary_file_writer(std::string_view host_name);

// A new file in the folder dir_fd under the next free temporary name of writer (*serial counts
// them). O_CREAT | O_EXCL: whatever stands at a name, a link above all, is passed over, never
// opened. The name goes to *name; fails with errno set.
UniqueFd create_temporary_file(const HostAccess& host, int dir_fd, int flags, mode_t mode,
                               pid_t writer, uint64_t* serial, std::string* name);

// Removes, in the folder dir_fd and every folder beneath it (no link followed), the regular
// files of this user named as temporary_file_name names them whose writer no longer runs.
// Answers how many went.
size_t remove_stale_temporaries(int dir_fd);

} // namespace dos
