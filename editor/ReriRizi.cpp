// ReriRizi.cpp - the editor model: text in paragraphs, the scans that fill their runs, edits and re-scans.
//
// A paragraph is scanned whole: its runs are dropped, the start-stop scan runs over it, then the
// highlighter's keyword pass (an edit inside one long paragraph may re-scan a stretch of it instead, see
// PartialRescan.cpp). Its result depends on its text, its start state and the runs of earlier
// paragraphs, so scanning paragraphs in order from the one an edit touched, and on while the start state
// handed to the next paragraph changes, gives the same runs as a fresh scan of the whole text.
//
// Within a stretch that crosses paragraph ends the dependence goes both ways (see RescanAfterEdit). A
// paragraph whose start state is outside every stretch neither reads nor writes across its start, so
// such paragraphs bound what an edit can reach.
#include "editor/ReriRizi.h"

#include <algorithm>
#include <utility>

#include "editor/LineSplit.h"
#include "editor/ParagraphStore.h"
#include "editor/PlusNavigator.h"
#include "editor/PlusHighlighter.h"
#include "platform/Exceptions.h"
#include "platform/Messages.h"

namespace Lexigraf {

namespace {

std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    ForEachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

bool AttributesWithoutContext(const DynInfo& r) noexcept
{
    return (r.Style & StyleHasAttributes) != 0 && RunLevel(r) < 0;
}

// A level change per step is the only progress a step may make without moving; more steps than levels
// without moving means a highlighter keeps reporting the same find.
constexpr int MaxStepsInPlace = 2 * ContextSlots + 2;

} // namespace

TReriRizi::TReriRizi()
    : FStore(std::make_unique<ParagraphStore>()), FScanNav(std::make_unique<TPlusNavigator>()),
      FScanTo(std::make_unique<TPlusNavigator>()), FScanStop(std::make_unique<TPlusNavigator>())
{
    FScanNav->SetEditor(this);
    FScanTo->SetEditor(this);
    FScanStop->SetEditor(this);
    SetText({});
}

TReriRizi::~TReriRizi()
{
    SetHighlighter(nullptr);
    for (TPlusNavigator* nav : FNavigators) {
        nav->FHome = nullptr;
        if (nav->FEditor == this)
            nav->SetEditor(nullptr);
    }
}

void TReriRizi::RegisterNavigator(TPlusNavigator* nav)
{
    FNavigators.push_back(nav);
}

void TReriRizi::UnregisterNavigator(TPlusNavigator* nav) noexcept
{
    FNavigators.erase(std::remove(FNavigators.begin(), FNavigators.end(), nav), FNavigators.end());
}

SharedText ShareString(std::string text)
{
    auto owner = std::make_shared<const std::string>(std::move(text));
    const std::string_view bytes(*owner);
    return {std::move(owner), bytes, true};
}

void TReriRizi::SetText(std::string_view text)
{
    SetSharedText(ShareString(std::string(text)));
}

void TReriRizi::SetSharedText(SharedText text)
{
    FPool.Clear();
    // Built beside the old paragraphs, so a text that does not fit leaves the old one.
    auto store = std::make_unique<ParagraphStore>();
    store->Load(FPool, text.Bytes, text.NulAfter);
    FStore.swap(store);
    store.reset();
    FTextOwner = std::move(text.Owner);
    FScannedCount = 0;
    for (TPlusNavigator* nav : FNavigators)
        nav->SetEditor(nav->FEditor);
    NotifyRunsChanged(0, ParCount() - 1);
}

std::string TReriRizi::Text() const
{
    std::string text;
    text.reserve(static_cast<std::size_t>(TextLength() + ParCount()));
    bool first = true;
    FStore->ForEachParagraph([&](std::string_view line, std::uint32_t, std::span<const RunSlot>) {
        if (!first)
            text += "\r\n";
        first = false;
        text += line;
    });
    return text;
}

int TReriRizi::ParCount() const noexcept
{
    return FStore->Count();
}

TParagraph* TReriRizi::ItemPtr(int index) const
{
    if (index < 0 || index >= ParCount())
        throw EListError(Msg::ListIndexOutOfBounds);
    return FStore->At(index);
}

std::int64_t TReriRizi::TextLength() const noexcept
{
    return FStore->TotalLength();
}

std::int64_t TReriRizi::ParStartPos(int index) const
{
    if (index < 0 || index >= ParCount())
        throw EListError(Msg::ListIndexOutOfBounds);
    return FStore->StartPos(index);
}

void TReriRizi::PositionToPar(std::int64_t position, int& index, int& offset) const
{
    FStore->Locate(position, index, offset);
}

std::string TReriRizi::TextRange(std::int64_t position, std::int64_t length) const
{
    if (position < 0 || length < 0 || position + length > TextLength())
        throw EListError(Msg::ListIndexOutOfBounds);
    std::string result;
    int index = 0;
    int offset = 0;
    PositionToPar(position, index, offset);
    while (length > 0) {
        const std::string_view text = FStore->At(index)->Text();
        const auto take = std::min<std::int64_t>(length, static_cast<std::int64_t>(text.size()) - offset);
        result.append(text.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(take)));
        length -= take;
        if (length > 0) {
            result += '\n';
            --length;
            ++index;
            offset = 0;
        }
    }
    return result;
}

