// InstructionCounter.cpp - one hardware counter of retired instructions, this thread, user space only.
#include "cli/InstructionCounter.h"

#include <cerrno>
#include <cstring>

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Lexigraf {

InstructionCounter::InstructionCounter()
{
    perf_event_attr attr{};
    attr.size = sizeof attr;
    attr.type = PERF_TYPE_HARDWARE;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    attr.disabled = 1;
    // User space alone: allowed at the default paranoia level, and page faults do not count.
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    const long fd = ::syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0);
    if (fd < 0) {
        FReason = std::string("perf_event_open: ") + std::strerror(errno);
        return;
    }
    FFd = static_cast<int>(fd);
}

InstructionCounter::~InstructionCounter()
{
    if (FFd >= 0)
        ::close(FFd);
}

void InstructionCounter::Start() noexcept
{
    if (FFd < 0)
        return;
    ::ioctl(FFd, PERF_EVENT_IOC_RESET, 0);
    ::ioctl(FFd, PERF_EVENT_IOC_ENABLE, 0);
}

std::optional<std::uint64_t> InstructionCounter::Stop() noexcept
{
    if (FFd < 0)
        return std::nullopt;
    ::ioctl(FFd, PERF_EVENT_IOC_DISABLE, 0);
    std::uint64_t count = 0;
    if (::read(FFd, &count, sizeof count) != static_cast<ssize_t>(sizeof count))
        return std::nullopt;
    return count;
}

} // namespace Lexigraf
