// PlusNavigator.h - a position in an editor's text with its paragraph, offset and run index cached.
#pragma once

#include <cstdint>

#include "editor/DynInfo.h"
#include "editor/Paragraph.h"

namespace Lexigraf {

class TReriRizi;

// A navigator created for an editor joins the editor's Navigators and follows its edits. One created
// without an editor does not; highlighters lend their work navigators an editor for one call only.
class TPlusNavigator {
public:
    explicit TPlusNavigator(TReriRizi* editor = nullptr);
    ~TPlusNavigator();
    // Deleted so navigators can not be copied: editors list their addresses. Use Assign.
    TPlusNavigator(const TPlusNavigator&) = delete;
    TPlusNavigator& operator=(const TPlusNavigator&) = delete;

    [[nodiscard]] TReriRizi* Editor() const noexcept { return FEditor; }
    // Lends or takes back the editor; the navigator does not join or leave the editor's Navigators.
    // The position is kept; paragraph and run index are resolved again on next use.
    void SetEditor(TReriRizi* editor) noexcept;

    // Absolute position; a paragraph end counts as one position. A position beyond the text end is kept
    // as set, while ParIndex/ParOffset resolve to the end of the last paragraph.
    [[nodiscard]] std::int64_t Position() const noexcept { return FPosition; }
    void SetPosition(std::int64_t position);
    [[nodiscard]] int ParIndex() const
    {
        if (FParIndex < 0)
            Resolve();
        return FParIndex;
    }
    [[nodiscard]] TParagraph* Paragraph() const { return &Par(); }
    [[nodiscard]] int ParOffset() const
    {
        if (FParIndex < 0)
            Resolve();
        return FParOffset;
    }
    // Within the paragraph, clamped to 0..its length.
    void SetParOffset(int offset);
    void SetToParagraph(int index);

    // First run whose Offset is not below ParOffset.
    [[nodiscard]] int RunIndex() const
    {
        TParagraph& par = Par();
        if (FRunIndex < 0)
            FRunIndex = par.GetRuns().LowerBound(FParOffset);
        return FRunIndex;
    }
    // Past the runs whose Offset equals ParOffset.
    void SkipRunsHere();
    // SetParOffset then SkipRunsHere, with one search.
    void SetParOffsetPastRuns(int offset);
    // The run at RunIndex - 1, or the paragraph's StartState when RunIndex is 0.
    [[nodiscard]] DynInfo CurrentRun() const;
    void CopyCurrentRun(DynInfo& r) const { r = CurrentRun(); }
    // The attributes of CurrentRun without a copy (Offset reads 0); valid until the runs change.
    [[nodiscard]] const DynInfo& CurrentAttr() const
    {
        const std::uint32_t id = CurrentId(); // resolves the paragraph first
        return FPar->GetRuns().Pool().At(id);
    }
    // The pooled id of CurrentRun.
    [[nodiscard]] std::uint32_t CurrentId() const
    {
        const int index = RunIndex();
        return index == 0 ? FPar->StartStateId() : FPar->GetRuns().IdAt(index - 1);
    }
    void Assign(const TPlusNavigator& other);

    // Moves to the run before RunIndex, through earlier paragraphs when needed; false without moving when
    // there is none or it lies before position limit. On success the navigator stands at that run's
    // offset with RunIndex = its index.
    bool PrevRun(std::int64_t limit);
    // Moves to the run at RunIndex, through later paragraphs; false when none or after limit. On success
    // the navigator stands at that run with RunIndex past it, so repeated calls walk forward.
    bool NextRun(std::int64_t limit);
    // Inserts r at RunIndex with Offset = ParOffset, then RunIndex + 1.
    void InsertRun(const DynInfo& r);
    // Makes r the run in effect from ParOffset on: r takes the place of the runs standing at ParOffset,
    // which would cover nothing behind it. RunIndex then lies past r.
    void PutRun(const DynInfo& r);
    // Deletes the run at RunIndex; raises "Internal ReriRizi error" unless it lies at ParOffset.
    void DeleteRun();

    // Forget the cached run index (InvalidateNavigators); recomputed on next use.
    void ForgetRunIndex() noexcept { FRunIndex = -1; }
    [[nodiscard]] bool Resolved() const noexcept { return FParIndex >= 0; }

private:
    friend class TReriRizi;
    void Resolve() const;
    void SetResolved(int parIndex, std::int64_t parStart, int offset) noexcept;

    [[nodiscard]] TParagraph& Par() const
    {
        if (FParIndex < 0)
            Resolve();
        return *FPar;
    }
    void MoveToRun(int parIndex, std::int64_t parStart, int runIndex);

    TReriRizi* FEditor = nullptr;
    TReriRizi* FHome = nullptr; // the editor whose Navigators list holds this navigator
    mutable TParagraph* FPar = nullptr;
    std::int64_t FPosition = 0;
    mutable int FParIndex = -1; // -1: resolve from FPosition on next use
    mutable std::int64_t FParStart = 0;
    mutable int FParOffset = 0;
    mutable int FRunIndex = -1; // -1: recompute on next use
};

} // namespace Lexigraf
