// RunOutput.h - an editor's paragraphs with their runs as JSON lines, as an HTML page or as ANSI-coloured text.
#pragma once

#include <iosfwd>
#include <optional>
#include <string_view>

namespace Lexigraf {

class ForeignChars;
class TReriRizi;

enum class RunFormat { Runs, Html, Ansi };

// "runs", "html" or "ansi"; nothing for any other name.
[[nodiscard]] std::optional<RunFormat> RunFormatNamed(std::string_view name) noexcept;

// Scans the whole text first, then writes every paragraph in the format. Paragraph text is code-page bytes
// and goes out as UTF-8; a "?" at a position of foreign goes out as the character it stands for.
void WriteRunOutput(TReriRizi& editor, RunFormat format, std::ostream& out, const ForeignChars* foreign = nullptr);

} // namespace Lexigraf
