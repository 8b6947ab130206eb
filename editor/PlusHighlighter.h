// PlusHighlighter.h - the contract between the editor and a highlighter: seven virtual operations.
#pragma once

#include <cstdint>
#include <vector>

#include "editor/RunArena.h"
#include "editor/TextLines.h"
#include "platform/Component.h"

namespace Lexigraf {

class TReriRizi;
class TPlusNavigator;
class TParagraph;

// The base records nothing and returns false, so an editor with a bare highlighter shows nothing from it.
// Runs are written only through navigator and editor operations.
class TPlusHighlighter : public TComponent {
public:
    TPlusHighlighter() = default;
    // Detaches every editor that uses this highlighter (their Highlighter becomes none).
    ~TPlusHighlighter() override;

    // Keyword runs in the stretch startNav..stopNav (one paragraph) are in place on return.
    virtual void ScanKeywords(TPlusNavigator& startNav, TPlusNavigator& stopNav, int keywordBase);
    // True: a context run was inserted at the start key and toNav moved to the key's end.
    virtual bool FindStartKey(TPlusNavigator& fromNav, TPlusNavigator& toNav, int startStopBase);
    // True: a stop was found, its run inserted, toNav moved past it. False leaves toNav where it was.
    virtual bool FindStopKey(TPlusNavigator& fromNav, TPlusNavigator& toNav, int startStopBase);
    virtual void ReservedSlot();
    // May move either navigator within its paragraph to widen the re-scan after an edit; the result is ignored.
    virtual bool AdjustRange(TPlusNavigator& startNav, TPlusNavigator& stopNav, int keywordBase, int startStopBase);
    // A scan, of the whole text or again after an edit, asks once, before its first paragraph, whether this
    // highlighter scans paragraphs in one pass each; nothing it answers for may change until the scan ends.
    virtual bool TakesParagraphScan(TReriRizi& editor);
    // Then, a block of lines at a time, given their texts (the byte after each is readable) and the first
    // one's start state: the lines' runs, the same as the start-stop scan and the keyword pass would leave,
    // one pass each. Writes to kept[i] where line i's runs end in runs and its start state; the runs go to
    // runs from its start, which this grows when they need more room (its size is not their count); the
    // start state of the line after the last goes to endState. Whether the editor keeps the lines as
    // paragraph objects or in its blocks is the editor's business. False when the highlighter leaves any of
    // the lines to them; what was written then means nothing. One call per block, not per line: the calls
    // cost more than the scan of a short line.
    virtual bool ScanLinesFast(TReriRizi& editor, const TextLines& lines, std::uint32_t startState, KeptLine* kept,
                               std::vector<RunSlot>& runs, std::uint32_t& endState);

    // The editors whose Highlighter is this one, in the order they attached; kept by the editors.
    [[nodiscard]] const std::vector<TReriRizi*>& Editors() const noexcept { return FEditors; }

private:
    friend class TReriRizi;
    std::vector<TReriRizi*> FEditors;
};

// Lends a work navigator an editor for the duration of a scope; the editor is taken back on every exit.
class EditorLoan {
public:
    EditorLoan(TPlusNavigator& nav, TReriRizi* editor) noexcept;
    ~EditorLoan();
    EditorLoan(const EditorLoan&) = delete;
    EditorLoan& operator=(const EditorLoan&) = delete;

private:
    TPlusNavigator& FNav;
};

} // namespace Lexigraf
