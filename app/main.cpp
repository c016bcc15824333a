// The quillex launcher: machines, sessions, scripts.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::puts("usage: quillex [run] [PROGRAM] [options] | demo [DIR] | machine create DIR | "
                  "groups [--machine DIR]");
        return 0;
    }
    std::fputs("quillex: nothing to run yet\n", stderr);
    return 2;
}
