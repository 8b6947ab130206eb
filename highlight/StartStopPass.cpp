// StartStopPass.cpp - start and stop key searches of the extended highlighters, literal and by expression.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "editor/Paragraph.h"
#include "editor/ReriRizi.h"
#include "highlight/ExtHilit.h"
#include "highlight/StartStopPass.h"
#include "platform/CodePage.h"

namespace Lexigraf {

namespace {

constexpr std::uint8_t EntryStyleBits = 0x3F;
constexpr std::uint8_t PositionalBits = FirstWordOfPar | FirstNonBlank;

// The 16-bit length fields wrap for keys over 32767 bytes; matching uses the keys' own lengths.
int KeyLength(const std::string& key) noexcept
{
    return static_cast<int>(key.size());
}

// Options of the entry behind a context identifier when it is one of h's own; 0 otherwise.
std::uint8_t OwnEntryOptions(const TCustomExtHighlighter& h, std::int16_t id, int keywordBase, int startStopBase)
{
    if (!IsStartStopId(id)) {
        const int k = KeywordIndex(id, keywordBase);
        return k >= 0 && k < h.Keywords().GetCount() ? h.Keywords().Item(k).Options : 0;
    }
    const int k = StartStopIndex(id, startStopBase);
    return k >= 0 && k < h.StartStopKeys().Count() ? h.StartStopKeys().ItemPtr(k)->Options : 0;
}

// A context run at the paragraph's first run, ahead of stopNav, opened by a positional entry: stopNav
// moves onto it, so the re-scan reaches the key whose position test may have changed.
void MoveToPositionalRun(const TCustomExtHighlighter& h, TPlusNavigator& stopNav, int keywordBase, int startStopBase)
{
    const TParagraph& par = *stopNav.Paragraph();
    if (par.RunCount() == 0 || stopNav.RunIndex() != 0)
        return;
    const DynInfo first = par.GetRuns().Get(0);
    const int level = RunLevel(first);
    if (level <= RunLevel(stopNav.CurrentRun()))
        return;
    if ((OwnEntryOptions(h, first.Contexts[level], keywordBase, startStopBase) & PositionalBits) != 0)
        stopNav.SetParOffset(first.Offset);
}

// -1 when the paragraph holds nothing but separators (or blanks).
int FirstWordOffset(const TCustomExtHighlighter& h, std::string_view text, bool bySeparators)
{
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (bySeparators ? !h.IsSeparator(c) : (c != '\t' && c != ' '))
            return i;
    }
    return -1;
}

} // namespace

std::uint8_t SeparatorEdges(const TCustomExtHighlighter& h, const StartStopInfo& ent) noexcept
{
    if ((ent.Options & WholeWords) == 0)
        return 0;
    const auto needs = [&h](const std::string& key, bool last, std::uint8_t bit) -> std::uint8_t {
        return !key.empty() && !h.IsSeparator(static_cast<unsigned char>(last ? key.back() : key.front())) ? bit : 0;
    };
    return needs(ent.StartMatch, false, SepStartBegin) | needs(ent.StartMatch, true, SepStartEnd) |
           needs(ent.StopMatch, false, SepStopBegin) | needs(ent.StopMatch, true, SepStopEnd);
}

