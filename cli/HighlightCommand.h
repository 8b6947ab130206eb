// HighlightCommand.h - "lexigraf-cli highlight": a text coloured by the main window's highlighter chain.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace Lexigraf {

inline constexpr std::string_view HighlightUsage =
    "[--lists FILE] [--regex-lists FILE] [--regex-startstop] [--regex-option NAME=0|1]... [--numbers [--hex]] "
    "[--encoding ENCODING] [--code-page N] [--upper-case ascii|ansi] [--list-encoding ENCODING] "
    "[--format runs|html|ansi] [--edits FILE] [--verify-incremental] [INPUT]";

// Scans INPUT (standard input when absent or "-"), applies the edits of the edits file one by one and
// prints the final paragraphs and runs. Raises UsageError for a bad command line, the core's error for a
// file that cannot be read, a bad list line or an edit outside the text, and Exception naming the line of
// a malformed edits file. A difference found by --verify-incremental is reported and returns ExitError.
[[nodiscard]] int RunHighlight(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace Lexigraf