void TReriRizi::SetHighlighter(TPlusHighlighter* highlighter)
{
    if (highlighter == FHighlighter)
        return;
    if (FHighlighter != nullptr) {
        auto& editors = FHighlighter->FEditors;
        editors.erase(std::remove(editors.begin(), editors.end(), this), editors.end());
    }
    FHighlighter = highlighter;
    if (FHighlighter != nullptr)
        FHighlighter->FEditors.push_back(this);
    if (ChangesShowAtOnce())
        ReapplyLists();
}

void TReriRizi::SetUpperCaseType(TpmUpperCase mode) noexcept
{
    FUpperCaseType = mode;
}

const char* TReriRizi::UpperCopy(int parIndex, int len, int off)
{
    const std::string_view text = ItemPtr(parIndex)->Text();
    off = std::clamp(off, 0, static_cast<int>(text.size()));
    len = std::clamp(len, 0, static_cast<int>(text.size()) - off);
    FUpperBuffer.assign(text, static_cast<std::size_t>(off), static_cast<std::size_t>(len));
    GetUpperFunc(FUpperCaseType)(FUpperBuffer.data(), FUpperBuffer.size());
    return FUpperBuffer.c_str();
}

// R goes in at startNav, with the collapse depth of the run in effect there; the runs inside the
// stretch go, those standing at startNav among them; at stopNav the run that was in effect just before it
// comes back, unless a run already stands there or stopNav is the end of the text; paragraphs the stretch
// covers after the first start in R. So no two runs ever share an offset: a run of no width would cost
// memory in every paragraph and mislead whoever walks the runs.
void TReriRizi::ApplyRun(TPlusNavigator& startNav, TPlusNavigator& stopNav, DynInfo r, bool hasAttributes,
                         bool refresh)
{
    TPlusNavigator& start = stopNav.Position() < startNav.Position() ? stopNav : startNav;
    ApplyPreparedRun(startNav, stopNav, PrepareRun(start, r, hasAttributes), refresh);
}

std::uint32_t TReriRizi::PrepareRun(const TPlusNavigator& startNav, DynInfo r, bool hasAttributes)
{
    return PrepareRunAfter(startNav.CurrentAttr(), r, hasAttributes);
}

std::uint32_t TReriRizi::PrepareRunAfter(const DynInfo& inEffect, DynInfo r, bool hasAttributes)
{
    r.Style = hasAttributes ? static_cast<std::uint8_t>(r.Style | StyleHasAttributes) : 0;
    r.CollapseDepth =
        static_cast<std::uint8_t>(RunCollapseDepth(inEffect) + ((r.CollapseStart & CollapseOpens) ? 1 : 0));
    return FPool.Intern(r);
}

