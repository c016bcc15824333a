// The quillex launcher: machines, sessions, scripts.
#include "app/commands.h"

int main(int argc, char** argv) {
    return launcher::launcher_main(argc, argv, stdout, stderr);
}
