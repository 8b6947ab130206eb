// ReriRizi.h - the editor-control model: paragraphs, their runs, the start-stop scan and re-scans after edits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/DynInfo.h"
#include "editor/Paragraph.h"
#include "editor/RunArray.h"
#include "editor/TextEdit.h"
#include "keywords/KeywordList.h"
#include "keywords/StartStopKeyList.h"
#include "platform/Component.h"
#include "platform/UpperCase.h"

namespace Lexigraf {

class TPlusHighlighter;
class TPlusNavigator;
class ParagraphStore;

// Bytes the editor's paragraphs view in place instead of copying, and what keeps them alive (a mapped file,
// a string). NulAfter: the byte after Bytes is a readable NUL (a std::string's), so the last line need not
// be copied either.
struct SharedText {
    std::shared_ptr<const void> Owner;
    std::string_view Bytes;
    bool NulAfter = false;
};
// A SharedText that owns text.
[[nodiscard]] SharedText ShareString(std::string text);

// Paragraphs are scanned lazily, in order from the top, the first time their runs are needed
// (EnsureScanned); an edit re-scans the paragraphs it touched and flows on while start states change.
class TReriRizi : public TComponent {
public:
    TReriRizi();
    ~TReriRizi() override;

    // Text. Splits at CR LF, lone CR and lone LF; a text ending with a line end has a last empty paragraph.
    // Drops every run and marks every paragraph for a new scan. Copies text into one block of its own.
    void SetText(std::string_view text);
    // The same without the copy: paragraphs view text.Bytes, and the editor keeps text.Owner while any does.
    void SetSharedText(SharedText text);
    // Paragraphs joined with CR LF.
    [[nodiscard]] std::string Text() const;
    [[nodiscard]] int ParCount() const noexcept;
    // Raises EListError "List index out of bounds" outside 0..ParCount-1. Does not scan.
    [[nodiscard]] TParagraph* ItemPtr(int index) const;
    // Characters plus one position per paragraph end between paragraphs.
    [[nodiscard]] std::int64_t TextLength() const noexcept;
    [[nodiscard]] std::int64_t ParStartPos(int index) const;
    // Paragraph and offset of an absolute position; positions beyond the end resolve to the text end.
    void PositionToPar(std::int64_t position, int& index, int& offset) const;
    [[nodiscard]] std::string TextRange(std::int64_t position, std::int64_t length) const;

    // The editor's own lists: they number their entries before any highlighter's.
    [[nodiscard]] TKeywordList& Keywords() noexcept { return FKeywords; }
    [[nodiscard]] TStartStopKeyList& StartStopKeys() noexcept { return FStartStopKeys; }

    [[nodiscard]] TPlusHighlighter* Highlighter() const noexcept { return FHighlighter; }
    // Leaves the old highlighter's FEditors, joins the new one's; re-applies at design time only.
    void SetHighlighter(TPlusHighlighter* highlighter);

    [[nodiscard]] TpmUpperCase UpperCaseType() const noexcept { return FUpperCaseType; }
    void SetUpperCaseType(TpmUpperCase mode) noexcept;

    // --- Operations the highlighters use ---
    // len bytes of paragraph parIndex from off (clamped to the paragraph), upper-cased with UpperCaseType,
    // NUL-terminated. Owned by the editor; valid until the next call.
    [[nodiscard]] const char* UpperCopy(int parIndex, int len, int off);
    // Makes the stretch startNav..stopNav show r (see the class notes in ReriRizi.cpp).
    void ApplyRun(TPlusNavigator& startNav, TPlusNavigator& stopNav, DynInfo r, bool hasAttributes, bool refresh);
    // ApplyRun in two halves, for callers that apply the same run many times: the pooled id of r as
    // ApplyRun would insert it at startNav, then the stretch change with that id. The id stays valid until
    // the pool is cleared (RunPool::Epoch changes).
    [[nodiscard]] std::uint32_t PrepareRun(const TPlusNavigator& startNav, DynInfo r, bool hasAttributes);
    void ApplyPreparedRun(TPlusNavigator& startNav, TPlusNavigator& stopNav, std::uint32_t id, bool refresh);
    // The same without navigators, for a stretch inside one paragraph: inEffect is the run in effect at the
    // stretch start, at the index where the run goes (past the runs at startOff).
    [[nodiscard]] std::uint32_t PrepareRunAfter(const DynInfo& inEffect, DynInfo r, bool hasAttributes);
    // Returns the index r went to.
    int ApplyPreparedRunWithin(int parIndex, int at, int startOff, int stopOff, std::uint32_t id);
    // Every navigator of the editor with a resolved paragraph, Position >= fromPos and ParIndex <= toPar
    // forgets its cached run index.
    void InvalidateNavigators(std::int64_t fromPos, int toPar);
    [[nodiscard]] const std::vector<TPlusNavigator*>& Navigators() const noexcept { return FNavigators; }

    // Drops every run and start state and marks every paragraph for a new scan; nothing while loading.
    void ReapplyLists();

    // --- Scanning ---
    // Scans every unscanned paragraph up to and including index (clamped to the last paragraph).
    void EnsureScanned(int index);
    void ScanAll() { EnsureScanned(ParCount() - 1); }
    [[nodiscard]] int ScannedCount() const noexcept { return FScannedCount; }

