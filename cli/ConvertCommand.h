// ConvertCommand.h - "lexigraf-cli convert": a list file written again in another form.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace Lexigraf {

inline constexpr std::string_view ConvertUsage = "[--base] [--kind keywords|startstop] [--code-page N] [--list-encoding ENCODING] [--encoding ENCODING] IN OUT";

// Reads IN as dump does and writes OUT through the keyword editor's save commands, chosen by OUT's
// extension: ".kbn" binary, ".ini" list and attributes (other sections kept), ".txt" plain text.
// A read error writes nothing; a failed save leaves OUT as it was.
[[nodiscard]] int RunConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace Lexigraf
