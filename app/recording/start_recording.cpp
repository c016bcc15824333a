/*
 * Refuses a recording target that cannot work, then opens the file and gives it to a new recorder
 * with two header lines that tell how to replay it.
 */
#include "app/recording/start_recording.h"

#include <filesystem>

namespace launcher {

std::unique_ptr<SessionRecorder> start_recording(const RunOptions& options, std::string* error) {
    if (options.record == "-") {
        // A click that becomes a double click takes its line back, which a stream cannot.
        *error = "a recording is written to a file, not to standard output";
        return nullptr;
    }
    // Compares the files themselves, so another spelling of the script's path is caught too; with
    // ec, a recording that does not exist yet counts as different instead of throwing.
    std::error_code ec;
    if (!options.script.empty() &&
        std::filesystem::equivalent(options.record, options.script, ec)) {
        *error = "it is the script being played";
        return nullptr;
    }
    std::unique_ptr<RecordingFile> file = RecordingFile::open(options.record, error);
    if (!file)
        return nullptr;
    // For program A.EXE without Program Manager: "quillex run A.EXE --no-progman".
    const std::string run =
        "quillex run " + options.program + (options.progman ? "" : " --no-progman");
    return std::make_unique<SessionRecorder>(
        std::move(file),
        std::vector<std::string>{"Recorded from " + run + ".",
                                 "Play it again on a fresh machine: " + run + " --script FILE"});
}

} // namespace launcher
