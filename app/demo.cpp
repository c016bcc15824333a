/*
 * Plays a built-in script in a headless session on a fresh machine and prints a line for each
 * stage. run_demo checks the script, makes and locks the machine, then hands steps and lock to
 * run_session, which reports steps back through a callback to Progress. The count Progress keeps
 * is also what names the stage where a failed walkthrough stopped.
 */
#include "app/demo.h"

#include "app/commands.h"
#include "app/machine_folder.h"
#include "app/program_names.h"
#include "app/session_run.h"

#include <filesystem>

namespace launcher {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view demo_folder_name = "demo-machine";

// A missing path or an empty folder is free; an existing file is not.
bool is_free(const fs::path& dir) {
    std::error_code ec;
    if (!fs::exists(dir, ec))
        return true;
    return fs::is_directory(dir, ec) && fs::is_empty(dir, ec);
}

// Looks at the folder itself, not below it, and only for ".png" in lower case. A folder that
// cannot be opened counts 0.
int count_pictures(const fs::path& dir) {
    std::error_code ec;
    int count = 0;
    // increment(ec) is used because ++ would throw; an error midway ends the loop with the count
    // so far.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".png")
            ++count;
    return count;
}

// Gives 1 for 0 to 9 and 2 for 12, which goes through the loop once.
int digits(size_t n) {
    int count = 1;
    while (n >= 10) {
        n /= 10;
        ++count;
    }
    return count;
}

// Prints each stage's line as its first step is taken.
class Progress {
  public:
    // Keeps a view and a reference, so the stages and the script have to outlive this object.
    Progress(std::span<const DemoStage> stages, const DemoScript& script, std::FILE* out)
        : m_stages(stages), m_script(script), m_out(out), m_width(digits(stages.size())) {}

    void step_taken(const script::Step& step) {
        const size_t stage = m_script.stage_of(step.line);
        while (m_printed <= stage && m_printed < m_stages.size()) {
            const std::string_view title = m_stages[m_printed].title;
            ++m_printed;
            // The number is padded to the width of the total, as in "[ 3/12]". The title's length
            // is passed because a view need not end in a null character.
            std::fprintf(m_out, "[%*zu/%zu] %.*s\n", m_width, m_printed, m_stages.size(),
                         static_cast<int>(title.size()), title.data());
            // A failure's reason goes to the other stream; it must follow its stage's line.
            std::fflush(m_out);
        }
    }

    // The stage under way (1-based), 0 before the first.
    size_t current() const { return m_printed; }

  private:
    std::span<const DemoStage> m_stages;
    const DemoScript& m_script;
    std::FILE* m_out;
    int m_width;
    // Both the number of lines printed and the index of the next stage to print.
    size_t m_printed = 0;
};

} // namespace

// Tries "demo-machine", then "demo-machine-2", "demo-machine-3" and so on, and takes the first
// free one. An earlier walkthrough's folder is passed over because it is not empty.
std::string default_demo_folder(const std::string& parent) {
    const fs::path base(parent);
    fs::path candidate = base / demo_folder_name;
    for (int n = 2; !is_free(candidate); ++n)
        candidate = base / (std::string(demo_folder_name) + "-" + std::to_string(n));
    // Normalizing turns "./demo-machine" into "demo-machine" for the messages.
    return candidate.lexically_normal().string();
}

int run_demo(const std::string& dir_arg, std::span<const DemoStage> stages,
             const ModuleRegistration& registration, std::FILE* out, std::FILE* err) {
    const std::string dir = dir_arg.empty() ? default_demo_folder(".") : dir_arg;
    DemoScript script = build_demo_script(stages);
    // Checked before the machine is made, so a faulty script leaves no new folder behind.
    if (!script.parsed.ok()) {
        for (const auto& error : script.parsed.errors)
            std::fprintf(err, "quillex: the walkthrough itself is wrong: %s\n",
                         error.to_string().c_str());
        return exit_failure;
    }

    // The lock is taken before the machine is made and held until the walkthrough is over.
    MachineResult machine = create_machine(dir, Locking::Session);
    // The lock is tested and not the status, since the session below needs it in hand.
    if (!machine.lock) {
        std::fprintf(err, "quillex: %s\n", machine.error.c_str());
        return machine.status == MachineStatus::NotEmpty ? exit_usage : exit_cannot_run;
    }
    std::fprintf(out, "made a fresh machine in %s; the walkthrough has %zu steps\n", dir.c_str(),
                 stages.size());

    const fs::path root(dir);
    RunOptions options;
    options.program = resolve_program("progman").value_or("");
    options.machine = dir;
    options.display = Display::Headless;
    options.trace = (root / "trace.txt").string();
    options.screenshots = (root / "screenshots").string();

    Progress progress(stages, script, out);
    // Only the steps are moved out; script itself has to stay, as progress refers to it. The
    // callback holds progress by reference, which is fine while run_session is running.
    BuiltInScript built_in{"demo", std::move(script.parsed.steps),
                           [&progress](const script::Step& step) { progress.step_taken(step); }};
    // The lock goes over to the session here, so machine.lock is not to be used afterwards.
    const int status =
        run_session(options, registration, out, err, std::move(built_in), std::move(*machine.lock));
    // Flushed before anything goes to err, so the stage lines come ahead of the reason when both
    // streams share a terminal.
    std::fflush(out);
    if (status != exit_ok) {
        // 0 means no step was taken; otherwise the number is 1-based, hence stage - 1 as the index
        // below.
        const size_t stage = progress.current();
        if (stage == 0)
            std::fprintf(err, "quillex: the demo could not start its session\n");
        else
            std::fprintf(err, "quillex: the demo stopped at step %zu of %zu, %.*s\n", stage,
                         stages.size(), static_cast<int>(stages[stage - 1].title.size()),
                         stages[stage - 1].title.data());
        std::fprintf(err, "The machine is in %s, the screenshots so far in %s.\n", dir.c_str(),
                     options.screenshots.c_str());
        // A session that could not run or was closed says so; a walkthrough that stopped is
        // the demo's own failure.
        return status == exit_cannot_run || status == exit_closed ? status : exit_failure;
    }

    std::fprintf(out,
                 "\nThe walkthrough is done.\n"
                 "  screenshots  %s (%d pictures)\n"
                 "  machine      %s (installed again: 'quillex groups --machine %s' lists its "
                 "group)\n"
                 "  trace        %s\n",
                 options.screenshots.c_str(), count_pictures(options.screenshots), dir.c_str(),
                 dir.c_str(), options.trace.c_str());
    return exit_ok;
}

} // namespace launcher
