// ListLint.cpp - the rules behind LintLists: what the highlighters never search, never take or never end,
// entries an earlier one always beats, scopes nothing reaches, nesting past the runs' levels, entries the
// INI form loses, expressions the engine refuses or cannot finish, and colours that hide the text.
#include "lint/ListLint.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "editor/DynInfo.h"
#include "highlight/ExtHilit.h"
#include "highlight/RegExHilit.h"
#include "highlight/StartStopPass.h"
#include "keywords/KeywordList.h"
#include "keywords/StartStopKeyList.h"
#include "platform/Exceptions.h"
#include "platform/RegExpr.h"
#include "platform/Strings.h"
#include "platform/UpperCase.h"

namespace Lexigraf {

namespace {

// Stretches open at levels 0 to 15: the runs hold sixteen contexts.
constexpr int NestingLevels = 16;
// Probe texts for expressions: long enough that exponential backtracking exceeds the engine's match limit.
constexpr std::size_t ProbeRepeat = 256;

std::string Quoted(std::string_view text)
{
    std::string quoted = "\"";
    quoted += text;
    quoted += '"';
    return quoted;
}

// The name of an entry as the text form writes it: the keyword, or the start key, "|" and the stop key.
std::string EntryText(const TKeywordList& list, int index)
{
    return list.KeyList()[index]->Keyword;
}

std::string EntryText(const TStartStopKeyList& list, int index)
{
    const StartStopInfo& entry = *list.ItemPtr(index);
    return entry.StartKey + '|' + entry.StopKey;
}

bool IsNoColour(TColor colour) noexcept
{
    return colour == clDefault || colour == clNone;
}

// The two colours hide the text: equal, an actual colour, and not the pair 0/0 that stands for none.
bool ColoursHideText(const KeyInfo& info) noexcept
{
    return info.Foreground == info.Background && !IsNoColour(info.Foreground) && info.Foreground != 0;
}

// The positional dependency in effect: the highlighters test the bits in this order and take the first.
enum class Position { None, FirstWordOfPar, FirstNonBlank, StartOfPar };

Position PositionOf(std::uint8_t options) noexcept
{
    if ((options & StartOfPar) != 0)
        return Position::StartOfPar;
    if ((options & FirstNonBlank) != 0)
        return Position::FirstNonBlank;
    if ((options & FirstWordOfPar) != 0)
        return Position::FirstWordOfPar;
    return Position::None;
}

// Wherever later's positional rule holds, earlier's holds too.
bool PositionImplies(std::uint8_t later, std::uint8_t earlier, const std::array<bool, 256>& separators) noexcept
{
    const Position l = PositionOf(later);
    const Position e = PositionOf(earlier);
    if (e == Position::None || e == l || l == Position::StartOfPar)
        return true;
    return l == Position::FirstNonBlank && e == Position::FirstWordOfPar && separators['\t'] && separators[' '];
}

// Case forms of the list's conversion: which texts a key without MatchCase stands for.
class CaseForms {
public:
    explicit CaseForms(TpmUpperCase mode) : FUpper(GetUpperFunc(mode))
    {
        for (int c = 0; c < 256; ++c) {
            char byte = static_cast<char>(c);
            FUpper(&byte, 1);
            ++FPreimages[static_cast<unsigned char>(byte)];
        }
    }
    [[nodiscard]] std::string Upper(std::string text) const
    {
        FUpper(text.data(), text.size());
        return text;
    }
    // Only one byte upper-cases to each byte of text: a case-blind key matches nothing but text itself.
    [[nodiscard]] bool OnlyItself(std::string_view text) const noexcept
    {
        for (const char ch : text)
            if (FPreimages[static_cast<unsigned char>(ch)] != 1)
                return false;
        return true;
    }

private:
    TUpperFunc FUpper;
    std::array<int, 256> FPreimages{};
};

// Every text the key of `later` matches begins with a text the key of `earlier` matches. The keys are
// given as entered and in match form; an empty earlier key matches nothing.
bool KeyCovers(const std::string& earlierKey, const std::string& earlierMatch, bool earlierCase,
               const std::string& laterKey, const std::string& laterMatch, bool laterCase, const CaseForms& forms)
{
    const std::size_t length = earlierKey.size();
    if (length == 0 || length > laterKey.size())
        return false;
    if (!earlierCase)
        return forms.Upper(laterKey.substr(0, length)) == earlierMatch;
    if (laterCase)
        return laterKey.compare(0, length, earlierKey) == 0;
    return laterMatch.compare(0, length, earlierKey) == 0 && forms.OnlyItself(earlierKey);
}

// The start keys of the entries seen so far, by their upper-cased form, so an entry finds the earlier keys
// that may begin its own in the time of its length instead of a walk over every entry. Of entries that
// agree in every field the shadowing rule reads, the first stands for all: they give the same answer.
class EarlierStartKeys {
public:
    void Add(const StartStopInfo& entry, int index, const CaseForms& forms)
    {
        if (entry.StartKey.empty())
            return;
        std::string kind = entry.StartKey;
        kind += '\0';
        kind += entry.StartMatch;
        kind += '\0';
        kind += std::to_string(entry.Options) + ',' + std::to_string(entry.Scope) + ',' + std::to_string(entry.Priority);
        if (!FKinds.insert(std::move(kind)).second)
            return;
        FByUpper[forms.Upper(entry.StartKey)].push_back(index);
        FLengths.insert(entry.StartKey.size());
    }