void TReriRizi::ApplyPreparedRun(TPlusNavigator& startNav, TPlusNavigator& stopNav, std::uint32_t id, bool refresh)
{
    TPlusNavigator* start = &startNav;
    TPlusNavigator* stop = &stopNav;
    if (stop->Position() < start->Position())
        std::swap(start, stop);
    const int firstPar = start->ParIndex();
    const int lastPar = stop->ParIndex();
    const int stopOff = stop->ParOffset();
    int at = start->RunIndex();
    if (firstPar == lastPar) {
        at = ApplyPreparedRunWithin(firstPar, at, start->ParOffset(), stopOff, id);
    } else {
        TParagraph& last = *stop->Paragraph();
        TDynInfoArray& lastRuns = last.GetRuns();
        TDynInfoArray& firstRuns = start->Paragraph()->GetRuns();
        const int beforeStop = lastRuns.LowerBound(stopOff);
        const std::uint32_t restore = beforeStop > 0 ? lastRuns.IdAt(beforeStop - 1) : last.StartStateId();
        at = firstRuns.LowerBound(start->ParOffset());
        firstRuns.DeleteRange(at, firstRuns.Count() - at);
        firstRuns.InsertId(at, start->ParOffset(), id);
        for (int p = firstPar + 1; p < lastPar; ++p) {
            TParagraph* par = FStore->At(p);
            par->GetRuns().Clear();
            par->SetStartStateId(id);
        }
        lastRuns.DeleteRange(0, beforeStop);
        last.SetStartStateId(id);
        const bool runAtStop = lastRuns.Count() > 0 && lastRuns.OffsetAt(0) == stopOff;
        if (!runAtStop && !(lastPar == ParCount() - 1 && stopOff >= last.ParLength()))
            lastRuns.InsertId(0, stopOff, restore);
    }
    start->FRunIndex = at + 1;
    stop->FRunIndex = -1;
    if (refresh)
        NotifyRunsChanged(firstPar, lastPar);
}

int TReriRizi::ApplyPreparedRunWithin(int parIndex, int at, int startOff, int stopOff, std::uint32_t id)
{
    TParagraph& par = *FStore->At(parIndex);
    TDynInfoArray& runs = par.GetRuns();
    // The runs from at up to stopOff go, and the one before the first that stays is the one in effect just
    // before stopOff.
    int end = at;
    while (end < runs.Count() && runs.OffsetAt(end) < stopOff)
        ++end;
    const bool endIsBeforeStop = end > at || at == 0 || runs.OffsetAt(at - 1) < stopOff;
    const int beforeStop = endIsBeforeStop ? end : runs.LowerBound(stopOff);
    const std::uint32_t restore = beforeStop > 0 ? runs.IdAt(beforeStop - 1) : par.StartStateId();
    // A run standing at startOff ahead of at would cover nothing once r stands there; the run operations
    // leave at most one run per offset.
    const int first = at > 0 && runs.OffsetAt(at - 1) == startOff ? at - 1 : at;
    RunSlot with[2];
    int withCount = 0;
    if (stopOff > startOff) // else r would cover nothing: only the run back in effect at stopOff stays
        with[withCount++] = {startOff, id};
    const bool runAtStop = end < runs.Count() && runs.OffsetAt(end) == stopOff;
    if (!runAtStop && !(parIndex == ParCount() - 1 && stopOff >= par.ParLength()))
        with[withCount++] = {stopOff, restore};
    runs.Replace(first, end - first, with, withCount);
    return first;
}

void TReriRizi::InvalidateNavigators(std::int64_t fromPos, int toPar)
{
    for (TPlusNavigator* nav : FNavigators)
        if (nav->FParIndex >= 0 && nav->FPosition >= fromPos && nav->FParIndex <= toPar)
            nav->ForgetRunIndex();
}

