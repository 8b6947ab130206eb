// TextLines.h - a block of lines as the editor's store holds them, and how a block keeps their runs: what a
// highlighter's one-pass scan reads and writes a block at a time.
#pragma once

#include <cstdint>

#include "editor/LineSplit.h"

namespace Lexigraf {

// Lines that follow each other in one text, as a block of the editor's paragraphs holds them.
struct TextLines {
    const char* First = nullptr;         // the first line's text
    const std::int32_t* Sizes = nullptr; // each line's length plus one
    int Count = 0;
    const char* TextEnd = nullptr; // of the text: each line before it ends at CR LF, CR or LF
    bool EndsText = false;         // no paragraph follows the last line
    // Some line ends at CR LF. Where none does, lines are found from their sizes alone: the text is read
    // only where it is scanned.
    bool CrLf = true;
    // The text of the line after the line at text of length len.
    [[nodiscard]] const char* After(const char* text, int len) const noexcept
    {
        const char* const end = text + len;
        if (CrLf)
            return NextLineStart(end, TextEnd);
        return end < TextEnd ? end + 1 : end;
    }
};

// A line whose runs are kept with those of the lines around it: where its runs end among them, and its start
// state.
struct KeptLine {
    std::uint32_t RunsEnd;
    std::uint32_t StartState;
};

} // namespace Lexigraf
