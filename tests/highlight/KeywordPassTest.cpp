// KeywordPassTest.cpp - the extended highlighter's keyword pass through a real editor.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/PlusNavigator.h"
#include "editor/ReriRizi.h"
#include "highlight/ExtHilit.h"
#include "keywords/DefaultLists.h"
#include "tests/highlight/HighlightTestSupport.h"

using namespace Lexigraf;

namespace {

constexpr std::int16_t Top = 0x7FFF;

struct KeySpec {
    const char* keyword;
    std::uint8_t options = 0;
    std::int16_t contextNum = 1;
    std::int16_t scope = 0;
    std::int16_t priority = 0;
};

// Bold keywords in red, from compact table rows.
void AddBoldWords(TExtHighlighter& hilit, const std::vector<KeySpec>& keys)
{
    for (const KeySpec& key : keys)
        AddWords(hilit, {{.Text = key.keyword,
                          .Options = key.options,
                          .Scope = key.scope,
                          .Priority = key.priority,
                          .ContextNum = key.contextNum,
                          .Style = fsBold,
                          .Foreground = 255}});
}

// The run in effect at each character: '.' no context, '#' a start-stop stretch, else 'A' + the keyword's
// context identifier.
std::string Marks(TReriRizi& editor, int parIndex = 0)
{
    const TParagraph& par = *editor.ItemPtr(parIndex);
    const TDynInfoArray& runs = par.GetRuns();
    std::string marks;
    for (int i = 0; i < par.ParLength(); ++i) {
        const int k = runs.UpperBound(i);
        const DynInfo& run = k > 0 ? runs.AttrAt(k - 1) : par.StartState();
        const int level = RunLevel(run);
        if (level < 0)
            marks += '.';
        else if (run.Contexts[level] < 0)
            marks += '#';
        else
            marks += static_cast<char>('A' + run.Contexts[level]);
    }
    return marks;
}

// The run in effect at offset off of paragraph 0.
DynInfo RunAt(TReriRizi& editor, int off)
{
    TPlusNavigator nav(&editor);
    nav.SetToParagraph(0);
    nav.SetParOffset(off);
    nav.SkipRunsHere();
    return nav.CurrentRun();
}

// Keyword pass over paragraph parIndex from offset s to offset e, as the editor calls it.
void ScanStretch(TReriRizi& editor, TPlusHighlighter& hilit, int parIndex, int s, int e)
{
    TPlusNavigator startNav(&editor);
    TPlusNavigator stopNav(&editor);
    startNav.SetToParagraph(parIndex);
    startNav.SetParOffset(s);
    stopNav.SetToParagraph(parIndex);
    stopNav.SetParOffset(e);
    hilit.ScanKeywords(startNav, stopNav, editor.Keywords().GetCount());
}

// Opens a context with identifier id from offset from to offset to of paragraph 0, over the run in effect.
void OpenContext(TReriRizi& editor, int from, int to, std::int16_t id, std::int32_t contextNum)
{
    TPlusNavigator startNav(&editor);
    TPlusNavigator stopNav(&editor);
    startNav.SetToParagraph(0);
    startNav.SetParOffset(from);
    startNav.SkipRunsHere();
    stopNav.SetToParagraph(0);
    stopNav.SetParOffset(to);
    DynInfo r = startNav.CurrentRun();
    r.Level = static_cast<std::int8_t>(RunLevel(r) + 1);
    r.Contexts[r.Level] = id;
    r.Style = StyleContextBits;
    r.ContextNum = contextNum;
    editor.ApplyRun(startNav, stopNav, r, true, false);
}

struct PassRow {
    const char* name;
    std::vector<KeySpec> keys;
    const char* text;
    const char* marks;
};

const std::vector<PassRow> PassRows = {
    {"context number 0 never highlighted", {{"if", 0, 0}, {"x"}}, "if x", "...B"},
    {"whole word at paragraph start and end", {{"ab", WholeWords}}, "ab x ab", "AA...AA"},
    {"whole word needs separators", {{"ab", WholeWords}}, "xab abx ab", "........AA"},
    {"aa in aaa: only the first two", {{"aa"}}, "aaa", "AA."},
    {"case-insensitive", {{"If"}}, "if IF iF", "AA.AA.AA"},
    {"match case", {{"If", MatchCase}}, "if If IF", "...AA..."},
    {"first word after separators", {{"ab", FirstWordOfPar}}, " ,ab ab", "..AA..."},
    {"first word after a letter", {{"ab", FirstWordOfPar}}, "x ab", "...."},
    {"first non-blank after tab and space", {{"ab", FirstNonBlank}}, "\t ab ab", "..AA..."},
    {"first non-blank after a comma", {{"ab", FirstNonBlank}}, ",ab", "..."},
    {"start of paragraph", {{"ab", StartOfPar}}, "ab ab", "AA..."},
    {"start of paragraph after a blank", {{"ab", StartOfPar}}, " ab", "..."},
    {"later entry enclosing an earlier match replaces it", {{"b"}, {"abc"}}, "abc", "BBB"},
    {"match cutting through another one is rejected", {{"ab"}, {"bc", 0, 1, 0, Top}}, "abc", "AA."},
    {"inside a match: scope 0 loses", {{"abc"}, {"b", 0, 1, 0, 100}}, "abc", "AAA"},
    {"inside a match: priority 0x7FFF wins", {{"abc"}, {"b", 0, 1, 0, Top}}, "abc", "ABA"},
    {"inside a match: scope equal to its context number", {{"abc", 0, 5}, {"b", 0, 1, 5}}, "abc", "ABA"},
    {"inside a match: other scope loses", {{"abc", 0, 5}, {"b", 0, 1, 3}}, "abc", "AAA"},
    {"outside any context: other scope loses", {{"b", 0, 1, 3}}, "abc", "..."},
    {"17 and more matches in one paragraph",
     {{"x"}},
     "x x x x x x x x x x x x x x x x x x x x",
     "A.A.A.A.A.A.A.A.A.A.A.A.A.A.A.A.A.A.A.A"},
    {"more than 16 matches of several entries", {{"a"}, {"b"}}, "abababababababababab", "ABABABABABABABABABAB"},
};

TEST(KeywordPass, Rows)
{
    for (const PassRow& row : PassRows) {
        SCOPED_TRACE(row.name);
        TExtHighlighter hilit;
        AddBoldWords(hilit, row.keys);
        TReriRizi editor;
        editor.SetHighlighter(&hilit);
        editor.SetText(row.text);
        editor.ScanAll();
        EXPECT_EQ(Marks(editor), row.marks);
    }
}

// Paragraphs view the text they were split from, so the byte after a paragraph is its line end (a NUL after
// the last one): a word at the paragraph end must stop there whether or not the separators hold CR or LF.
TEST(KeywordPass, WordAtTheParagraphEndStopsThere)
{
    const std::string separatorSets[] = {std::string(" \0\r\n", 4), std::string(" \0\n", 3),
                                         std::string(" \0\r", 3), " "};
    const char* const expected[] = {"..AAA", "AAA", "..AAA", "AAA"};
    for (const std::string& separators : separatorSets) {
        for (const bool fast : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "separators " << separators.size() << ", fast paths " << fast);
            TExtHighlighter hilit;
            AddBoldWords(hilit, {{"end", WholeWords}});
            hilit.SetSeparators(separators);
            hilit.SetFastPaths(fast);
            TReriRizi editor;
            editor.SetHighlighter(&hilit);
            editor.SetText("a end\r\nend\nb end\rend");
            editor.ScanAll();
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(Marks(editor, i), expected[i]) << "paragraph " << i;
        }
    }
}

