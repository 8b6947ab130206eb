// NumberHighlighterTest.cpp - the number highlighter: its word test, the run rules of its scan, its
// batching and its properties, scanned through a real editor.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "editor/PlusNavigator.h"
#include "editor/ReriRizi.h"
#include "editor/RunCompare.h"
#include "highlight/ExtHilit.h"
#include "highlight/MainChain.h"
#include "highlight/NumberHilit.h"
#include "tests/highlight/HighlightTestSupport.h"

namespace Lexigraf {
namespace {

// The number highlighter's default context number, as the Defaults test checks; IsNumberRun uses
// it to tell number runs from every other run.
constexpr std::int32_t NumberContext = 3000;
// Context number of the string key in StringsThenNumbers; query callbacks compare the scope they
// receive against it to recognise string runs.
constexpr std::int16_t StringContext = 5;
// The main window's separators for its number highlighter.
const char* const WindowSeparators = " (),.;[]{}";

// A run counts as a number run only if both context bits are set and it carries the default number
// context, so a highlighter given another ContextNum (RunAttributes sets -2) produces runs that
// Marked does not report.
bool IsNumberRun(const DynInfo& r)
{
    return (r.Style & StyleContextBits) == StyleContextBits && r.ContextNum == NumberContext;
}

// The text of every number run, paragraphs separated by " / ".
std::string Marked(TReriRizi& editor)
{
    // Scans first so the runs read below are current; tests that count scanned paragraphs
    // therefore call ScanAll directly, not Marked.
    editor.ScanAll();
    std::string s;
    for (int p = 0; p < editor.ParCount(); ++p) {
        const TParagraph& par = *editor.ItemPtr(p);
        const TDynInfoArray& runs = par.GetRuns();
        // The separator is added even for paragraphs without numbers, so "12\n\nx 3" gives "12 /
        // / 3": nothing between the two separators.
        if (p > 0)
            s += " / ";
        bool first = true;
        for (int i = 0; i < runs.Count(); ++i) {
            if (!IsNumberRun(runs.AttrAt(i)))
                continue;
            const int start = runs.OffsetAt(i);
            // A run ends where the next one starts, and the last one ends at the paragraph's end;
            // in "ab 4711" the single run at 3 ends at length 7 and yields "4711".
            const int stop = i + 1 < runs.Count() ? runs.OffsetAt(i + 1) : par.ParLength();
            if (!first)
                s += ' ';
            first = false;
            s.append(par.Text(), static_cast<std::size_t>(start), static_cast<std::size_t>(stop - start));
        }
    }
    return s;
}

// Counts without scanning, so BatchesOfSixteen can call it from inside a query callback to see how
// many number runs the scan in progress has applied so far.
int NumberRunCount(const TParagraph& par)
{
    int count = 0;
    for (int i = 0; i < par.GetRuns().Count(); ++i)
        count += IsNumberRun(par.GetRuns().AttrAt(i)) ? 1 : 0;
    return count;
}

// Numbers alone as the editor's highlighter.
struct NumbersOnly {
    // Numbers is declared before Editor, so it is built first and destroyed last, and the editor
    // never holds a highlighter that is already gone.
    NumbersOnly() { Editor.SetHighlighter(&Numbers); }
    TNumberHighlighter Numbers;
    TReriRizi Editor;
};

// A string start-stop key '"'..'"' with context 5 in front of the numbers.
struct StringsThenNumbers {
    // The number highlighter hangs below Main, so it only meets text that Main has already split
    // into plain and string runs.
    StringsThenNumbers()
    {
        AddKeys(Main, {{.Start = "\"", .Stop = "\"", .ContextNum = StringContext}});
        Main.SetSubHighlighter(&Numbers);
        Editor.SetHighlighter(&Main);
    }
    TNumberHighlighter Numbers;
    TExtHighlighter Main;
    TReriRizi Editor;
};

// Rows show the accepted forms: decimal digits, '$' followed by hex digits in either case, and
// with CTypeHex a lowercase "0x" followed by hex digits; a bare "$" and, with CTypeHex, a bare
// "0x" also count, while "0X1F" never does.
TEST(NumberWord, FirstMatchingFormDecides)
{
    struct Row {
        const char* Word;
        bool CTypeHex;
        bool Number;
    };
    const Row rows[] = {
        {"123", false, true},  {"$1F", false, true},   {"$ff", false, true},   {"12a", false, false},
        {"$1G", false, false}, {"0x1F", false, false}, {"0X1F", false, false}, {"0X1F", true, false},
        {"x12", false, false}, {"0x1F", true, true},   {"0xff", true, true},   {"0x1G", true, false},
        {"$", false, true},    {"0x", true, true},     {"0x", false, false},   {"0", true, true},
        {"01", true, true},    {"0y1", true, false},   {"$$1", false, false},  {"1$", false, false},
        {"12x", true, false},  {"0xx1", true, false},
    };
    for (const Row& row : rows) {
        // A new highlighter for each row, so one row's CTypeHex cannot carry over into the next.
        TNumberHighlighter h;
        h.SetCTypeHex(row.CTypeHex);
        EXPECT_EQ(h.IsNumberWord(row.Word), row.Number) << row.Word << " CTypeHex " << row.CTypeHex;
    }
}

// Words are cut at separators and tested whole: '-' is no separator, so "-7" stays one word and is
// refused, while '.' is one, so "1.5" gives the two numbers 1 and 5.
TEST(NumberScan, WordsBetweenSeparators)
{
    struct Row {
        const char* Text;
        const char* Separators; // nullptr: the defaults
        bool CTypeHex;
        const char* Marked;
    };
    const Row rows[] = {
        {"a 123 b $ff 12a $1G", nullptr, false, "123 $ff"},
        {"1.5", nullptr, false, "1 5"},
        {"-7", nullptr, false, ""},
        {"x -7 (8) [9]", WindowSeparators, false, "8 9"},
        {"0x1F 0X1F 0x1G 0x", nullptr, true, "0x1F 0x"},
        {"\t12;34,", nullptr, false, "12 34"},
        {"", nullptr, false, ""},
        {"12\n\nx 3", nullptr, false, "12 /  / 3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Text);
        NumbersOnly s;
        // Left as nullptr, the defaults " ,.;" apply; the window's set adds brackets and braces,
        // which is why "(8)" and "[9]" yield numbers.
        if (row.Separators != nullptr)
            s.Numbers.SetSeparators(row.Separators);
        s.Numbers.SetCTypeHex(row.CTypeHex);
        s.Editor.SetText(row.Text);
        EXPECT_EQ(Marked(s.Editor), row.Marked);
    }
}

// Calls ScanKeywords directly on a paragraph without runs, for windows narrower than a paragraph.
TEST(NumberScan, WindowIsWidenedToTheWordsItTouches)
{
    struct Row {
        int StartPar, StartOff, StopPar, StopOff;
        const char* Marked;
    };
    // "ab 123 cd 456 ef": 123 at 3..6, 456 at 10..13.
    const Row rows[] = {
        {0, 6, 0, 10, "123 456 / "}, // touching only with the last and the first character
        {0, 5, 0, 5, "123 / "},      {0, 8, 0, 9, " / "}, {0, 11, 0, 16, "456 / "},
        {0, 0, 1, 3, "123 / "}, // stop in the next paragraph: its offset taken in the first one
    };
    // The window is widened to every word it touches, even by one character: 6..10 touches the
    // last character of "123" and the first of "456", so both are marked; 8..9 lies inside "cd"
    // and marks nothing.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.StartOff);
        TNumberHighlighter numbers;
        TReriRizi editor;
        editor.SetText("ab 123 cd 456 ef\n7 8");
        // No highlighter is set, so this scan leaves the paragraphs without runs and only the
        // direct ScanKeywords call below creates number runs.
        editor.ScanAll();
        TPlusNavigator start(&editor);
        TPlusNavigator stop(&editor);
        start.SetToParagraph(row.StartPar);
        start.SetParOffset(row.StartOff);
        stop.SetToParagraph(row.StopPar);
        stop.SetParOffset(row.StopOff);
        // Keyword base 0, as for numbers used alone.
        numbers.ScanKeywords(start, stop, 0);
        EXPECT_EQ(Marked(editor), row.Marked);
    }
}

// After "1" is marked, the paragraph gains a number run at 0 and a plain-text run at 1, so a
// navigator parked at offset 2 has to be moved to run index 2 instead of keeping its cached 0.
TEST(NumberScan, NavigatorsPastTheChangeForgetTheirRunIndex)
{
    TNumberHighlighter numbers;
    TReriRizi editor;
    editor.SetText("1 x\n2");
    editor.ScanAll();
    TPlusNavigator start(&editor);
    TPlusNavigator stop(&editor);
    TPlusNavigator after(&editor);
    start.SetToParagraph(0);
    stop.SetToParagraph(0);
    stop.SetParOffset(3);
    after.SetToParagraph(0);
    after.SetParOffset(2);
    // Before the scan the paragraph has no runs, so every offset maps to index 0.
    ASSERT_EQ(after.RunIndex(), 0);
    numbers.ScanKeywords(start, stop, 0);
    EXPECT_EQ(after.RunIndex(), 2); // past the number run and the run that restores plain text
}

// "129" begins in plain text and ends on the '9' that opens a stretch, so it spans two runs and
// stays unmarked even with priority 1, which allows numbers in both runs; the lone "9" inside the
// stretch is marked only then.
TEST(NumberScan, NumbersStayInsideOneAllowedRun)
{
    struct Row {
        const char* Name;
        const char* Text;
        std::int32_t Priority;
        const char* Marked;
    };
    // The stretch "9".."9" starts inside the word "129"; ";" is a separator and starts a stretch too.
    const Row rows[] = {
        {"right after a string", "\"a\"12 34", 0, "34"},
        {"after a string and a separator", "\"a\" 12", 0, "12"},
        {"glued to a string on both sides", "x\"a\"12", 0, ""},
        {"reaching into a stretch", "129 9 7", 0, "7"},
        {"reaching into a stretch where numbers are allowed", "129 9 7", 1, "9 7"},
        {"ending right where a stretch starts", "12;5; 3", 0, "12 3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        StringsThenNumbers s;
        AddKeys(s.Main, {{.Start = "9", .Stop = "9", .ContextNum = StringContext},
                         {.Start = ";", .Stop = ";", .ContextNum = StringContext}});
        // Priority 1 allows numbers in runs of any context; 0 keeps them to plain text.
        s.Numbers.SetPriority(row.Priority);
        s.Editor.SetText(row.Text);
        EXPECT_EQ(Marked(s.Editor), row.Marked);
    }
}

// A refused run that ends at a separator cuts no word: the word after it is tested like any other. Only a
// word glued to a refused run stays unmarked.
TEST(NumberScan, AWordAfterASeparatorIsTestedWhateverRunEndsThere)
{
    struct Row {
        const char* Name;
        const char* Text;
        const char* Marked;
    };
    const Row windowRows[] = {
        {"after a stretch that ends at a keyword", "QUVR_Port(8080) (1 2 3)", "8080 1 2 3"},
        {"inside brackets and braces", "[7 $1F] {12}", "7 $1F 12"},
    };
    for (const Row& row : windowRows) {
        SCOPED_TRACE(row.Name);
        // The window's lists in front of the numbers, as lexigraf-cli --numbers wires them.
        MainChain chain;
        // The number highlighter is hooked below the chain's RegExHighlighter1, and the text is
        // set on the chain's ReriRizi1, which Marked then scans.
        chain.RegExHighlighter1.SetSubHighlighter(&chain.NumberHighlighter1);
        chain.ReriRizi1.SetText(row.Text);
        EXPECT_EQ(Marked(chain.ReriRizi1), row.Marked);
    }

    const Row keywordRows[] = {
        {"glued to a keyword that is not whole-word", "abc123", ""},
        {"after the keyword and a separator", "abc 123", "123"},
        {"after a separator keyword", "abc;123", "123"},
    };
    // "abc" is not a whole-word key, so in "abc123" it matches right in front of the digits and
    // leaves 123 glued to a refused run; ';' is a keyword and a separator, so the word after it is
    // tested normally.
    for (const Row& row : keywordRows) {
        SCOPED_TRACE(row.Name);
        StringsThenNumbers s;
        AddWords(s.Main, {{.Text = "abc"}, {.Text = ";"}});
        s.Editor.SetText(row.Text);
        EXPECT_EQ(Marked(s.Editor), row.Marked);
    }
}

// In the text, 1, 4 and 6 sit in plain text (scope 0) and 2, 3 and 5 in strings (scope 5); each
// row changes scope, priority or the query and shows which runs accept numbers. The query's
// decision wins even over priority 1, as the last row shows.
TEST(NumberScan, ScopePriorityAndQueryDecidePerRun)
{
    struct Row {
        const char* Name;
        std::int32_t Scope;
        std::int32_t Priority;
        std::function<void(std::int16_t, bool&)> Query;
        const char* Marked;
    };
    const Row rows[] = {
        {"defaults: plain text only", 0, 0, nullptr, "1 4 / 6"},
        {"priority marks everywhere", 0, 1, nullptr, "1 2 3 4 / 5 6"},
        {"scope 5: only in context-5 runs", 5, 0, nullptr, "2 3 / 5"},
        {"query refuses plain text", 0, 0, [](std::int16_t scope, bool& d) { d = d && scope != 0; }, " / "},
        {"query allows the strings", 0, 0, [](std::int16_t scope, bool& d) { d = d || scope == 5; }, "1 2 3 4 / 5 6"},
        {"query overrides priority", 0, 1, [](std::int16_t scope, bool& d) { d = scope != 5; }, "1 4 / 6"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        StringsThenNumbers s;
        s.Numbers.SetScope(row.Scope);
        s.Numbers.SetPriority(row.Priority);
        if (row.Query)
            s.Numbers.OnQueryHilit = [&row](TComponent*, std::int16_t scope, bool& d) { row.Query(scope, d); };
        s.Editor.SetText("1 \" 2 3 \" 4\n\" 5 \" 6");
        EXPECT_EQ(Marked(s.Editor), row.Marked);
    }
}

// A run's scope is 0 without attributes or with a context bit alone, -32768 with attributes but no
// context, and otherwise the low 16 bits of ContextNum read as signed: 0x10005 gives 5, 0xFFFF
// gives -1.
TEST(NumberHilitAllowed, ScopeOfARun)
{
    struct Row {
        std::uint8_t Style;
        std::int32_t ContextNum;
        std::int16_t Scope;
    };
    const Row rows[] = {
        {0, 7, 0},                       // no attributes
        {StyleContextRun, 7, 0},         // a context bit alone means nothing
        {StyleHasAttributes, 7, -32768}, // attributes without a context
        {StyleContextBits, 5, 5},
        {StyleContextBits, 0x10005, 5}, // low 16 bits
        {StyleContextBits, 0xFFFF, -1}, // taken with their sign
        {StyleContextBits | fsBold, -32768, -32768},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ContextNum);
        DynInfo run;
        run.Style = row.Style;
        run.ContextNum = row.ContextNum;
        TNumberHighlighter h;
        // A start value that no row expects, so the check below proves the callback ran and passed
        // the scope.
        std::int16_t reported = 12345;
        h.OnQueryHilit = [&](TComponent* sender, std::int16_t scope, bool& doHilit) {
            EXPECT_EQ(sender, &h);
            // With the default scope 0 and priority 0, the proposed decision passed to the query
            // is "allowed" exactly for scope-0 runs.
            EXPECT_EQ(doHilit, scope == 0);
            reported = scope;
        };
        EXPECT_EQ(h.HilitAllowed(run), row.Scope == 0);
        EXPECT_EQ(reported, row.Scope);
        // Without a query, only scope and priority decide: matching the run's scope allows it, any
        // other scope refuses it (2 replaces 1 when the run's scope is 1), and priority 1 allows
        // it regardless.
        h.OnQueryHilit = nullptr;
        h.SetScope(row.Scope);
        EXPECT_TRUE(h.HilitAllowed(run));
        h.SetScope(row.Scope == 1 ? 2 : 1);
        EXPECT_FALSE(h.HilitAllowed(run));
        h.SetPriority(1);
        EXPECT_TRUE(h.HilitAllowed(run));
    }
}

// Numbers placed in plain text at the very start of the chain: no run precedes offset 3, and
// StartLen and StopLen are both 4, the length of "4711". ContextNum -2 makes IsNumberRun skip this
// run, so the fields are read directly.
TEST(NumberScan, RunAttributes)
{
    // Numbers alone: a number in plain text, keyword base 0.
    {
        NumbersOnly s;
        s.Numbers.SetAltFont(true);
        s.Numbers.SetStyle(fsBold);
        s.Numbers.SetBackground(7);
        s.Numbers.SetContextNum(-2);
        s.Editor.SetText("ab 4711");
        s.Editor.ScanAll();
        const TParagraph& par = *s.Editor.ItemPtr(0);
        ASSERT_EQ(par.RunCount(), 1); // the text end restores nothing
        const DynInfo r = par.GetRuns().Get(0);
        EXPECT_EQ(r.Offset, 3);
        EXPECT_EQ(r.Style, StyleContextBits | fsBold | AltFont);
        EXPECT_EQ(r.Background, 7);
        EXPECT_EQ(r.Foreground, 255);
        EXPECT_EQ(r.ContextNum, -2);
        EXPECT_EQ(r.Level, 0);
        EXPECT_EQ(r.Contexts[0], 0);
        EXPECT_EQ(r.StartLen, 4);
        EXPECT_EQ(r.StopLen, 4);
    }
    // Behind two keywords, inside a string: nested one level deeper, identified by the keyword base.
    {
        // In "x\"ab 12 \" c" the string opens at 1 and "12" lies at 5..7, giving four runs: the
        // string, the number, the restored string at 7, and plain text after the closing quote.
        StringsThenNumbers s;
        AddWords(s.Main, {{.Text = "zz"}, {.Text = "yy"}});
        s.Numbers.SetPriority(1);
        s.Editor.SetText("x\"ab 12 \" c");
        s.Editor.ScanAll();
        const TDynInfoArray& runs = s.Editor.ItemPtr(0)->GetRuns();
        ASSERT_EQ(runs.Count(), 4);
        const DynInfo r = runs.Get(1);
        const DynInfo after = runs.Get(2);
        EXPECT_EQ(r.Offset, 5);
        EXPECT_EQ(r.Style, StyleContextBits);
        EXPECT_EQ(r.Level, 1);
        EXPECT_EQ(r.Contexts[0], StartStopContextId(0, 0));
        // Contexts[1] holds the keyword base: 2 here, matching the two words added to Main.
        EXPECT_EQ(r.Contexts[1], 2);
        EXPECT_EQ(r.StartLen, 2);
        EXPECT_EQ(after.Offset, 7);
        // Run 2 has to match run 0 except for its offset, so the string's attributes resume right
        // after the number.
        EXPECT_TRUE(SameRun(after, runs.Get(0))) << DescribeRun(after);
    }
}

// Sixteen numbers come first, then a string holding 9, then 17: when the query is asked about the
// string, all sixteen number runs are already in the paragraph, so runs are applied in batches of
// sixteen.
TEST(NumberScan, BatchesOfSixteen)
{
    std::string text;
    for (int i = 1; i <= 16; ++i)
        text.append(std::to_string(i)).append(" ");
    // The expected marks: 1 to 17 without the 9, which stays in a refused string run at priority
    // 0.
    const std::string all = std::string(text).append("17");
    text.append("\" 9 \" 17");
    StringsThenNumbers s;
    int seenWhenTheStringIsAsked = -1;
    bool askedAboutANumber = false;
    // Only the scope matters here; the proposed decision is left unchanged.
    s.Numbers.OnQueryHilit = [&](TComponent*, std::int16_t scope, bool&) {
        if (scope == StringContext)
            seenWhenTheStringIsAsked = NumberRunCount(*s.Editor.ItemPtr(0));
        askedAboutANumber = askedAboutANumber || scope == NumberContext;
    };
    s.Editor.SetText(text);
    EXPECT_EQ(Marked(s.Editor), all);
    EXPECT_EQ(seenWhenTheStringIsAsked, 16);
    // The scan goes on past the runs it has just applied, not through them.
    EXPECT_FALSE(askedAboutANumber);

    // Several full batches with runs between them.
    std::string many;
    std::string expected;
    for (int i = 0; i < 50; ++i) {
        // A string holding 8 follows each multiple of 7 (0, 7, …, 49), so eight refused runs fall
        // between the batches and none of their 8s may appear.
        many.append(std::to_string(i)).append(i % 7 == 0 ? " \" 8 \" " : " ");
        expected.append(i > 0 ? " " : "").append(std::to_string(i));
    }
    s.Numbers.OnQueryHilit = nullptr;
    s.Editor.SetText(many);
    EXPECT_EQ(Marked(s.Editor), expected);
}

TEST(NumberScan, NestingLimit)
{
    // "(" nests in itself up to level 15; after n of them the level in effect is n - 1.
    for (const int opened : {15, 16, 17}) {
        SCOPED_TRACE(opened);
        TNumberHighlighter numbers;
        TExtHighlighter main;
        // TopPriority lets "(" open inside its own stretch, so each "(" nests one level deeper.
        AddKeys(main, {{.Start = "(", .Stop = ")", .Priority = TopPriority}});
        main.SetSubHighlighter(&numbers);
        // Priority 1 takes scope out of the decision, leaving nesting depth as the only thing that
        // can refuse the 7.
        numbers.SetPriority(1);
        TReriRizi editor;
        editor.SetHighlighter(&main);
        editor.SetText(std::string(static_cast<std::size_t>(opened), '(') + " 7");
        EXPECT_EQ(Marked(editor), opened - 1 < MaxLevel ? "7" : "");
    }
}

TEST(NumberProperties, Defaults)
{
    TNumberHighlighter h;
    EXPECT_EQ(h.ContextNum(), 3000);
    EXPECT_EQ(h.Foreground(), 255);
    EXPECT_EQ(h.Background(), 0x1FFFFFFF);
    EXPECT_FALSE(h.CTypeHex());
    EXPECT_FALSE(h.AltFont());
    EXPECT_EQ(h.Style(), 0);
    EXPECT_EQ(h.Scope(), 0);
    EXPECT_EQ(h.Priority(), 0);
    // The default separators lack brackets and braces; WindowSeparators adds them.
    EXPECT_EQ(h.Separators(), " ,.;");
    EXPECT_EQ(h.Keywords().GetCount(), 0);
    EXPECT_EQ(h.StartStopKeys().Count(), 0);
}

TEST(NumberProperties, SettersReapplyOnlyWhileDesigningAndNotLoading)
{
    struct Setter {
        const char* Name;
        std::function<void(TNumberHighlighter&)> Change;
    };
    const Setter setters[] = {
        {"CTypeHex", [](TNumberHighlighter& h) { h.SetCTypeHex(true); }},
        {"AltFont", [](TNumberHighlighter& h) { h.SetAltFont(true); }},
        {"Background", [](TNumberHighlighter& h) { h.SetBackground(3); }},
        {"Foreground", [](TNumberHighlighter& h) { h.SetForeground(3); }},
        {"Style", [](TNumberHighlighter& h) { h.SetStyle(fsItalic); }},
        {"Priority", [](TNumberHighlighter& h) { h.SetPriority(1); }},
        {"Scope", [](TNumberHighlighter& h) { h.SetScope(1); }},
    };
    struct State {
        bool Designing, Loading, Reapplies;
    };
    // Only designing without loading makes a change drop the scanned state of both paragraphs
    // (ScannedCount 0); in every other state both stay scanned.
    const State states[] = {{false, false, false}, {true, false, true}, {true, true, false}, {false, true, false}};
    for (const Setter& setter : setters) {
        for (const State& state : states) {
            SCOPED_TRACE(std::string(setter.Name) + (state.Designing ? " designing" : "") +
                         (state.Loading ? " loading" : ""));
            NumbersOnly s;
            s.Numbers.SetDesigning(state.Designing);
            s.Numbers.SetLoading(state.Loading);
            s.Editor.SetText("1\n2");
            s.Editor.ScanAll();
            setter.Change(s.Numbers);
            EXPECT_EQ(s.Editor.ScannedCount(), state.Reapplies ? 0 : 2);
            s.Editor.ScanAll();
            // Setting the current value again never drops the scanned state, even while designing.
            setter.Change(s.Numbers); // the same value again
            EXPECT_EQ(s.Editor.ScannedCount(), 2);
        }
    }
}

// At run time the change alone rescans nothing: Marked's ScanAll keeps the old runs of the already
// scanned paragraph until ReapplyLists.
TEST(NumberProperties, RunTimeChangeShowsAfterReapplyLists)
{
    NumbersOnly s;
    s.Editor.SetText("0x1F");
    EXPECT_EQ(Marked(s.Editor), "");
    s.Numbers.SetCTypeHex(true);
    EXPECT_EQ(Marked(s.Editor), "");
    s.Editor.ReapplyLists();
    EXPECT_EQ(Marked(s.Editor), "0x1F");
}

// Few characters, so numbers, hex forms, strings and paragraph ends meet often.
constexpr char EditAlphabet[] = "0129$xaF \"\n.";

std::string RandomText(std::mt19937_64& rng, int length)
{
    std::string text;
    for (int i = 0; i < length; ++i)
        text += EditAlphabet[rng() % (sizeof(EditAlphabet) - 1)];
    return text;
}

// Settings derive from the seed alone, so the edited scene and each fresh scene agree: seed 1
// gives plain hex and priority 0, seed 2 CTypeHex, seed 3 priority 1.
template <typename Scene>
void Configure(Scene& s, std::uint64_t seed)
{
    s.Numbers.SetCTypeHex(seed % 2 == 0);
    s.Numbers.SetPriority(seed % 3 == 0 ? 1 : 0);
}

// Eighty random edits on 120 random characters; after each one the incremental runs must equal a
// fresh scan of the same text, and FirstSharedOffset must report nothing.
template <typename Scene>
void CheckRandomEdits(std::uint64_t seed)
{
    std::mt19937_64 rng(seed);
    Scene s;
    Configure(s, seed);
    s.Editor.SetText(RandomText(rng, 120));
    s.Editor.ScanAll();
    for (int step = 0; step < 80; ++step) {
        TextEdit edit;
        const std::int64_t length = s.Editor.TextLength();
        // The position ranges over 0..length inclusive, so edits at the very end of the text occur
        // too.
        edit.Position = static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(length + 1));
        // Deletes 0 to 3 characters, clipped to what lies after the position.
        edit.DeleteLength = std::min<std::int64_t>(static_cast<std::int64_t>(rng() % 4), length - edit.Position);
        // An edit that deletes nothing always inserts, so every step changes the text; otherwise
        // it inserts 1 to 3 characters half the time.
        if (edit.DeleteLength == 0 || rng() % 2 == 0)
            edit.Insert = RandomText(rng, 1 + static_cast<int>(rng() % 3));
        s.Editor.ApplyEdit(edit);

        Scene fresh;
        Configure(fresh, seed);
        fresh.Editor.SetText(s.Editor.Text());
        const auto difference = FirstRunDifference(s.Editor, fresh.Editor);
        // Stops at the first mismatch; seed and step are enough to replay it.
        ASSERT_FALSE(difference) << "seed " << seed << " step " << step << ": " << *difference;
        const auto shared = FirstSharedOffset(s.Editor);
        ASSERT_FALSE(shared) << "seed " << seed << " step " << step << ": " << *shared;
    }
}

// Each seed runs with numbers alone and with numbers below a string key, so edits also cross
// string runs.
TEST(NumberRandomEdits, EveryEditLeavesTheRunsOfAFreshScan)
{
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        CheckRandomEdits<NumbersOnly>(seed);
        CheckRandomEdits<StringsThenNumbers>(seed);
    }
}

} // namespace
} // namespace Lexigraf
