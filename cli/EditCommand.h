// EditCommand.h - "lexigraf-cli edit": a script of keyword editor commands applied to a list file.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace Lexigraf {

inline constexpr std::string_view EditUsage = "[--kind keywords|startstop] [--code-page N] [--list-encoding ENCODING] LIST COMMANDS";

// Opens the keyword editor's model on LIST, runs COMMANDS one line at a time (docs/cli.md has the forms)
// and at "ok" writes LIST back in place, in its own form, with the safe save. A bad line is reported as
// COMMANDS:LINE and leaves LIST untouched.
[[nodiscard]] int RunEdit(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace Lexigraf
