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
#include "keywords/KeywordList.h"
#include "keywords/StartStopKeyList.h"
#include "platform/UpperCase.h"

namespace Lexigraf {

class KeywordPassCache;
class ParagraphScan;
struct StartKeyIndex;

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
    bool ScanLinesFast(TReriRizi& editor, const TextLines& lines, std::uint32_t startState, KeptLine* kept,
                       std::vector<RunSlot>& runs, std::uint32_t& endState) override;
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
    // Whether the one-pass search may be taken at all: fast paths on, and no handler that must be asked in
    // the general path's order.
    [[nodiscard]] bool KeywordsMayTakeFastPath() const noexcept { return FFastPaths && !OnKeyword; }
    // Whether the list is one the one-pass search could take, fast paths on or off.
    [[nodiscard]] bool WordKeywordsUsable(TpmUpperCase caseType);

    // The passes' data derived from the lists, brought up to date for an editor with this upper-case
    // conversion; kept for the highlighter's life.
    [[nodiscard]] KeywordPassCache& KeywordCache(TpmUpperCase caseType);
    [[nodiscard]] const StartKeyIndex& StartIndex(TpmUpperCase caseType);

    // ReapplyLists on every editor that uses this highlighter.
    void ReapplyEditors();

    // 0 outside any context; 0x7FFF inside a keyword match; inside a stretch of this highlighter's list
    // (identifier translated with base) the entry's Priority in 16 bits; otherwise 0.
    [[nodiscard]] std::int16_t EnclosingPriority(const DynInfo& run, int base) const;
    // The run a match of keyword entry index (numbered from keywordBase), length bytes long, opens over cur,
    // before the editor adds its collapse depth.
    [[nodiscard]] static DynInfo KeywordRun(const TKeyInfoLen& entry, int keywordBase, int index, int length,
                                            const DynInfo& cur) noexcept;
    // StartOfPar: off is 0; FirstNonBlank: only tabs and spaces before off; FirstWordOfPar: only separators
    // before off; no positional bit: true.
    [[nodiscard]] bool PositionAllowed(std::uint8_t options, std::string_view text, int off) const;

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

    // The property setters' rule: re-apply the editors when the change shows at once.
    void ShowChange()
    {
        if (ChangesShowAtOnce())
            ReapplyEditors();
    }
    // Stores a changed value and shows the change.
    template <typename T>
    void StoreAndReapply(T& field, T value)
    {
        if (field == value)
            return;
        field = value;
        ShowChange();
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
    // The passes' derived data, each of a type declared beside its pass; the paragraph pass derives its own
    // from the other two.
    std::unique_ptr<KeywordPassCache> FKeywordCache;
    std::unique_ptr<StartKeyIndex> FStartIndex;
    std::unique_ptr<ParagraphScan> FParagraphScan;
    bool FFastPaths = true;

private:
    // The keyword pass and the start-stop searches borrow the work navigators.
    friend class KeywordPass;
    friend class StartStopPass;
};

// The published form: the main window's highlighter.
class TExtHighlighter : public TCustomExtHighlighter {
public:
    TExtHighlighter() = default;
};

} // namespace Lexigraf