void TReriRizi::ClearRuns()
{
    FStore->ClearRuns();
    FPool.Clear();
}

void TReriRizi::ReapplyLists()
{
    if (Loading())
        return;
    ClearRuns();
    FScannedCount = 0;
    for (TPlusNavigator* nav : FNavigators)
        nav->ForgetRunIndex();
    NotifyRunsChanged(0, ParCount() - 1);
}

void TReriRizi::NotifyRunsChanged(int firstPar, int lastPar)
{
    if (OnRunsChanged && lastPar >= firstPar)
        OnRunsChanged(firstPar, lastPar);
}

std::size_t TReriRizi::RunMemoryBytes() const
{
    // The arena's chunks hold the run arrays, free or not.
    return FPool.MemoryBytes() + FStore->KeptRunBytes();
}

void TReriRizi::EnsureScanned(int index)
{
    index = std::min(index, ParCount() - 1);
    if (index < FScannedCount)
        return;
    const int first = FScannedCount;
    const std::int64_t firstStart = FStore->StartPos(first);
    std::int64_t parStart = firstStart;
    const bool onePass = FHighlighter != nullptr && FHighlighter->TakesParagraphScan(*this);
    bool tookFast = false;
    const auto scanLines = [this](const TextLines& lines, std::uint32_t startState, KeptLine* kept,
                                  std::vector<RunSlot>& runs, std::uint32_t& endState) {
        return FHighlighter->ScanLinesFast(*this, lines, startState, kept, runs, endState);
    };
    for (int i = first; i <= index;) {
        // A block no paragraph object was asked for yet keeps its runs itself: a whole text scanned costs
        // no paragraph objects.
        std::int64_t chars = 0;
        const int kept = onePass ? FStore->ScanKept(i, scanLines, chars) : 0;
        if (kept > 0) {
            tookFast = true;
            i += kept;
            parStart += chars;
            FScannedCount = i;
            continue;
        }
        bool changed = false;
        if (onePass && ScanParagraphFast(i, changed))
            tookFast = true;
        else
            (void)ScanParagraph(i, parStart);
        parStart += FStore->At(i)->ParLength() + 1;
        FScannedCount = ++i;
    }
    // The one-pass scan writes runs without the navigators' run operations: none may keep a run index.
    if (tookFast)
        InvalidateNavigators(firstStart, FScannedCount - 1);
    NotifyRunsChanged(first, FScannedCount - 1);
}

bool TReriRizi::ScanParagraphFast(int index, bool& changed)
{
    TParagraph& par = *FStore->At(index);
    const std::string_view text = par.Text();
    const auto size = static_cast<std::int32_t>(text.size()) + 1;
    const bool last = index + 1 == ParCount();
    KeptLine line{};
    std::uint32_t endState = 0;
    if (!FHighlighter->ScanLinesFast(*this, TextLines{text.data(), &size, 1, text.data() + text.size(), last},
                                     par.StartStateId(), &line, FFastRuns, endState))
        return false;
    par.GetRuns().AssignSlots(FFastRuns.data(), static_cast<int>(line.RunsEnd));
    if (FFastRuns.size() > LargeScratchSlots)
        std::vector<RunSlot>().swap(FFastRuns);
    changed = !last && FStore->StartStateOf(index + 1) != endState;
    if (!last)
        FStore->SetStartStateOf(index + 1, endState);
    return true;
}

