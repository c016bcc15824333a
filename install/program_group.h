#pragma once

int CreateProgramGroup();
