// InstructionCounter.h - the instructions this process runs in user space, read from the processor's counter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Lexigraf {

// Unlike a time, the count does not move with what else the machine runs. Virtual machines and locked-down
// systems often give no counter (perf_event_open fails); Available() is then false and Reason() says why.
class InstructionCounter {
public:
    InstructionCounter();
    ~InstructionCounter();
    InstructionCounter(const InstructionCounter&) = delete;
    InstructionCounter& operator=(const InstructionCounter&) = delete;

    [[nodiscard]] bool Available() const noexcept { return FFd >= 0; }
    [[nodiscard]] const std::string& Reason() const noexcept { return FReason; }

    // Counts from zero.
    void Start() noexcept;
    // The instructions since Start; nothing when no counter is available or it cannot be read.
    [[nodiscard]] std::optional<std::uint64_t> Stop() noexcept;

private:
    int FFd = -1;
    std::string FReason;
};

} // namespace Lexigraf
