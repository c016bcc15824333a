#include "kernel/modules.h"
#include "standins.h"

namespace standins {

std::vector<kernel::ModuleImage> module_images() {
    std::vector<kernel::ModuleImage> images(3);
    images[0].name = "QLX";
    images[0].entry = qlx::QLX_WinMain;
    images[1].name = "BROWSER";
    images[1].entry = browser::BROWSER_WinMain;
    images[2].name = "READERSETUP";
    images[2].entry = readersetup::READERSETUP_WinMain;
    return images;
}

} // namespace standins
