// ExplainCommand.h - "lexigraf-cli explain": why the character at a line and column has its look.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace Lexigraf {

inline constexpr std::string_view ExplainUsage =
    "[--lists FILE] [--regex-lists FILE] [--regex-startstop] [--regex-option NAME=0|1]... [--numbers [--hex]] "
    "[--encoding ENCODING] [--code-page N] [--upper-case ascii|ansi] [--list-encoding ENCODING] [--format text|json] FILE LINE:COLUMN";

// Scans FILE with the main chain and prints, for the character at LINE:COLUMN (from 1), the run in effect,
// the entries that opened its contexts and the keywords refused there. Raises UsageError for a bad command
// line, Exception for a position outside the text, and the core's error for a file that cannot be read.
[[nodiscard]] int RunExplain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace Lexigraf