bool TReriRizi::ScanParagraph(int index, std::int64_t parStart)
{
    TParagraph& par = *FStore->At(index);
    // The runs grow in the scratch buffer, and the paragraph keeps an exact copy: one allocation at most.
    FScratch.Clear();
    par.GetRuns().SwapSlots(FScratch);
    // A long paragraph's old runs are not needed while the new ones grow, nor kept once they stand: the
    // memory a scan holds stays about three times its paragraph's runs at most.
    const auto dropLarge = [this] {
        if (FScratch.Capacity() > LargeScratchSlots)
            FScratch.ReleaseStorage();
    };
    dropLarge();
    StartStopScan(index, parStart);
    // The next paragraph starts with the run in effect at this one's end after its start-stop scan.
    bool changed = false;
    if (index + 1 < ParCount()) {
        const TDynInfoArray& runs = par.GetRuns();
        const std::uint32_t endState = runs.Count() > 0 ? runs.IdAt(runs.Count() - 1) : par.StartStateId();
        changed = FStore->StartStateOf(index + 1) != endState;
        FStore->SetStartStateOf(index + 1, endState);
    }
    ApplyKeywordPass(index, parStart);
    const std::span<const RunSlot> built = par.GetRuns().Slots();
    FScratch.AssignSlots(built.data(), static_cast<int>(built.size()));
    par.GetRuns().SwapSlots(FScratch);
    dropLarge();
    return changed;
}

// The editor's own start-stop list is searched first in the scan; it stays empty in this program, so
// only the highlighter is asked. Own entries still count: they come first in the numbering.
void TReriRizi::StartStopScan(int index, std::int64_t parStart)
{
    if (FHighlighter == nullptr)
        return;
    TParagraph& par = *FStore->At(index);
    TDynInfoArray& runs = par.GetRuns();
    const int rangeEnd = par.ParLength();
    const std::int64_t parEndPos = parStart + rangeEnd;
    TPlusNavigator& nav = *FScanNav;
    TPlusNavigator& to = *FScanTo;
    nav.SetResolved(index, parStart, 0);
    int stepsInPlace = 0;
    for (;;) {
        const std::int64_t stepStart = nav.Position();
        nav.SkipRunsHere();
        if (AttributesWithoutContext(nav.CurrentAttr())) {
            const int next = nav.RunIndex();
            nav.SetParOffset(next < runs.Count() ? runs.OffsetAt(next) : rangeEnd);
            nav.SkipRunsHere();
        }
        int segmentEnd = rangeEnd;
        for (int k = nav.RunIndex(); k < runs.Count() && runs.OffsetAt(k) <= segmentEnd;) {
            if (AttributesWithoutContext(runs.AttrAt(k))) {
                segmentEnd = runs.OffsetAt(k);
                break;
            }
            runs.Delete(k);
        }
        // Placed after the deletions, so its run index counts the runs that are left.
        to.Assign(nav);
        to.SetParOffset(segmentEnd);

        bool found = false;
        const DynInfo& cur = nav.CurrentAttr();
        const int level = RunLevel(cur);
        const bool ownStretch =
            level >= 0 && IsStartStopId(cur.Contexts[level]) && StartStopIndex(cur.Contexts[level], 0) < StartStopBase();
        if (level >= 0 && !ownStretch && FHighlighter->FindStopKey(nav, to, StartStopBase())) {
            found = true;
            if (to.Position() > parEndPos)
                break;
        }
        // A stop may have put its run where nav stands: take the run in effect afresh.
        nav.SetParOffsetPastRuns(nav.ParOffset());
        if (RunLevel(nav.CurrentAttr()) < MaxLevel && FHighlighter->FindStartKey(nav, to, StartStopBase()))
            found = true;

        nav.Assign(to);
        if (nav.Position() > parEndPos)
            break;
        if (!found && nav.ParOffset() >= rangeEnd)
            break;
        stepsInPlace = nav.Position() > stepStart ? 0 : stepsInPlace + 1;
        if (stepsInPlace > MaxStepsInPlace)
            break;
    }
}

void TReriRizi::ApplyKeywordPass(int index, std::int64_t parStart)
{
    if (FHighlighter == nullptr)
        return;
    TPlusNavigator& startNav = *FScanNav;
    TPlusNavigator& stopNav = *FScanStop;
    startNav.SetResolved(index, parStart, 0);
    stopNav.SetResolved(index, parStart, FStore->At(index)->ParLength());
    FHighlighter->ScanKeywords(startNav, stopNav, FKeywords.GetCount());
}

