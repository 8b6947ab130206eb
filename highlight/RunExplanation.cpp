// RunExplanation.cpp - reads a scanned paragraph's runs back into list entries, and tests the keywords
// that occur at a character against the acceptance rules of the keyword pass, on the runs as the pass
// found them when it came to each keyword.
#include "highlight/RunExplanation.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>

#include "editor/Paragraph.h"
#include "editor/ReriRizi.h"
#include "highlight/ExtHilit.h"
#include "highlight/KeywordAcceptance.h"
#include "highlight/NumberHilit.h"
#include "highlight/RegExHilit.h"
#include "highlight/StretchEscape.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/Messages.h"
#include "platform/RegExpr.h"

namespace Lexigraf {

namespace {

// One link of the chain with the bases its identifiers count from. Owner is null for the editor's own lists.
struct ChainLink {
    const TCustomExtHighlighter* Owner = nullptr;
    std::string Name;
    const TKeywordList* Keywords = nullptr;
    const TStartStopKeyList* StartStop = nullptr;
    int KeywordBase = 0;
    int StartStopBase = 0;
    bool Number = false;
};

std::string NameOf(const TComponent& component, const char* fallback)
{
    return component.Name().empty() ? std::string(fallback) : component.Name();
}

// The editor's own lists first, then each highlighter of the chain: one numbering of identifiers.
std::vector<ChainLink> WalkChain(TReriRizi& editor)
{
    std::vector<ChainLink> chain;
    chain.push_back({nullptr, NameOf(editor, "editor"), &editor.Keywords(), &editor.StartStopKeys(), 0, 0, false});
    int keywordBase = editor.Keywords().GetCount();
    int startStopBase = editor.StartStopKeys().Count();
    for (const TPlusHighlighter* link = editor.Highlighter(); link != nullptr;) {
        const auto* ext = dynamic_cast<const TCustomExtHighlighter*>(link);
        if (ext == nullptr)
            break;
        const bool number = dynamic_cast<const TNumberHighlighter*>(ext) != nullptr;
        const bool regex = dynamic_cast<const TRegExHighlighter*>(ext) != nullptr;
        const char* fallback = number ? "number highlighter" : regex ? "regular-expression highlighter"
                                                                     : "extended highlighter";
        chain.push_back({ext, NameOf(*ext, fallback), &ext->Keywords(), &ext->StartStopKeys(), keywordBase,
                         startStopBase, number});
        keywordBase += ext->Keywords().GetCount();
        startStopBase += ext->StartStopKeys().Count();
        // The number highlighter hands nothing on.
        link = number ? nullptr : ext->SubHighlighter();
    }
    return chain;
}

struct Identified {
    ExplainedEntry Entry;
    std::int32_t ContextNum = 0;
};

Identified Identify(const std::vector<ChainLink>& chain, std::int16_t id)
{
    Identified found;
    if (!IsStartStopId(id)) {
        found.Entry.Keyword = true;
        for (const ChainLink& link : chain) {
            const int index = id - link.KeywordBase;
            if (index >= 0 && index < link.Keywords->GetCount()) {
                const TKeyInfoLen& entry = *link.Keywords->KeyList()[index];
                found.Entry.Owner = link.Name;
                found.Entry.Index = index;
                found.Entry.Text = entry.Keyword;
                found.ContextNum = entry.ContextNum;
                return found;
            }
            if (link.Number && index == 0) {
                found.Entry.Owner = link.Name;
                found.Entry.Number = true;
                found.ContextNum = link.Owner->ContextNum();
                return found;
            }
        }
        return found;
    }
    const int position = StartStopIndex(id, 0);
    for (const ChainLink& link : chain) {
        const int index = position - link.StartStopBase;
        if (index >= 0 && index < link.StartStop->Count()) {
            const StartStopInfo& entry = *link.StartStop->ItemPtr(index);
            found.Entry.Owner = link.Name;
            found.Entry.Index = index;
            found.Entry.Text = entry.StartKey;
            found.Entry.StopKey = entry.StopKey;
            found.ContextNum = entry.ContextNum;
            return found;
        }
    }
    return found;
}

std::string Describe(const ExplainedEntry& entry)
{
    if (entry.Number)
        return entry.Owner + " number";
    if (entry.Index < 0)
        return "an entry of no list";
    return entry.Owner + (entry.Keyword ? " keyword entry " : " start-stop entry ") + std::to_string(entry.Index + 1) +
           " \"" + entry.Text + '"';
}

std::string PointText(const TextPoint& point)
{
    return std::to_string(point.Par + 1) + ':' + std::to_string(point.Offset + 1);
}

// --- walking the runs ---

// A run of a paragraph, or its start state (Index -1).
struct RunRef {
    int Par = 0;
    int Index = -1;
};

const DynInfo& AttrOf(const TReriRizi& editor, const RunRef& ref)
{
    const TParagraph& par = *editor.ItemPtr(ref.Par);
    return ref.Index < 0 ? par.StartState() : par.GetRuns().AttrAt(ref.Index);
}

TextPoint PointOf(const TReriRizi& editor, const RunRef& ref)
{
    return {ref.Par, ref.Index < 0 ? 0 : editor.ItemPtr(ref.Par)->GetRuns().OffsetAt(ref.Index)};
}

bool Holds(const DynInfo& run, int level, std::int16_t id) noexcept
{
    return RunLevel(run) >= level && run.Contexts[level] == id;
}

// Two runs of a paragraph in a row that both hold the context at exactly its level: the second is the key
// found again right where the first one's match or stretch ended. A run that brings the context back after
// a nested one follows a deeper run.
bool FoundAgain(const DynInfo& before, const DynInfo& run, int level) noexcept
{
    return RunLevel(before) == level && RunLevel(run) == level;
}

// Back from a run that holds the context, run by run and into earlier paragraphs, to the first of the
// unbroken line of runs that hold it: there the match or the stretch began.
TextPoint FindBegin(const TReriRizi& editor, RunRef ref, int level, std::int16_t id)
{
    for (;;) {
        RunRef prev = ref;
        if (ref.Index >= 0) {
            prev.Index = ref.Index - 1;
        } else {
            if (ref.Par == 0)
                return PointOf(editor, ref);
            prev.Par = ref.Par - 1;
            prev.Index = editor.ItemPtr(prev.Par)->RunCount() - 1;
        }
        const DynInfo& before = AttrOf(editor, prev);
        if (!Holds(before, level, id) || (ref.Index >= 0 && FoundAgain(before, AttrOf(editor, ref), level)))
            return PointOf(editor, ref);
        ref = prev;
    }
}

// On from a keyword run in its paragraph to the first run that no longer holds it, or holds a match of its
// own.
TextPoint FindEnd(const TReriRizi& editor, RunRef ref, int level, std::int16_t id)
{
    const TParagraph& par = *editor.ItemPtr(ref.Par);
    const TDynInfoArray& runs = par.GetRuns();
    for (int i = ref.Index + 1; i < runs.Count(); ++i)
        if (!Holds(runs.AttrAt(i), level, id) || FoundAgain(AttrOf(editor, {ref.Par, i - 1}), runs.AttrAt(i), level))
            return {ref.Par, runs.OffsetAt(i)};
    return {ref.Par, par.ParLength()};
}

// --- the runs as the keyword pass found them ---

struct SeenRun {
    int Offset = 0;
    DynInfo Run;
};

// The seen runs as the acceptance tests read runs.
struct SeenRuns {
    const std::vector<SeenRun>& Runs;
    [[nodiscard]] int Count() const noexcept { return static_cast<int>(Runs.size()); }
    [[nodiscard]] int OffsetAt(int i) const noexcept { return Runs[static_cast<std::size_t>(i)].Offset; }
    [[nodiscard]] const DynInfo& AttrAt(int i) const noexcept { return Runs[static_cast<std::size_t>(i)].Run; }
};

bool SameState(const DynInfo& a, const DynInfo& b) noexcept
{
    const int level = RunLevel(a);
    if (level != RunLevel(b) || (a.Style & StyleHasAttributes) != (b.Style & StyleHasAttributes) ||
        RunContext(a) != RunContext(b))
        return false;
    for (int l = 0; l <= level; ++l)
        if (a.Contexts[l] != b.Contexts[l])
            return false;
    return true;
}

// Keywords are applied in the order of their identifiers (entry by entry, highlighter by highlighter,
// numbers last). Before keyword kid was tested, no context with a greater keyword identifier existed: a run
// loses its levels from the first such context on, and runs that then repeat the state before them go.
std::vector<SeenRun> RunsSeenBy(const TParagraph& par, std::int16_t kid, const std::vector<ChainLink>& chain)
{
    const auto seenAs = [&](const DynInfo& run) {
        const int level = RunLevel(run);
        for (int l = 0; l <= level; ++l) {
            if (IsStartStopId(run.Contexts[l]) || run.Contexts[l] <= kid)
                continue;
            DynInfo seen; // plain: the state before the outermost later keyword
            if (l > 0) {
                seen = run;
                seen.Level = static_cast<std::int8_t>(l - 1);
                seen.ContextNum = Identify(chain, run.Contexts[l - 1]).ContextNum;
            }
            return seen;
        }
        return run;
    };
    std::vector<SeenRun> seen{{0, seenAs(par.StartState())}};
    const TDynInfoArray& runs = par.GetRuns();
    for (int i = 0; i < runs.Count(); ++i) {
        const DynInfo run = seenAs(runs.AttrAt(i));
        if (!SameState(run, seen.back().Run))
            seen.push_back({runs.OffsetAt(i), run});
    }
    return seen;
}

// --- judging an occurrence ---

struct Occurrence {
    int Start = 0;
    int Length = 0;
};

class RefusalJudge {
public:
    RefusalJudge(const std::vector<ChainLink>& chain, const ChainLink& link, const TParagraph& par, int parIndex,
                 const RunExplanation& explanation)
        : FChain(chain), FLink(link), FParagraph(par), FPar(parIndex), FText(par.Text()), FExplanation(explanation)
    {
    }

