// RunOutput.h - an editor's paragraphs with their runs as JSON lines, as an HTML page or as ANSI-coloured text.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "editor/RunArena.h"

namespace Lexigraf {

class ForeignChars;
class RunPool;
class TReriRizi;

enum class RunFormat { Runs, Html, Ansi };

// "runs", "html" or "ansi"; nothing for any other name.
[[nodiscard]] std::optional<RunFormat> RunFormatNamed(std::string_view name) noexcept;

// Writes a page line by line, from whatever holds the lines. A line is a paragraph's text, the pool id of
// its start state and its runs in offset order: several runs may share an offset and the last of them is in
// effect there; an offset past the text counts as its end. The byte after the text must be readable (the CR,
// LF or NUL after it). Text is code-page bytes and goes out as UTF-8; a "?" at a position of foreign goes out
// as the character it stands for, positions counting one for each line end. Finish ends the page and writes
// what is left (not a destructor: a failed write raises).
class PageWriter {
public:
    PageWriter(const RunPool& pool, RunFormat format, std::ostream& out, const ForeignChars* foreign = nullptr);
    ~PageWriter();
    PageWriter(const PageWriter&) = delete;
    PageWriter& operator=(const PageWriter&) = delete;

    void Line(std::string_view text, std::uint32_t startStateId, std::span<const RunSlot> runs);
    void Finish();

    class Lines; // the format's own writer

private:
    std::unique_ptr<Lines> FLines;
};

// Scans the whole text first, then writes every paragraph in the format through a PageWriter.
void WriteRunOutput(TReriRizi& editor, RunFormat format, std::ostream& out, const ForeignChars* foreign = nullptr);

} // namespace Lexigraf
