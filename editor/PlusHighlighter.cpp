// PlusHighlighter.cpp - the do-nothing base of the highlighters.
#include "editor/PlusHighlighter.h"

#include "editor/PlusNavigator.h"
#include "editor/ReriRizi.h"

namespace Lexigraf {

// Detaching from the back means no iterator into FEditors is held while SetHighlighter shrinks it;
// the loop ends once the last editor has left.
TPlusHighlighter::~TPlusHighlighter()
{
    // SetHighlighter(nullptr) removes the editor from FEditors.
    while (!FEditors.empty())
        FEditors.back()->SetHighlighter(nullptr);
}

void TPlusHighlighter::ScanKeywords(TPlusNavigator&, TPlusNavigator&, int) {}

bool TPlusHighlighter::FindStartKey(TPlusNavigator&, TPlusNavigator&, int)
{
    return false;
}

bool TPlusHighlighter::FindStopKey(TPlusNavigator&, TPlusNavigator&, int)
{
    return false;
}

void TPlusHighlighter::ReservedSlot() {}

bool TPlusHighlighter::AdjustRange(TPlusNavigator&, TPlusNavigator&, int, int)
{
    return false;
}

bool TPlusHighlighter::TakesParagraphScan(TReriRizi&)
{
    return false;
}

// Returning false makes ParagraphStore::ScanKept keep nothing and return 0, so such blocks get
// their runs from the per-paragraph scans.
bool TPlusHighlighter::ScanLinesFast(TReriRizi&, const TextLines&, std::uint32_t, KeptLine*, std::vector<RunSlot>&,
                                     std::uint32_t&)
{
    return false;
}

EditorLoan::EditorLoan(TPlusNavigator& nav, TReriRizi* editor) noexcept : FNav(nav)
{
    FNav.SetEditor(editor);
}

// The navigator is left with no editor, not whichever editor it had before the loan.
EditorLoan::~EditorLoan()
{
    FNav.SetEditor(nullptr);
}

} // namespace Lexigraf
