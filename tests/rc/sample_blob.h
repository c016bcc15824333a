// The sample script's blob as the build compiled it, and helpers shared by the rc tests.
#pragma once

#include "rc/compiled_resources.h"
#include "rc/compiler/compiler.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

QUILLEX_RESOURCES(test_rc);

namespace rc_test {

inline std::span<const uint8_t> sample_blob() {
    return {quillex_resources_test_rc, quillex_resources_test_rc_size};
}

inline std::filesystem::path data_dir() {
    return QUILLEX_RC_TEST_DATA;
}

inline rc::compiler::CompileOptions compile_options() {
    rc::compiler::CompileOptions options;
    options.system_dirs.push_back(QUILLEX_RC_INCLUDE_DIR);
    options.prelude = std::filesystem::path(QUILLEX_RC_INCLUDE_DIR) / "win16" / "styles.h";
    return options;
}

} // namespace rc_test
