// DumpCommand.h - "lexigraf-cli dump": the lists a file holds, as one JSON object.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace Lexigraf {

inline constexpr std::string_view DumpUsage = "[--base] [--kind keywords|startstop] [--code-page N] [--list-encoding ENCODING] FILE";

// Prints {"keywords": ..., "startstop": ...} with the members FILE provides. A read error after the file
// was opened still prints the entries read before it, then reports the error and returns ExitError.
// Raises UsageError for a bad command line and the core's error when FILE cannot be opened.
[[nodiscard]] int RunDump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace Lexigraf
