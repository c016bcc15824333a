// libFuzzer target: damaged blobs for the readers, and arbitrary scripts for the compiler.
// Neither may crash; the compiler may only refuse with a CompileError.
#include "rc/accelerator_table.h"
#include "rc/compiler/compile_error.h"
#include "rc/compiler/compiler.h"
#include "rc/dialog_template.h"
#include "rc/icon_image.h"
#include "rc/menu_template.h"
#include "rc/resource_table.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    std::span<const uint8_t> rest(data + 1, size - 1);
    if (data[0] & 1) {
        if (auto table = rc::ResourceTable::parse(rest))
            (void)table->string(19000);
        (void)rc::DialogTemplate::parse(rest);
        (void)rc::MenuTemplate::parse(rest);
        (void)rc::AcceleratorTable::parse(rest);
        (void)rc::IconImage::parse(rest);
        return 0;
    }
    rc::compiler::CompileOptions options;
    options.system_dirs.push_back(QUILLEX_RC_INCLUDE_DIR);
    options.prelude = std::string(QUILLEX_RC_INCLUDE_DIR) + "/win16/styles.h";
    try {
        auto result = rc::compiler::compile_text(std::string(rest.begin(), rest.end()),
                                                 "/nonexistent/fuzz.rc", "fuzz.rc", options);
        if (!rc::ResourceTable::parse(result.blob))
            __builtin_trap(); // the compiler wrote a blob its reader refuses
    } catch (const rc::compiler::CompileError&) {
    }
    return 0;
}
