// EditorScanTest.cpp - text into paragraphs, the first-layout scan, ApplyRun and the highlighter link.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <memory>
#include <string>
#include <string_view>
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

// Edits that split blocks (hundreds of lines inserted at once) and drop whole blocks (long deletes), in
// random order: every paragraph's position and the paragraph of random positions stay those of the text
// loaded afresh.
TEST(EditorText, PositionsStayRightThroughRandomSplitsAndJoins)
{
    std::mt19937_64 rng(5);
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += std::to_string(i) + (i % 3 == 0 ? "\r\n" : "\n");
    TReriRizi editor;
    editor.SetText(text);
    for (int round = 0; round < 40; ++round) {
        for (int e = 0; e < 8; ++e) {
            const auto length = static_cast<std::uint64_t>(editor.TextLength());
            const auto at = static_cast<std::int64_t>(rng() % (length + 1));
            if (rng() % 2 == 0) {
                std::string insert;
                for (std::uint64_t lines = rng() % 700; lines > 0; --lines)
                    insert += "x\n";
                editor.InsertText(at, insert + "y");
            } else {
                const auto most = static_cast<std::uint64_t>(editor.TextLength() - at);
                editor.DeleteText(at, static_cast<std::int64_t>(std::min<std::uint64_t>(most, rng() % 3000)));
            }
        }
        TReriRizi fresh;
        fresh.SetText(editor.Text());
        ASSERT_EQ(editor.ParCount(), fresh.ParCount()) << "round " << round;
        ASSERT_EQ(editor.TextLength(), fresh.TextLength()) << "round " << round;
        for (int i = 0; i < fresh.ParCount(); ++i)
            ASSERT_EQ(editor.ParStartPos(i), fresh.ParStartPos(i)) << "round " << round << ", paragraph " << i;
        for (int k = 0; k < 50; ++k) {
            const auto position = static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(fresh.TextLength() + 1));
            int par = 0;
            int off = 0;
            int expectedPar = 0;
            int expectedOff = 0;
            editor.PositionToPar(position, par, off);
            fresh.PositionToPar(position, expectedPar, expectedOff);
            ASSERT_EQ(par, expectedPar) << "round " << round << ", position " << position;
            ASSERT_EQ(off, expectedOff) << "round " << round << ", position " << position;
        }
    }
}

