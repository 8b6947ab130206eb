// BraceHighlighter.h - a small highlighter for the editor's tests: "{" opens a stretch, "}" closes it,
// stretches nest and cross paragraph ends; "#" marks itself as a keyword. Stops write their length back
// into the nearest earlier run, so tests see the editor keep writes into earlier paragraphs right.
#pragma once

#include <algorithm>

#include "editor/Paragraph.h"
#include "editor/PlusNavigator.h"
#include "editor/ReriRizi.h"
#include "editor/PlusHighlighter.h"

namespace Lexigraf::TestSupport {

// The four counters record each hook call, so tests can check how often and how lazily the editor
// calls the highlighter.
class BraceHighlighter : public TPlusHighlighter {
public:
    int StartCalls = 0;
    int StopCalls = 0;
    int KeywordCalls = 0;
    int AdjustCalls = 0;

    void ScanKeywords(TPlusNavigator& startNav, TPlusNavigator& stopNav, int keywordBase) override
    {
        ++KeywordCalls;
        TReriRizi* editor = startNav.Editor();
        const std::string_view text = startNav.Paragraph()->Text();
        TPlusNavigator a;
        TPlusNavigator b;
        a.SetEditor(editor);
        b.SetEditor(editor);
        // Like the extended highlighter's search, a match that touches the stretch counts.
        const int last = std::min(stopNav.ParOffset(), static_cast<int>(text.size()) - 1);
        for (int off = std::max(startNav.ParOffset() - 1, 0); off <= last; ++off) {
            if (text[off] != '#')
                continue;
            a.SetToParagraph(startNav.ParIndex());
            a.SetParOffset(off);
            a.SkipRunsHere();
            DynInfo r = a.CurrentRun();
            // A run already at MaxLevel cannot take one level more, so its "#" gets no keyword
            // run.
            if (RunLevel(r) >= MaxLevel)
                continue;
            r.Level = static_cast<std::int8_t>(RunLevel(r) + 1);
            r.Contexts[r.Level] = KeywordContextId(keywordBase, 0);
            r.Style = fsBold | StyleContextBits;
            r.Foreground = 255;
            r.StartLen = r.StopLen = 1;
            // b is a copy of a moved one byte on, so the run covers exactly the "#".
            b.Assign(a);
            b.SetParOffset(off + 1);
            editor->ApplyRun(a, b, r, true, false);
        }
    }

    // Only the first "{" between the two offsets in the current paragraph is taken. Its run goes
    // one level deeper, at the brace itself, with ContextNum 7 and start and stop lengths of 1.
    // toNav moves to just after the brace, and false means no "{" was found.
    bool FindStartKey(TPlusNavigator& fromNav, TPlusNavigator& toNav, int startStopBase) override
    {
        ++StartCalls;
        fromNav.SkipRunsHere();
        const std::string_view text = fromNav.Paragraph()->Text();
        for (int off = fromNav.ParOffset(); off < toNav.ParOffset(); ++off) {
            if (text[off] != '{')
                continue;
            TPlusNavigator at;
            at.SetEditor(fromNav.Editor());
            at.Assign(fromNav);
            at.SetParOffset(off);
            at.SkipRunsHere();
            DynInfo r = at.CurrentRun();
            // This happens only when the brace opens inside an existing stretch, whose earlier run
            // gets a StopLen of 0.
            if (RunLevel(r) >= 0) {
                // The run the stretch opens inside learns that it is interrupted.
                TPlusNavigator back;
                back.Assign(at);
                if (back.PrevRun(0)) {
                    DynInfo prev = back.Paragraph()->GetRuns().Get(back.RunIndex());
                    prev.StopLen = 0;
                    back.Paragraph()->GetRuns().Set(back.RunIndex(), prev);
                }
            }
            const int level = RunLevel(r) + 1;
            r.Style = fsItalic | StyleContextBits;
            r.Level = static_cast<std::int8_t>(level);
            r.Contexts[level] = StartStopContextId(startStopBase, 0);
            r.ContextNum = 7;
            r.StartLen = 1;
            r.StopLen = 1;
            at.PutRun(r);
            toNav.Assign(at);
            toNav.SetParOffset(off + 1);
            toNav.SkipRunsHere();
            return true;
        }
        return false;
    }

    // This takes the first "}" in range. It writes off + 2 into the StopLen of the nearest earlier
    // run, which may lie in an earlier paragraph: a "}" at offset 1 of paragraph 2 gives paragraph
    // 0's run a StopLen of 3. The closing run after the brace copies the current run one level
    // down.
    bool FindStopKey(TPlusNavigator& fromNav, TPlusNavigator& toNav, int) override
    {
        ++StopCalls;
        const DynInfo cur = fromNav.CurrentRun();
        const std::string_view text = fromNav.Paragraph()->Text();
        for (int off = fromNav.ParOffset(); off < toNav.ParOffset(); ++off) {
            if (text[off] != '}')
                continue;
            TPlusNavigator back;
            back.Assign(fromNav);
            if (back.PrevRun(0)) {
                DynInfo prev = back.Paragraph()->GetRuns().Get(back.RunIndex());
                prev.StopLen = static_cast<std::int16_t>(off + 2);
                back.Paragraph()->GetRuns().Set(back.RunIndex(), prev);
            }
            DynInfo closing = cur;
            closing.Level = static_cast<std::int8_t>(cur.Level - 1);
            // Back at level -1 the text is outside every stretch, so its style is cleared.
            closing.Style = closing.Level >= 0 ? static_cast<std::uint8_t>(fsItalic | StyleContextBits) : 0;
            closing.StartLen = 0;
            toNav.SetParOffset(off + 1);
            toNav.SkipRunsHere();
            toNav.PutRun(closing);
            return true;
        }
        return false;
    }

    // This only counts the call; returning false leaves the range as the editor passed it.
    bool AdjustRange(TPlusNavigator&, TPlusNavigator&, int, int) override
    {
        ++AdjustCalls;
        return false;
    }
};

} // namespace Lexigraf::TestSupport
