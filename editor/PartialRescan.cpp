// PartialRescan.cpp - after an edit inside one long paragraph, the scan of the stretch around the edit alone.
//
// A paragraph's scan is its start-stop scan (S) followed by the keyword pass over S. The start-stop scan is
// cheap to run whole, so it is run on the text after the edit, and kept for the next edit of the same
// paragraph, which compares it with its own. Where the two agree outside a stretch around the edit, and
// the highlighters (AdjustRange) have widened that stretch [a, b] so that their keyword matches outside
// it neither depend on the text inside nor reach into it, the runs outside it stay as they were (shifted
// by the edit) and the keyword pass runs on the stretch alone. So the first two edits of a paragraph
// scan it whole, and the second also its start-stop runs.
//
// The keyword pass over a stretch applies every match that touches it: one ending at a (so beginning at
// c = a - 1 at the latest, the stretch starting after a separator), or one beginning at b. So the runs
// from c up to d = b + 1 are set back to what S has there, and the run at c is decided afterwards: after
// a full scan a run stands there when S has one there, a match begins there or one ends there, and a
// match that ends there leaves a run in effect before c other than S's. So the run S has in effect at c
// is put there first, and taken out again when nothing replaced it and it repeats the run before it.
// The old run at d stays: a match ending there begins at b, and whether it is taken depends on S's run in
// effect at b, the same before the edit and after.
// Otherwise, or when the paragraph begins or ends inside a start-stop stretch (a stretch reads and writes
// runs across paragraph ends), the paragraph is scanned again whole.
#include "editor/ParagraphStore.h"
#include "editor/PlusHighlighter.h"
#include "editor/PlusNavigator.h"
#include "editor/ReriRizi.h"

