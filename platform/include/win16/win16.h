// Everything a program sees of the platform, in one include.
#pragma once

#include "win16/dos.h"
#include "win16/gdi.h"
#include "win16/kernel.h"
#include "win16/resource.h"
#include "win16/shellapi.h"
#include "win16/styles.h"
#include "win16/types.h"
#include "win16/user.h"
