/*
 * Counts the DOS calls passed to check and the disk image writes, and decides from the
 * configuration which of them fail or end the process. A call goes through check, which logs it,
 * tests it against the crash point and then against the rules in order, and answers None or the
 * rule's error. Image writes are counted apart, in image_write. Both crash paths finish in
 * end_now, which runs the before-end hook and flushes the log before the process exits. Without a
 * log file the counting and the faults work just the same.
 */
#include "dos/fault_injector.h"

#include "dos/temporary_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace dos {

namespace {

char fold(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The log is a file of the machine folder itself. It is made new under a temporary name and
// renamed into place at once, so that nothing planted at its name, not even a hard link, is
// written through; every folder on its way is entered without following a link.
UniqueFd open_log(const HostAccess& host, const std::string& machine_root,
                  const std::string& relative) {
    UniqueFd machine(::open(machine_root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!machine)
        return machine;
    // "logs/faults.txt" splits into the folder "logs" and the name "faults.txt"; a name without a
    // slash goes into the machine folder itself.
    const size_t slash = relative.rfind('/');
    const std::string name = slash == std::string::npos ? relative : relative.substr(slash + 1);
    UniqueFd folder = slash == std::string::npos
                          ? std::move(machine)
                          : UniqueFd(host.open_beneath(machine.get(), relative.substr(0, slash),
                                                       O_PATH | O_DIRECTORY));
    if (!folder)
        return folder;
    uint64_t serial = 0;
    std::string temporary;
    UniqueFd log =
        create_temporary_file(host, folder.get(), O_WRONLY, 0644, ::getpid(), &serial, &temporary);
    if (log && ::renameat(folder.get(), temporary.c_str(), folder.get(), name.c_str()) != 0) {
        // The caller reports errno, and unlinkat could overwrite it, so the rename's error is kept
        // across the clean-up.
        const int error = errno;
        ::unlinkat(folder.get(), temporary.c_str(), 0);
        errno = error;
        return UniqueFd();
    }
    return log;
}

} // namespace

// These words are compared with each rule's service in check and also printed in the log, so
// changing one stops existing rules that use it from matching.
std::string_view fault_service_name(Service service) {
    switch (service) {
    case Service::Open:
        return "open";
    case Service::Close:
        return "close";
    case Service::Read:
        return "read";
    case Service::Write:
        return "write";
    case Service::Seek:
        return "seek";
    case Service::Stat:
        return "stat";
    case Service::Unlink:
        return "delete";
    case Service::Rename:
        return "rename";
    case Service::MakeDir:
        return "mkdir";
    case Service::RemoveDir:
        return "rmdir";
    case Service::ChangeDir:
        return "chdir";
    case Service::CurrentDir:
        return "getcwd";
    case Service::Find:
        return "find";
    case Service::DiskFree:
        return "diskfree";
    case Service::SetAttributes:
        return "attrib";
    case Service::ReadFile:
        return "readfile";
    case Service::ReplaceFile:
        return "replacefile";
    }
    return "";
}

bool fault_pattern_matches(std::string_view pattern, std::string_view path) {
    // Iterative matching with one backtrack point for the last star: linear enough for paths.
    size_t p = 0, s = 0, star = std::string_view::npos, resume = 0;
    // On a mismatch after a star, the star takes one more character and matching resumes behind
    // it. With "*.TXT" and "a.b.txt", the first dot matches but b does not match T, so the star
    // grows until it covers "a.b" and the rest fits.
    while (s < path.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(path[s]))) {
            ++p;
            ++s;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = s;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            s = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over may stand for nothing, so "LOG*" matches "log"; any other leftover means the
    // path was too short.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// The rule counters are sized from m_config, not from the moved-from parameter, which relies on
// m_config being declared before m_rule_calls.
FaultInjector::FaultInjector(base::FaultConfig config, const HostAccess& host,
                             const std::string& machine_root)
    : m_config(std::move(config)), m_rule_calls(m_config.rules.size(), 0) {
    if (m_config.log_file.empty())
        return;
    UniqueFd log = open_log(host, machine_root, m_config.log_file);
    // The stream owns the descriptor only once fdopen succeeds, so it is released only then;
    // otherwise UniqueFd still closes it.
    if (log && (m_log = ::fdopen(log.get(), "w")))
        log.release();
    else
        // The session still runs with its faults; only the record of them is missing.
        std::fprintf(stderr, "quillex: the fault log %s cannot be made: %s\n",
                     m_config.log_file.c_str(), std::strerror(errno));
}

FaultInjector::~FaultInjector() {
    if (m_log)
        std::fclose(m_log);
}

DosError FaultInjector::check(Service service, std::string_view dos_path) {
    if (m_crash_pending)
        end_now(); // the crash call did not get to its partial work; the next call ends it
    ++m_calls;
    const auto index = static_cast<size_t>(service);
    // This per-service number appears in the log's call and fault lines, while the crash line
    // gives the total over all services. The service's value indexes a 32-element array and must
    // stay below that.
    const uint64_t nth = ++m_counts[index];
    const std::string_view name = fault_service_name(service);
    if (m_log && m_config.log_calls)
        std::fprintf(m_log, "call %llu %.*s #%llu \"%.*s\"\n",
                     static_cast<unsigned long long>(m_calls), static_cast<int>(name.size()),
                     name.data(), static_cast<unsigned long long>(nth),
                     static_cast<int>(dos_path.size()), dos_path.data());
    // The crash is tested before the rules, so the crash call neither fires a rule nor advances a
    // rule's count.
    if (m_config.crash_at != 0 && m_calls == m_config.crash_at) {
        if (m_log) {
            std::fprintf(m_log, "crash %.*s \"%.*s\" at call %llu\n", static_cast<int>(name.size()),
                         name.data(), static_cast<int>(dos_path.size()), dos_path.data(),
                         static_cast<unsigned long long>(m_calls));
            std::fflush(m_log);
        }
        // These two services return as if nothing were wrong, with the flag set, so that the
        // caller can do part of the work first: FileSystem::write passes on 2 of 5 bytes, then
        // calls crash_now.
        if (service != Service::Write && service != Service::ReplaceFile)
            end_now();
        m_crash_pending = true;
        return DosError::None;
    }
    for (size_t i = 0; i < m_config.rules.size(); ++i) {
        const base::FaultRule& rule = m_config.rules[i];
        if (rule.service != name)
            continue;
        if (!rule.path_pattern.empty() && !fault_pattern_matches(rule.path_pattern, dos_path))
            continue;
        // Only calls that fit the rule's service and pattern count here. A call answered by an
        // earlier rule returns before reaching this one and is not counted.
        const uint64_t seen = ++m_rule_calls[i];
        // With nth 3 the rule fires on its third matching call alone, or from the third on when
        // onwards is set; nth 0 fires on every match.
        if (rule.nth != 0 && (rule.onwards ? seen < rule.nth : seen != rule.nth))
            continue;
        ++m_fired;
        if (m_log) {
            std::fprintf(m_log, "fault %.*s \"%.*s\" call %llu -> %d\n",
                         static_cast<int>(name.size()), name.data(),
                         static_cast<int>(dos_path.size()), dos_path.data(),
                         static_cast<unsigned long long>(nth), rule.error);
            std::fflush(m_log);
        }
        return static_cast<DosError>(rule.error);
    }
    return DosError::None;
}

void FaultInjector::end_now() {
    if (m_before_end)
        m_before_end();
    // _exit skips the stdio flush, so log lines still buffered would be lost without this.
    if (m_log)
        std::fflush(m_log);
    // No destructor, no flush of the process's buffers: as abrupt as a power cut can be made.
    ::_exit(crash_exit_status);
}

void FaultInjector::image_write() {
    // Counted even when no crash is set, since the summary reports the total. Counting comes
    // before the test, so a crash_at_write of 1 stops at the very first write.
    ++m_image_writes;
    if (m_config.crash_at_write == 0 || m_image_writes != m_config.crash_at_write)
        return;
    if (m_log)
        std::fprintf(m_log, "crash at image write %llu\n",
                     static_cast<unsigned long long>(m_image_writes));
    end_now();
}

void FaultInjector::write_summary(const std::string& open_handles) {
    if (!m_log)
        return;
    std::fprintf(m_log, "calls %llu\nimage writes %llu\nfaults %llu\nopen handles: %s\n",
                 static_cast<unsigned long long>(m_calls),
                 static_cast<unsigned long long>(m_image_writes),
                 static_cast<unsigned long long>(m_fired),
                 open_handles.empty() ? "none" : open_handles.c_str());
    // Flushed at once, so the summary survives even if the process later ends without running the
    // destructor.
    std::fflush(m_log);
}

} // namespace dos
