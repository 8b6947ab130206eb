// BenchCommand.h - "lexigraf-cli bench": full-scan speed, one-character edit times and run memory of a text.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace Lexigraf {

inline constexpr std::string_view BenchUsage =
    "[--lists FILE] [--regex-lists FILE] [--regex-startstop] [--regex-option NAME=0|1]... [--numbers [--hex]] "
    "[--encoding ENCODING] [--code-page N] [--upper-case ascii|ansi] [--list-encoding ENCODING] [--edits N] INPUT";

// Prints {"bytes":n,"paragraphs":n,"full_scan_s":x,"mb_per_s":x,"edits":n,"edit_median_us":x,"edit_p99_us":x,
// "run_bytes_per_text_byte":x} on one line. Raises UsageError for a bad command line and the core's error
// for a file that cannot be read or a bad list line.
[[nodiscard]] int RunBench(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace Lexigraf
