// PlusHighlighter.h - the contract between the editor and a highlighter: seven virtual operations.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "editor/RunArena.h"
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
    // A whole-text scan asks once, before its first paragraph, whether this highlighter scans paragraphs in
    // one pass each; nothing it answers for may change until the scan ends.
    virtual bool TakesParagraphScan(TReriRizi& editor);
    // Then, per paragraph, given its text (the byte after it is readable) and start state: its runs (valid
    // until the next call) and the start state of the paragraph after it, the same as the start-stop scan
    // and the keyword pass would leave; last: no paragraph follows. Whether the editor keeps the paragraph
    // as an object or in its block is the editor's business. False, with nothing written, when the
    // highlighter leaves this paragraph to them.
    virtual bool ScanLineFast(TReriRizi& editor, std::string_view text, std::uint32_t startState, bool last,
                              std::span<const RunSlot>& runs, std::uint32_t& endState);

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
