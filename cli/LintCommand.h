// LintCommand.h - "lexigraf-cli lint": list entries that will not work, or will not survive an INI save.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace Lexigraf {

inline constexpr std::string_view LintUsage =
    "[--base] [--kind keywords|startstop] [--code-page N] [--list-encoding ENCODING] [--regex [--regex-startstop]] [--format text|json] FILE";

// Prints one line per finding, "FILE:LINE: severity: message [entry N "text"]", or them all as one JSON
// object. Returns ExitError when a finding is an error (a line that does not read is one), else ExitOk.
// Raises UsageError for a bad command line and the core's error when FILE cannot be opened.
[[nodiscard]] int RunLint(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace Lexigraf