    // The reason the pass's tests give; literal: the extended highlighter's pass, else the
    // regular-expression highlighter's (which searches ContextNum 0 too).
    [[nodiscard]] KeywordRefusal Judge(int index, const Occurrence& occ, bool literal) const
    {
        const TKeyInfoLen& entry = *FLink.Keywords->KeyList()[index];
        const auto kid = KeywordContextId(FLink.KeywordBase, index);
        KeywordRefusal refusal;
        refusal.Entry = Identify(FChain, kid).Entry;
        refusal.Begin = {FPar, occ.Start};
        refusal.End = {FPar, occ.Start + occ.Length};
        const auto refuse = [&](RefusalReason reason, std::string detail) {
            refusal.Reason = reason;
            refusal.Detail = std::move(detail);
            return refusal;
        };
        const int end = occ.Start + occ.Length;
        const std::vector<SeenRun> seen = RunsSeenBy(FParagraph, kid, FChain);
        const SeenRuns runs{seen};
        // The first run past the start; the one before it is in effect there.
        const auto first = static_cast<int>(
            std::upper_bound(seen.begin() + 1, seen.end(), occ.Start,
                             [](int off, const SeenRun& run) { return off < run.Offset; }) -
            seen.begin());
        const SeenRun& cur = seen[static_cast<std::size_t>(first - 1)];
        const KeywordPlace place = PlaceOf(*FLink.Owner, cur.Run, FLink.StartStopBase);
        switch (JudgeKeyword(*FLink.Owner, entry, FText, occ.Start, end, !literal, place, runs, first)) {
        case KeywordVerdict::ContextNumZero:
            return refuse(RefusalReason::ContextNumZero, "its ContextNum is 0");
        case KeywordVerdict::WholeWord:
            return refuse(RefusalReason::WholeWord, WholeWordFault(occ));
        case KeywordVerdict::NestingLimit:
            return refuse(RefusalReason::NestingLimit, "16 contexts are open where it begins");
        case KeywordVerdict::ScopeOrPriority:
            return refuse(RefusalReason::ScopeOrPriority, ScopeFault(entry, place, cur.Run));
        case KeywordVerdict::NestingCut:
            return refuse(RefusalReason::NestingCut,
                          NestingFaultText(FindNestingFault(runs, first, end, place.Level), seen, cur, place.Level));
        case KeywordVerdict::Positional:
            return refuse(RefusalReason::Positional, PositionRule(entry.Options));
        case KeywordVerdict::Accepted:
            break;
        }
        for (const ExplainedLevel& level : FExplanation.Nesting)
            if (level.Entry.Keyword && level.ContextId > kid && level.Begin.Par == FPar &&
                level.Begin.Offset <= occ.Start && level.End.Offset >= occ.Start + occ.Length)
                return refuse(RefusalReason::Replaced, "by the enclosing match of " + Describe(level.Entry));
        return refuse(RefusalReason::NotApplied, "no rule of the scan refuses it");
    }

private:
    // The side of a whole-word occurrence without a separator.
    [[nodiscard]] std::string WholeWordFault(const Occurrence& occ) const
    {
        const int before = occ.Start - 1;
        if (before >= 0 && !FLink.Owner->IsSeparator(static_cast<unsigned char>(FText[before])))
            return std::string("the character before it, \"") + FText[before] + "\", is not a separator";
        return std::string("the character after it, \"") + FText[occ.Start + occ.Length] + "\", is not a separator";
    }