TEST(KeywordPass, AppliedRunCarriesTheEntry)
{
    TExtHighlighter hilit;
    AddWords(hilit, {{.Text = "abcd", .ContextNum = 7, .Style = fsItalic, .Cursor = 3, .Background = 111, .Foreground = 222},
                     {.Text = "c", .Scope = 7, .ContextNum = 9, .Style = fsBold, .Cursor = 4, .Background = 333,
                      .Foreground = 444}});
    TReriRizi editor;
    AddWords(editor.Keywords(), {{.Text = "own"}});
    editor.SetHighlighter(&hilit);
    editor.SetText("xabcdx");
    editor.ScanAll();

    const DynInfo outer = RunAt(editor, 1);
    EXPECT_EQ(outer.Style, fsItalic | StyleContextBits);
    EXPECT_EQ(outer.Level, 0);
    EXPECT_EQ(outer.Contexts[0], 1); // the editor's one keyword comes first
    EXPECT_EQ(outer.Background, 111);
    EXPECT_EQ(outer.Foreground, 222);
    EXPECT_EQ(outer.ContextNum, 7);
    EXPECT_EQ(outer.Cursor, 3);
    EXPECT_EQ(outer.CollapseStart, 0);
    EXPECT_EQ(outer.StartLen, 4);
    EXPECT_EQ(outer.StopLen, 4);

    // "c" lies in "abcd" and has Scope 7, the context number there: nested one level deeper.
    const DynInfo inner = RunAt(editor, 3);
    EXPECT_EQ(inner.Style, fsBold | StyleContextBits);
    EXPECT_EQ(inner.Level, 1);
    EXPECT_EQ(inner.Contexts[0], 1);
    EXPECT_EQ(inner.Contexts[1], 2);
    EXPECT_EQ(inner.ContextNum, 9);
    EXPECT_EQ(inner.StartLen, 1);
    EXPECT_EQ(RunAt(editor, 4).ContextNum, 7);
    EXPECT_EQ(RunLevel(RunAt(editor, 5)), -1);
}

