// Cli.h - lexigraf-cli's command dispatch and the argument scanning its commands share.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exceptions.h"

namespace Lexigraf {

inline constexpr int ExitOk = 0;
inline constexpr int ExitError = 1;
inline constexpr int ExitUsage = 2;

// A command line that cannot run: RunCli prints the message and the usage and returns ExitUsage.
class UsageError : public Exception {
    using Exception::Exception;
};

// args are the arguments after the program name: the command, then its own arguments.
// Returns the exit code; errors go to err as one line "lexigraf-cli: <message>".
[[nodiscard]] int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Set by lexigraf-cli's main: a command then leaves its text and runs to the system at exit instead of
// freeing them piece by piece, a paragraph at a time. In-process callers
// (the tests) and sanitized builds free as usual.
void LeaveMemoryToExit(bool leave) noexcept;
[[nodiscard]] bool MemoryLeftToExit() noexcept;

// Writes "lexigraf-cli: <message>" as one line: line breaks inside the message become blanks.
void ReportError(std::ostream& err, std::string_view message);

// Warns "lexigraf-cli: warning: FILE:LINE: ..." when nulLine says a NUL byte ended the file's reading.
void WarnNulLine(std::ostream& err, const std::string& fileName, int nulLine);

// Walks a command's arguments in order. An option begins with '-' (a lone "-" is an operand);
// "--" ends the options and is skipped.
class ArgScanner {
public:
    explicit ArgScanner(const std::vector<std::string>& args) : FArgs(args) {}

    // Moves to the next argument; false when none is left.
    [[nodiscard]] bool Next();
    [[nodiscard]] const std::string& Current() const { return FArgs[FIndex]; }
    [[nodiscard]] bool IsOption() const;
    // The current argument is exactly this option, with no value attached.
    [[nodiscard]] bool IsFlag(std::string_view name) const;
    // The current argument is this option, as "--name VALUE" or "--name=VALUE".
    [[nodiscard]] bool IsValueOption(std::string_view name) const;
    // The value of a value option; raises UsageError when it has none.
    [[nodiscard]] std::string OptionValue();
    // Raises UsageError naming the current argument.
    [[noreturn]] void RejectOption() const;
    [[noreturn]] void RejectOperand() const;

private:
    const std::vector<std::string>& FArgs;
    std::size_t FIndex = 0;
    bool FStarted = false;
    bool FOptionsEnded = false;
};

// Takes "--format text|json" (json set for json); false for any other argument. Raises UsageError for
// another format.
[[nodiscard]] bool TakeTextOrJsonFormat(ArgScanner& scan, bool& json);

} // namespace Lexigraf
