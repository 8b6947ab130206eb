// ImportCommand.h - "lexigraf-cli import" and "lexigraf-cli export": other editors' language definitions.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace Lexigraf {

inline constexpr std::string_view ImportUsage =
    "[--language NAME] [--scheme SCHEME.xml] [--format text|json] IN OUT.ini";
inline constexpr std::string_view ExportUsage = "--format udl [--name NAME] [--format text|json] LISTS.ini OUT.xml";

// Imports a Notepad++ user language (.xml) or a GtkSourceView language (.lang) into one INI file and prints
// the report: a line "IN:LINE: approx|dropped: what and why" per rule not imported exactly, then the summary.
// Returns ExitOk, also with such lines; raises the parser's error ("IN:LINE:COLUMN: ...") for a malformed
// file and UsageError for a bad command line.
[[nodiscard]] int RunImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// Writes the lists of an INI file as a Notepad++ user language, with the same report.
[[nodiscard]] int RunExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace Lexigraf
