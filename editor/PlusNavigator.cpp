// PlusNavigator.cpp - positions in an editor's text and the run operations at them.
#include "editor/PlusNavigator.h"

#include <algorithm>
#include <cassert>

#include "editor/Messages.h"
#include "editor/ReriRizi.h"
#include "platform/Exceptions.h"

namespace Lexigraf {

// FHome keeps the editor given here, so the destructor leaves the same Navigators list even after
// SetEditor has lent the navigator another editor.
TPlusNavigator::TPlusNavigator(TReriRizi* editor) : FEditor(editor), FHome(editor)
{
    if (FHome != nullptr)
        FHome->RegisterNavigator(this);
}

TPlusNavigator::~TPlusNavigator()
{
    if (FHome != nullptr)
        FHome->UnregisterNavigator(this);
}

void TPlusNavigator::SetEditor(TReriRizi* editor) noexcept
{
    FEditor = editor;
    // FParIndex = -1 makes the next ParIndex, ParOffset or Par call resolve afresh from the kept
    // FPosition; FPar and FRunIndex go with it.
    FParIndex = -1;
    FPar = nullptr;
    FRunIndex = -1;
}

// Const because it fills only mutable caches; FRunIndex stays -1, so RunIndex finds it with
// LowerBound on first use.
void TPlusNavigator::Resolve() const
{
    assert(FEditor != nullptr && "a navigator needs an editor to resolve its position");
    int index = 0;
    int offset = 0;
    FEditor->PositionToPar(FPosition, index, offset);
    FParIndex = index;
    FPar = FEditor->ItemPtr(index);
    FParStart = FEditor->ParStartPos(index);
    FParOffset = offset;
    FRunIndex = -1;
}

// The caller knows the paragraph start, so no search through the store is needed; FPosition is
// derived from it.
void TPlusNavigator::SetResolved(int parIndex, std::int64_t parStart, int offset) noexcept
{
    FParIndex = parIndex;
    FPar = FEditor->ItemPtr(parIndex);
    FParStart = parStart;
    FParOffset = offset;
    FPosition = parStart + offset;
    FRunIndex = -1;
}

void TPlusNavigator::SetPosition(std::int64_t position)
{
    // The paragraph end (FParStart + length) still counts as inside, so a move within the cached
    // paragraph keeps the paragraph cache.
    if (FParIndex >= 0 && position >= FParStart && position <= FParStart + FPar->ParLength()) {
        const int offset = static_cast<int>(position - FParStart);
        if (FRunIndex >= 0 && offset != FParOffset) {
            const TDynInfoArray& runs = FPar->GetRuns();
            // Forward moves step from the cached index, which is cheap for short moves. For
            // example, with runs at 2, 5 and 9, offset 3 and FRunIndex 1, moving to 6 stops at
            // index 2. Backward moves search instead.
            if (offset > FParOffset) {
                while (FRunIndex < runs.Count() && runs.OffsetAt(FRunIndex) < offset)
                    ++FRunIndex;
            } else {
                FRunIndex = runs.LowerBound(offset);
            }
        }
        FParOffset = offset;
        FPosition = position;
        return;
    }
    // Outside the cached paragraph, everything is dropped and resolved lazily on next use.
    FPosition = position;
    FParIndex = -1;
    FPar = nullptr;
    FRunIndex = -1;
}

void TPlusNavigator::SetParOffset(int offset)
{
    TParagraph& par = Par();
    // For example, with a paragraph length of 10, an offset of 15 becomes 10 and a negative offset
    // becomes 0.
    FParOffset = std::clamp(offset, 0, par.ParLength());
    FPosition = FParStart + FParOffset;
    FRunIndex = par.GetRuns().LowerBound(FParOffset);
}

void TPlusNavigator::SetParOffsetPastRuns(int offset)
{
    TParagraph& par = Par();
    FParOffset = std::clamp(offset, 0, par.ParLength());
    FPosition = FParStart + FParOffset;
    FRunIndex = par.GetRuns().UpperBound(FParOffset);
}

void TPlusNavigator::SetToParagraph(int index)
{
    SetResolved(index, FEditor->ParStartPos(index), 0);
    // Zero is what LowerBound(0) would give, set here without the search.
    FRunIndex = 0;
}

void TPlusNavigator::SkipRunsHere()
{
    const TDynInfoArray& runs = Par().GetRuns();
    // Starts at the first run not below the offset, so the loop passes only runs standing exactly
    // at FParOffset.
    int index = RunIndex();
    while (index < runs.Count() && runs.OffsetAt(index) <= FParOffset)
        ++index;
    FRunIndex = index;
}

DynInfo TPlusNavigator::CurrentRun() const
{
    // The run before RunIndex is the one in effect at the offset; RunIndex also resolves FPar.
    const int index = RunIndex();
    if (index == 0)
        return FPar->StartState();
    return FPar->GetRuns().Get(index - 1);
}

void TPlusNavigator::Assign(const TPlusNavigator& other)
{
    if (&other == this)
        return;
    // FHome is not copied: the list membership stays with each navigator.
    FEditor = other.FEditor;
    FPosition = other.FPosition;
    FParIndex = other.FParIndex;
    FPar = other.FPar;
    FParStart = other.FParStart;
    FParOffset = other.FParOffset;
    FRunIndex = other.FRunIndex;
}

void TPlusNavigator::MoveToRun(int parIndex, std::int64_t parStart, int runIndex)
{
    TParagraph* par = FEditor->ItemPtr(parIndex);
    FParIndex = parIndex;
    FPar = par;
    FParStart = parStart;
    // RunIndex is left on the run itself; NextRun then moves past it.
    FParOffset = par->GetRuns().OffsetAt(runIndex);
    FPosition = parStart + FParOffset;
    FRunIndex = runIndex;
}

bool TPlusNavigator::PrevRun(std::int64_t limit)
{
    int index = RunIndex();
    int parIndex = FParIndex;
    std::int64_t parStart = FParStart;
    TParagraph* par = FPar;
    // Walk back over paragraphs without runs; a paragraph's start is the next one's minus its size.
    while (index == 0) {
        if (parIndex == 0 || parStart <= limit)
            return false;
        --parIndex;
        par = FEditor->ItemPtr(parIndex);
        // The paragraph end takes one position. For example, if a paragraph starts at 20 and the
        // one before it has length 7, that one starts at 12.
        parStart -= par->ParLength() + 1;
        index = par->RunCount();
    }
    if (parStart + par->GetRuns().OffsetAt(index - 1) < limit)
        return false;
    MoveToRun(parIndex, parStart, index - 1);
    return true;
}

bool TPlusNavigator::NextRun(std::int64_t limit)
{
    int index = RunIndex();
    int parIndex = FParIndex;
    std::int64_t parStart = FParStart;
    TParagraph* par = FPar;
    while (index >= par->RunCount()) {
        if (parIndex + 1 >= FEditor->ParCount())
            return false;
        parStart += par->ParLength() + 1;
        if (parStart > limit)
            return false;
        ++parIndex;
        par = FEditor->ItemPtr(parIndex);
        index = 0;
    }
    if (parStart + par->GetRuns().OffsetAt(index) > limit)
        return false;
    MoveToRun(parIndex, parStart, index);
    // Past the run, so the next call looks at the following run.
    ++FRunIndex;
    return true;
}

void TPlusNavigator::InsertRun(const DynInfo& r)
{
    const int index = RunIndex();
    DynInfo run = r;
    run.Offset = FParOffset;
    FPar->GetRuns().Insert(index, run);
    FRunIndex = index + 1;
}

void TPlusNavigator::PutRun(const DynInfo& r)
{
    TDynInfoArray& runs = Par().GetRuns();
    // The span first..end holds the runs at exactly FParOffset. With runs at 2, 5 and 9, offset 5
    // replaces index 1; offset 6 inserts at index 2, and RunIndex becomes 3.
    const int first = runs.LowerBound(FParOffset);
    const int end = runs.UpperBound(FParOffset);
    DynInfo run = r;
    run.Offset = FParOffset;
    runs.Replace(first, end - first, {RunSlot{FParOffset, runs.Pool().Intern(run)}});
    FRunIndex = first + 1;
}

void TPlusNavigator::DeleteRun()
{
    const int index = RunIndex();
    TDynInfoArray& runs = FPar->GetRuns();
    if (index >= runs.Count() || runs.OffsetAt(index) != FParOffset)
        throw Exception(Msg::InternalReriRiziError);
    // FRunIndex is unchanged, so it now names the run that followed.
    runs.Delete(index);
}

} // namespace Lexigraf