TEST(KeywordPass, DefaultListsOnNewLispSample)
{
    TExtHighlighter hilit;
    LoadDefaultKeywords(hilit.Keywords());
    hilit.SetSeparators(" (),.;[]{}");
    TReriRizi editor;
    editor.SetHighlighter(&hilit);
    editor.SetText("(setq x (+ 1 2))\n(setqx y)");
    editor.ScanAll();

    for (int off : {0, 8, 14, 15}) {
        SCOPED_TRACE(off);
        const DynInfo paren = RunAt(editor, off);
        EXPECT_EQ(paren.Style, fsBold | StyleContextBits);
        EXPECT_EQ(paren.Foreground, 255);
    }
    int setqIndex = -1;
    for (int i = 0; i < hilit.Keywords().GetCount(); ++i)
        if (hilit.Keywords().Get(i) == "setq")
            setqIndex = i;
    ASSERT_GE(setqIndex, 0);
    for (int off = 1; off <= 4; ++off) {
        SCOPED_TRACE(off);
        const DynInfo setq = RunAt(editor, off);
        EXPECT_EQ(setq.Style, StyleContextBits);
        EXPECT_EQ(setq.Foreground, 16711680);
        EXPECT_EQ(setq.Contexts[setq.Level], setqIndex);
    }
    EXPECT_EQ(Marks(editor, 0).substr(5), "...B.....AA");
    // "setqx" is no word of the list, and "setq" is not a whole word in it. ")" is entry 0, "(" entry 1.
    EXPECT_EQ(Marks(editor, 1), "B.......A");
}

// A re-scan of part of a paragraph reaches back to keywords that end inside it.
TEST(KeywordPass, StretchFindsKeywordsReachingIntoIt)
{
    TExtHighlighter hilit;
    AddBoldWords(hilit, {{"bc"}, {"de"}, {"f"}, {"g"}});
    TReriRizi editor;
    editor.SetText("abcdefg");
    editor.ScanAll();
    editor.SetHighlighter(&hilit);
    ScanStretch(editor, hilit, 0, 4, 5);
    // "bc" ends before offset 4; "de" reaches into the stretch; "f" begins at its end; "g" after it.
    EXPECT_EQ(Marks(editor), "...BBC.");
}

TEST(KeywordPass, NavigatorsAfterTheChangeForgetTheirRunIndex)
{
    TExtHighlighter hilit;
    AddBoldWords(hilit, {{"ab"}});
    TReriRizi editor;
    editor.SetText("ab ab xyz");
    editor.ScanAll();
    editor.SetHighlighter(&hilit);
    TPlusNavigator watcher(&editor);
    watcher.SetToParagraph(0);
    watcher.SetParOffset(7);
    ASSERT_EQ(watcher.RunIndex(), 0);
    ScanStretch(editor, hilit, 0, 0, 9);
    EXPECT_EQ(watcher.RunIndex(), editor.ItemPtr(0)->GetRuns().LowerBound(7));
    EXPECT_EQ(watcher.RunIndex(), 4);
}

// A start-stop stretch of the highlighter's own list, ContextNum 1 and Priority 5, from ";" to the end.
struct StretchRow {
    const char* name;
    KeySpec key;
    const char* marks;
};

const StretchRow StretchRows[] = {
    {"scope 0, priority 0", {"ab"}, "AA.#####"},
    {"scope 0, priority equal", {"ab", 0, 1, 0, 5}, "AA.#####"},
    {"scope 0, priority above", {"ab", 0, 1, 0, 6}, "AA.#AAAA"},
    {"scope 0, priority 0x7FFF", {"ab", 0, 1, 0, Top}, "AA.#AAAA"},
    {"scope equal to the stretch's context number", {"ab", 0, 1, 1}, "...#AAAA"},
    {"other scope", {"ab", 0, 1, 2}, "...#####"},
    {"cutting through the stretch start", {" ;a", 0, 1, 0, Top}, "...#####"},
};

