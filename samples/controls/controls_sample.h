// The controls sample program: its entry and its compiled resources, for the launcher.
#pragma once

#include <cstddef>

#include <win16/types.h>

int CONTROLS_WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);

extern const unsigned char quillex_resources_sample_controls[];
extern const size_t quillex_resources_sample_controls_size;
