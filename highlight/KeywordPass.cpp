// KeywordPass.cpp - the keyword pass of the extended highlighter.
#include <algorithm>
#include <array>
#include <cstdint>

#include "editor/PlusNavigator.h"
#include "editor/ReriRizi.h"
#include "highlight/ExtHilit.h"
#include "highlight/KeywordAcceptance.h"
#include "highlight/KeywordMatcher.h"
#include "highlight/KeywordPass.h"
#include "highlight/WordKeywords.h"

namespace Lexigraf {

KeywordPass::KeywordPass(TCustomExtHighlighter& owner, TPlusNavigator& startNav, TPlusNavigator& stopNav,
                         int keywordBase)
    : FOwner(owner), FList(owner.Keywords()), FCache(*owner.FKeywordCache), FStartNav(startNav), FStopNav(stopNav),
      FKeywordBase(keywordBase), FEditor(startNav.Editor()), FFirstPar(startNav.ParIndex()),
      FLastPar(stopNav.ParIndex())
{
}

KeywordPassCache& KeywordPassCache::Refresh(TpmUpperCase caseType)
{
    const TExtKeywordList& list = FOwner.Keywords();
    if (FKey.Renew(DerivedFromNow(list, FOwner.SeparatorSerial(), caseType), list.Updating())) {
        FCaseType = caseType;
        FWordsDerived = false;
        FMatcherBuilt = false;
    }
    return *this;
}

const WordKeywords& KeywordPassCache::Words()
{
    if (!FWordsDerived) {
        FWords.Derive(FOwner.Keywords(), FOwner.SeparatorTable(), FCaseType);
        FWordsDerived = true;
    }
    return FWords;
}

KeywordMatcher& KeywordPassCache::Matcher()
{
    if (!FMatcherBuilt) {
        FMatcher.Build(FOwner.Keywords());
        FMatcherBuilt = true;
    }
    return FMatcher;
}

KeywordPassCache& TCustomExtHighlighter::KeywordCache(TpmUpperCase caseType)
{
    return FKeywordCache->Refresh(caseType);
}

void KeywordPass::Run()
{
    FCache.Refresh(FEditor->UpperCaseType());
    if (WordsApply()) {
        for (int parIndex = FFirstPar; parIndex <= FLastPar; ++parIndex)
            CollectWords(parIndex);
        Finish();
        return;
    }
    KeywordMatcher& matcher = FCache.Matcher();
    for (int parIndex = FFirstPar; parIndex <= FLastPar; ++parIndex)
        CollectParagraph(parIndex, matcher);
    Finish();
}

// The one-pass search takes whole paragraphs of a list that qualifies.
bool KeywordPass::WordsApply()
{
    return FStartNav.ParOffset() == 0 && FStopNav.ParOffset() == FStopNav.Paragraph()->ParLength() &&
           FOwner.KeywordsMayTakeFastPath() && FCache.Words().Usable();
}

// The matches of one paragraph in offset order, found only in the stretches whose run lets some entry in,
// then applied in one pass over the runs. The acceptance rules are ApplyMatch's, decided per stretch
// between two runs: a match that runs past the stretch encloses a run.
void KeywordPass::CollectWords(int parIndex)
{
    TParagraph& par = parIndex == FFirstPar ? *FStartNav.Paragraph() : *FEditor->ItemPtr(parIndex);
    const WordKeywords& words = FCache.FWords;
    const char* text = par.Text().data();
    const int len = par.ParLength();
    const TDynInfoArray& runs = par.GetRuns();
    const RunPool& pool = FEditor->Pool();
    std::vector<KeywordHit>& hits = FCache.FWordHits;
    std::vector<KeywordPassCache::AcceptedWord>& accepted = FCache.FWordAccepted;
    hits.clear();
    accepted.clear();
    bool encloses = false;
    std::uint32_t curId = par.StartStateId();
    int next = 0;
    for (int pos = 0; pos < len;) {
        while (next < runs.Count() && runs.OffsetAt(next) <= pos)
            curId = runs.IdAt(next++);
        const int segmentEnd = next < runs.Count() ? runs.OffsetAt(next) : len;
        const KeywordPlace place = PlaceOf(FOwner, pool.At(curId), StartStopBase());
        const std::uint32_t kinds = AcceptedKinds(place);
        if (kinds == 0) {
            pos = words.WordEnd(text, len, segmentEnd);
            continue;
        }
        const std::size_t first = hits.size();
        pos = words.Find(text, len, pos, segmentEnd, hits);
        for (std::size_t k = first; k < hits.size(); ++k) {
            const KeywordHit& hit = hits[k];
            if (hit.Offset + hit.Length > segmentEnd) {
                encloses = encloses || FindNestingFault(runs, next, hit.Offset + hit.Length, place.Level).What ==
                                           NestingFault::None;
                continue;
            }
            const int kind = words.KindOf(hit.Index);
            if (kind >= 0 ? (kinds >> kind & 1) != 0 : PlaceAdmits(place, *FList.KeyList()[hit.Index]))
                accepted.push_back({hit, curId});
        }
    }
    if (!encloses && accepted.empty())
        return;
    const std::int64_t parStart = parIndex == FFirstPar ? FStartNav.Position() - FStartNav.ParOffset()
                                                        : FEditor->ParStartPos(parIndex);
    if (!encloses) {
        MergeWords(parIndex, par, parStart);
        return;
    }
    // A match that encloses runs changes what later ones see: apply them one by one.
    for (const KeywordHit& hit : hits)
        ApplyMatch(parIndex, par, parStart, hit);
}

// Applies the accepted matches, none with a run strictly inside, in one pass over the runs, as ApplyMatch would
// one by one (MergeMatch).
void KeywordPass::MergeWords(int parIndex, TParagraph& par, std::int64_t parStart)
{
    const std::vector<KeywordPassCache::AcceptedWord>& accepted = FCache.FWordAccepted;
    TDynInfoArray& runs = par.GetRuns();
    const int count = runs.Count();
    const RunPool& pool = FEditor->Pool();
    const std::int64_t position = parStart + accepted.front().Hit.Offset;
    FFirstChanged = FFirstChanged < 0 ? position : std::min(FFirstChanged, position);
    // The text's last character ends the last paragraph: no run goes back into effect after it.
    const bool lastPar = parIndex == FEditor->ParCount() - 1;
    const int len = par.ParLength();
    // Each match adds at most two runs.
    std::vector<RunSlot>& merged = FCache.FWordRuns;
    if (merged.size() < static_cast<std::size_t>(count) + 2 * accepted.size())
        merged.resize(static_cast<std::size_t>(count) + 2 * accepted.size());
    RunSlot* out = merged.data();
    int n = 0;
    const std::span<const RunSlot> slots = runs.Slots();
    std::size_t r = 0;
    const auto slotOf = [](const RunSlot& slot) { return slot; };
    ForgetStalePreparedRuns();
    for (const KeywordPassCache::AcceptedWord& word : accepted) {
        const KeywordHit& hit = word.Hit;
        const auto& slot = PreparedSlot(word.CurId, hit);
        const std::uint32_t id =
            slot.Index == hit.Index && slot.CurId == word.CurId && slot.Length == hit.Length
                ? slot.RunId
                : PreparedRun(*FList.KeyList()[hit.Index], hit, pool.At(word.CurId), word.CurId);
        n = MergeMatch(out, n, slots.data(), static_cast<std::size_t>(count), r, slotOf, hit, id, word.CurId, lastPar,
                       len);
    }
    while (r < static_cast<std::size_t>(count))
        out[n++] = slots[r++];
    runs.Replace(0, count, out, n);
}

// Bit k: place lets the entries of scope kind k in (WordKeywords::KindMask).
std::uint32_t KeywordPass::AcceptedKinds(const KeywordPlace& place)
{
    if (place.Level >= MaxLevel)
        return 0;
    return FCache.FWords.KindMask([&](int entry) { return PlaceAdmits(place, *FList.KeyList()[entry]); });
}

void KeywordPass::Finish()
{
    if (FFirstChanged >= 0)
        FEditor->InvalidateNavigators(FFirstChanged, FLastPar);
}

// The characters a keyword touching the stretch can occupy: MaxKeyLen + 1 before startNav, MaxKeyLen
// after stopNav, in the first and last paragraph only.
inline KeywordWindow KeywordPass::WindowOf(int parIndex, int parLength) const
{
    const int maxLen = FList.MaxKeyLen();
    KeywordWindow window;
    if (parIndex == FFirstPar) {
        window.S = FStartNav.ParOffset();
        window.Lead = maxLen + 1 < window.S ? window.S - maxLen - 1 : 0;
    }
    if (parIndex == FLastPar) {
        window.E = FStopNav.ParOffset();
        window.End = window.E + maxLen < parLength ? window.E + maxLen : parLength;
    } else {
        window.E = parLength;
        window.End = parLength;
    }
    return window;
}

// One upper-cased copy per paragraph serves every entry without MatchCase; none when all match case.
inline const char* KeywordPass::UpperWindow(int parIndex, const KeywordWindow& window) const
{
    if ((FList.Summary() & MatchCase) != 0)
        return nullptr;
    return FEditor->UpperCopy(parIndex, window.End - window.Lead, window.Lead);
}

inline void KeywordPass::CollectParagraph(int parIndex, KeywordMatcher& matcher)
{
    const TParagraph& par = parIndex == FFirstPar ? *FStartNav.Paragraph() : *FEditor->ItemPtr(parIndex);
    const KeywordWindow window = WindowOf(parIndex, par.ParLength());
    if (window.Lead >= window.End)
        return;
    const char* upper = UpperWindow(parIndex, window);
    const auto& hits = matcher.Find(FList, par.Text(), upper, window, FOwner.SeparatorTable());
    for (const KeywordHit& hit : hits)
        Queue(parIndex, hit);
    Flush(parIndex);
}

// Applies the pending matches in the order they were found (entry, then offset).
void KeywordPass::Flush(int parIndex)
{
    if (FPendingCount == 0)
        return;
    EditorLoan startLoan(FOwner.FWorkStart, FEditor);
    EditorLoan stopLoan(FOwner.FWorkStop, FEditor);
    // Finding a paragraph's start position is not free; take it from startNav when it is there.
    const std::int64_t parStart = parIndex == FFirstPar ? FStartNav.Position() - FStartNav.ParOffset()
                                                        : FEditor->ParStartPos(parIndex);
    TParagraph& par = *FEditor->ItemPtr(parIndex);
    const int count = FPendingCount;
    FPendingCount = 0;
    for (int i = 0; i < count; ++i)
        ApplyMatch(parIndex, par, parStart, FPending[i]);
}

// Works on the run array directly; the work navigators are placed only for an OnKeyword handler.
inline void KeywordPass::ApplyMatch(int parIndex, TParagraph& par, std::int64_t parStart, const KeywordHit& hit)
{
    const TKeyInfoLen& entry = *FList.KeyList()[hit.Index];
    const TDynInfoArray& runs = par.GetRuns();
    int at = runs.UpperBound(hit.Offset); // past the runs at the match start
    const std::uint32_t curId = at > 0 ? runs.IdAt(at - 1) : par.StartStateId();
    const DynInfo& cur = FEditor->Pool().At(curId);
    const int end = hit.Offset + hit.Length;
    // The search made its own tests.
    if (PlaceVerdict(FOwner, entry, par.Text(), hit.Offset, end, PlaceOf(FOwner, cur, StartStopBase()), runs, at) !=
        KeywordVerdict::Accepted)
        return;
    if (FOwner.OnKeyword) {
        FOwner.FWorkStart.SetToParagraph(parIndex);
        FOwner.FWorkStart.SetParOffsetPastRuns(hit.Offset);
        FOwner.FWorkStop.Assign(FOwner.FWorkStart);
        FOwner.FWorkStop.SetParOffset(end);
        if (!KeywordEventAccepts(hit.Index))
            return;
        at = runs.UpperBound(hit.Offset); // a handler may have changed the runs
    }
    const std::int64_t position = parStart + hit.Offset;
    FFirstChanged = FFirstChanged < 0 ? position : std::min(FFirstChanged, position);
    const std::uint32_t id = PreparedRun(entry, hit, cur, curId);
    FEditor->ApplyPreparedRunWithin(parIndex, at, hit.Offset, end, id);
}

inline bool KeywordPass::KeywordEventAccepts(int index)
{
    if (!FOwner.OnKeyword)
        return true;
    bool accept = true;
    FOwner.OnKeyword(&FOwner, &FOwner.FWorkStart, &FOwner.FWorkStop, index, accept);
    return accept;
}

// The prepared runs hold for one pool epoch, list generation and keyword base.
inline void KeywordPass::ForgetStalePreparedRuns()
{
    const RunPool& pool = FEditor->Pool();
    if (FCache.FPreparedEpoch != pool.Epoch() || FCache.FPreparedGeneration != FList.Generation() ||
        FCache.FPreparedBase != FKeywordBase) {
        FCache.FPreparedRuns.fill({});
        FCache.FPreparedEpoch = pool.Epoch();
        FCache.FPreparedGeneration = FList.Generation();
        FCache.FPreparedBase = FKeywordBase;
    }
}

// Literal entries have one length each; the length only tells an expression's matches apart. Within one
// run in effect, entries never share a slot (up to the table's size).
inline KeywordPassCache::PreparedKeywordRun& KeywordPass::PreparedSlot(std::uint32_t curId,
                                                                       const KeywordHit& hit) const
{
    return FCache.FPreparedRuns[((curId * 0x9E3779B1u) ^ static_cast<std::uint32_t>(hit.Index)) %
                                FCache.FPreparedRuns.size()];
}

// The run a match applies depends only on the run in effect and the entry.
inline std::uint32_t KeywordPass::PreparedRun(const TKeyInfoLen& entry, const KeywordHit& hit, const DynInfo& cur,
                                        std::uint32_t curId)
{
    ForgetStalePreparedRuns();
    auto& slot = PreparedSlot(curId, hit);
    if (slot.Index == hit.Index && slot.CurId == curId && slot.Length == hit.Length)
        return slot.RunId;
    const DynInfo r = TCustomExtHighlighter::KeywordRun(entry, FKeywordBase, hit.Index, hit.Length, cur);
    slot = {curId, hit.Index, hit.Length, FEditor->PrepareRunAfter(cur, r, true)};
    return slot.RunId;
}

// The enclosing stretch's identifier counts from the base under which this highlighter's own start-stop
// entries are numbered: the editor's own entries plus those of every highlighter before this one in the
// chain. ScanKeywords is given only the keyword base, so the chain is walked; a highlighter the editor's
// chain does not reach uses the editor's own count.
inline int KeywordPass::StartStopBase()
{
    if (FStartStopBase >= 0)
        return FStartStopBase;
    const int own = FEditor->StartStopKeys().Count();
    FStartStopBase = own;
    int base = own;
    for (TPlusHighlighter* link = FEditor->Highlighter(); link != nullptr;) {
        if (link == &FOwner) {
            FStartStopBase = base;
            break;
        }
        const auto* ext = dynamic_cast<const TCustomExtHighlighter*>(link);
        if (ext == nullptr)
            break;
        base += ext->StartStopKeys().Count();
        link = ext->SubHighlighter();
    }
    return FStartStopBase;
}

bool TCustomExtHighlighter::KeywordsTakeFastPath(TpmUpperCase caseType)
{
    return KeywordsMayTakeFastPath() && WordKeywordsUsable(caseType);
}

void TCustomExtHighlighter::ScanKeywords(TPlusNavigator& startNav, TPlusNavigator& stopNav, int keywordBase)
{
    const int count = FKeywords->GetCount();
    if (FActive && count > 0)
        KeywordPass(*this, startNav, stopNav, keywordBase).Run();
    // Handed on also while inactive, so the sub-highlighter keeps its identifiers.
    if (FSubHighlighter != nullptr)
        FSubHighlighter->ScanKeywords(startNav, stopNav, keywordBase + count);
}

} // namespace Lexigraf