// The entries' separator bytes and Prepared are written along, for whoever reads them.
void RebuildStartKeyIndex(TCustomExtHighlighter& h, StartKeyIndex& index, TpmUpperCase caseType)
{
    TExtStartStopList& list = h.StartStopKeys();
    const DerivedKey key = index.Key;
    index = {};
    index.Key = key;
    index.Edges.resize(static_cast<std::size_t>(list.Count()));
    // Keys without MatchCase are compared with the upper-cased text: a typed byte fits when its upper case does.
    index.UpperOf = UpperTable(GetUpperFunc(caseType));
    const auto& upperOf = index.UpperOf;
    index.ByteWise = IsByteTable(caseType);
    std::vector<std::pair<int, int>> begins; // (typed first byte, entry), entries ascending
    for (int i = 0; i < list.Count(); ++i) {
        StartStopInfo& ent = *list.ItemPtr(i);
        const std::uint8_t edges = SeparatorEdges(h, ent);
        index.Edges[static_cast<std::size_t>(i)] = edges;
        ent.StartBeginSep = (edges & SepStartBegin) != 0 ? 1 : 0;
        ent.StartEndSep = (edges & SepStartEnd) != 0 ? 1 : 0;
        ent.StopBeginSep = (edges & SepStopBegin) != 0 ? 1 : 0;
        ent.StopEndSep = (edges & SepStopEnd) != 0 ? 1 : 0;
        const int len = KeyLength(ent.StartMatch);
        index.Longest = std::max(index.Longest, len);
        if (len == 0)
            continue;
        const bool matchCase = (ent.Options & MatchCase) != 0;
        const auto fits = [&](int c, char key) {
            return (matchCase ? static_cast<unsigned char>(c) : upperOf[c]) == static_cast<unsigned char>(key);
        };
        for (int c0 = 0; c0 < 256; ++c0) {
            if (!fits(c0, ent.StartMatch[0]))
                continue;
            index.FirstBytes[c0] = true;
            ++index.FirstByteBegin[c0 + 1];
            begins.push_back({c0, i});
            if (len == 1) {
                index.SingleBytes[c0] = true;
                continue;
            }
            for (int c1 = 0; c1 < 256; ++c1)
                if (fits(c1, ent.StartMatch[1]))
                    index.FirstPairs.set(static_cast<std::size_t>(c0 << 8 | c1));
        }
    }
    for (int c = 0; c < 256; ++c)
        index.FirstByteBegin[c + 1] += index.FirstByteBegin[c];
    index.EntriesByFirstByte.resize(begins.size());
    std::array<std::uint32_t, 256> fill{};
    for (const auto& [c0, entry] : begins)
        index.EntriesByFirstByte[index.FirstByteBegin[c0] + fill[c0]++] = entry;
    list.SetPrepared(true);
}

DynInfo StartStopRun(const StartStopInfo& ent, int base, int index, const DynInfo& inEffect, std::int16_t startLen)
{
    const int level = RunLevel(inEffect) + 1;
    const bool collapsible = (ent.Flags & Collapsible) != 0;
    DynInfo r;
    r.Style = static_cast<std::uint8_t>((ent.Style & EntryStyleBits) | StyleContextBits);
    r.Level = static_cast<std::int8_t>(level);
    std::copy_n(inEffect.Contexts, level, r.Contexts);
    r.Contexts[level] = StartStopContextId(base, index);
    r.CollapseDepth = static_cast<std::uint8_t>(RunCollapseDepth(inEffect) + (collapsible ? 1 : 0));
    r.CollapseStart = collapsible ? CollapseOpens : 0;
    r.Background = ent.Background;
    r.Foreground = ent.Foreground;
    r.ContextNum = ent.ContextNum;
    r.Cursor = ent.Cursor;
    r.StartLen = startLen;
    r.StopLen = ent.StopLen;
    return r;
}

StopWindow StopWindowOf(const StopWindowInput& in) noexcept
{
    StopWindow w;
    w.Before = in.SepBefore;
    w.After = in.SepAfter;
    // Look-back: a stop key may begin before the search start, but never inside the reach of the key that
    // opened the stretch.
    int back = in.StopLen + (w.Before ? 1 : 0);
    if (back > in.From) {
        back = in.From;
        w.Before = false;
    }
    if (in.RunBefore && in.From - back < in.Reach) {
        back = in.From - in.Reach;
        if (w.Before && back < in.From)
            ++back;
    }
    // Look-ahead: a stop key may begin at the search end; near the paragraph end the window simply ends there.
    int ahead = in.StopLen + (w.After ? 1 : 0);
    int endOff = in.To;
    w.EndsAtParEnd = endOff + ahead > in.Len;
    if (w.EndsAtParEnd) {
        ahead = 0;
        endOff = in.Len;
    }
    w.Width = ahead + endOff - in.From + back;
    if (w.Width < 1) {
        w.Width = 0;
        w.Before = false;
    }
    w.Start = in.From - back;
    return w;
}

// ---------------------------------------------------------------------------------------------------
// Shared steps

void StartStopPass::PutWork(int off)
{
    // Taking the paragraph from fromNav spares finding it again from an absolute position.
    if (!FWork.Resolved() || FWork.Paragraph() != &FPar)
        FWork.Assign(FFromNav);
    FWork.SetParOffset(off);
}

