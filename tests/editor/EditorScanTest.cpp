// EditorScanTest.cpp - text into paragraphs, the first-layout scan, ApplyRun and the highlighter link.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "editor/PlusNavigator.h"
#include "editor/ReriRizi.h"
#include "platform/Exceptions.h"
#include "tests/editor/BraceHighlighter.h"

namespace Lexigraf {
namespace {

using TestSupport::BraceHighlighter;

std::vector<std::string> Paragraphs(const TReriRizi& editor)
{
    std::vector<std::string> result;
    for (int i = 0; i < editor.ParCount(); ++i)
        result.emplace_back(editor.ItemPtr(i)->Text());
    return result;
}

TEST(EditorText, SplitsAtEveryKindOfLineEnd)
{
    struct Row {
        const char* Name;
        const char* Text;
        std::vector<std::string> Pars;
    };
    const Row rows[] = {
        {"empty", "", {""}},
        {"crlf cr lf", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"trailing end", "x\n", {"x", ""}},
        {"lf cr is two ends", "a\n\rb", {"a", "", "b"}},
        {"only ends", "\r\n\r\n", {"", "", ""}},
        // Line ends are searched sixteen bytes at a time: ends at either side of a block's edge, a CR LF
        // pair split by it, and a long tail of bytes that only look like line ends in their low bits.
        {"ends around block edges", "0123456789abcde\r\n0123456789abcdef\n0123456789abcdefg\rz",
         {"0123456789abcde", "0123456789abcdef", "0123456789abcdefg", "z"}},
        {"no end in a long line", "\x8D\x8A\xE9\x8D\x8A\xE9\x8D\x8A\xE9\x8D\x8A\xE9\x8D\x8A\xE9\x8D\x8A\xE9\x8D\x8A\xE9\x8D\x8A\xE9\x8D\x8A\xE9\x8D\x8A\xE9\x8D\x8A\xE9\x8D\x8A\xE9\n",
         {"\x8D\x8A\xE9\x8D\x8A\xE9\x8D\x8A\xE9\x8D\x8A\xE9\x8D\x8A\xE9\x8D\x8A\xE9\x8D\x8A\xE9\x8D\x8A\xE9\x8D\x8A\xE9\x8D\x8A\xE9\x8D\x8A\xE9\x8D\x8A\xE9", ""}},
    };
    TReriRizi editor;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        editor.SetText(row.Text);
        EXPECT_EQ(Paragraphs(editor), row.Pars);
    }
    editor.SetText("ab\ncde\n\nf");
    EXPECT_EQ(editor.TextLength(), 9);
    EXPECT_EQ(editor.ParStartPos(3), 8);
    EXPECT_EQ(editor.Text(), "ab\r\ncde\r\n\r\nf");
    EXPECT_EQ(editor.TextRange(1, 5), "b\ncde");
    EXPECT_THROW((void)editor.ItemPtr(4), EListError);
    EXPECT_THROW((void)editor.TextRange(5, 9), EListError);
}

TEST(EditorText, ManyParagraphsKeepPositionsRight)
{
    // Enough paragraphs for several storage blocks, then splits and joins across them.
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += std::to_string(i) + "\n";
    TReriRizi editor;
    editor.SetText(text);
    for (int i = 0; i < 400; ++i)
        editor.InsertText(editor.ParStartPos(i * 7) + 1, "\n");
    for (int i = 0; i < 300; ++i)
        editor.DeleteText(editor.ParStartPos(i * 5 + 3) - 1, 1);
    std::string expected = editor.Text();
    TReriRizi fresh;
    fresh.SetText(expected);
    ASSERT_EQ(fresh.ParCount(), editor.ParCount());
    for (int i = 0; i < editor.ParCount(); i += 37) {
        ASSERT_EQ(editor.ParStartPos(i), fresh.ParStartPos(i)) << i;
        int par = 0;
        int off = 0;
        editor.PositionToPar(fresh.ParStartPos(i) + 1, par, off);
        ASSERT_EQ(par, fresh.ParStartPos(i) + 1 > fresh.ParStartPos(i) + fresh.ItemPtr(i)->ParLength() ? i + 1 : i);
    }
    EXPECT_EQ(editor.TextLength(), fresh.TextLength());
}

TEST(EditorScan, WithoutHighlighterOrWithABareOneThereAreNoRuns)
{
    TPlusHighlighter bare;
    TReriRizi editor;
    editor.SetText("{a}\n#b");
    editor.ScanAll();
    editor.SetHighlighter(&bare);
    editor.ReapplyLists();
    editor.ScanAll();
    for (int i = 0; i < editor.ParCount(); ++i) {
        EXPECT_EQ(editor.ItemPtr(i)->RunCount(), 0);
        EXPECT_EQ(editor.ItemPtr(i)->StartState().Style, 0);
    }
}

TEST(EditorScan, StretchFlowsAcrossParagraphEndsAndStopWritesBack)
{
    BraceHighlighter brace;
    TReriRizi editor;
    editor.SetHighlighter(&brace);
    editor.SetText("a{b\nccc\nd}e #f");
    editor.ScanAll();
    const TParagraph& p0 = *editor.ItemPtr(0);
    const TParagraph& p1 = *editor.ItemPtr(1);
    const TParagraph& p2 = *editor.ItemPtr(2);
    ASSERT_EQ(p0.RunCount(), 1);
    EXPECT_EQ(p0.GetRuns().Get(0).Offset, 1);
    EXPECT_EQ(RunLevel(p0.GetRuns().Get(0)), 0);
    // The stop in paragraph 2 found no run of its own before it and wrote into paragraph 0.
    EXPECT_EQ(p0.GetRuns().Get(0).StopLen, 3);
    EXPECT_EQ(RunLevel(p1.StartState()), 0);
    EXPECT_EQ(p1.RunCount(), 0);
    EXPECT_EQ(RunLevel(p2.StartState()), 0);
    ASSERT_EQ(p2.RunCount(), 3); // closing run, then the "#" keyword and the run after it
    EXPECT_EQ(p2.GetRuns().Get(0).Offset, 2);
    EXPECT_EQ(RunLevel(p2.GetRuns().Get(0)), -1);
    EXPECT_EQ(p2.GetRuns().Get(1).Offset, 4);
    EXPECT_EQ(p2.GetRuns().Get(1).Foreground, 255);
    EXPECT_EQ(p2.GetRuns().Get(2).Offset, 5);
}

TEST(EditorScan, ParagraphsAreScannedLazilyInOrder)
{
    BraceHighlighter brace;
    TReriRizi editor;
    editor.SetHighlighter(&brace);
    editor.SetText("{\nx\ny\n}");
    EXPECT_EQ(editor.ScannedCount(), 0);
    editor.EnsureScanned(1);
    EXPECT_EQ(editor.ScannedCount(), 2);
    EXPECT_EQ(brace.KeywordCalls, 2);
    EXPECT_EQ(RunLevel(editor.ItemPtr(2)->StartState()), 0); // handed on already
    editor.ScanAll();
    EXPECT_EQ(editor.ScannedCount(), 4);
    editor.ReapplyLists();
    EXPECT_EQ(editor.ScannedCount(), 0);
    EXPECT_EQ(editor.ItemPtr(0)->RunCount(), 0);
    editor.SetLoading(true);
    editor.ScanAll();
    editor.ReapplyLists(); // does nothing while loading
    EXPECT_EQ(editor.ScannedCount(), 4);
}

TEST(EditorApplyRun, ReplacesTheStretchAndRestoresTheRunAfterIt)
{
    TReriRizi editor;
    editor.SetText("abcdef\nghi");
    TPlusNavigator a(&editor);
    TPlusNavigator b(&editor);
    DynInfo outer;
    outer.Style = StyleContextBits;
    outer.Level = 0;
    outer.ContextNum = 4;
    outer.CollapseStart = CollapseOpens;
    a.SetPosition(1);
    b.SetPosition(5);
    editor.ApplyRun(b, a, outer, true, false); // swapped on purpose
    const TDynInfoArray& runs = editor.ItemPtr(0)->GetRuns();
    ASSERT_EQ(runs.Count(), 2);
    EXPECT_EQ(runs.Get(0).Offset, 1);
    EXPECT_EQ(runs.Get(0).CollapseDepth, 1);
    EXPECT_EQ(runs.Get(1).Offset, 5);
    EXPECT_EQ(runs.Get(1).Style, 0);

    DynInfo inner = outer;
    inner.CollapseStart = 0;
    inner.ContextNum = 9;
    a.SetPosition(2);
    a.SkipRunsHere();
    b.SetPosition(3);
    editor.ApplyRun(a, b, inner, true, false);
    ASSERT_EQ(runs.Count(), 4);
    EXPECT_EQ(runs.Get(1).ContextNum, 9);
    EXPECT_EQ(runs.Get(1).CollapseDepth, 1); // taken from the run in effect
    EXPECT_EQ(runs.Get(2).ContextNum, 4);    // the outer run comes back at 3

    // Up to the end of the text: nothing to restore. Across a paragraph end: the next start state.
    a.SetPosition(8);
    b.SetPosition(10);
    editor.ApplyRun(a, b, inner, false, false);
    EXPECT_EQ(editor.ItemPtr(1)->RunCount(), 1);
    EXPECT_EQ(editor.ItemPtr(1)->GetRuns().Get(0).Style, 0);
    a.SetPosition(4);
    b.SetPosition(8);
    editor.ApplyRun(a, b, inner, true, false);
    EXPECT_EQ(editor.ItemPtr(1)->StartState().ContextNum, 9);
    EXPECT_EQ(editor.ItemPtr(1)->GetRuns().Get(0).Offset, 1);
}

// A run standing where the stretch starts or ends would cover nothing once the new one is in: it goes, or
// is not put back.
TEST(EditorApplyRun, LeavesNoTwoRunsAtOneOffset)
{
    TReriRizi editor;
    editor.SetText("abcdef\nghi");
    TPlusNavigator a(&editor);
    TPlusNavigator b(&editor);
    DynInfo r;
    r.Style = StyleContextBits;
    r.Level = 0;
    const auto apply = [&](std::int64_t from, std::int64_t to, std::int32_t context) {
        a.SetPosition(from);
        a.SkipRunsHere();
        b.SetPosition(to);
        r.ContextNum = context;
        editor.ApplyRun(a, b, r, true, false);
    };
    const auto contexts = [&](int par) {
        std::vector<std::pair<std::int32_t, std::int32_t>> offsetAndContext;
        const TDynInfoArray& runs = editor.ItemPtr(par)->GetRuns();
        for (int i = 0; i < runs.Count(); ++i)
            offsetAndContext.emplace_back(runs.OffsetAt(i), RunContext(runs.AttrAt(i)));
        return offsetAndContext;
    };
    using Runs = std::vector<std::pair<std::int32_t, std::int32_t>>;

    apply(1, 3, 1);
    apply(3, 5, 2); // starts on the run that brought the text back at 3
    EXPECT_EQ(contexts(0), (Runs{{1, 1}, {3, 2}, {5, 0}}));
    apply(1, 3, 3); // ends on the run of 2
    EXPECT_EQ(contexts(0), (Runs{{1, 3}, {3, 2}, {5, 0}}));
    apply(8, 9, 4);
    apply(5, 8, 5); // across the paragraph end, up to the run of 4
    EXPECT_EQ(contexts(0), (Runs{{1, 3}, {3, 2}, {5, 5}}));
    EXPECT_EQ(RunContext(editor.ItemPtr(1)->StartState()), 5);
    EXPECT_EQ(contexts(1), (Runs{{1, 4}, {2, 0}}));
}

TEST(EditorHighlighterLink, EditorsListStaysTrueBothWays)
{
    auto first = std::make_unique<TPlusHighlighter>();
    TPlusHighlighter second;
    auto a = std::make_unique<TReriRizi>();
    TReriRizi b;
    a->SetHighlighter(first.get());
    b.SetHighlighter(first.get());
    EXPECT_EQ(first->Editors().size(), 2u);
    b.SetHighlighter(&second);
    EXPECT_EQ(first->Editors(), std::vector<TReriRizi*>{a.get()});
    EXPECT_EQ(second.Editors(), std::vector<TReriRizi*>{&b});
    a.reset();
    EXPECT_TRUE(first->Editors().empty());
    TReriRizi c;
    c.SetHighlighter(first.get());
    b.SetHighlighter(first.get());
    first.reset(); // detaches both
    EXPECT_EQ(c.Highlighter(), nullptr);
    EXPECT_EQ(b.Highlighter(), nullptr);
    c.SetText("still {works}");
    c.ScanAll();
    EXPECT_EQ(c.ItemPtr(0)->RunCount(), 0);
}

TEST(EditorUpperCopy, UsesTheEditorsConversionAndClamps)
{
    TReriRizi editor;
    editor.SetText("ab\xE9z");
    EXPECT_STREQ(editor.UpperCopy(0, 3, 1), "B\xE9Z");
    editor.SetUpperCaseType(pmuAnsi);
    EXPECT_STREQ(editor.UpperCopy(0, 10, 0), "AB\xC9Z");
    EXPECT_STREQ(editor.UpperCopy(0, 2, 3), "Z");
}

TEST(EditorEdit, PositionsOutsideTheTextAreRefused)
{
    TReriRizi editor;
    editor.SetText("ab\ncd");
    EXPECT_THROW(editor.InsertText(6, "x"), EListError);
    EXPECT_THROW(editor.DeleteText(4, 2), EListError);
    EXPECT_THROW(editor.DeleteText(-1, 1), EListError);
    editor.InsertText(5, "e");
    editor.DeleteText(1, 3);
    EXPECT_EQ(editor.Text(), "ade");
}

} // namespace
} // namespace Lexigraf
