// ExtHilit.h - the extended highlighter: a keyword list, a start-stop key list, separators, events and
// a sub-highlighter that continues the chain.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/DynInfo.h"
#include "editor/PlusNavigator.h"
#include "editor/PlusHighlighter.h"
#include "editor/RunArena.h"
#include "highlight/KeywordMatcher.h"
#include "keywords/KeywordList.h"
#include "keywords/StartStopKeyList.h"
#include "platform/UpperCase.h"

namespace Lexigraf {

class KeywordMatcher;
class ParagraphScan;
class WordKeywords;

// StartKey/StopKey are valid only during the call (StopKey is nullptr for OnStart); KIndex is the entry's
// index in this highlighter's own list. Clearing accept rejects what was found.
using TKeywordEvent =
    std::function<void(TComponent* sender, TPlusNavigator* startKey, TPlusNavigator* stopKey, int kIndex, bool& accept)>;
using TQueryHilitEvent = std::function<void(TComponent* sender, std::int16_t scope, bool& doHilit)>;

using SeparatorSet = std::array<bool, 256>;

// Which ends of a start-stop entry's keys need a separator from the text: the ends of whole-word keys whose
// edge byte is not a separator itself.
enum SeparatorEdge : std::uint8_t {
    SepStartBegin = 1,
    SepStartEnd = 2,
    SepStopBegin = 4,
    SepStopEnd = 8,
};

// Where a start key found by a search ahead of time begins in its paragraph (-1: nowhere), and its length.
struct StartKeyMatch {
    int Offset = -1;
    int Length = 0;
};

// The bytes, as typed, that a start key can begin with under an editor's upper-case conversion (its
// first byte alone for one-byte keys, else its first two), and the longest start key; rebuilt when the
// start-stop list, the conversion or the separators change. With it the separator edges of every entry.
struct StartKeyIndex {
    SeparatorSet FirstBytes{};
    SeparatorSet SingleBytes{};
    std::bitset<65536> FirstPairs;
    int Longest = 0;
    std::vector<std::uint8_t> Edges; // SeparatorEdge bits by entry
    // The entries a typed byte can begin, in list order: EntriesByFirstByte[FirstByteBegin[c] ..
    // FirstByteBegin[c + 1]); a start search tries only these.
    std::vector<std::int32_t> EntriesByFirstByte;
    std::array<std::uint32_t, 257> FirstByteBegin{};
    std::uint64_t Generation = ~std::uint64_t{0};
    std::uint64_t SeparatorSerial = 0;
    TUpperFunc Upper = nullptr;
    std::uint32_t CodePageSerial = 0;
    // The conversion as a table, and whether the text may be compared through it byte by byte.
    std::array<unsigned char, 256> UpperOf{};
    bool ByteWise = false;
};

class TCustomExtHighlighter : public TPlusHighlighter {
public:
    TCustomExtHighlighter();
    ~TCustomExtHighlighter() override;

    void ScanKeywords(TPlusNavigator& startNav, TPlusNavigator& stopNav, int keywordBase) override;
    bool FindStartKey(TPlusNavigator& fromNav, TPlusNavigator& toNav, int startStopBase) override;
    bool FindStopKey(TPlusNavigator& fromNav, TPlusNavigator& toNav, int startStopBase) override;
    bool AdjustRange(TPlusNavigator& startNav, TPlusNavigator& stopNav, int keywordBase, int startStopBase) override;
    // Taken when FastPaths is on, no handler is set, the keywords take the one-pass search, no start key is
    // positional or of top priority, and the sub-highlighters have empty lists; then per paragraph unless it
    // begins inside a stretch or meets one that may hold another or carries on into a successor entry.
    bool TakesParagraphScan(TReriRizi& editor) override;
    bool ScanParagraphFast(TReriRizi& editor, TParagraph& par, TParagraph* next, bool& changed) override;
    // Paragraphs the one-pass scan took, and those it handed back although the chain qualified.
    [[nodiscard]] std::uint64_t ParagraphsTakenFast() const noexcept;
    [[nodiscard]] std::uint64_t ParagraphsDeclinedFast() const noexcept;

