// apply_setup MACHINE SETUP_FILE: a flow's setup file applied to a machine, for scripts that
// run the launcher themselves (scripts/valgrind).
#include "machine_files.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: apply_setup MACHINE SETUP_FILE\n", stderr);
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string failed = flows::apply_setup(argv[1], text.str());
    std::fputs(failed.c_str(), stderr);
    return failed.empty() && in ? 0 : 1;
}
