// Ids shared by the sample script and the test that reads it back.
#pragma once

#include <cstdint>

#define IDD_PAGE 110
#define IDC_NAME 301
#define IDC_LIST (IDC_NAME + 279)
#define CMD_CANCEL 640

// Declarations are skipped when the script includes this header.
constexpr int kNotSeenByTheCompiler = 1;