TEST(KeywordPass, ScopeAndPriorityAgainstAStretch)
{
    for (const StretchRow& row : StretchRows) {
        SCOPED_TRACE(row.name);
        TExtHighlighter hilit;
        AddBoldWords(hilit, {row.key});
        AddKeys(hilit, {{.Start = ";", .Flags = ParEnd, .Priority = 5}});
        TReriRizi editor;
        editor.SetText("ab ;abab");
        editor.ScanAll();
        editor.SetHighlighter(&hilit);
        OpenContext(editor, 3, 8, StartStopContextId(0, 0), 1);
        ScanStretch(editor, hilit, 0, 0, 8);
        EXPECT_EQ(Marks(editor), row.marks);
    }
}

// The same stretch found by the start-stop search instead of being built by hand.
TEST(KeywordPass, ScopeAndPriorityInAScannedStretch)
{
    TExtHighlighter hilit;
    AddBoldWords(hilit, {{"ab", 0, 1, 0, 6}, {"cd", 0, 1, 0, 5}, {"ef", 0, 1, 1}});
    AddKeys(hilit, {{.Start = ";", .Flags = ParEnd, .Priority = 5}});
    TReriRizi editor;
    editor.SetHighlighter(&hilit);
    editor.SetText("ab cd ef ;ab cd ef");
    editor.ScanAll();
    EXPECT_EQ(Marks(editor), "AA.BB....#AA####CC");
}

// In a chain the enclosing stretch is translated with the base of the list that numbered it: the editor's
// own start-stop entries, then the main highlighter's, then the sub-highlighter's.
TEST(KeywordPass, SubHighlighterTranslatesItsOwnStretches)
{
    TExtHighlighter main;
    AddBoldWords(main, {{"zz1"}, {"zz2"}, {"zz3"}});
    AddKeys(main, {{.Start = "[", .Stop = "]", .Priority = 100}});
    TExtHighlighter sub;
    AddBoldWords(sub, {{"ab", 0, 1, 0, 4}});
    for (std::int16_t priority : {10, 3, 10})
        AddKeys(sub, {{.Start = "<", .Stop = ">", .Priority = priority}});
    main.SetSubHighlighter(&sub);
    TReriRizi editor;
    AddKeys(editor.StartStopKeys(), {{.Start = "{", .Stop = "}"}});
    editor.SetText("ab ab");
    editor.ScanAll();
    editor.SetHighlighter(&main);
    // Sub-highlighter entry 1 (priority 3) under start-stop base 1 + 1.
    OpenContext(editor, 3, 5, StartStopContextId(2, 1), 1);
    ScanStretch(editor, main, 0, 0, 5);
    EXPECT_EQ(Marks(editor), "DD.DD");
}

TEST(KeywordPass, InactiveHighlighterStillHandsOnToItsSubHighlighter)
{
    for (bool active : {true, false}) {
        SCOPED_TRACE(active ? "active" : "inactive");
        TExtHighlighter main;
        AddBoldWords(main, {{"ab"}, {"zz"}});
        TExtHighlighter sub;
        AddBoldWords(sub, {{"cd"}});
        main.SetSubHighlighter(&sub);
        main.SetActive(active);
        TReriRizi editor;
        editor.SetHighlighter(&main);
        editor.SetText("ab cd");
        editor.ScanAll();
        EXPECT_EQ(Marks(editor), active ? "AA.CC" : "...CC");
    }
}

TEST(KeywordPass, RejectingOneMatchLeavesTheOthers)
{
    TExtHighlighter hilit;
    AddBoldWords(hilit, {{"x"}, {"ab"}});
    TReriRizi editor;
    AddWords(editor.Keywords(), {{.Text = "own"}, {.Text = "own2"}});
    std::vector<std::string> seen;
    hilit.OnKeyword = [&](TComponent* sender, TPlusNavigator* startKey, TPlusNavigator* stopKey, int kIndex,
                          bool& accept) {
        EXPECT_EQ(sender, &hilit);
        EXPECT_EQ(startKey->Editor(), &editor);
        seen.push_back(std::to_string(kIndex) + ":" + std::to_string(startKey->ParOffset()) + "-" +
                       std::to_string(stopKey->ParOffset()));
        accept = startKey->ParOffset() != 3;
    };
    editor.SetHighlighter(&hilit);
    editor.SetText("ab ab ab x");
    editor.ScanAll();
    EXPECT_EQ(Marks(editor), "DD....DD.C");
    EXPECT_EQ(seen, (std::vector<std::string>{"0:9-10", "1:0-2", "1:3-5", "1:6-8"}));
}