// Deletes the runs with off < Offset <= endOff.
void StartStopPass::DeleteRunsAfter(int off, int endOff)
{
    const TDynInfoArray& runs = FPar.GetRuns();
    for (int i = runs.UpperBound(off); i < runs.Count() && runs.OffsetAt(i) <= endOff; i = runs.UpperBound(off)) {
        PutWork(runs.OffsetAt(i));
        FWork.DeleteRun();
    }
}

// The nearest run at or before off, in this or an earlier paragraph.
void StartStopPass::SetStopLenAtOrBefore(int off, std::int16_t stopLen)
{
    PutWork(off);
    FWork.SkipRunsHere();
    if (!FWork.PrevRun(0))
        return;
    TDynInfoArray& runs = FWork.Paragraph()->GetRuns();
    DynInfo r = runs.Get(FWork.RunIndex());
    r.StopLen = stopLen;
    runs.Set(FWork.RunIndex(), r);
}


// ---------------------------------------------------------------------------------------------------
// Start search

void StartStopPass::SetStartWindow()
{
    const int longest = FIndex.Longest;
    const int to = FToNav.ParOffset();
    FBack = longest + 1 <= FFrom ? longest + 1 : FFrom;
    FAhead = longest + to + 1 > FLen ? FLen - to : longest + 1;
    FWidth = to - FFrom + FBack + FAhead;
    FStart = FFrom - FBack;
}

bool StartStopPass::FindStart()
{
    SetStartWindow();
    if (FWidth <= 0)
        return false;

    const TDynInfoArray& runs = FPar.GetRuns();
    int next = runs.LowerBound(FStart);
    DynInfo cur = next > 0 ? runs.Get(next - 1) : FPar.StartState();
    int encl = FOwner.EnclosingPriority(cur, FBase);
    std::int32_t ctx = RunContext(cur);
    const auto* text = reinterpret_cast<const unsigned char*>(FText.data());
    const int lastPos = std::min(FWidth - FAhead, FLen - 1 - FStart);
    for (int pos = 0; pos <= lastPos; ++pos) {
        // Most bytes cannot begin any start key; the run in effect is caught up only where one can.
        if (!FIndex.FirstBytes[text[FStart + pos]])
            continue;
        const int off = FStart + pos;
        if (!MayStartKey(off))
            continue;
        if (next < runs.Count() && runs.OffsetAt(next) <= off) {
            while (next < runs.Count() && runs.OffsetAt(next) <= off)
                cur = runs.Get(next++);
            encl = FOwner.EnclosingPriority(cur, FBase);
            ctx = RunContext(cur);
        }
        // Only the entries whose key can begin with this byte, in list order; all of them when a handler
        // is asked, as it may change the list.
        const bool byByte = !FOwner.OnStart;
        const std::uint32_t first = byByte ? FIndex.FirstByteBegin[text[off]] : 0;
        const std::uint32_t last =
            byByte ? FIndex.FirstByteBegin[text[off] + 1] : static_cast<std::uint32_t>(FList.Count());
        for (std::uint32_t e = first; e < last && (byByte || e < static_cast<std::uint32_t>(FList.Count())); ++e) {
            const int index = byByte ? FIndex.EntriesByFirstByte[e] : static_cast<int>(e);
            const StartStopInfo& ent = *FList.ItemPtr(index);
            if (!IsStartCandidate(ent, index, pos, cur, encl, ctx) || !AcceptStart(index, off))
                continue;
            if (ClosesOwnStretch(ent, index, cur))
                break;
            TakeStart(ent, index, off, KeyLength(ent.StartMatch),
                      static_cast<std::int16_t>(ent.LongestStartLen + (HasEdge(index, SepStartEnd) ? 1 : 0)), cur);
            return true;
        }
    }
    return false;
}

