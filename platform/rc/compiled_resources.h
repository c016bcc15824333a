// The symbols that quillex-rc defines for a target's compiled script, for the code that
// registers the target's module: QUILLEX_RESOURCES(install) declares
// quillex_resources_install[] and quillex_resources_install_size.
#pragma once

#include <cstddef>

#define QUILLEX_RESOURCES(NAME)                                                                    \
    extern const unsigned char quillex_resources_##NAME[];                                         \
    extern const size_t quillex_resources_##NAME##_size