void TReriRizi::ApplyEdit(const TextEdit& edit)
{
    const std::int64_t total = TextLength();
    // Compared without adding, so huge values cannot overflow into a range that looks valid.
    if (edit.Position < 0 || edit.DeleteLength < 0 || edit.Position > total || edit.DeleteLength > total - edit.Position)
        throw EListError(Msg::ListIndexOutOfBounds);
    if (edit.DeleteLength == 0 && edit.Insert.empty())
        return;

    int firstPar = 0;
    int firstOff = 0;
    int lastPar = 0;
    int lastOff = 0;
    PositionToPar(edit.Position, firstPar, firstOff);
    TParagraph& first = *FStore->At(firstPar);
    // Most edits end in the paragraph they begin in: found without a second search.
    if (firstOff + edit.DeleteLength <= first.ParLength()) {
        lastPar = firstPar;
        lastOff = firstOff + static_cast<int>(edit.DeleteLength);
    } else {
        PositionToPar(edit.Position + edit.DeleteLength, lastPar, lastOff);
    }
    std::vector<std::string> lines = SplitLines(edit.Insert);
    const int newCount = static_cast<int>(lines.size());
    const int endOffset = static_cast<int>(lines.back().size()) + (newCount == 1 ? firstOff : 0);
    // A stretch of the paragraph may be all that needs a new scan.
    const bool onePar = firstPar == lastPar && newCount == 1;
    FStretchRescan = onePar && firstPar < FScannedCount ? PrepareStretchRescan(firstPar) : StretchRescan::No;
    if (onePar) {
        // In place: a keystroke in a long line moves its tail once instead of copying the line twice. A
        // replace that fails leaves the text as it was.
        first.ReplaceText(static_cast<std::size_t>(firstOff), static_cast<std::size_t>(lastOff - firstOff),
                          edit.Insert);
    } else {
        lines.front().insert(0, first.Text().substr(0, static_cast<std::size_t>(firstOff)));
        lines.back() += FStore->At(lastPar)->Text().substr(static_cast<std::size_t>(lastOff));
    }

    // Runs of the first paragraph follow the edit, so AdjustRange sees them where the text now is.
    TDynInfoArray& runs = first.GetRuns();
    if (firstPar == lastPar && newCount == 1) {
        const auto delta = static_cast<std::int32_t>(edit.Insert.size() - edit.DeleteLength);
        const int from = runs.UpperBound(firstOff);
        int i = from;
        while (i < runs.Count() && runs.OffsetAt(i) < lastOff)
            runs.Delete(i);
        runs.ShiftOffsets(from, delta);
    } else {
        runs.DeleteRange(runs.UpperBound(firstOff), runs.Count() - runs.UpperBound(firstOff));
    }

    if (!onePar)
        first.AssignText(lines.front());
    FLastEditedSerial = onePar ? first.TextSerial() : 0;
    FStore->LengthChanged(firstPar);
    if (lastPar > firstPar)
        FStore->Erase(firstPar + 1, lastPar - firstPar);
    for (int i = 1; i < newCount; ++i)
        FStore->Insert(firstPar + i, std::make_unique<TParagraph>(FPool, lines[i]));

    const int removed = lastPar - firstPar;
    const int added = newCount - 1;
    const bool scanned = firstPar < FScannedCount;
    if (scanned)
        FScannedCount = lastPar < FScannedCount ? FScannedCount + added - removed : firstPar + newCount;

    // A CR LF pair is one position but two bytes: navigators move by the positions the text gained.
    FollowEdit(edit.Position, edit.DeleteLength, TextLength() - (total - edit.DeleteLength));
    if (scanned)
        RescanAfterEdit(firstPar, edit.Position - firstOff, firstPar + added, firstOff, endOffset);
    // Text that moved to other paragraphs, or changed where nothing was scanned yet, needs a repaint too.
    if (!scanned || added != removed)
        NotifyRunsChanged(firstPar, ParCount() - 1);
}