bool StartStopPass::IsStartCandidate(const StartStopInfo& ent, int index, int pos, const DynInfo& cur, int encl,
                                     std::int32_t ctx)
{
    const int keyLen = KeyLength(ent.StartMatch);
    // An empty start key would open a stretch at every position; such an entry never starts one. A key
    // that begins before fromNav may lie where fifteen contexts are open, though fewer are at fromNav.
    if (keyLen == 0 || RunLevel(cur) >= MaxLevel ||
        !AdmitsStart(ent, encl, ctx, (cur.Style & StyleHasAttributes) != 0))
        return false;
    // The key, with the separator it needs after it, ends after fromNav and lies inside the window.
    const bool sepAfter = HasEdge(index, SepStartEnd);
    if (pos + keyLen + (sepAfter ? 1 : 0) <= FBack || pos + keyLen > FWidth)
        return false;
    const bool matchCase = (ent.Options & MatchCase) != 0;
    if (!matchCase && FIndex.ByteWise) {
        // Byte by byte through the conversion's table: no upper-cased copy of the window.
        const auto* typed = reinterpret_cast<const unsigned char*>(FText.data()) + FStart + pos;
        for (int k = 0; k < keyLen; ++k)
            if (FIndex.UpperOf[typed[k]] != static_cast<unsigned char>(ent.StartMatch[static_cast<std::size_t>(k)]))
                return false;
    } else {
        // A conversion of the program's own: the candidate's bytes alone, not the window, are upper-cased
        // (fetched again for every candidate, as a handler may reuse the editor's buffer).
        const char* key = matchCase ? FText.data() + FStart + pos : FEditor.UpperCopy(FParIndex, keyLen, FStart + pos);
        if (std::memcmp(key, ent.StartMatch.data(), static_cast<std::size_t>(keyLen)) != 0)
            return false;
    }
    const int off = FStart + pos;
    if (HasEdge(index, SepStartBegin) && pos > 0 && !IsSeparator(FText[off - 1]))
        return false;
    if (sepAfter && pos + keyLen < FWidth && !IsSeparator(FText[off + keyLen]))
        return false;
    return (ctx == 0 || KeyBeforeFromNavAllowed(off)) && FOwner.PositionAllowed(ent.Options, FText, off);
}

// A key that begins before a run in effect at fromNav may only be taken when that run closed a stretch;
// otherwise it is the key that opened the run, found again.
bool StartStopPass::KeyBeforeFromNavAllowed(int candOff) const
{
    const int at = FFromNav.RunIndex();
    if (at == 0)
        return true;
    const TDynInfoArray& runs = FPar.GetRuns();
    if (runs.OffsetAt(at - 1) < candOff)
        return true;
    const DynInfo& before = at >= 2 ? runs.AttrAt(at - 2) : FPar.StartState();
    return RunLevel(runs.AttrAt(at - 1)) < RunLevel(before);
}

bool StartStopPass::AcceptStart(int index, int candOff)
{
    if (!FOwner.OnStart)
        return true;
    PutWork(candOff);
    bool accept = true;
    FOwner.OnStart(&FOwner, &FWork, nullptr, index, accept);
    return accept;
}

// A key equal to its own stop key, inside a stretch it opened, is that stretch's stop: quotes close
// instead of nesting.
bool StartStopPass::ClosesOwnStretch(const StartStopInfo& ent, int index, const DynInfo& cur) const
{
    const int level = RunLevel(cur);
    return level >= 0 && cur.Contexts[level] == StartStopContextId(FBase, index) && ent.StartMatch == ent.StopMatch;
}

void StartStopPass::TakeStart(const StartStopInfo& ent, int index, int candOff, int keyLen, std::int16_t startLen,
                              const DynInfo& cur)
{
    const int keyEnd = candOff + keyLen;
    // The stretch in effect is not closed by its stop key where this one opens.
    if (RunLevel(cur) >= 0)
        SetStopLenAtOrBefore(candOff, 0);
    DeleteRunsAfter(candOff, keyEnd);
    PutWork(candOff);
    FWork.SkipRunsHere();
    FWork.PutRun(StartRun(ent, index, FWork.CurrentRun(), startLen));
    FToNav.SetParOffset(keyEnd);
    FToNav.SkipRunsHere();
}

DynInfo StartStopPass::StartRun(const StartStopInfo& ent, int index, const DynInfo& inEffect,
                                std::int16_t startLen) const
{
    return StartStopRun(ent, FBase, index, inEffect, startLen);
}

// ---------------------------------------------------------------------------------------------------
// Stop search

void StartStopPass::SetStopWindow(const StartStopInfo& ent, int k, const DynInfo& cur)
{
    const StopWindow w = StopWindowOf({.StopLen = KeyLength(ent.StopMatch),
                                       .SepBefore = HasEdge(k, SepStopBegin),
                                       .SepAfter = HasEdge(k, SepStopEnd),
                                       .From = FFrom,
                                       .To = FToNav.ParOffset(),
                                       .Len = FLen,
                                       .RunBefore = FFromNav.RunIndex() > 0,
                                       .Reach = cur.Offset + cur.StartLen});
    FBefore = w.Before;
    FAfter = w.After;
    FEndsAtParEnd = w.EndsAtParEnd;
    FWidth = w.Width;
    FStart = w.Start;
}

