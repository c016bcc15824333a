// The demo's walkthrough: a script carried by the launcher, in stages that each show one
// screen of the journey, from the installer's first page to Program Manager closing.
#pragma once

#include "app/script/script_parser.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

struct DemoStage {
    std::string_view title; // the progress line's words: "read-me page"
    std::string_view steps; // script lines, one per line; usually a screenshot among them
};

// The walkthrough the demo plays: an installation in English, the new group, a backup to the
// floppy, an uninstall and a restore with the utility started from that group.
std::span<const DemoStage> demo_stages();

// The stages as one script, and which stage each of its lines belongs to.
struct DemoScript {
    script::ParsedScript parsed;
    std::vector<int> first_lines; // the script line where each stage starts, in order

    // The 0-based stage of a script line.
    size_t stage_of(int line) const;
};

DemoScript build_demo_script(std::span<const DemoStage> stages);

} // namespace launcher