void TReriRizi::FollowEdit(std::int64_t position, std::int64_t deleted, std::int64_t inserted)
{
    for (TPlusNavigator* nav : FNavigators) {
        std::int64_t p = nav->FPosition;
        if (p > position)
            p = p < position + deleted ? position : p + inserted - deleted;
        nav->FPosition = p;
        nav->FParIndex = -1;
        nav->FPar = nullptr;
        nav->FRunIndex = -1;
    }
}

void TReriRizi::RescanAfterEdit(int firstPar, std::int64_t firstStart, int lastPar, int editOffset, int editEndOffset)
{
    const StretchRescan stretchRescan = std::exchange(FStretchRescan, StretchRescan::No);
    if (FHighlighter != nullptr) {
        // The highlighter widens the stretch to what its keyword pass needs; a long paragraph may then be
        // scanned again in that stretch alone. Others are scanned whole: that is the stretch they are given.
        const int length = FStore->At(firstPar)->ParLength();
        const bool stretch = stretchRescan != StretchRescan::No;
        FScanNav->SetResolved(firstPar, firstStart, stretch ? editOffset : 0);
        FScanStop->SetResolved(firstPar, firstStart, stretch ? std::min(editEndOffset, length) : length);
        (void)FHighlighter->AdjustRange(*FScanNav, *FScanStop, FKeywords.GetCount(), StartStopBase());
        if (stretch && RescanAroundEdit(firstPar, firstStart, editOffset, editEndOffset, stretchRescan)) {
            NotifyRunsChanged(firstPar, firstPar);
            return;
        }
    }

    // Inside a stretch that crosses paragraph ends, paragraphs read and write each other's runs: a stop
    // found before any run of its paragraph writes StopLen into the last run of the nearest earlier
    // paragraph that has runs, and the run a stop restores is copied from where the stretch opened. A
    // paragraph that has no runs found nothing and read nothing, so with its start state unchanged it stays
    // as it is. Hence: first scan that nearest earlier paragraph again (dropping a write the edited one may
    // no longer make), then the edited paragraphs, then on while the start state changes, and on through
    // the rest of the stretch, scanning again the paragraphs that have runs.
    RescanWriteTarget(firstPar);
    int p = firstPar;
    std::int64_t parStart = firstStart;
    // A keystroke's paragraph in one pass costs a few hundred instructions; the start-stop scan and the
    // keyword pass, ten times that.
    const bool onePass = FHighlighter != nullptr && FHighlighter->TakesParagraphScan(*this);
    bool tookFast = false;
    bool changed = true;
    while (p < FScannedCount) {
        // Read from the store first: the paragraph after an edit is seldom needed, and may have no object yet.
        if (p > lastPar && !changed && RunLevel(FPool.At(FStore->StartStateOf(p))) < 0)
            break;
        TParagraph& par = *FStore->At(p);
        if (p <= lastPar || changed || par.RunCount() > 0) {
            if (onePass && ScanParagraphFast(p, changed))
                tookFast = true;
            else
                changed = ScanParagraph(p, parStart);
        }
        parStart += par.ParLength() + 1;
        ++p;
    }
    if (tookFast)
        InvalidateNavigators(firstStart, p - 1);
    NotifyRunsChanged(firstPar, p - 1);
}

void TReriRizi::RescanWriteTarget(int index)
{
    if (RunLevel(FStore->At(index)->StartState()) < 0)
        return;
    for (int w = index - 1; w >= 0; --w) {
        if (FStore->At(w)->RunCount() > 0) {
            (void)ScanParagraph(w, FStore->StartPos(w));
            NotifyRunsChanged(w, w);
            return;
        }
    }
}

} // namespace Lexigraf
