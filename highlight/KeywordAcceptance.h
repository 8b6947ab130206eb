// KeywordAcceptance.h - the keyword pass's tests of one occurrence of a keyword, in the order it makes them:
// the pass applies what they accept, and the explanation of a run words what they refuse.
#pragma once

#include <cstdint>
#include <string>

#include "editor/DynInfo.h"
#include "highlight/ExtHilit.h"
#include "keywords/KeywordList.h"

namespace Lexigraf {

enum class KeywordVerdict : std::uint8_t {
    Accepted,
    ContextNumZero,  // the literal search skips entries with ContextNum 0
    WholeWord,       // a character next to it is not a separator
    NestingLimit,    // sixteen contexts are open where it begins
    ScopeOrPriority, // its scope and priority do not admit it in the context in effect
    NestingCut,      // it would cut through a stretch or another match
    Positional,      // its positional dependency does not hold
};

// The run in effect where an occurrence begins, as the rules read it.
struct KeywordPlace {
    int Level = -1;             // RunLevel of the run
    std::int16_t Enclosing = 0; // TCustomExtHighlighter::EnclosingPriority of the run
    std::int16_t Context = 0;   // its context number in 16 bits
};

// base: the number of the owner's first start-stop entry in the editor's identifiers.
[[nodiscard]] inline KeywordPlace PlaceOf(const TCustomExtHighlighter& owner, const DynInfo& run, int base)
{
    return {RunLevel(run), owner.EnclosingPriority(run, base), static_cast<std::int16_t>(RunContext(run))};
}

// The nesting limit and the acceptance rule: whether a match of entry may open a context at place at all.
template <typename Entry>
[[nodiscard]] constexpr bool PlaceAdmits(const KeywordPlace& place, const Entry& entry) noexcept
{
    return place.Level < MaxLevel && AdmitsKeyword(entry, place.Enclosing, place.Context);
}

// A match may enclose whole contexts but not cut through one: every context run strictly inside it must be
// closed again inside it, and none may belong to a start-stop stretch or lie shallower than level0, the level
// in effect where it begins. runs: Count(), OffsetAt(i) and AttrAt(i) in offset order; first: the first run
// past the match start; end: the match end. What names the first run at fault (Run), if any.
struct NestingFault {
    enum Kind : std::uint8_t {
        None,
        EndsEnclosing, // a run inside ends the context in effect where the match begins
        OpensStretch,  // a run inside opens a start-stop stretch
        StaysOpen,     // the context Run opens goes on past the match
    };
    Kind What = None;
    int Run = -1;
};

template <typename Runs>
[[nodiscard]] inline NestingFault FindNestingFault(const Runs& runs, int first, int end, int level0) noexcept
{
    int open = -1;
    for (int i = first; i < runs.Count() && runs.OffsetAt(i) < end; ++i) {
        const DynInfo& run = runs.AttrAt(i);
        if ((run.Style & StyleContextBits) == StyleContextBits) {
            // Level < 0 cannot name an identifier; such a run cannot have been opened by a match.
            if (run.Level < 0 || run.Level < level0)
                return {NestingFault::EndsEnclosing, i};
            if (IsStartStopId(run.Contexts[run.Level]))
                return {NestingFault::OpensStretch, i};
            open = i;
        } else {
            if (open < 0)
                return {NestingFault::EndsEnclosing, i};
            open = -1;
        }
    }
    return open < 0 ? NestingFault{} : NestingFault{NestingFault::StaysOpen, open};
}

// The tests the search makes as it finds an occurrence of entry at text[start..end): the literal search
// skips ContextNum 0 (byExpression: the search by expression does not), and a whole-word key needs a
// separator or the paragraph's end on either side.
[[nodiscard]] inline KeywordVerdict SearchVerdict(const TCustomExtHighlighter& owner, const TKeyInfoLen& entry,
                                                  std::string_view text, int start, int end, bool byExpression)
{
    if (!byExpression && entry.ContextNum == 0)
        return KeywordVerdict::ContextNumZero;
    if ((entry.Options & WholeWords) != 0 &&
        ((start > 0 && !owner.IsSeparator(static_cast<unsigned char>(text[start - 1]))) ||
         (end < static_cast<int>(text.size()) && !owner.IsSeparator(static_cast<unsigned char>(text[end])))))
        return KeywordVerdict::WholeWord;
    return KeywordVerdict::Accepted;
}

// The tests on the runs the pass has come to and on the position, for an occurrence the search found:
// nesting limit, scope and priority, nesting, positional dependency.
template <typename Runs>
[[nodiscard]] inline KeywordVerdict PlaceVerdict(const TCustomExtHighlighter& owner, const TKeyInfoLen& entry,
                                                 std::string_view text, int start, int end,
                                                 const KeywordPlace& place, const Runs& runs, int first)
{
    if (place.Level >= MaxLevel)
        return KeywordVerdict::NestingLimit;
    if (!AdmitsKeyword(entry, place.Enclosing, place.Context))
        return KeywordVerdict::ScopeOrPriority;
    if (FindNestingFault(runs, first, end, place.Level).What != NestingFault::None)
        return KeywordVerdict::NestingCut;
    if (!owner.PositionAllowed(entry.Options, text, start))
        return KeywordVerdict::Positional;
    return KeywordVerdict::Accepted;
}

// Every test, in the pass's order.
template <typename Runs>
[[nodiscard]] inline KeywordVerdict JudgeKeyword(const TCustomExtHighlighter& owner, const TKeyInfoLen& entry,
                                                 std::string_view text, int start, int end, bool byExpression,
                                                 const KeywordPlace& place, const Runs& runs, int first)
{
    const KeywordVerdict found = SearchVerdict(owner, entry, text, start, end, byExpression);
    return found != KeywordVerdict::Accepted ? found : PlaceVerdict(owner, entry, text, start, end, place, runs, first);
}

} // namespace Lexigraf