bool Within(std::string_view part, const std::string& whole)
{
    return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

// Every paragraph's text is followed by a readable NUL, CR or LF: the scans read one byte past the text.
void ExpectLineEndAfterEachParagraph(const TReriRizi& editor)
{
    for (int i = 0; i < editor.ParCount(); ++i) {
        const std::string_view text = editor.ItemPtr(i)->Text();
        const char after = text.data()[text.size()];
        EXPECT_TRUE(after == '\0' || after == '\r' || after == '\n') << "paragraph " << i;
    }
}

TEST(EditorText, SharedTextIsViewedUntilEditedAndHeldWhileViewed)
{
    for (const bool nulAfter : {false, true}) {
        SCOPED_TRACE(nulAfter ? "NUL after the text" : "nothing known after the text");
        auto owner = std::make_shared<std::string>("ab\r\ncd\rxyz\nlast");
        const std::weak_ptr<std::string> watch = owner;
        const std::string& bytes = *owner;
        TReriRizi editor;
        editor.SetSharedText({owner, bytes, nulAfter});
        owner.reset();
        EXPECT_EQ(Paragraphs(editor), (std::vector<std::string>{"ab", "cd", "xyz", "last"}));
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(Within(editor.ItemPtr(i)->Text(), bytes)) << "paragraph " << i << " is a copy";
        // Nothing may be read past the block: without a NUL after it, the last line is a copy.
        EXPECT_EQ(Within(editor.ItemPtr(3)->Text(), bytes), nulAfter);
        ExpectLineEndAfterEachParagraph(editor);

        // Edits copy the paragraphs they change; the others go on viewing the block.
        editor.InsertText(4, "Q");                            // "cQd"
        editor.DeleteText(2, 1);                              // joins "ab" and "cQd"
        editor.InsertText(editor.ParStartPos(1) + 3, "\n-"); // "xyz" splits
        EXPECT_EQ(Paragraphs(editor), (std::vector<std::string>{"abcQd", "xyz", "-", "last"}));
        EXPECT_FALSE(Within(editor.ItemPtr(0)->Text(), bytes));
        EXPECT_FALSE(Within(editor.ItemPtr(1)->Text(), bytes));
        ExpectLineEndAfterEachParagraph(editor);
        EXPECT_FALSE(watch.expired());

        editor.SetText("other");
        EXPECT_TRUE(watch.expired());
    }
}

TEST(EditorText, TypingIntoALineAndCuttingItKeepsItsText)
{
    // A long line typed into key by key, and cut again: the copy grows and shrinks in place.
    TReriRizi editor;
    editor.SetText("(x)\nend");
    std::string expected = "(x)";
    for (int i = 0; i < 5000; ++i) {
        const std::string key(1, static_cast<char>('a' + i % 26));
        editor.InsertText(1 + i / 2, key);
        expected.insert(static_cast<std::size_t>(1 + i / 2), key);
    }
    for (int i = 0; i < 2000; ++i) {
        const std::size_t at = 1 + static_cast<std::size_t>(i) * 7 % (expected.size() - 3);
        editor.DeleteText(static_cast<std::int64_t>(at), 2);
        expected.erase(at, 2);
    }
    EXPECT_EQ(editor.ItemPtr(0)->Text(), expected);
    EXPECT_EQ(editor.ItemPtr(1)->Text(), "end");
    ExpectLineEndAfterEachParagraph(editor);
}

// A text of many blocks with every kind of line end, and its lines. With onlyCrLf, only that line ends at
// CR LF, the others at CR or LF.
struct MixedText {
    std::string Text;
    std::vector<std::string> Lines;
};

MixedText MakeMixedText(int lines, unsigned seed, int onlyCrLf = -1)
{
    const char* const ends[] = {"\r\n", "\r", "\n"};
    MixedText mixed;
    bool afterCr = false;
    for (int i = 0; i < lines; ++i) {
        seed = seed * 1103515245u + 12345u;
        std::string line((seed >> 16) % 40, static_cast<char>('a' + i % 26));
        // CR, an empty line and LF would be one CR LF.
        const bool lfWouldJoin = afterCr && line.empty();
        const unsigned choice = (seed >> 8) % (lfWouldJoin ? 2 : 3);
        const char* end = ends[choice];
        if (onlyCrLf >= 0)
            end = i == onlyCrLf ? ends[0] : lfWouldJoin ? ends[1] : ends[1 + choice % 2];
        afterCr = end[0] == '\r' && end[1] == '\0';
        mixed.Text += line;
        mixed.Lines.push_back(std::move(line));
        if (i + 1 < lines)
            mixed.Text += end;
    }
    return mixed;
}

// Blocks find their lines from the line lengths where no line of theirs ends at CR LF: the second text has
// one, at the end of a block's last line.
TEST(EditorText, LinesOfBlocksMadeInAnyOrderAreTheLinesOfTheText)
{
    for (const MixedText& mixed : {MakeMixedText(3000, 7), MakeMixedText(3000, 7, 511)}) {
        TReriRizi editor;
        editor.SetText(mixed.Text);
        ASSERT_EQ(editor.ParCount(), 3000);
        // Positions come from the line lengths alone, before any paragraph is made.
        std::int64_t pos = 0;
        for (int i = 0; i < 3000; ++i) {
            ASSERT_EQ(editor.ParStartPos(i), pos) << i;
            int par = -1;
            int off = -1;
            editor.PositionToPar(pos + static_cast<std::int64_t>(mixed.Lines[i].size()), par, off);
            ASSERT_EQ(par, i);
            ASSERT_EQ(off, static_cast<int>(mixed.Lines[i].size()));
            pos += static_cast<std::int64_t>(mixed.Lines[i].size()) + 1;
        }
        EXPECT_EQ(editor.TextLength(), pos - 1);
        for (int i = 2999; i >= 0; i -= 1 + i % 5)
            ASSERT_EQ(editor.ItemPtr(i)->Text(), mixed.Lines[i]) << i;
        EXPECT_EQ(Paragraphs(editor), mixed.Lines);
        ExpectLineEndAfterEachParagraph(editor);
    }
}

TEST(EditorText, EditsReachingBlocksNotMadeYet)
{
    const MixedText mixed = MakeMixedText(3000, 11);
    struct Row {
        const char* Name;
        int FromPar;
        int Count; // positions deleted from the paragraph's start; -1: its end
        const char* Insert;
    };
    const Row rows[] = {
        {"delete across blocks", 100, 30000, ""},
        {"line ends into a block in the middle", 1500, 0, "x\ny\r\nz"},
        {"join the last two paragraphs", 2998, -1, ""},
        {"replace at the start", 0, 5, "(\r"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TReriRizi editor;
        editor.SetText(mixed.Text);
        const std::int64_t start = editor.ParStartPos(row.FromPar);
        // Count -1: the paragraph's end, joined with the next one.
        const std::int64_t at = row.Count < 0 ? editor.ParStartPos(row.FromPar + 1) - 1 : start;
        const std::int64_t length = row.Count < 0 ? 1 : std::min<std::int64_t>(row.Count, editor.TextLength() - at);
        editor.ApplyEdit({at, length, row.Insert});
        // The same edit on the text with one byte per line end, where positions are offsets.
        std::string model;
        for (const std::string& line : mixed.Lines)
            model += line + "\n";
        model.pop_back();
        model.replace(static_cast<std::size_t>(at), static_cast<std::size_t>(length), row.Insert);
        TReriRizi fresh;
        fresh.SetText(model);
        EXPECT_EQ(Paragraphs(editor), Paragraphs(fresh));
        EXPECT_EQ(editor.TextLength(), fresh.TextLength());
        for (int i = 0; i < fresh.ParCount(); i += 97)
            ASSERT_EQ(editor.ParStartPos(i), fresh.ParStartPos(i)) << i;
    }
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
