// KeywordPass.h - one ScanKeywords call of an extended highlighter: the found matches are queued and
// applied in batches of at most 16 under the acceptance rules; shared by the literal and the
// regular-expression highlighters, which differ only in how they find matches. With it the data the pass
// keeps per highlighter.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "editor/DynInfo.h"
#include "editor/Paragraph.h"
#include "editor/PlusNavigator.h"
#include "editor/ReriRizi.h"
#include "editor/RunArena.h"
#include "highlight/DerivedFrom.h"
#include "highlight/ExtHilit.h"
#include "highlight/KeywordMatcher.h"
#include "highlight/WordKeywords.h"

namespace Lexigraf {

struct KeywordPlace;

// The keyword pass's data derived from its highlighter's keyword list: the general matcher and the one-pass
// search, each derived on first use since the key last changed; the keyword runs already pooled; and the
// one-pass search's work space. One per highlighter.
class KeywordPassCache {
public:
    explicit KeywordPassCache(const TCustomExtHighlighter& owner) noexcept : FOwner(owner) {}
    // Deleted so caches can not be copied: they belong to one highlighter.
    KeywordPassCache(const KeywordPassCache&) = delete;
    KeywordPassCache& operator=(const KeywordPassCache&) = delete;

    // Takes the key of the moment for an editor with this upper-case conversion; a change of the owner's
    // keyword list or separators, the conversion or the code page drops what was derived.
    KeywordPassCache& Refresh(TpmUpperCase caseType);
    // Derived under the key last taken.
    [[nodiscard]] const WordKeywords& Words();
    [[nodiscard]] KeywordMatcher& Matcher();
    // Counts the changes of the key, for data derived in turn from this.
    [[nodiscard]] std::uint64_t Renewals() const noexcept { return FKey.Renewals(); }

private:
    friend class KeywordPass;

    const TCustomExtHighlighter& FOwner;
    DerivedKey FKey;
    TpmUpperCase FCaseType = pmuAscii;
    KeywordMatcher FMatcher;
    WordKeywords FWords;
    bool FMatcherBuilt = false;
    bool FWordsDerived = false;
    // The one-pass search's matches of a paragraph, those accepted, and the runs merged with them.
    struct AcceptedWord {
        KeywordHit Hit;
        std::uint32_t CurId = 0; // the run in effect at the match start
    };
    std::vector<KeywordHit> FWordHits;
    std::vector<AcceptedWord> FWordAccepted;
    std::vector<RunSlot> FWordRuns;
    // Keyword runs already pooled, by (run in effect, entry, match length): a text applies the same few runs
    // over and over. Valid for one pool epoch, list generation and keyword base.
    struct PreparedKeywordRun {
        std::uint32_t CurId = 0;
        std::int32_t Index = -1;
        std::int32_t Length = 0;
        std::uint32_t RunId = 0;
    };
    std::array<PreparedKeywordRun, 1024> FPreparedRuns{};
    std::uint64_t FPreparedEpoch = 0;
    std::uint64_t FPreparedGeneration = 0;
    int FPreparedBase = -1;
};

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
    void CollectParagraph(int parIndex, KeywordMatcher& matcher);
    [[nodiscard]] bool WordsApply();
    void CollectWords(int parIndex);
    void MergeWords(int parIndex, TParagraph& par, std::int64_t parStart);
    [[nodiscard]] std::uint32_t AcceptedKinds(const KeywordPlace& place);
    void ApplyMatch(int parIndex, TParagraph& par, std::int64_t parStart, const KeywordHit& hit);
    [[nodiscard]] bool KeywordEventAccepts(int index);
    void ForgetStalePreparedRuns();
    [[nodiscard]] KeywordPassCache::PreparedKeywordRun& PreparedSlot(std::uint32_t curId, const KeywordHit& hit) const;
    [[nodiscard]] std::uint32_t PreparedRun(const TKeyInfoLen& entry, const KeywordHit& hit, const DynInfo& cur,
                                            std::uint32_t curId);
    [[nodiscard]] int StartStopBase();

    TCustomExtHighlighter& FOwner;
    const TExtKeywordList& FList;
    KeywordPassCache& FCache;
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
