// KeywordPass.h - one ScanKeywords call of an extended highlighter: the found matches are queued and
// applied in batches of at most 16 under the acceptance rules; shared by the literal and the
// regular-expression highlighters, which differ only in how they find matches.
#pragma once

#include <array>
#include <cstdint>

#include "editor/DynInfo.h"
#include "editor/Paragraph.h"
#include "editor/PlusNavigator.h"
#include "editor/ReriRizi.h"
#include "highlight/ExtHilit.h"
#include "highlight/KeywordMatcher.h"

namespace Lexigraf {

class KeywordPass {
public:
    static constexpr int PendingCapacity = 16;

    KeywordPass(TCustomExtHighlighter& owner, TPlusNavigator& startNav, TPlusNavigator& stopNav, int keywordBase);

    // The literal pass: every paragraph of the stretch through the owner's matcher, then Finish.
    void Run();

    // Queues a match of paragraph parIndex; a full queue is applied first. Matches of one paragraph are
    // queued in the order they are to be applied, and Flush runs before the next paragraph's.
    void Queue(int parIndex, const KeywordHit& hit)
    {
        if (FPendingCount == PendingCapacity)
            Flush(parIndex);
        FPending[FPendingCount++] = hit;
    }
    void Flush(int parIndex);
    // Tells the editor's navigators that runs changed; once, after the last paragraph.
    void Finish();

    [[nodiscard]] int FirstPar() const noexcept { return FFirstPar; }
    [[nodiscard]] int LastPar() const noexcept { return FLastPar; }
    [[nodiscard]] TReriRizi& Editor() const noexcept { return *FEditor; }

private:
    [[nodiscard]] KeywordWindow WindowOf(int parIndex, int parLength) const;
    [[nodiscard]] const char* UpperWindow(int parIndex, const KeywordWindow& window) const;
    void CollectParagraph(int parIndex);
    [[nodiscard]] bool WordsApply();
    void CollectWords(int parIndex);
    void MergeWords(int parIndex, TParagraph& par, std::int64_t parStart);
    [[nodiscard]] std::uint32_t AcceptedKinds(const DynInfo& cur, int level0);
    void ApplyMatch(int parIndex, TParagraph& par, std::int64_t parStart, const KeywordHit& hit);
    [[nodiscard]] bool ScopeAllows(const TKeyInfoLen& entry, const DynInfo& cur, int level0);
    [[nodiscard]] static bool NestingAllows(const TParagraph& par, int first, int end, int level0);
    [[nodiscard]] bool KeywordEventAccepts(int index);
    void ForgetStalePreparedRuns();
    [[nodiscard]] TCustomExtHighlighter::PreparedKeywordRun& PreparedSlot(std::uint32_t curId,
                                                                          const KeywordHit& hit) const;
    [[nodiscard]] std::uint32_t PreparedRun(const TKeyInfoLen& entry, const KeywordHit& hit, const DynInfo& cur,
                                            std::uint32_t curId);
    [[nodiscard]] int StartStopBase();

    TCustomExtHighlighter& FOwner;
    const TExtKeywordList& FList;
    TPlusNavigator& FStartNav;
    TPlusNavigator& FStopNav;
    const int FKeywordBase;
    TReriRizi* const FEditor;
    const int FFirstPar;
    const int FLastPar;
    int FStartStopBase = -1; // computed on first use
    std::int64_t FFirstChanged = -1;
    // Matches of the current paragraph, applied in batches of at most 16.
    std::array<KeywordHit, PendingCapacity> FPending{};
    int FPendingCount = 0;
};

} // namespace Lexigraf