    [[nodiscard]] std::string ScopeFault(const TKeyInfoLen& entry, const KeywordPlace& place, const DynInfo& cur) const
    {
        std::string detail = "scope " + std::to_string(entry.Scope) + " and priority " + std::to_string(entry.Priority) +
                             " do not admit it where context number " + std::to_string(place.Context) +
                             " and enclosing priority " + std::to_string(place.Enclosing) + " are in effect";
        if (place.Level >= 0)
            detail += ", inside " + Describe(Identify(FChain, cur.Contexts[place.Level]).Entry);
        return detail;
    }

    // The run at fault, as the runs of the paragraph name it.
    [[nodiscard]] std::string NestingFaultText(const NestingFault& fault, const std::vector<SeenRun>& seen,
                                               const SeenRun& cur, int level0) const
    {
        const SeenRun& run = seen[static_cast<std::size_t>(fault.Run)];
        const std::string at = " at " + PointText({FPar, run.Offset});
        const std::int16_t id = run.Run.Level >= 0 ? run.Run.Contexts[run.Run.Level] : 0;
        switch (fault.What) {
        case NestingFault::OpensStretch:
            return "the start of " + Describe(Identify(FChain, id).Entry) + at + " lies inside it";
        case NestingFault::StaysOpen:
            return "the match of " + Describe(Identify(FChain, id).Entry) + at + " goes on past its end";
        case NestingFault::EndsEnclosing:
        case NestingFault::None:
            break;
        }
        // What ends at a run inside: the innermost context in effect where the occurrence begins.
        if (level0 < 0)
            return "a change of attributes" + at + " lies inside it";
        return "the end of " + Describe(Identify(FChain, cur.Run.Contexts[level0]).Entry) + at + " lies inside it";
    }