StretchEscape StartStopPass::EscapeRule(const StartStopInfo& ent, const DynInfo& cur) const noexcept
{
    // The stretch's own text begins where the stop search may begin: after the reach of the key that opened
    // cur in this paragraph, or at its start.
    return {FText, FFromNav.RunIndex() > 0 ? cur.Offset + cur.StartLen : 0, ent.EscapeChar};
}

// Window position of the next stop at or after from; -1 when there is none. escaped walks the paragraph
// along the window.
int StartStopPass::NextStop(const StartStopInfo& ent, int from, StretchEscape::Cursor& escaped)
{
    // An empty window may start beyond the paragraph end (after a start key that needs a separator).
    if (FWidth == 0)
        return -1;
    const bool byDelimiter = (ent.Flags & EndAtDelimiter) != 0;
    // An empty stop key never matches as text: its stretch ends at a delimiter, its paragraph end or not at
    // all. Without a delimiter there is nothing to look at, not even an upper-cased window.
    if (KeyLength(ent.StopMatch) == 0 && !byDelimiter)
        return -1;
    const auto* typed = reinterpret_cast<const unsigned char*>(FText.data()) + FStart;
    if ((ent.Options & MatchCase) != 0)
        return ScanStop(ent, from, FWidth, [typed](int p) { return typed[p]; }, escaped);
    // The typed bytes through the conversion's table: no upper-cased copy of the rest of the paragraph for
    // every stretch, so a stop search costs the bytes up to its stop.
    if (FIndex.ByteWise)
        return ScanStop(ent, from, FWidth, [typed, &upper = FIndex.UpperOf](int p) { return upper[typed[p]]; },
                        escaped);
    // A conversion of the program's own works on copies: of a stretch of the window that doubles until it
    // holds the stop, for the same reason.
    for (int reach = std::min(FWidth, from + KeyLength(ent.StopMatch) + 256);; reach = std::min(FWidth, 2 * reach)) {
        const auto* upper = reinterpret_cast<const unsigned char*>(FEditor.UpperCopy(FParIndex, reach, FStart));
        const int stop = ScanStop(ent, from, reach, [upper](int p) { return upper[p]; }, escaped);
        if (stop >= 0 || reach == FWidth)
            return stop;
    }
}

// The search of NextStop over the window positions below reach, at(p) giving the byte at p as the key is
// compared with it. Short of the window's end, a stop must leave the byte after it below reach.
template <typename At>
int StartStopPass::ScanStop(const StartStopInfo& ent, int from, int reach, At at, StretchEscape::Cursor& escaped) const
{
    if ((ent.Flags & EndAtDelimiter) != 0) {
        for (int p = from; p < reach; ++p)
            if (IsSeparator(static_cast<char>(at(p))) && !escaped.TakenAt(FStart + p))
                return p;
        return -1;
    }
    const int stopLen = KeyLength(ent.StopMatch);
    const auto* key = reinterpret_cast<const unsigned char*>(ent.StopMatch.data());
    // Inside the paragraph the last window byte only serves the separator test after the key.
    const int limit = reach < FWidth ? reach - 1 : FWidth - (FAfter && !FEndsAtParEnd ? 1 : 0);
    for (int p = from; p + stopLen <= limit; ++p) {
        if (at(p) != key[0])
            continue;
        int k = 1;
        while (k < stopLen && at(p + k) == key[k])
            ++k;
        if (k < stopLen)
            continue;
        if (FBefore && !IsSeparator(static_cast<char>(at(p - 1))))
            continue;
        if (FAfter && p + stopLen < FWidth && !IsSeparator(static_cast<char>(at(p + stopLen))))
            continue;
        if (escaped.TakenAt(FStart + p))
            continue;
        return p;
    }
    return -1;
}

void StartStopPass::MoveToStop(int stopOff, int stopLen)
{
    // A stop never ends beyond its paragraph.
    const int endOff = std::min(stopOff + stopLen, FLen);
    DeleteRunsAfter(stopOff, endOff);
    // Runs at the stop itself were in effect before it; a closing run at the same offset replaces them.
    FToNav.SetParOffset(endOff);
    FToNav.SkipRunsHere();
}