namespace Lexigraf {

namespace {

// The pooled run in effect at off: the last run at or before it, else the paragraph's start state.
std::uint32_t IdInEffectAt(const TDynInfoArray& runs, int off, std::uint32_t startState) noexcept
{
    const int after = runs.UpperBound(off);
    return after > 0 ? runs.IdAt(after - 1) : startState;
}

bool HasRunAt(const TDynInfoArray& runs, int off) noexcept
{
    const int at = runs.LowerBound(off);
    return at < runs.Count() && runs.OffsetAt(at) == off;
}

// The runs of before below off equal those of after below off.
bool SameRunsBelow(const TDynInfoArray& before, const TDynInfoArray& after, int off) noexcept
{
    const int count = before.LowerBound(off);
    if (after.LowerBound(off) != count)
        return false;
    for (int i = 0; i < count; ++i)
        if (before.OffsetAt(i) != after.OffsetAt(i) || before.IdAt(i) != after.IdAt(i))
            return false;
    return true;
}

// The runs of before from offBefore on equal those of after from offBefore + delta on, shifted by delta.
bool SameRunsFrom(const TDynInfoArray& before, int offBefore, const TDynInfoArray& after, int delta) noexcept
{
    int i = before.LowerBound(offBefore);
    int j = after.LowerBound(offBefore + delta);
    if (before.Count() - i != after.Count() - j)
        return false;
    for (; i < before.Count(); ++i, ++j)
        if (before.OffsetAt(i) + delta != after.OffsetAt(j) || before.IdAt(i) != after.IdAt(j))
            return false;
    return true;
}

} // namespace

// Called before the text changes, and scans nothing: an error of a highlighter's engine comes from the
// scan after the edit, as for any edit. Only a paragraph outside every stretch at both ends qualifies:
// one that begins inside a stretch reads the runs of earlier paragraphs, and one that ends inside it is
// written by later ones. The start-stop runs of the text before the edit are those the last edit of this
// paragraph scanned; after an edit elsewhere, the next one in the same paragraph scans them.
TReriRizi::StretchRescan TReriRizi::PrepareStretchRescan(int index)
{
    // What FStartStopAfterOf names stays valid until it is used: a text serial is never given twice.
    const TParagraph& par = *FStore->At(index);
    if (FHighlighter == nullptr || par.ParLength() < FPartialRescanThreshold || RunLevel(par.StartState()) >= 0)
        return StretchRescan::No;
    if (index + 1 < ParCount() && RunLevel(FStore->At(index + 1)->StartState()) >= 0)
        return StretchRescan::No;
    const StartStopSource& source = FStartStopAfterOf;
    if (source.TextSerial == par.TextSerial() && source.StartState == par.StartStateId() &&
        source.PoolEpoch == FPool.Epoch() && source.Highlighter == FHighlighter) {
        FStartStopBefore.Swap(FStartStopAfter);
        FStartStopAfterOf = {};
        FLengthBeforeEdit = par.ParLength();
        return StretchRescan::Ready;
    }
    return par.TextSerial() == FLastEditedSerial ? StretchRescan::ScanAfter : StretchRescan::No;
}

// The paragraph's runs stay; its start-stop scan is run on an empty array, which then goes to into.
void TReriRizi::StartStopRunsOf(int index, std::int64_t parStart, TDynInfoArray& into)
{
    TDynInfoArray& runs = FStore->At(index)->GetRuns();
    FSpareRuns.Clear();
    {
        // The paragraph gets its runs back on every exit, an engine error included.
        struct RunsBack {
            TDynInfoArray& Runs;
            TDynInfoArray& Lent;
            ~RunsBack() { Runs.Swap(Lent); }
        } back{runs, FSpareRuns};
        runs.Swap(FSpareRuns);
        StartStopScan(index, parStart);
    }
    into.Swap(FSpareRuns);
}

// FScanNav..FScanStop: the edit's stretch as the highlighter widened it. False leaves the paragraph's
// runs as they were for a scan of the whole paragraph; the start-stop runs of its new text are kept for
// the next edit all the same, unless the stretch is the whole paragraph.
bool TReriRizi::RescanAroundEdit(int index, std::int64_t parStart, int editOffset, int editEndOffset,
                                 StretchRescan mode)
{
    TParagraph& par = *FStore->At(index);
    const int length = par.ParLength();
    const int a = FScanNav->ParOffset();
    const int b = FScanStop->ParOffset();
    if (FScanNav->ParIndex() != index || FScanStop->ParIndex() != index || a > editOffset || b < editEndOffset ||
        b > length || (a == 0 && b == length))
        return false;
    const std::uint32_t startState = par.StartStateId();
    StartStopRunsOf(index, parStart, FStartStopAfter);
    FStartStopAfterOf = {par.TextSerial(), startState, FPool.Epoch(), FHighlighter};
    if (mode != StretchRescan::Ready)
        return false;
    const int c = a > 0 ? a - 1 : 0;
    const int d = b + 1;
    const int delta = length - FLengthBeforeEdit;

    // 1. S before and after agree outside c..d, and so does the run in effect at d (and with it the run
    // handed to the next paragraph).
    const TDynInfoArray& before = FStartStopBefore;
    const TDynInfoArray& after = FStartStopAfter;
    if (!SameRunsBelow(before, after, c) || !SameRunsFrom(before, d - delta, after, delta) ||
        IdInEffectAt(before, d - delta, startState) != IdInEffectAt(after, d, startState))
        return false;

    // 2. The runs of c..d back to S, with the run in effect at c standing at c.
    TDynInfoArray& runs = par.GetRuns();
    const bool runOfSAtC = HasRunAt(after, c);
    const std::uint32_t atC = IdInEffectAt(after, c, startState);
    const int first = runs.LowerBound(c);
    const int last = runs.LowerBound(d);
    FSplice.clear();
    if (!runOfSAtC)
        FSplice.push_back({c, atC});
    for (int j = after.LowerBound(c); j < after.Count() && after.OffsetAt(j) < d; ++j)
        FSplice.push_back({after.OffsetAt(j), after.IdAt(j)});
    runs.Replace(first, last - first, FSplice.data(), static_cast<int>(FSplice.size()));

    // 3. The keyword pass over the stretch.
    FScanNav->SetResolved(index, parStart, a);
    FScanStop->SetResolved(index, parStart, b);
    FHighlighter->ScanKeywords(*FScanNav, *FScanStop, FKeywords.GetCount());

    // 4. The run put at c goes again when nothing took its place and it repeats the run before it.
    if (!runOfSAtC) {
        const int at = runs.LowerBound(c);
        const std::uint32_t previous = at > 0 ? runs.IdAt(at - 1) : startState;
        if (at < runs.Count() && runs.OffsetAt(at) == c && runs.IdAt(at) == atC && previous == atC)
            runs.Delete(at);
    }
    return true;
}

} // namespace Lexigraf