    static std::string PositionRule(std::uint8_t options)
    {
        if ((options & StartOfPar) != 0)
            return "it must begin its paragraph";
        if ((options & FirstNonBlank) != 0)
            return "only tabs and spaces may come before it in its paragraph";
        return "only separators may come before it in its paragraph";
    }

    const std::vector<ChainLink>& FChain;
    const ChainLink& FLink;
    const TParagraph& FParagraph;
    int FPar;
    const std::string_view FText;
    const RunExplanation& FExplanation;
};

// --- finding the occurrences at a character ---

// The literal search of one keyword: left to right, resuming KeyLen characters after each occurrence, so
// occurrences never overlap. The one that covers offset, if any; an occurrence that covers it but begins
// inside the one before comes back as an Overlap refusal through overlapped.
std::optional<Occurrence> LiteralOccurrence(std::string_view hay, const std::string& key, int offset,
                                            std::optional<Occurrence>& overlapped)
{
    const auto length = static_cast<int>(key.size());
    std::size_t from = 0;
    std::optional<Occurrence> before;
    for (std::size_t at = hay.find(key, from); at != std::string::npos; at = hay.find(key, from)) {
        const auto start = static_cast<int>(at);
        if (start > offset)
            break;
        if (start + length > offset)
            return Occurrence{start, length};
        before = Occurrence{start, length};
        from = at + key.size();
    }
    // Skipped occurrences begin inside the one before; the last one before offset is the only candidate.
    if (before) {
        const int first = std::max(offset - length + 1, before->Start + 1);
        const std::size_t at = hay.find(key, static_cast<std::size_t>(first));
        if (at != std::string::npos && static_cast<int>(at) <= offset && static_cast<int>(at) < before->Start + length)
            overlapped = Occurrence{static_cast<int>(at), length};
    }
    return std::nullopt;
}

// The match of an expression that covers offset, stepping through the matches as the scan does; matches
// of no length colour nothing and are passed over.
std::optional<Occurrence> ExpressionOccurrence(const TRegExHighlighter& owner, const TKeyInfoLen& entry,
                                               std::string_view text, int offset)
{
    TRegExpr expr;
    expr.SetModifierI((entry.Options & MatchCase) == 0);
    expr.SetModifierX(owner.ExtendedSyntax());
    expr.SetModifierG(owner.GreedyStyle());
    expr.SetModifierR(owner.RussianAlphaChars());
    expr.SetExpression(entry.Keyword);
    expr.SetInputView(text);
    for (bool found = expr.Exec(); found; found = expr.ExecNext()) {
        const int start = expr.MatchPos() - 1;
        if (start > offset)
            break;
        if (expr.MatchLen() > 0 && start + expr.MatchLen() > offset)
            return Occurrence{start, expr.MatchLen()};
    }
    return std::nullopt;
}

bool IsAppliedMatch(const RunExplanation& explanation, std::int16_t kid, const KeywordRefusal& at)
{
    return std::any_of(explanation.Nesting.begin(), explanation.Nesting.end(), [&](const ExplainedLevel& level) {
        return level.ContextId == kid && level.Begin == at.Begin && level.End == at.End;
    });
}

void AddRefusals(TReriRizi& editor, const std::vector<ChainLink>& chain, RunExplanation& explanation)
{
    const int parIndex = explanation.At.Par;
    const int offset = explanation.At.Offset;
    const TParagraph& par = *editor.ItemPtr(parIndex);
    if (offset >= par.ParLength())
        return;
    const std::string_view text = par.Text();
    const std::string upper(editor.UpperCopy(parIndex, par.ParLength(), 0), static_cast<std::size_t>(par.ParLength()));
    for (const ChainLink& link : chain) {
        // The editor's own keywords are not applied by its scan; inactive highlighters search nothing.
        if (link.Owner == nullptr || link.Number || !link.Owner->Active())
            continue;
        const auto* regex = dynamic_cast<const TRegExHighlighter*>(link.Owner);
        const RefusalJudge judge(chain, link, par, parIndex, explanation);
        for (int index = 0; index < link.Keywords->GetCount(); ++index) {
            const TKeyInfoLen& entry = *link.Keywords->KeyList()[index];
            std::optional<Occurrence> occ;
            std::optional<Occurrence> overlapped;
            if (regex != nullptr) {
                if (!entry.Keyword.empty())
                    occ = ExpressionOccurrence(*regex, entry, text, offset);
            } else if (entry.KeyLen > 0 && entry.KeyLen == static_cast<int>(entry.MatchKey.size())) {
                occ = LiteralOccurrence((entry.Options & MatchCase) != 0 ? text : std::string_view(upper), entry.MatchKey, offset,
                                        overlapped);
            }
            if (overlapped) {
                KeywordRefusal refusal;
                refusal.Entry = Identify(chain, KeywordContextId(link.KeywordBase, index)).Entry;
                refusal.Begin = {parIndex, overlapped->Start};
                refusal.End = {parIndex, overlapped->Start + overlapped->Length};
                refusal.Reason = RefusalReason::Overlap;
                refusal.Detail = "the search for it goes on after the occurrence before, which covers its start";
                explanation.Refused.push_back(std::move(refusal));
                continue;
            }
            if (!occ)
                continue;
            KeywordRefusal refusal = judge.Judge(index, *occ, regex == nullptr);
            if (!IsAppliedMatch(explanation, KeywordContextId(link.KeywordBase, index), refusal))
                explanation.Refused.push_back(std::move(refusal));
        }
    }
}

// The start-stop entry behind a stretch's identifier with the highlighter whose list holds it.
std::pair<const StartStopInfo*, const ChainLink*> StretchEntry(const std::vector<ChainLink>& chain, std::int16_t id)
{
    const int position = StartStopIndex(id, 0);
    for (const ChainLink& link : chain) {
        const int index = position - link.StartStopBase;
        if (index >= 0 && index < link.StartStop->Count())
            return {link.StartStop->ItemPtr(index), &link};
    }
    return {nullptr, nullptr};
}

// Where an escape kept the stretch at `level` open from its begin up to the character: stop keys and
// delimiters of its own text (not of stretches nested in it) that an escape took, and paragraph ends taken by
// a ContinueAtEscape escape. Literal stops only: an expression's stops are the engine's to find.
std::vector<TextPoint> EscapesKeepingOpen(const TReriRizi& editor, const std::vector<ChainLink>& chain,
                                          const ExplainedLevel& level, const TextPoint& at)
{
    std::vector<TextPoint> escapes;
    const auto [entry, link] = StretchEntry(chain, level.ContextId);
    if (entry == nullptr || entry->EscapeChar == 0)
        return escapes;
    const auto* regex = dynamic_cast<const TRegExHighlighter*>(link->Owner);
    const bool literalStops = regex == nullptr || !regex->RegExStartStop();
    const bool byDelimiter = (entry->Flags & EndAtDelimiter) != 0;
    const bool matchCase = (entry->Options & MatchCase) != 0;
    const TUpperFunc upper = GetUpperFunc(editor.UpperCaseType());
    for (int p = level.Begin.Par; p <= at.Par; ++p) {
        const TParagraph& par = *editor.ItemPtr(p);
        const std::string_view text = par.Text();
        const TDynInfoArray& runs = par.GetRuns();
        int textStart = 0;
        if (p == level.Begin.Par) {
            const int first = runs.UpperBound(level.Begin.Offset);
            textStart = level.Begin.Offset + (first > 0 ? runs.AttrAt(first - 1).StartLen : 0);
        }
        const StretchEscape rule(text, textStart, entry->EscapeChar);
        const int end = p == at.Par ? at.Offset : par.ParLength();
        std::string window(text);
        if (!matchCase)
            upper(window.data(), window.size());
        for (int pos = textStart; literalStops && pos < end; ++pos) {
            // Only the stretch's own text: a run deeper than its level belongs to a stretch nested in it.
            const int run = runs.UpperBound(pos);
            if (RunLevel(run > 0 ? runs.AttrAt(run - 1) : par.StartState()) != level.Level || !rule.Takes(pos))
                continue;
            const bool stops = byDelimiter ? link->Owner != nullptr &&
                                                 link->Owner->IsSeparator(static_cast<unsigned char>(text[pos]))
                                           : !entry->StopMatch.empty() &&
                                                 window.compare(static_cast<std::size_t>(pos), entry->StopMatch.size(),
                                                                entry->StopMatch) == 0;
            if (stops)
                escapes.push_back({p, pos - 1});
        }
        if (p < at.Par && (entry->Flags & ParEnd) != 0 && CarriesPastParEnd(*entry, rule))
            escapes.push_back({p, par.ParLength() - 1});
    }
    return escapes;
}

void AddNesting(TReriRizi& editor, const std::vector<ChainLink>& chain, const RunRef& inEffect,
                RunExplanation& explanation)
{
    const DynInfo& run = explanation.Run;
    for (int level = 0; level <= RunLevel(run); ++level) {
        ExplainedLevel explained;
        explained.Level = level;
        explained.ContextId = run.Contexts[level];
        explained.Entry = Identify(chain, explained.ContextId).Entry;
        explained.Begin = FindBegin(editor, inEffect, level, explained.ContextId);
        explained.End = explained.Entry.Keyword ? FindEnd(editor, inEffect, level, explained.ContextId)
                                                : explained.Begin;
        if (!explained.Entry.Keyword && !explained.Entry.Number)
            explained.Escapes = EscapesKeepingOpen(editor, chain, explained, explanation.At);
        explanation.Nesting.push_back(std::move(explained));
    }
}

} // namespace

RunExplanation ExplainCharacter(TReriRizi& editor, int par, int offset)
{
    if (par < 0 || par >= editor.ParCount())
        throw EListError(Msg::ListIndexOutOfBounds);
    editor.EnsureScanned(par);
    const TParagraph& paragraph = *editor.ItemPtr(par);
    if (offset < 0 || offset > paragraph.ParLength())
        throw EListError(Msg::ListIndexOutOfBounds);
    RunExplanation explanation;
    explanation.At = {par, offset};
    const RunRef inEffect{par, paragraph.GetRuns().UpperBound(offset) - 1};
    explanation.Run = inEffect.Index < 0 ? paragraph.StartState() : paragraph.GetRuns().Get(inEffect.Index);
    explanation.Plain = (explanation.Run.Style & StyleHasAttributes) == 0;
    const std::vector<ChainLink> chain = WalkChain(editor);
    AddNesting(editor, chain, inEffect, explanation);
    AddRefusals(editor, chain, explanation);
    return explanation;
}

const char* RefusalReasonName(RefusalReason reason) noexcept
{
    switch (reason) {
    case RefusalReason::ContextNumZero:
        return "ContextNum 0";
    case RefusalReason::WholeWord:
        return "whole word";
    case RefusalReason::Overlap:
        return "overlap";
    case RefusalReason::NestingLimit:
        return "nesting limit";
    case RefusalReason::ScopeOrPriority:
        return "scope or priority";
    case RefusalReason::NestingCut:
        return "nesting cut";
    case RefusalReason::Positional:
        return "positional dependency";
    case RefusalReason::Replaced:
        return "replaced";
    case RefusalReason::NotApplied:
        break;
    }
    return "not applied";
}

namespace {

// A JSON string: the text in UTF-8, quoted, with '"', '\' and control characters escaped.
std::string Quoted(std::string_view text)
{
    std::string quoted = "\"";
    for (const char ch : CodePage::Active().ToUtf8(text)) {
        if (ch == '"' || ch == '\\') {
            quoted += '\\';
            quoted += ch;
        } else if (static_cast<unsigned char>(ch) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(ch));
            quoted += escaped;
        } else {
            quoted += ch;
        }
    }
    return quoted + '"';
}

// -1, 0x1FFFFFFF and values beyond 24 bits are no colour.
std::string ColourText(TColor colour)
{
    if (colour < 0 || colour > 0xFFFFFF)
        return "none";
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    return std::string(text) + " (" + std::to_string(colour) + ')';
}

std::string StyleText(std::uint8_t style)
{
    static constexpr std::pair<std::uint8_t, const char*> Names[] = {
        {fsBold, "bold"},        {fsItalic, "italic"},     {fsUnderline, "underline"},
        {fsStrikeOut, "strike-out"}, {Highlight, "highlight"}, {AltFont, "alternate font"}};
    std::string text;
    for (const auto& [bit, name] : Names)
        if ((style & bit) != 0)
            text += (text.empty() ? "" : ", ") + std::string(name);
    return text.empty() ? "none" : text;
}

std::string EntryText(const ExplainedEntry& entry)
{
    if (entry.Number)
        return entry.Owner + " number";
    if (entry.Index < 0)
        return "an entry of no list";
    std::string text = entry.Owner + (entry.Keyword ? " keyword entry " : " start-stop entry ") +
                       std::to_string(entry.Index + 1) + ' ' + Quoted(entry.Text);
    if (!entry.Keyword)
        text += entry.StopKey.empty() ? " (no stop key)" : " to " + Quoted(entry.StopKey);
    return text;
}

std::string CharacterText(const TReriRizi& editor, const TextPoint& at)
{
    const std::string_view text = editor.ItemPtr(at.Par)->Text();
    return at.Offset < static_cast<int>(text.size()) ? Quoted(text.substr(static_cast<std::size_t>(at.Offset), 1))
                                                     : "end of line";
}

} // namespace