bool StartStopPass::AcceptStop(int k)
{
    if (!FOwner.OnStop)
        return true;
    bool accept = true;
    FOwner.OnStop(&FOwner, &FFromNav, &FToNav, k, accept);
    return accept;
}

bool StartStopPass::FindStop(int k, const DynInfo& cur, int level)
{
    const StartStopInfo& ent = *FList.ItemPtr(k);
    SetStopWindow(ent, k, cur);
    const int toOff = FToNav.ParOffset();
    int from = FBefore ? 1 : 0;
    const StretchEscape escape = EscapeRule(ent, cur);
    StretchEscape::Cursor escaped(escape, FStart + from);
    for (;;) {
        const int stop = NextStop(ent, from, escaped);
        const bool atParEnd = stop < 0;
        if (atParEnd && ((ent.Flags & ParEnd) == 0 || toOff != FLen || CarriesPastParEnd(ent, escape)))
            return false;
        if (!atParEnd)
            MoveToStop(FStart + stop, KeyLength(ent.StopMatch));
        if (AcceptStop(k)) {
            // The re-scan after an edit reaches back this far to find the stop key again.
            CloseStretch(k, cur, level, atParEnd, static_cast<std::int16_t>(ent.StopLen + (HasEdge(k, SepStopBegin) ? 1 : 0)));
            return true;
        }
        // A rejected paragraph end leaves nothing to search; the runs deleted for a rejected stop stay so.
        if (atParEnd)
            return false;
        FToNav.SetParOffset(toOff);
        from = stop + 1;
    }
}

void StartStopPass::CloseStretch(int k, const DynInfo& cur, int level, bool atParEnd, std::int16_t stopLen)
{
    SetStopLenAtOrBefore(FFrom, stopLen);
    const int j = Successor(k);
    // A nested stretch may have closed right at the paragraph end, or at a stop of no length; the
    // closing run takes the place of its run.
    FToNav.PutRun(j < 0 ? ClosingRun(level) : SuccessorRun(cur, j));
    if (atParEnd)
        FToNav.SetPosition(FToNav.Position() + 1);
}

// The first later entry with k's start key, options, scope and priority continues k's stretch.
int StartStopPass::Successor(int k) const
{
    const StartStopInfo& ent = *FList.ItemPtr(k);
    for (int j = k + 1; j < FList.Count(); ++j) {
        const StartStopInfo& next = *FList.ItemPtr(j);
        if (next.FirstSameStart == k && next.Scope == ent.Scope && next.Priority == ent.Priority)
            return j;
    }
    return -1;
}

// A copy of the run in effect before the stretch opened: the first run below level, walking back from
// fromNav; a paragraph's start state counts as its first run.
DynInfo StartStopPass::ClosingRun(int level) const
{
    int parIndex = FParIndex;
    const TParagraph* par = &FPar;
    int index = par->GetRuns().UpperBound(FFrom);
    for (;;) {
        const TDynInfoArray& runs = par->GetRuns();
        while (index > 0) {
            --index;
            if (RunLevel(runs.AttrAt(index)) < level) {
                DynInfo r = runs.Get(index);
                r.StartLen = 0;
                return r;
            }
        }
        if (RunLevel(par->StartState()) < level || parIndex == 0) {
            DynInfo r = par->StartState();
            r.StartLen = 0;
            return r;
        }
        par = FEditor.ItemPtr(--parIndex);
        index = par->RunCount();
    }
}

DynInfo StartStopPass::SuccessorRun(const DynInfo& cur, int j) const
{
    const StartStopInfo& next = *FList.ItemPtr(j);
    DynInfo r;
    r.Level = cur.Level;
    std::copy_n(cur.Contexts, ContextSlots, r.Contexts);
    r.CollapseDepth = cur.CollapseDepth;
    r.CollapseStart = cur.CollapseStart;
    r.Contexts[r.Level] = StartStopContextId(FBase, j);
    r.Style = static_cast<std::uint8_t>((next.Style & EntryStyleBits) | StyleContextBits);
    r.Cursor = next.Cursor;
    r.Background = next.Background;
    r.Foreground = next.Foreground;
    r.ContextNum = next.ContextNum;
    r.StopLen = next.StopLen;
    r.StartLen = 0;
    return r;
}

// ---------------------------------------------------------------------------------------------------
// Start and stop searches by expression