    // The lists stay for the highlighter's whole life; they are filled in place.
    [[nodiscard]] TExtKeywordList& Keywords() noexcept { return *FKeywords; }
    [[nodiscard]] const TExtKeywordList& Keywords() const noexcept { return *FKeywords; }
    [[nodiscard]] TExtStartStopList& StartStopKeys() noexcept { return *FStartStopKeys; }
    [[nodiscard]] const TExtStartStopList& StartStopKeys() const noexcept { return *FStartStopKeys; }

    // Members from character 27 to 255 in ascending order.
    [[nodiscard]] std::string Separators() const;
    // The new set is the characters 0 to 26 plus every character of value.
    void SetSeparators(const std::string& value);
    [[nodiscard]] const SeparatorSet& SeparatorTable() const noexcept { return FSeparators; }
    [[nodiscard]] bool IsSeparator(unsigned char c) const noexcept { return FSeparators[c]; }
    // Changes with every change of the separators, for data derived from them.
    [[nodiscard]] std::uint64_t SeparatorSerial() const noexcept { return FSeparatorSerial; }

    [[nodiscard]] TPlusHighlighter* SubHighlighter() const noexcept { return FSubHighlighter; }
    // Raises "Circular highlighting references" when value's chain leads back here; the old value stays.
    void SetSubHighlighter(TPlusHighlighter* value);

    [[nodiscard]] bool Active() const noexcept { return FActive; }
    void SetActive(bool value);

    // Single-attribute properties, published by the number highlighter.
    [[nodiscard]] bool AltFont() const noexcept { return FAltFont; }
    void SetAltFont(bool value);
    [[nodiscard]] std::int16_t ContextNum() const noexcept { return FContextNum; }
    void SetContextNum(std::int16_t value) noexcept { FContextNum = value; }
    [[nodiscard]] TColor Background() const noexcept { return FBackground; }
    void SetBackground(TColor value);
    [[nodiscard]] TColor Foreground() const noexcept { return FForeground; }
    void SetForeground(TColor value);
    [[nodiscard]] std::uint8_t Style() const noexcept { return FStyle; }
    void SetStyle(std::uint8_t value);
    [[nodiscard]] std::int32_t Priority() const noexcept { return FPriority; }
    void SetPriority(std::int32_t value);
    [[nodiscard]] std::int32_t Scope() const noexcept { return FScope; }
    void SetScope(std::int32_t value);

    TKeywordEvent OnKeyword;
    TKeywordEvent OnStop;
    TKeywordEvent OnStart;
    TQueryHilitEvent OnQueryHilit;

    // On (the default): lists that qualify take the scan's fast paths. Off: every list takes the general
    // path; the runs are the same either way, which the tests compare.
    [[nodiscard]] bool FastPaths() const noexcept { return FFastPaths; }
    void SetFastPaths(bool value) noexcept { FFastPaths = value; }
    // Whether the keyword pass takes its one-pass search in an editor with this upper-case conversion.
    [[nodiscard]] bool KeywordsTakeFastPath(TpmUpperCase caseType);
    // Whether the list is one the one-pass search could take, fast paths on or off.
    [[nodiscard]] bool WordKeywordsUsable(TpmUpperCase caseType);

    // ReapplyLists on every editor that uses this highlighter.
    void ReapplyEditors();

    // 0 outside any context; 0x7FFF inside a keyword match; inside a stretch of this highlighter's list
    // (identifier translated with base) the entry's Priority in 16 bits; otherwise 0.
    [[nodiscard]] std::int16_t EnclosingPriority(const DynInfo& run, int base) const;
    // Whether a keyword entry is accepted where the run in effect gives this enclosing priority and context
    // (and lies below the greatest level).
    [[nodiscard]] static bool KeywordInScope(const TKeyInfoLen& entry, std::int16_t enclosing,
                                             std::int16_t context) noexcept
    {
        return entry.Priority == TopPriority || (entry.Scope == 0 && enclosing < entry.Priority) ||
               entry.Scope == context;
    }
    // The run a match of keyword entry index (numbered from keywordBase), length bytes long, opens over cur,
    // before the editor adds its collapse depth.
    [[nodiscard]] static DynInfo KeywordRun(const TKeyInfoLen& entry, int keywordBase, int index, int length,
                                            const DynInfo& cur) noexcept;
    // StartOfPar: off is 0; FirstNonBlank: only tabs and spaces before off; FirstWordOfPar: only separators
    // before off; no positional bit: true.
    [[nodiscard]] bool PositionAllowed(std::uint8_t options, const std::string& text, int off) const;

protected:
    void Notification(TComponent* component, TOperation operation) override;