    // The entries whose upper-cased key is that of a beginning of key, in list order.
    [[nodiscard]] std::vector<int> Prefixes(const std::string& key, const CaseForms& forms) const
    {
        std::vector<int> found;
        for (const std::size_t length : FLengths) {
            if (length > key.size())
                break;
            if (const auto it = FByUpper.find(forms.Upper(key.substr(0, length))); it != FByUpper.end())
                found.insert(found.end(), it->second.begin(), it->second.end());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

private:
    std::unordered_map<std::string, std::vector<int>> FByUpper;
    std::set<std::size_t> FLengths;
    std::unordered_set<std::string> FKinds;
};

// The earlier keyword entries of one upper-cased text: an entry of top priority is admitted wherever a later
// one is, any other only where its scope is the later one's (AdmittedWherever).
class EarlierKeywords {
public:
    void Add(const TKeyInfoLen& entry, int index)
    {
        (entry.Priority == TopPriority ? FTop : FByScope[entry.Scope]).push_back(index);
    }

    // The entries that may be admitted wherever an entry of this scope is, in list order.
    [[nodiscard]] std::vector<int> Admitting(std::int32_t scope) const
    {
        std::vector<int> found = FTop;
        if (const auto it = FByScope.find(scope); it != FByScope.end()) {
            found.insert(found.end(), it->second.begin(), it->second.end());
            std::inplace_merge(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(FTop.size()), found.end());
        }
        return found;
    }

private:
    std::vector<int> FTop;
    std::unordered_map<std::int32_t, std::vector<int>> FByScope;
};

class ListLinter {
public:
    ListLinter(const TKeywordList* keywords, const TStartStopKeyList* startStop, const TCustomExtHighlighter& target,
               const LintEntryName& entryName)
        : FKeywords(keywords), FStartStop(startStop), FTarget(target), FEntryName(entryName),
          FRegEx(dynamic_cast<const TRegExHighlighter*>(&target) != nullptr),
          FRegExStartStop(FRegEx && static_cast<const TRegExHighlighter&>(target).RegExStartStop())
    {
    }

    std::vector<LintFinding> Run()
    {
        if (FKeywords != nullptr)
            LintKeywords(*FKeywords);
        if (FStartStop != nullptr)
            LintStartStop(*FStartStop);
        return std::move(FFindings);
    }

private:
    void Add(LintSeverity severity, ListKind kind, int entry, const char* check, std::string message)
    {
        FFindings.push_back({severity, kind, entry, check, std::move(message)});
    }

    [[nodiscard]] std::string NameOf(ListKind kind, int index) const
    {
        if (FEntryName)
            return FEntryName(kind, index);
        return "entry " + std::to_string(index + 1);
    }

    [[nodiscard]] bool IsSeparator(char ch) const noexcept { return FTarget.IsSeparator(static_cast<unsigned char>(ch)); }

    // --- keywords ---

    void LintKeywords(const TKeywordList& list)
    {
        const CaseForms forms(list.CaseMode());
        // Earlier entries by their upper-cased text: only those can match what a later one matches.
        std::unordered_map<std::string, EarlierKeywords> byUpper;
        std::unordered_set<std::string> kinds;
        const TKeyInfoList& entries = list.KeyList();
        for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
            const TKeyInfoLen& entry = *entries[i];
            if (!FRegEx)
                CheckKeywordSearched(entry, i);
            else
                CheckExpression(entry.Keyword, (entry.Options & MatchCase) != 0, ListKind::Keywords, i, "", false);
            EarlierKeywords& same = byUpper[forms.Upper(entry.Keyword)];
            CheckKeywordShadowed(list, i, same.Admitting(entry.Scope), forms);
            // Of entries that agree in every field the rule reads, the first stands for all.
            std::string kind = entry.Keyword;
            kind += '\0';
            kind += entry.MatchKey;
            kind += '\0';
            kind += std::to_string(entry.Options) + ',' + std::to_string(entry.Scope) + ',' +
                    std::to_string(entry.Priority) + ',' + std::to_string(entry.ContextNum);
            if (kinds.insert(std::move(kind)).second)
                same.Add(entry, i);
            CheckScopeReached(ListKind::Keywords, i, entry.Scope, entry.Priority);
            CheckColours(ListKind::Keywords, i, entry);
        }
        CheckIniForm(list);
    }

    void CheckKeywordSearched(const TKeyInfoLen& entry, int index)
    {
        if (entry.ContextNum == 0)
            Add(LintSeverity::Error, ListKind::Keywords, index, "never-searched",
                "never searched: ContextNum is 0, and the highlighter skips such keywords");
        else if (entry.Keyword.empty())
            Add(LintSeverity::Error, ListKind::Keywords, index, "never-searched",
                "never searched: the keyword is empty");
    }

    // Keywords are applied in list order, so an earlier entry that matches every text this one matches, is
    // admitted wherever this one is, and is not a match this one may nest in, always takes the text first.
    void CheckKeywordShadowed(const TKeywordList& list, int index, const std::vector<int>& candidates,
                              const CaseForms& forms)
    {
        const TKeyInfoLen& later = *list.KeyList()[index];
        if (later.Priority == TopPriority)
            return; // it nests inside any match, so it is applied over the earlier one
        for (const int e : candidates) {
            const TKeyInfoLen& earlier = *list.KeyList()[e];
            if (earlier.Keyword.empty() || (!FRegEx && (earlier.ContextNum == 0 || later.ContextNum == 0)))
                continue;
            const bool earlierCase = (earlier.Options & MatchCase) != 0;
            const bool laterCase = (later.Options & MatchCase) != 0;
            const bool covers = FRegEx ? earlier.Keyword == later.Keyword && earlierCase == laterCase
                                                : earlier.Keyword.size() == later.Keyword.size() &&
                                                      KeyCovers(earlier.Keyword, earlier.MatchKey, earlierCase,
                                                                later.Keyword, later.MatchKey, laterCase, forms);
            if (!covers || ((earlier.Options & WholeWords) != 0 && (later.Options & WholeWords) == 0) ||
                !PositionImplies(later.Options, earlier.Options, FTarget.SeparatorTable()) ||
                !AdmittedWherever(earlier.Scope, earlier.Priority, later.Scope, later.Priority) ||
                later.Scope == static_cast<std::int16_t>(earlier.ContextNum))
                continue;
            Add(LintSeverity::Error, ListKind::Keywords, index, "shadowed",
                "shadowed: never applied, because " + Quoted(earlier.Keyword) + " at " +
                    NameOf(ListKind::Keywords, e) +
                    " matches the same text first and is admitted wherever this one is");
            return;
        }
    }

    // --- start-stop keys ---

    void LintStartStop(const TStartStopKeyList& list)
    {
        const CaseForms forms(list.CaseMode());
        const std::vector<bool> successor = Successors(list);
        EarlierStartKeys earlierKeys;
        for (int i = 0; i < list.Count(); ++i) {
            const StartStopInfo& entry = *list.ItemPtr(i);
            if (FRegExStartStop) {
                const bool matchCase = (entry.Options & MatchCase) != 0;
                CheckExpression(entry.StartKey, matchCase, ListKind::StartStop, i, "start ", true);
                // A stretch that ends at a delimiter never runs its stop expression.
                if ((entry.Flags & EndAtDelimiter) == 0)
                    CheckExpression(entry.StopKey, matchCase, ListKind::StartStop, i, "stop ", true);
            } else {
                CheckStartStopEnds(entry, i);
                CheckEscape(entry, i, forms);
                if (!successor[i])
                    CheckStartShadowed(list, i, forms, earlierKeys);
                earlierKeys.Add(entry, i, forms);
            }
            CheckScopeReached(ListKind::StartStop, i, entry.Scope, entry.Priority);
            CheckColours(ListKind::StartStop, i, entry);
        }
        CheckNesting(list, successor);
        CheckIniForm(list);
    }

    void CheckStartStopEnds(const StartStopInfo& entry, int index)
    {
        if (entry.StartKey.empty())
            Add(LintSeverity::Error, ListKind::StartStop, index, "never-taken",
                "never taken: the start key is empty");
        else if (entry.StopKey.empty() && (entry.Flags & (ParEnd | EndAtDelimiter)) == 0)
            Add(LintSeverity::Warning, ListKind::StartStop, index, "never-ends",
                "never ends: no stop key, and neither ParEnd nor EndAtDelimiter, so its stretch runs to the end "
                "of the text");
    }

    // An escape that begins the stop key is itself the stop wherever nothing escapes it, and so never escapes
    // the stop key; the flag that continues at an escape needs an escape, and a stretch that ends at the
    // paragraph end.
    void CheckEscape(const StartStopInfo& entry, int index, const CaseForms& forms)
    {
        if (entry.EscapeChar != 0 && !entry.StopMatch.empty()) {
            // The stop key is compared in its match form, the escape as typed.
            const std::string escape(1, static_cast<char>(entry.EscapeChar));
            if (((entry.Options & MatchCase) != 0 ? escape : forms.Upper(escape)).front() == entry.StopMatch.front())
                Add(LintSeverity::Warning, ListKind::StartStop, index, "escape-begins-stop",
                    "escape begins the stop key: an escape nothing escapes is itself the stop, so it never escapes "
                    "the stop key");
        }
        if ((entry.Flags & ContinueAtEscape) != 0 && (entry.EscapeChar == 0 || (entry.Flags & ParEnd) == 0))
            Add(LintSeverity::Warning, ListKind::StartStop, index, "continue-without-effect",
                "ContinueAtEscape has no effect: it needs an escape character and ParEnd");
    }

    // The entries reached through an earlier entry's stop: the first later entry with the same start key
    // and options (FirstSameStart), scope and priority carries the stretch on.
    static std::vector<bool> Successors(const TStartStopKeyList& list)
    {
        std::vector<bool> successor(static_cast<std::size_t>(list.Count()), false);
        std::vector<bool> hasOne(static_cast<std::size_t>(list.Count()), false);
        for (int j = 0; j < list.Count(); ++j) {
            const StartStopInfo& entry = *list.ItemPtr(j);
            const int k = entry.FirstSameStart;
            if (k < 0 || k >= j || hasOne[k])
                continue;
            const StartStopInfo& first = *list.ItemPtr(k);
            if (first.Scope == entry.Scope && first.Priority == entry.Priority) {
                hasOne[k] = true;
                successor[j] = true;
            }
        }
        return successor;
    }

    [[nodiscard]] bool NeedsSeparatorBefore(const StartStopInfo& entry) const noexcept
    {
        return (SeparatorEdges(FTarget, entry) & SepStartBegin) != 0;
    }
    [[nodiscard]] bool NeedsSeparatorAfter(const StartStopInfo& entry) const noexcept
    {
        return (SeparatorEdges(FTarget, entry) & SepStartEnd) != 0;
    }

    // The start search tries the entries in list order at each position and takes the first that fits.
    // An earlier entry beats this one everywhere when its key matches the beginning of every text this
    // one's key matches, and its separator, position and scope rules hold wherever this one's do.
    void CheckStartShadowed(const TStartStopKeyList& list, int index, const CaseForms& forms,
                            const EarlierStartKeys& earlierKeys)
    {
        const StartStopInfo& later = *list.ItemPtr(index);
        if (later.StartKey.empty())
            return;
        for (const int e : earlierKeys.Prefixes(later.StartKey, forms)) {
            const StartStopInfo& earlier = *list.ItemPtr(e);
            if (!KeyCovers(earlier.StartKey, earlier.StartMatch, (earlier.Options & MatchCase) != 0,
                           later.StartKey, later.StartMatch, (later.Options & MatchCase) != 0, forms))
                continue;
            if (NeedsSeparatorBefore(earlier) && !NeedsSeparatorBefore(later))
                continue;
            if (NeedsSeparatorAfter(earlier)) {
                const std::size_t at = earlier.StartKey.size();
                const bool follows = at < later.StartKey.size()
                                         ? IsSeparator(later.StartKey[at]) && IsSeparator(later.StartMatch[at])
                                         : NeedsSeparatorAfter(later);
                if (!follows)
                    continue;
            }
            if (!PositionImplies(later.Options, earlier.Options, FTarget.SeparatorTable()) ||
                !AdmittedWherever(earlier.Scope, earlier.Priority, later.Scope, later.Priority))
                continue;
            Add(LintSeverity::Error, ListKind::StartStop, index, "shadowed",
                "shadowed: never taken, because the start key " + Quoted(earlier.StartKey) + " at " +
                    NameOf(ListKind::StartStop, e) + " begins the same way and is always taken first");
            return;
        }
    }

    // Entry j opens inside a stretch of entry i (level in effect below 15 assumed): the start search's rule
    // with the stretch's context number and priority, attributes present.
    static bool OpensInside(const StartStopInfo& inner, int innerIndex, const StartStopInfo& outer, int outerIndex)
    {
        if (inner.StartKey.empty())
            return false;
        // A key equal to its own stop key closes its stretch instead of opening another.
        if (innerIndex == outerIndex && inner.StartMatch == inner.StopMatch)
            return false;
        return AdmitsStart(inner, static_cast<std::int16_t>(outer.Priority), static_cast<std::int16_t>(outer.ContextNum),
                           true);
    }

    // The entries that may open inside a stretch, by the rule of OpensInside, not placed yet: top priority
    // ones, those of each scope, and those of scope 0 by their priority.
    class InnerCandidates {
    public:
        InnerCandidates(const TStartStopKeyList& list, const std::vector<bool>& successor)
        {
            for (int j = 0; j < list.Count(); ++j) {
                const StartStopInfo& inner = *list.ItemPtr(j);
                if (successor[j] || inner.StartKey.empty())
                    continue;
                if (inner.Priority == TopPriority)
                    FTop.insert(j);
                else if (inner.Scope == 0)
                    FByPriority.emplace(inner.Priority, j);
                else
                    FByScope[inner.Scope].insert(j);
            }
        }

        // Calls take(j) for every entry not placed yet that opens inside a stretch of entry i, and places it.
        template <typename Take>
        void TakeInside(const TStartStopKeyList& list, int i, Take take)
        {
            const StartStopInfo& outer = *list.ItemPtr(i);
            // A key equal to its own stop key closes its stretch instead of opening another.
            const auto opens = [&](int j) { return j != i || list.ItemPtr(j)->StartMatch != list.ItemPtr(j)->StopMatch; };
            const auto takeAll = [&](auto& set) {
                for (auto it = set.begin(); it != set.end();) {
                    const int j = *it;
                    if (opens(j)) {
                        take(j);
                        it = set.erase(it);
                    } else {
                        ++it;
                    }
                }
            };
            takeAll(FTop);
            const auto enclosing = static_cast<std::int16_t>(outer.Priority);
            // Scope 0 admits an entry where the enclosing priority is below its own.
            for (auto it = FByPriority.upper_bound(enclosing); it != FByPriority.end();) {
                if (opens(it->second)) {
                    take(it->second);
                    it = FByPriority.erase(it);
                } else {
                    ++it;
                }
            }
            const auto context = static_cast<std::int16_t>(outer.ContextNum);
            if (context != 0)
                if (const auto scope = FByScope.find(context); scope != FByScope.end())
                    takeAll(scope->second);
        }

    private:
        std::set<int> FTop;
        std::multimap<std::int32_t, int> FByPriority;
        std::unordered_map<std::int32_t, std::set<int>> FByScope;
    };

    // Levels are filled from the outside in: level 0 holds the entries that open in plain text, level n + 1
    // those that open inside an entry of level n; a stretch goes on as its successor at the same level.
    // An entry that reaches level 16 is a start key the search no longer takes.
    void CheckNesting(const TStartStopKeyList& list, const std::vector<bool>& successor)
    {
        const int count = list.Count();
        // successorOf[k]: the entry that carries k's stretch on, -1 when none.
        std::vector<int> successorOf(static_cast<std::size_t>(count), -1);
        for (int j = 0; j < count; ++j)
            if (successor[j])
                successorOf[list.ItemPtr(j)->FirstSameStart] = j;
        // parent[level][j]: the entry at level - 1 that j opened inside (or, through a successor, the entry
        // of the same level it continues, as -2 - k); -1 when j does not reach that level.
        std::vector<std::vector<int>> parent(NestingLevels + 1, std::vector<int>(static_cast<std::size_t>(count), -1));
        const auto addWithSuccessors = [&](int level, int j, int from) {
            if (parent[level][j] != -1)
                return;
            parent[level][j] = from;
            for (int k = j; successorOf[k] >= 0 && parent[level][successorOf[k]] == -1; k = successorOf[k])
                parent[level][successorOf[k]] = -2 - k;
        };
        for (int j = 0; j < count; ++j) {
            const StartStopInfo& entry = *list.ItemPtr(j);
            // Plain text: context number 0, no attributes, enclosing priority 0.
            if (!entry.StartKey.empty() && !successor[j] && AdmitsStart(entry, 0, 0, false))
                addWithSuccessors(0, j, count);
        }
        const InnerCandidates candidates(list, successor);
        for (int level = 1; level <= NestingLevels; ++level) {
            // Each entry takes the first entry of the level before that it opens inside; once placed it is
            // no longer looked at, so a level costs the list once, not the list for every entry.
            InnerCandidates open = candidates;
            for (int i = 0; i < count; ++i)
                if (parent[level - 1][i] != -1)
                    open.TakeInside(list, i, [&](int j) { addWithSuccessors(level, j, i); });
        }
        for (int j = 0; j < count; ++j)
            if (parent[NestingLevels][j] != -1)
                Add(LintSeverity::Warning, ListKind::StartStop, j, "nesting-limit",
                    "nesting beyond the limit: " + NestingChain(list, parent, j) +
                        " can open 17 stretches inside each other; the runs hold 16 levels, so the 17th start key "
                        "is not taken");
    }

    // "x" > "y" > ... from the outside in, with repeats of one entry written once with their count.
    [[nodiscard]] std::string NestingChain(const TStartStopKeyList& list,
                                           const std::vector<std::vector<int>>& parent, int last) const
    {
        std::vector<int> chain;
        int j = last;
        for (int level = NestingLevels; level >= 0; --level) {
            int from = parent[level][j];
            while (from <= -2) { // a successor: the stretch opened as the entry it continues
                j = -2 - from;
                from = parent[level][j];
            }
            chain.push_back(j);
            j = from;
        }
        std::string text;
        for (std::size_t at = chain.size(); at > 0;) {
            std::size_t first = at - 1;
            while (first > 0 && chain[first - 1] == chain[at - 1])
                --first;
            if (!text.empty())
                text += " > ";
            text += Quoted(list.ItemPtr(chain[at - 1])->StartKey);
            if (at - first > 1)
                text += " x" + std::to_string(at - first);
            at = first;
        }
        return text;
    }

    // --- rules for both lists ---

    // A scope other than 0 admits the entry only where that context number is in effect.
    void CheckScopeReached(ListKind kind, int index, std::int32_t scope, std::int32_t priority)
    {
        if (FKeywords == nullptr || FStartStop == nullptr || scope == 0 || priority == TopPriority)
            return;
        if (FContextNums.empty()) {
            for (const auto& entry : FKeywords->KeyList())
                FContextNums.insert(static_cast<std::int16_t>(entry->ContextNum));
            for (int i = 0; i < FStartStop->Count(); ++i)
                FContextNums.insert(static_cast<std::int16_t>(FStartStop->ItemPtr(i)->ContextNum));
        }
        if (FContextNums.count(scope) == 0)
            Add(LintSeverity::Error, kind, index, "unreachable-scope",
                "unreachable scope: scope " + std::to_string(scope) +
                    " is the ContextNum of no entry of either list, and the priority is below 32767, so it applies "
                    "nowhere");
    }

    void CheckColours(ListKind kind, int index, const KeyInfo& info)
    {
        if (ColoursHideText(info))
            Add(LintSeverity::Warning, kind, index, "colours",
                "colours: the foreground equals the background (" + std::to_string(info.Foreground) +
                    "), so the text cannot be read");
    }

    // --- expressions ---

    // what: "" for a keyword, "start " or "stop " for a start-stop key. Keys of start-stop entries are
    // never taken when their match is empty; keyword matches of no length just colour nothing.
    void CheckExpression(const std::string& text, bool matchCase, ListKind kind, int index, const char* what,
                         bool emptyIsError)
    {
        TRegExpr expr;
        expr.SetModifierI(!matchCase);
        expr.SetExpression(text);
        const std::string subject = std::string(what) + "expression";
        try {
            expr.Compile();
        } catch (const ERegExpr& e) {
            Add(LintSeverity::Error, kind, index, "expression", subject + " does not compile: " + e.what());
            return;
        }
        std::string probe;
        try {
            ProbeRepeats(expr, probe);
            if (MatchesEmpty(expr, probe))
                Add(emptyIsError ? LintSeverity::Error : LintSeverity::Warning, kind, index, "expression",
                    subject + " can match the empty string, and such a match is never taken");
        } catch (const ERegExpr& e) {
            Add(LintSeverity::Error, kind, index, "expression",
                subject + " exceeds the engine's limits on the probe text " + probe + ": " + e.what());
        }
    }

    // Runs the expression over every match of texts of one repeated byte (each byte of the expression and
    // a few common ones), with and without a byte after them that rarely fits. Raises the engine's error;
    // probe then describes the text.
    static void ProbeRepeats(TRegExpr& expr, std::string& probe)
    {
        std::string bytes = "a0 ";
        for (const char ch : expr.Expression())
            if (bytes.find(ch) == std::string::npos)
                bytes += ch;
        std::string text;
        for (const char ch : bytes)
            for (const bool closed : {false, true}) {
                text.assign(ProbeRepeat, ch);
                if (closed)
                    text += '\x01';
                probe = std::to_string(ProbeRepeat) + " x " + Quoted(std::string(1, ch)) + (closed ? " + \"\\x01\"" : "");
                (void)RunAllMatches(expr, text);
            }
    }

    static bool MatchesEmpty(TRegExpr& expr, std::string& probe)
    {
        std::string everyByte;
        for (int c = 1; c < 256; ++c)
            everyByte += static_cast<char>(c);
        const std::pair<std::string, const char*> texts[] = {
            {std::string(), "\"\""}, {"ab cd", "\"ab cd\""}, {everyByte, "of every byte"},
            {expr.Expression(), "of the expression's own text"}};
        for (const auto& [text, description] : texts) {
            probe = description;
            if (RunAllMatches(expr, text))
                return true;
        }
        return false;
    }

    // Steps through every match of the expression in text as a scan does; true when one has no length.
    static bool RunAllMatches(TRegExpr& expr, const std::string& text)
    {
        bool empty = false;
        expr.SetInputView(text);
        for (bool found = expr.Exec(); found; found = expr.ExecNext())
            empty = empty || expr.MatchLen() == 0;
        return empty;
    }

    // --- the INI form ---

    // What a "list and attributes" INI save followed by a load does to each entry: its line goes into the
    // section through the INI component's writer and reader, and back through the list's own text reader.
    // Then the entries a save merges: names equal without regard to ASCII case share one line.
    template <typename List>
    void CheckIniForm(const List& list)
    {
        constexpr ListKind kind = std::is_base_of_v<TKeywordList, List> ? ListKind::Keywords : ListKind::StartStop;
        TStringList lines;
        list.WriteToStrings(&lines);
        std::unordered_map<std::string, int> firstWithName;
        for (int i = 0; i < lines.GetCount(); ++i) {
            const std::string name = EntryText(list, i);
            CheckLineReadsBack(list, i, name, lines.Get(i));
            std::string folded = name;
            AsciiUpper(folded.data(), folded.size());
            const auto [first, added] = firstWithName.emplace(folded, i);
            if (!added)
                Add(LintSeverity::Error, kind, i, "will-not-read-back",
                    "will not read back: its name equals that of " + NameOf(kind, first->second) +
                        " without regard to case, and an INI save keeps one line for both, with that entry's values");
        }
    }

    template <typename List>
    void CheckLineReadsBack(const List& list, int index, const std::string& name, const std::string& line)
    {
        constexpr bool keywords = std::is_base_of_v<TKeywordList, List>;
        constexpr ListKind kind = keywords ? ListKind::Keywords : ListKind::StartStop;
        // Expressions begin with a character class all the time, and this program reads such lines back.
        if (!FRegEx && !name.empty() && name.front() == '[')
            Add(LintSeverity::Warning, kind, index, "will-not-read-back",
                "will not read back: its line begins with \"[\", which INI readers of other programs take for a "
                "section header");

        const std::string outcome = IniReadBackOutcome(list, index, line);
        if (outcome.empty())
            return;
        Add(LintSeverity::Error, kind, index, "will-not-read-back",
            "will not read back: " + CauseOf(list, index, name) + outcome);
    }

    // The reason in front of the outcome, when one of the known ones applies.
    static std::string CauseOf(const TKeywordList&, int, const std::string& name)
    {
        return CommonCause(name);
    }
    static std::string CauseOf(const TStartStopKeyList& list, int index, const std::string& name)
    {
        if (list.ItemPtr(index)->StartKey.find('|') != std::string::npos)
            return "the \"|\" in its start key splits the name, ";
        return CommonCause(name);
    }
    static std::string CommonCause(const std::string& name)
    {
        if (name.empty())
            return "an empty name leaves its line without one, so ";
        if (name.front() == ';')
            return "its line begins with \";\", which the INI reader takes for a comment, ";
        if (static_cast<unsigned char>(name.front()) <= ' ' || static_cast<unsigned char>(name.back()) <= ' ')
            return "the INI reader trims blanks at the ends of its name, ";
        if (name.find('=') != std::string::npos)
            return "the \"=\" in its name splits its line, ";
        return "";
    }

    const TKeywordList* FKeywords;
    const TStartStopKeyList* FStartStop;
    const TCustomExtHighlighter& FTarget;
    const LintEntryName& FEntryName;
    const bool FRegEx;          // keywords are expressions ...
    const bool FRegExStartStop; // ... and so are start and stop keys
    std::vector<LintFinding> FFindings;
    // The context numbers of both lists as runs carry them (16 bits), gathered on first use.
    std::unordered_set<std::int32_t> FContextNums;
};

} // namespace

std::vector<LintFinding> LintLists(const TKeywordList* keywords, const TStartStopKeyList* startStop,
                                   const TCustomExtHighlighter& target, const LintEntryName& entryName)
{
    return ListLinter(keywords, startStop, target, entryName).Run();
}

} // namespace Lexigraf