bool StartStopPass::FindRegexStart(const std::vector<StartKeyMatch>& firstMatches)
{
    // Only the offsets where some entry's first match begins can open a stretch; they are visited in
    // order, and at each the entries in list order. A key beyond toNav is left to a later step of the
    // scan: taking it now would pass over keys that highlighters ahead in the chain have there.
    const int last = FToNav.ParOffset();
    int p = -1;
    for (;;) {
        int next = -1;
        for (const StartKeyMatch& m : firstMatches)
            if (m.Offset > p && (next < 0 || m.Offset < next))
                next = m.Offset;
        if (next < 0 || next > last)
            return false;
        p = next;

        const TDynInfoArray& runs = FPar.GetRuns();
        const int after = runs.UpperBound(p);
        const DynInfo cur = after > 0 ? runs.Get(after - 1) : FPar.StartState();
        const int encl = FOwner.EnclosingPriority(cur, FBase);
        const std::int32_t ctx = RunContext(cur);
        for (int index = 0; index < static_cast<int>(firstMatches.size()); ++index) {
            const StartKeyMatch& m = firstMatches[index];
            if (m.Offset != p || !RegexStartAt(p, index, m, cur, encl, ctx))
                continue;
            PutWork(p);
            FWork.SkipRunsHere();
            if (FOwner.OnStart) {
                bool accept = true;
                FOwner.OnStart(&FOwner, &FWork, nullptr, index, accept);
                if (!accept)
                    continue;
                PutWork(p); // the handler may have moved it
                FWork.SkipRunsHere();
            }
            const DynInfo inEffect = FWork.CurrentRun();
            const StartStopInfo& ent = *FList.ItemPtr(index);
            // Equal match forms have equal lengths: the literal rule serves as it is.
            if (ClosesOwnStretch(ent, index, inEffect))
                break;
            TakeStart(ent, index, p, m.Length, static_cast<std::int16_t>(m.Length), inEffect);
            return true;
        }
    }
}

bool StartStopPass::RegexStartAt(int pos, int index, const StartKeyMatch& match, const DynInfo& cur, int encl,
                                 std::int32_t ctx)
{
    const StartStopInfo& ent = *FList.ItemPtr(index);
    // A key of no length would open a stretch without moving the scan on.
    if (match.Length == 0)
        return false;
    return AdmitsStart(ent, encl, ctx, (cur.Style & StyleHasAttributes) != 0) &&
           FOwner.PositionAllowed(ent.Options, FText, pos);
}

bool StartStopPass::FindRegexStop(int k, const DynInfo& cur, int level, TRegExpr& stopExpr)
{
    const StartStopInfo& ent = *FList.ItemPtr(k);
    // The search begins after the start key when the key that opened cur reaches beyond fromNav.
    int c = FFrom;
    if (FFromNav.RunIndex() > 0 && cur.Offset + cur.StartLen > c)
        c = std::min(cur.Offset + cur.StartLen, FLen);
    const int toOff = FToNav.ParOffset();
    const bool byDelimiter = (ent.Flags & EndAtDelimiter) != 0;
    if (!byDelimiter)
        stopExpr.SetInputView(FText, FPar.TextSerial()); // the serial lets a match still ahead serve again
    const StretchEscape escape = EscapeRule(ent, cur);
    StretchEscape::Cursor escaped(escape, c);
    for (;;) {
        int stop = -1;
        int stopLen = 0;
        if (byDelimiter) {
            while (c < FLen && (!IsSeparator(FText[c]) || escaped.TakenAt(c)))
                ++c;
            if (c < FLen)
                stop = c;
        } else {
            // A stop of no length is not taken, nor one an escape takes: the search goes on one character later.
            while (c <= FLen && stopExpr.ExecPos(c + 1)) {
                if (stopExpr.MatchLen() > 0 && !escaped.TakenAt(stopExpr.MatchPos() - 1)) {
                    stop = stopExpr.MatchPos() - 1;
                    stopLen = stopExpr.MatchLen();
                    break;
                }
                c = stopExpr.MatchPos();
            }
        }
        const bool atParEnd = stop < 0;
        if (atParEnd && ((ent.Flags & ParEnd) == 0 || toOff != FLen || CarriesPastParEnd(ent, escape)))
            return false;
        if (!atParEnd)
            MoveToStop(stop, stopLen);
        if (AcceptStop(k)) {
            CloseStretch(k, cur, level, atParEnd, static_cast<std::int16_t>(stopLen));
            return true;
        }
        // A rejected paragraph end leaves nothing to search; the runs deleted for a rejected stop stay so.
        if (atParEnd)
            return false;
        FToNav.SetParOffset(toOff);
        c = stop + 1;
    }
}

