// The recording a `quillex run --record FILE` asks for, set up before the session starts.
#pragma once

#include "app/command_line.h"
#include "app/recording/session_recorder.h"

#include <memory>
#include <string>

namespace launcher {

// The recorder writing to options.record, its first lines saying how the recording was made;
// nothing when the file cannot be written, with the reason in error.
std::unique_ptr<SessionRecorder> start_recording(const RunOptions& options, std::string* error);

} // namespace launcher