    // --- Editing ---
    // Deletes then inserts; re-scans what the edit touched when that part was already scanned.
    // Raises EListError when the position or the deleted stretch lies outside the text.
    void ApplyEdit(const TextEdit& edit);
    void InsertText(std::int64_t position, std::string_view text) { ApplyEdit({position, 0, std::string(text)}); }
    void DeleteText(std::int64_t position, std::int64_t length) { ApplyEdit({position, length, {}}); }
    // An edit inside one paragraph of at least this many bytes re-scans only the stretch around it, when
    // the highlighters allow that; shorter paragraphs are scanned again whole. 0: every paragraph tries.
    static constexpr int DefaultPartialRescanThreshold = 4096;
    [[nodiscard]] int PartialRescanThreshold() const noexcept { return FPartialRescanThreshold; }
    void SetPartialRescanThreshold(int bytes) noexcept { FPartialRescanThreshold = bytes < 0 ? 0 : bytes; }

    // Paragraphs whose runs changed, for a view to repaint: called after a scan or an edit.
    std::function<void(int firstPar, int lastPar)> OnRunsChanged;

    // The paragraphs as stored, for walks over the whole text that need no paragraph objects
    // (ParagraphStore::ForEachParagraph).
    [[nodiscard]] const ParagraphStore& Store() const noexcept { return *FStore; }
    // Bytes held by the run arrays, the runs blocks keep, and the attribute pool.
    [[nodiscard]] std::size_t RunMemoryBytes() const;
    [[nodiscard]] RunPool& Pool() noexcept { return FPool; }

private:
    friend class TPlusNavigator;
    void RegisterNavigator(TPlusNavigator* nav);
    void UnregisterNavigator(TPlusNavigator* nav) noexcept;

    // Scans one paragraph whole; true when the start state it hands to the next paragraph changed.
    bool ScanParagraph(int index, std::int64_t parStart);
    // The same through the highlighter's one-pass scan, once it said it takes them; false, with nothing
    // changed, for a paragraph it leaves to ScanParagraph. The navigators' run indices are not kept.
    bool ScanParagraphFast(int index, bool& changed);
    void StartStopScan(int index, std::int64_t parStart);
    void ApplyKeywordPass(int index, std::int64_t parStart);
    // firstStart: where paragraph firstPar begins.
    void RescanAfterEdit(int firstPar, std::int64_t firstStart, int lastPar, int editOffset, int editEndOffset);
    void RescanWriteTarget(int index);
    void NotifyRunsChanged(int firstPar, int lastPar);
    void ClearRuns();
    void FollowEdit(std::int64_t position, std::int64_t deleted, std::int64_t inserted);
    // The re-scan of a stretch of one long paragraph (PartialRescan.cpp). No: scan the paragraph whole.
    // ScanAfter: whole too, but scan its start-stop runs for the next edit. Ready: the start-stop runs
    // before the edit are at hand.
    enum class StretchRescan { No, ScanAfter, Ready };
    [[nodiscard]] StretchRescan PrepareStretchRescan(int index);
    void StartStopRunsOf(int index, std::int64_t parStart, TDynInfoArray& into);
    [[nodiscard]] bool RescanAroundEdit(int index, std::int64_t parStart, int editOffset, int editEndOffset,
                                        StretchRescan mode);
    [[nodiscard]] int StartStopBase() const noexcept { return FStartStopKeys.Count(); }

    RunPool FPool;
    std::shared_ptr<const void> FTextOwner; // the block unedited paragraphs view; outlives FStore
    std::unique_ptr<ParagraphStore> FStore;
    int FScannedCount = 0;
    TKeywordList FKeywords;
    TStartStopKeyList FStartStopKeys;
    TPlusHighlighter* FHighlighter = nullptr;
    TpmUpperCase FUpperCaseType = pmuAscii;
    std::vector<TPlusNavigator*> FNavigators;
    std::string FUpperBuffer;
    TDynInfoArray FScratch{FPool};
    std::vector<RunSlot> FFastRuns; // a paragraph's runs from the one-pass scan, until the paragraph takes them
    static constexpr std::size_t LargeScratchSlots = 1 << 16;
    // The scan's own navigators: they carry this editor but are not in Navigators.
    std::unique_ptr<TPlusNavigator> FScanNav;
    std::unique_ptr<TPlusNavigator> FScanTo;
    std::unique_ptr<TPlusNavigator> FScanStop;
    int FPartialRescanThreshold = DefaultPartialRescanThreshold;
    // The start-stop runs of the edited paragraph as they were before the edit, while a re-scan of a
    // stretch is possible; its length then, for the shift of what follows the edit.
    StretchRescan FStretchRescan = StretchRescan::No;
    int FLengthBeforeEdit = 0;
    std::uint64_t FLastEditedSerial = 0; // the text an edit inside one paragraph left
    TDynInfoArray FStartStopBefore{FPool};
    TDynInfoArray FStartStopAfter{FPool};
    TDynInfoArray FSpareRuns{FPool};
    // What FStartStopAfter was scanned from, so that the next edit of the same text finds its runs there.
    struct StartStopSource {
        std::uint64_t TextSerial = 0;
        std::uint32_t StartState = 0;
        std::uint64_t PoolEpoch = 0;
        const TPlusHighlighter* Highlighter = nullptr;
    };
    StartStopSource FStartStopAfterOf;
    std::vector<RunSlot> FSplice;
};

} // namespace Lexigraf