// ---------------------------------------------------------------------------------------------------
// The overrides

bool TCustomExtHighlighter::FindStartKey(TPlusNavigator& fromNav, TPlusNavigator& toNav, int startStopBase)
{
    // The end of a chain without entries, as the window's expression highlighter is: nothing to find.
    if (FStartStopKeys->Count() == 0 && FSubHighlighter == nullptr)
        return false;
    fromNav.SkipRunsHere();
    // Level stays <= 15: no context opens where fifteen are nested, neither here nor down the chain.
    if (RunLevel(fromNav.CurrentRun()) >= MaxLevel)
        return false;
    const int count = FStartStopKeys->Count();
    bool result = false;
    if (FActive && count > 0) {
        EditorLoan loan(FWorkStart, fromNav.Editor());
        result = FindOwnStart(fromNav, toNav, startStopBase);
    }
    if (!result && FSubHighlighter != nullptr)
        result = FSubHighlighter->FindStartKey(fromNav, toNav, startStopBase + count);
    return result;
}

// Asked at every start and stop search.
const StartKeyIndex& TCustomExtHighlighter::StartIndex(TpmUpperCase caseType)
{
    if (FStartIndex->Key.Renew(DerivedFromNow(*FStartStopKeys, FSeparatorSerial, caseType)))
        RebuildStartKeyIndex(*this, *FStartIndex, caseType);
    return *FStartIndex;
}

bool TCustomExtHighlighter::FindOwnStart(TPlusNavigator& fromNav, TPlusNavigator& toNav, int startStopBase)
{
    (void)StartIndex(fromNav.Editor()->UpperCaseType());
    return StartStopPass(*this, fromNav, toNav, startStopBase).FindStart();
}

// Who answers a stop search at fromNav: nobody (no stretch, or one of a list ahead of this highlighter's),
// the sub-highlighter, or this highlighter for its entry k.
bool TCustomExtHighlighter::FindStopKey(TPlusNavigator& fromNav, TPlusNavigator& toNav, int startStopBase)
{
    fromNav.SkipRunsHere();
    const DynInfo cur = fromNav.CurrentRun();
    const int level = RunLevel(cur);
    if (level < 0)
        return false;
    const std::int16_t id = cur.Contexts[level];
    const int k = StartStopIndex(id, startStopBase);
    if (IsStartStopId(id) && k < 0)
        return false;
    const int count = FStartStopKeys->Count();
    if (!FActive || !IsStartStopId(id) || k >= count)
        return FSubHighlighter != nullptr && FSubHighlighter->FindStopKey(fromNav, toNav, startStopBase + count);
    // The start search that opened the stretch prepared what the stop search needs.
    EditorLoan loan(FWorkStart, fromNav.Editor());
    return FindOwnStop(fromNav, toNav, startStopBase, k, cur, level);
}

bool TCustomExtHighlighter::FindOwnStop(TPlusNavigator& fromNav, TPlusNavigator& toNav, int startStopBase, int k,
                                        const DynInfo& cur, int level)
{
    // A stretch can outlive a change of the list or the separators.
    (void)StartIndex(fromNav.Editor()->UpperCaseType());
    return StartStopPass(*this, fromNav, toNav, startStopBase).FindStop(k, cur, level);
}

bool TCustomExtHighlighter::AdjustForPositionalKeys(TPlusNavigator& stopNav, int keywordBase, int startStopBase)
{
    const auto positional =
        static_cast<std::uint8_t>((FKeywords->Summary() | FStartStopKeys->Summary()) & PositionalBits);
    if (!FActive || positional == 0)
        return false;
    const TParagraph& par = *stopNav.Paragraph();
    if (stopNav.ParOffset() >= par.ParLength())
        return false;
    MoveToPositionalRun(*this, stopNav, keywordBase, startStopBase);
    const int firstPos = FirstWordOffset(*this, par.Text(), (positional & FirstWordOfPar) != 0);
    if (firstPos <= stopNav.ParOffset())
        return false;
    stopNav.SetParOffset(firstPos);
    return true;
}

} // namespace Lexigraf