    // This highlighter's own start or stop search, with FWorkStart lent the editor. FindStartKey and
    // FindStopKey keep the level guard and the hand-off to the sub-highlighter; a highlighter that finds
    // its keys another way overrides only these. cur: the run in effect at fromNav, of this highlighter's
    // entry k at nesting level.
    virtual bool FindOwnStart(TPlusNavigator& fromNav, TPlusNavigator& toNav, int startStopBase);
    virtual bool FindOwnStop(TPlusNavigator& fromNav, TPlusNavigator& toNav, int startStopBase, int k,
                             const DynInfo& cur, int level);

    // AdjustRange's steps. An edit before a paragraph's first word can change which keys are its first:
    // stopNav moves on to that word. Keyword matches around the edit: startNav and stopNav move out to
    // separators when the list's matches are whole words and lone separators, else to the paragraph's ends.
    bool AdjustForPositionalKeys(TPlusNavigator& stopNav, int keywordBase, int startStopBase);
    bool WidenForKeywords(TPlusNavigator& startNav, TPlusNavigator& stopNav);
    // startNav to its paragraph's start, stopNav to its paragraph's end; true when either moved.
    static bool WidenToParagraphs(TPlusNavigator& startNav, TPlusNavigator& stopNav);

    // The property setters' rule: store a changed value; re-apply only while designing, not while loading.
    template <typename T>
    void StoreAndReapply(T& field, T value)
    {
        if (field == value)
            return;
        field = value;
        if (Designing() && !Loading())
            ReapplyEditors();
    }

    std::unique_ptr<TExtKeywordList> FKeywords;
    std::unique_ptr<TExtStartStopList> FStartStopKeys;
    SeparatorSet FSeparators{};
    std::uint64_t FSeparatorSerial = 1; // counts changes of FSeparators
    TPlusHighlighter* FSubHighlighter = nullptr;
    bool FActive = true;
    bool FAltFont = false;
    std::int16_t FContextNum = 0;
    TColor FBackground = clNone;
    TColor FForeground = clNone;
    std::uint8_t FStyle = 0;
    std::int32_t FPriority = 0;
    std::int32_t FScope = 0;
    // Work navigators, created without an editor; they borrow one for the duration of a call.
    TPlusNavigator FWorkStart;
    TPlusNavigator FWorkStop;
    // Multi-pattern matcher over the keywords' match forms, rebuilt when the list's generation changes.
    std::unique_ptr<KeywordMatcher> FMatcher;
    StartKeyIndex FStartIndex;
    // The keyword pass's one-pass search, derived from the list like the matcher; and its matches.
    std::unique_ptr<WordKeywords> FWordKeywords;
    std::vector<KeywordHit> FWordHits;
    struct AcceptedWord {
        KeywordHit Hit;
        std::uint32_t CurId = 0; // the run in effect at the match start
    };
    std::vector<AcceptedWord> FWordAccepted;
    std::vector<RunSlot> FWordRuns;
    // The whole-text scan's one pass per paragraph.
    std::unique_ptr<ParagraphScan> FParagraphScan;
    bool FFastPaths = true;
    // Keyword runs already pooled, by (run in effect, entry, match length): a text applies the same few runs
    // over and over.
    // Valid for one pool epoch, list generation and keyword base.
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

private:
    // The keyword pass and the start-stop searches live in their own units.
    friend class KeywordPass;
    friend class ParagraphScan;
    friend class StartStopPass;
};

// The published form: the main window's highlighter.
class TExtHighlighter : public TCustomExtHighlighter {
public:
    TExtHighlighter() = default;
};

} // namespace Lexigraf
