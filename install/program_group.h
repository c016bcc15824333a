#pragma once

namespace install {

int CreateProgramGroup();

} // namespace install