TEST(KeywordPass, ExceptionFromTheEventReturnsTheEditor)
{
    TExtHighlighter hilit;
    AddBoldWords(hilit, {{"ab"}});
    TPlusNavigator* start = nullptr;
    TPlusNavigator* stop = nullptr;
    hilit.OnKeyword = [&](TComponent*, TPlusNavigator* startKey, TPlusNavigator* stopKey, int, bool&) {
        start = startKey;
        stop = stopKey;
        throw std::runtime_error("handler failed");
    };
    TReriRizi editor;
    editor.SetHighlighter(&hilit);
    editor.SetText("ab");
    EXPECT_THROW(editor.ScanAll(), std::runtime_error);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->Editor(), nullptr);
    EXPECT_EQ(stop->Editor(), nullptr);
}

TEST(KeywordPass, ListChangesReachTheNextScan)
{
    TExtHighlighter hilit;
    AddBoldWords(hilit, {{"ab"}});
    TReriRizi editor;
    editor.SetHighlighter(&hilit);
    editor.SetText("ab cd");
    editor.ScanAll();
    EXPECT_EQ(Marks(editor), "AA...");
    AddBoldWords(hilit, {{"cd"}});
    editor.ReapplyLists();
    editor.ScanAll();
    EXPECT_EQ(Marks(editor), "AA.BB");
    hilit.Keywords().Delete(0);
    editor.ReapplyLists();
    editor.ScanAll();
    EXPECT_EQ(Marks(editor), "...AA");
}

TEST(KeywordPass, NoNewContextAtLevel15)
{
    // 16 open contexts leave no slot; with 15 the keyword takes the last one.
    for (int depth : {16, 15}) {
        SCOPED_TRACE(depth);
        TExtHighlighter hilit;
        AddBoldWords(hilit, {{"b", 0, 1, 0, Top}});
        TReriRizi editor;
        editor.SetText("abc");
        editor.ScanAll();
        editor.SetHighlighter(&hilit);
        for (int level = 0; level < depth; ++level)
            OpenContext(editor, 0, 3, static_cast<std::int16_t>(20 + level), 1);
        ScanStretch(editor, hilit, 0, 0, 3);
        const DynInfo run = RunAt(editor, 1);
        ASSERT_EQ(RunLevel(run), 15);
        EXPECT_EQ(run.Contexts[15], depth == 16 ? 35 : 0);
    }
}

} // namespace

// ")" is entry 0 and "(" entry 1: the second entry's runs all go in ahead of the first one's. Each must not
// move the runs behind it, or a long line of parentheses costs its length per hit.
TEST(KeywordPass, LineDenseWithHitsMovesEachRunOncePerEntry)
{
    constexpr int Half = 5000;
    TExtHighlighter hilit;
    AddBoldWords(hilit, {{")"}, {"("}});
    hilit.SetSeparators(" ()");
    TReriRizi editor;
    editor.SetHighlighter(&hilit);
    editor.SetText(std::string(Half, '(') + std::string(Half, ')') + "\n(x)");
    editor.ScanAll();

    EXPECT_EQ(Marks(editor, 0), std::string(Half, 'B') + std::string(Half, 'A'));
    EXPECT_EQ(Marks(editor, 1), "B.A");
    const TDynInfoArray& runs = editor.ItemPtr(0)->GetRuns();
    // One run per character, the last one's restoring run standing at the paragraph end.
    EXPECT_EQ(runs.Count(), 2 * Half + 1);
    // Moving the ")" runs at every "(" would be Half * Half slots; this counts every array of the scan.
    EXPECT_LT(runs.Pool().MovedSlots(), std::uint64_t{20} * Half);
}

// A run takes 8 bytes and a paragraph holds at most one per byte and one more, so a scanned text's runs
// stay within 8 bytes per text byte plus the arena's chunks; the roomy buffer a long paragraph's scan
// grows its runs in is not kept.
TEST(KeywordPass, RunsOfALineDenseWithHitsTakeEightBytesPerByte)
{
    constexpr std::size_t Bytes = 1 << 20;
    TExtHighlighter hilit;
    AddBoldWords(hilit, {{")"}, {"("}});
    hilit.SetSeparators(" ()");
    TReriRizi editor;
    editor.SetHighlighter(&hilit);
    std::string text;
    for (std::size_t i = 0; i < Bytes / 2; ++i)
        text += "()";
    editor.SetText(text);
    editor.ScanAll();
    ASSERT_EQ(editor.ItemPtr(0)->RunCount(), static_cast<int>(Bytes));
    const std::size_t chunks = 2 * RunArena::ChunkSize;
    const std::size_t pool = editor.Pool().MemoryBytes() - editor.Pool().Arena().MemoryBytes();
    EXPECT_LE(editor.RunMemoryBytes(), 8 * Bytes + chunks + pool);
}
