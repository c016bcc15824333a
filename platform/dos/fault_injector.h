// Makes DOS services fail as machine.ini's [faults] section asks, through the file system's
// fault hook, and can end the process at a chosen call to test what a crash leaves behind.
#pragma once

#include "base/machine_config.h"
#include "dos/file_system.h"
#include "dos/host_access.h"

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// The exit status of a process ended by a crash=N fault.
constexpr int crash_exit_status = 86;

// The [faults] key of a service ("open", "write", ...).
std::string_view fault_service_name(Service service);

// A DOS path pattern with * and ?, matched without regard to ASCII case.
bool fault_pattern_matches(std::string_view pattern, std::string_view dos_path);

class FaultInjector {
  public:
    // The log, when config names one, is made in the machine folder machine_root through host:
    // no link on its way is followed, and one standing at its name is replaced.
    FaultInjector(base::FaultConfig config, const HostAccess& host,
                  const std::string& machine_root);
    ~FaultInjector();
    FaultInjector(const FaultInjector&) = delete;
    FaultInjector& operator=(const FaultInjector&) = delete;

    // The hook: None, or the error the service must fail with. Ends the process at the crash
    // call (a write then first stores half of its bytes, done by the caller: crash_pending).
    DosError check(Service service, std::string_view dos_path);
    // True when the call being checked is the crash call and the caller may do its part of
    // the work before end_now() (the short write of a torn write).
    bool crash_pending() const { return m_crash_pending; }
    [[noreturn]] void end_now();
    // Called before each write to a disk image drive: ends the process at the crash_write one,
    // so that write and every later one never reach the image.
    void image_write();

    uint64_t image_writes() const { return m_image_writes; }
    // Runs right before the process ends at the crash call: what the drives hold in memory
    // goes to the host first, so that the crash leaves what unbuffered writes would have.
    void set_before_end(std::function<void()> before_end) { m_before_end = std::move(before_end); }

    uint64_t calls() const { return m_calls; }
    uint64_t fired() const { return m_fired; }
    // Appends the closing lines of the log: calls, image writes, faults fired, handles left open.
    void write_summary(const std::string& open_handles);

  private:
    base::FaultConfig m_config;
    std::array<uint64_t, 32> m_counts{}; // calls per service
    std::vector<uint64_t> m_rule_calls;  // calls each rule's service and pattern took in
    uint64_t m_calls = 0;
    uint64_t m_image_writes = 0;
    uint64_t m_fired = 0;
    bool m_crash_pending = false;
    std::FILE* m_log = nullptr;
    std::function<void()> m_before_end;
};

} // namespace dos