std::string ExplanationText(const TReriRizi& editor, const RunExplanation& ex)
{
    std::string out = PointText(ex.At) + ' ' + CharacterText(editor, ex.At) + '\n';
    if (ex.Plain) {
        out += "plain text\n";
    } else {
        const DynInfo& run = ex.Run;
        out += "run in effect: style " + StyleText(run.Style) + ", foreground " + ColourText(run.Foreground) +
               ", background " + ColourText(run.Background) + ", context number " + std::to_string(run.ContextNum) +
               ", pointer " + std::to_string(run.Cursor) + '\n';
    }
    if (!ex.Nesting.empty())
        out += "nesting, outside in:\n";
    for (const ExplainedLevel& level : ex.Nesting) {
        out += "  level " + std::to_string(level.Level) + ": " + EntryText(level.Entry);
        if (level.Entry.Keyword)
            out += ", match " + PointText(level.Begin) + '-' + PointText({level.End.Par, level.End.Offset - 1});
        else
            out += ", stretch from " + PointText(level.Begin);
        for (std::size_t i = 0; i < level.Escapes.size(); ++i)
            out += (i == 0 ? ", kept open by the escape at " : ", ") + PointText(level.Escapes[i]);
        out += '\n';
    }
    if (!ex.Refused.empty())
        out += "refused here:\n";
    for (const KeywordRefusal& refusal : ex.Refused)
        out += "  " + EntryText(refusal.Entry) + " at " + PointText(refusal.Begin) + '-' +
               PointText({refusal.End.Par, refusal.End.Offset - 1}) + ": " + RefusalReasonName(refusal.Reason) +
               ": " + CodePage::Active().ToUtf8(refusal.Detail) + '\n';
    return out;
}

} // namespace Lexigraf
