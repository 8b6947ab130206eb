// RunExplanation.h - why a character has its look: the run in effect, the list entries that opened its
// contexts, and the keywords of the lists that occur there but were refused, read from the editor's scan.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/DynInfo.h"

namespace Lexigraf {

class TReriRizi;

// A paragraph and an offset in it.
struct TextPoint {
    int Par = 0;
    int Offset = 0;
    friend bool operator==(const TextPoint&, const TextPoint&) = default;
};

// The list entry behind a context identifier.
struct ExplainedEntry {
    std::string Owner;    // the component's name: the editor for its own lists, else the highlighter
    bool Keyword = false; // a keyword match, else a start-stop stretch
    bool Number = false;  // the number highlighter's mark, which has no entry
    int Index = -1;       // in the owner's list; -1 when unknown or a number
    std::string Text;     // the keyword, or the start key
    std::string StopKey;
};

struct ExplainedLevel {
    int Level = 0;
    std::int16_t ContextId = 0;
    ExplainedEntry Entry;
    TextPoint Begin; // where the match or the stretch began
    TextPoint End;   // keyword matches and numbers: just past the match; stretches: unset (Begin)
    // Stretches: the escapes that kept it open up to the character, by taking a stop key, a delimiter or a
    // paragraph end it would have closed at.
    std::vector<TextPoint> Escapes;
};

enum class RefusalReason {
    ContextNumZero,  // the literal highlighter does not search keywords with ContextNum 0
    WholeWord,       // a character next to it is not a separator
    Overlap,         // an earlier occurrence of the same keyword covers its start
    NestingLimit,    // sixteen contexts are open already
    ScopeOrPriority, // its scope and priority do not admit it in the context in effect
    NestingCut,      // it would cut through a stretch or another match
    Positional,      // its positional dependency does not hold
    Replaced,        // it was applied, then a later match that encloses it took its place
    NotApplied,      // no rule of the scan explains it (an OnKeyword handler may have refused it)
};

struct KeywordRefusal {
    ExplainedEntry Entry;
    TextPoint Begin;
    TextPoint End;
    RefusalReason Reason = RefusalReason::NotApplied;
    std::string Detail; // code-page text naming what decided it
};

struct RunExplanation {
    TextPoint At;
    DynInfo Run;        // in effect at the character
    bool Plain = false; // no attributes
    std::vector<ExplainedLevel> Nesting; // from the outside in
    std::vector<KeywordRefusal> Refused;
};

// Scans the editor through paragraph par (a paragraph's runs depend only on those before it), then reads
// the runs. offset may be the paragraph's length: the run in effect at its end. Raises EListError for a
// paragraph or offset outside the text. Highlighters are told apart by their names, or by their class
// when unnamed.
[[nodiscard]] RunExplanation ExplainCharacter(TReriRizi& editor, int par, int offset);

// "whole word", "scope or priority", ...
[[nodiscard]] const char* RefusalReasonName(RefusalReason reason) noexcept;

// The explanation as lines of UTF-8 text, each ending in a line break: lexigraf-cli explain prints it and the
// window shows it as a tooltip. Texts of the lists appear quoted, with '"', '\\' and control characters escaped.
[[nodiscard]] std::string ExplanationText(const TReriRizi& editor, const RunExplanation& explanation);

} // namespace Lexigraf
