// RegExHighlighterTest.cpp - keyword expressions and expression start-stop keys, scanned through a real editor.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor/PlusNavigator.h"
#include "editor/ReriRizi.h"
#include "editor/RunCompare.h"
#include "editor/TextEdit.h"
#include "highlight/ExtHilit.h"
#include "highlight/MainChain.h"
#include "highlight/RegExHilit.h"
#include "tests/highlight/HighlightTestSupport.h"

namespace Lexigraf {
namespace {

// A regular-expression highlighter as the editor's own highlighter.
struct Scene {
    explicit Scene(const std::vector<Word>& words, const std::vector<Key>& keys = {}, bool regexKeys = true)
    {
        AddWords(Highlighter, words);
        AddKeys(Highlighter, keys);
        Highlighter.SetRegExStartStop(regexKeys);
        Editor.SetHighlighter(&Highlighter);
    }
    std::vector<std::string> Scan(const std::string& text)
    {
        Editor.SetText(text);
        return Dump(Editor);
    }

    TRegExHighlighter Highlighter;
    TReriRizi Editor;
};

struct WordRow {
    const char* Name;
    std::vector<Word> Words;
    const char* Text;
    std::vector<std::string> Pars;
};

struct KeyRow {
    const char* Name;
    std::vector<Key> Keys;
    const char* Text;
    std::vector<std::string> Pars;
};

void CheckRows(const std::vector<WordRow>& rows)
{
    for (const WordRow& row : rows) {
        SCOPED_TRACE(row.Name);
        Scene scene(row.Words);
        EXPECT_EQ(scene.Scan(row.Text), row.Pars);
    }
}

void CheckRows(const std::vector<KeyRow>& rows)
{
    for (const KeyRow& row : rows) {
        SCOPED_TRACE(row.Name);
        Scene scene({}, row.Keys);
        EXPECT_EQ(scene.Scan(row.Text), row.Pars);
    }
}

TEST(RegExKeywords, Matching)
{
    CheckRows(std::vector<WordRow>{
        {"every match of every entry", {{"[0-9]+"}, {"[a-z]+"}}, "ab 12 cd", {"0:[k1] 2:- 3:[k0] 5:- 6:[k1]"}},
        {"a match at the paragraph end closes there unless the text ends", {{"b"}}, "ab\nab", {"1:[k0] 2:-", "1:[k0]"}},
        {"empty matches colour nothing and the search ends", {{"x*"}}, "axxb", {"1:[k0] 3:-"}},
        {"an expression that only matches empty", {{"^"}}, "abc", {""}},
        {"greedy by default", {{"a.*b"}}, "axbxb", {"0:[k0]"}},
        {"matches case unless MatchCase", {{"abc"}, {"XYZ", MatchCase}}, "ABC xyz XYZ", {"0:[k0] 3:- 8:[k1]"}},
        {"whole words need separators around the match",
         {{"ab", WholeWords}},
         "ab xab ab.ab abx",
         {"0:[k0] 2:- 7:[k0] 9:- 10:[k0] 12:-"}},
        {"entries with context number 0 take part", {{"q", 0, 0, 0, 0}}, "aq", {"1:[k0]"}},
        {"a later entry inside an earlier match is not applied", {{"ab"}, {"b"}}, "ab b", {"0:[k0] 2:- 3:[k1]"}},
        {"top priority enters another match", {{"ab"}, {"b", 0, 0, 0x7FFF}}, "ab", {"0:[k0] 1:[k0 k1]"}},
        {"a scope that differs and no priority: not applied", {{"b", 0, 7, 0}}, "ab", {""}},
        {"start of paragraph only", {{"a", StartOfPar}}, "a a", {"0:[k0] 1:-"}},
        {"first non-blank only", {{"a", FirstNonBlank}}, " \ta a", {"2:[k0] 3:-"}},
        {"each paragraph on its own", {{"^a"}}, "ab\nab", {"0:[k0] 1:-", "0:[k0] 1:-"}},
    });
}

TEST(RegExKeywords, GreedyStyleOffTakesTheShortestMatch)
{
    Scene scene({{"a.*b"}});
    EXPECT_EQ(scene.Scan("axbxb"), std::vector<std::string>{"0:[k0]"});
    scene.Highlighter.SetGreedyStyle(false);
    scene.Editor.ReapplyLists();
    EXPECT_EQ(Dump(scene.Editor), std::vector<std::string>{"0:[k0] 3:-"});
}

TEST(RegExKeywords, ModifierPropertiesReachTheExpressions)
{
    Scene scene({{"a b  # comment"}});
    EXPECT_EQ(scene.Scan("ab a b"), std::vector<std::string>{""});
    scene.Highlighter.SetExtendedSyntax(true);
    scene.Editor.ReapplyLists();
    EXPECT_EQ(Dump(scene.Editor), std::vector<std::string>{"0:[k0] 2:-"});
}

// More than 16 matches in a paragraph are applied in batches; each later entry must still see every run of
// the earlier entry, whichever batch it came in.
TEST(RegExKeywords, MatchesBeyondOneBatch)
{
    std::string text;
    std::string expected;
    for (int i = 0; i < 20; ++i) {
        if (i > 0)
            text += ' ';
        if (i > 0)
            expected += ' ';
        expected.append(std::to_string(text.size())).append(":[k0] ");
        expected.append(std::to_string(text.size() + 2)).append(":-");
        text += "ab";
    }
    text += " b";
    expected.append(" ").append(std::to_string(text.size() - 1)).append(":[k1]");
    Scene scene({{"ab"}, {"b"}});
    EXPECT_EQ(scene.Scan(text), std::vector<std::string>{expected});
}

TEST(RegExKeywords, CompilesOnlyAfterAChange)
{
    Scene scene({{"a+"}, {"b+"}});
    scene.Scan("aa bb");
    const std::uint64_t first = scene.Highlighter.CompileCount();
    EXPECT_EQ(first, 2u);

    scene.Editor.ReapplyLists();
    scene.Editor.ScanAll();
    scene.Editor.ApplyEdit({1, 0, "a"});
    EXPECT_EQ(scene.Highlighter.CompileCount(), first) << "no change, no compile";

    // A new entry: the list's change mark makes the next scan bring the expressions in step.
    AddWords(scene.Highlighter, {{"c+"}});
    scene.Editor.ReapplyLists();
    EXPECT_EQ(Dump(scene.Editor), std::vector<std::string>{"0:[k0] 3:- 4:[k1]"});
    scene.Editor.ApplyEdit({0, 0, "c "});
    EXPECT_EQ(Dump(scene.Editor), std::vector<std::string>{"0:[k2] 1:- 2:[k0] 5:- 6:[k1]"});
    EXPECT_EQ(scene.Highlighter.CompileCount(), first + 1);

    // A modifier change recompiles every expression once.
    scene.Highlighter.SetGreedyStyle(false);
    scene.Editor.ReapplyLists();
    scene.Editor.ScanAll();
    EXPECT_EQ(scene.Highlighter.CompileCount(), first + 1 + 3);
    scene.Editor.ReapplyLists();
    scene.Editor.ScanAll();
    EXPECT_EQ(scene.Highlighter.CompileCount(), first + 1 + 3);

    // Deleting entries frees the surplus expressions; the rest go on matching.
    scene.Highlighter.Keywords().Delete(0);
    scene.Editor.ReapplyLists();
    EXPECT_EQ(Dump(scene.Editor), std::vector<std::string>{"0:[k1] 1:- 6:[k0] 7:[k0]"});
}

TEST(RegExKeywords, EngineErrorsLeaveTheScanAndComeBack)
{
    Scene scene({{"a"}, {"(b"}});
    scene.Editor.SetText("a b");
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            scene.Editor.ScanAll();
            FAIL() << "no error";
        } catch (const ERegExpr& e) {
            EXPECT_NE(std::string(e.what()).find("(b"), std::string::npos) << e.what();
        }
    }
    // So is an empty stop expression, once a stop is looked for.
    Scene empty({}, {{"#", "", ParEnd}});
    empty.Editor.SetText("a\n#b");
    EXPECT_THROW(empty.Editor.ScanAll(), ERegExpr);
    // The entry corrected, the scan goes through.
    scene.Highlighter.Keywords().Delete(1);
    scene.Editor.ReapplyLists();
    EXPECT_EQ(Dump(scene.Editor), std::vector<std::string>{"0:[k0] 1:-"});
}

TEST(RegExKeywords, CatastrophicBacktrackingEndsWithAnError)
{
    Scene scene({{"(a|aa)+$"}, {"x"}});
    scene.Editor.SetText(std::string("x\n") + std::string(60, 'a') + "b");
    EXPECT_THROW(scene.Editor.ScanAll(), ERegExpr);
    // The paragraph before the failing one keeps its runs.
    EXPECT_EQ(DumpParagraph(scene.Editor, 0), "0:[k1] 1:-");
}

TEST(RegExKeywords, NestingStopsAtLevelFifteen)
{
    std::string text(20, '(');
    text += "x";
    Scene scene({{"x"}}, {{"\\(", "\\)", 0, 0, 0, 0x7FFF}});
    scene.Scan(text);
    const TParagraph& par = *scene.Editor.ItemPtr(0);
    int deepest = -1;
    for (int i = 0; i < par.RunCount(); ++i)
        deepest = std::max(deepest, RunLevel(par.GetRuns().Get(i)));
    EXPECT_EQ(deepest, MaxLevel);
    // The keyword at level 15 is not applied: the last run is the innermost stretch.
    EXPECT_EQ(par.GetRuns().Get(par.RunCount() - 1).Offset, 15);
}

TEST(RegExStartStop, StretchesAndTheirEnds)
{
    CheckRows(std::vector<KeyRow>{
        {"start and stop expressions", {{"/\\*+", "\\*+/"}}, "a/** b **/c", {"1:[s0] 10:-"}},
        {"the stop search begins after the start key", {{"/\\*", "\\*/"}}, "/*/ x", {"0:[s0]"}},
        {"crossing paragraphs", {{"<<", ">>"}}, "a<<b\nc\nd>>e", {"1:[s0]", "(s0)", "(s0) 3:-"}},
        {"par end closes", {{"//", "$", ParEnd}}, "a//b\nc", {"1:[s0] 4:-", ""}},
        {"end at delimiter", {{"\\$", "", EndAtDelimiter | ParEnd}}, "a $name,b", {"2:[s0] 7:-"}},
        {"the earliest first match wins, then list order", {{"b", "x"}, {"ab", "y"}, {"a", "z"}}, "cab y", {"1:[s1] 5:-"}},
        {"a first match of no length is not taken, nor a later one", {{"q*", "y"}}, "aqy", {""}},
        {"a stop of no length is passed over", {{"<", ";*"}}, "<a;b", {"0:[s0] 3:-"}},
        {"equal start and stop close instead of nesting", {{"'", "'"}}, "a 'b' c 'd'", {"2:[s0] 5:- 8:[s0] 11:-"}},
        {"nested stretches", {{"\\(", "\\)", 0, 0, 0, 0x7FFF}}, "((a))", {"0:[s0] 1:[s0 s0] 4:[s0] 5:-"}},
        {"a start of another scope is not taken", {{"q", "y", 0, 0, 5}}, "aqy", {""}},
        {"scope 0 opens only in plain text",
         {{"<", ">", 0, 0, 0, 0, 0}, {"q", "y", 0, 0, 0, 0, 2}},
         "<q>",
         {"0:[s0] 3:-"}},
        {"position rules", {{"#", "$", ParEnd, StartOfPar}}, "#a\nb#c", {"0:[s0] 2:-", ""}},
    });
}

// Expression stop keys follow the escape rule: no stop begins at a character an escape takes.
TEST(RegExStartStop, EscapesTakeTheStopsOfExpressions)
{
    CheckRows(std::vector<KeyRow>{
        {"an escaped stop", {{.Start = "\"", .Stop = "\"+", .Escape = '\\'}}, R"(x "a \" b" y)", {"2:[s0] 10:-"}},
        {"an escaped escape", {{.Start = "\"", .Stop = "\"", .Escape = '\\'}}, R"("a \\" b)", {"0:[s0] 6:-"}},
        {"an escaped delimiter",
         {{.Start = "\\$", .Flags = EndAtDelimiter | ParEnd, .Escape = '\\'}},
         "a $n\\,m,b",
         {"2:[s0] 7:-"}},
        {"continue at escape",
         {{.Start = "//", .Stop = "$", .Flags = ParEnd | ContinueAtEscape, .Escape = '\\'}},
         "a//b\\\nc\nd",
         {"1:[s0]", "(s0) 1:-", ""}},
        {"a match may begin at the escape itself",
         {{.Start = "<", .Stop = "\\\\?>", .Escape = '\\'}},
         R"(<a\>b)",
         {"0:[s0] 4:-"}},
    });
}

// Each step searches the start expressions on the rest of the paragraph from where it stands, so a key
// that looks behind its start, or at where the input begins, may match at a step's offset though it did not
// from an earlier one. Stretch s0 ends after "b", and the next step begins at the "x" behind it.
TEST(RegExStartStop, EachStepSeesTheRestOfTheParagraphAsItsInput)
{
    CheckRows(std::vector<KeyRow>{
        {"plain", {{"<", "b"}, {"x", ";"}}, "<abx; bx;", {"0:[s0] 3:[s1] 5:- 7:[s1] 9:-"}},
        {"word boundary", {{"<", "b"}, {"\\bx", ";"}}, "<abx; bx;", {"0:[s0] 3:[s1] 5:-"}},
        {"lookbehind", {{"<", "b"}, {"(?<!b)x", ";"}}, "<abx; bx;", {"0:[s0] 3:[s1] 5:-"}},
        {"two bytes back", {{"<", "b"}, {"(?<!ab)x", ";"}}, "<abx; bx;", {"0:[s0] 3:[s1] 5:- 7:[s1] 9:-"}},
        {"input start", {{"<", "b"}, {"^x", ";"}}, "<abx; bx;", {"0:[s0] 3:[s1] 5:-"}},
        {"search start", {{"<", "b"}, {"\\Gx", ";"}}, "<abx; bx;", {"0:[s0] 3:[s1] 5:-"}},
        {"kept start", {{"<", "b"}, {"b\\Kx", ";"}}, "<abx; bx;", {"0:[s0] 3:[s1] 5:- 7:[s1] 9:-"}},
        {"verb", {{"<", "b"}, {"x(*COMMIT);", ";"}}, "<abx; bx;", {"0:[s0] 3:[s1] 9:-"}},
        {"class with a caret", {{"<", "b"}, {"[^a]x", ";"}}, "<abx; bx;", {"0:[s0] 3:- 6:[s1] 9:-"}},
    });
}

// A start expression that never matches, and one that does not occur at all, are searched once per
// paragraph text, not at every step; a stop expression still ahead is not searched for again.
TEST(RegExStartStop, SearchesStayInProportionToTheStretches)
{
    Scene scene({}, {{"\\(", "\\)"}, {"/\\*", "\\*/"}, {"q+z", "y"}, {"\\(\\)\\(\\(", "y"}, {"q\\Kqqz", "y"}});
    constexpr int Pairs = 2000;
    std::string text;
    for (int i = 0; i < Pairs; ++i)
        text += "(q) ";
    scene.Editor.SetText(text);
    scene.Editor.ScanAll();
    const TParagraph& par = *scene.Editor.ItemPtr(0);
    ASSERT_EQ(par.RunCount(), 2 * Pairs);
    EXPECT_EQ(DumpParagraph(scene.Editor, 0).substr(0, 20), "0:[s0] 3:- 4:[s0] 7:");
    // About one start search and one stop search per stretch; each step searching every entry would be
    // five start searches per step.
    EXPECT_LT(scene.Highlighter.SearchCount(), std::uint64_t{3} * Pairs);
}

// A start expression's first match is reused between steps, with \K (the attempt that matched began before
// the match's start), long lookbehinds and verbs that end one attempt only. "(?#(*COMMIT)E" is E behind a
// comment that names a verb, so it is searched afresh at every step: both lists must give the same runs.
TEST(RegExStartStop, RememberedStartMatchesEqualFreshSearches)
{
    const std::vector<std::string> starts = {"a\\Kb", "(?<=a)b\\Kc?", "b\\K", "\\bab\\K(?=c)", "(?<!c)a",
                                             "[ab]\\Kc", "a+\\Kb+", "(?<!a[^a]{66})b", "(?<=c[^c]{70})a+",
                                             "a(*PRUNE)b|c"};
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        std::vector<Key> remembered;
        std::vector<Key> fresh;
        for (int k = std::uniform_int_distribution<int>(1, 3)(random); k > 0; --k) {
            const std::string& start = starts[random() % starts.size()];
            const std::string stop = (random() % 2) != 0 ? "c" : ";";
            const std::uint8_t flags = (random() % 3) == 0 ? ParEnd : 0;
            const std::int16_t priority = (random() % 2) != 0 ? 0x7FFF : 0; // nests or not
            remembered.push_back({start, stop, flags, 0, 0, priority});
            fresh.push_back({"(?#(*COMMIT)" + start, stop, flags, 0, 0, priority});
        }
        std::string text;
        for (int n = std::uniform_int_distribution<int>(0, 160)(random); n > 0; --n)
            text += "abc; \n"[random() % 6];
        SCOPED_TRACE(text);
        Scene a({}, remembered);
        Scene b({}, fresh);
        ASSERT_EQ(a.Scan(text), b.Scan(text));
    }
}

TEST(RegExStartStop, OnlyTheFirstMatchOfAStartKeyIsTried)
{
    // The handler turns down the first "q"; the second one is not looked for in that call, so nothing opens.
    Scene scene({}, {{"q\\d", ";"}});
    std::vector<int> asked;
    scene.Highlighter.OnStart = [&](TComponent*, TPlusNavigator* start, TPlusNavigator*, int, bool& accept) {
        asked.push_back(start->ParOffset());
        accept = start->ParOffset() != 0;
    };
    EXPECT_EQ(scene.Scan("q1 q2;"), std::vector<std::string>{""});
    EXPECT_EQ(asked, std::vector<int>{0});
}

TEST(RegExStartStop, RejectedStartTriesTheNextEntryAtTheSamePlace)
{
    Scene scene({}, {{"a", "x"}, {"ab", "y"}});
    scene.Highlighter.OnStart = [](TComponent*, TPlusNavigator*, TPlusNavigator*, int index, bool& accept) {
        accept = index != 0;
    };
    EXPECT_EQ(scene.Scan("ab x y"), std::vector<std::string>{"0:[s1] 6:-"});
}

TEST(RegExStartStop, RejectedStopResumesOneCharacterLater)
{
    Scene scene({}, {{"<", ";+"}});
    std::vector<int> offered;
    scene.Highlighter.OnStop = [&](TComponent*, TPlusNavigator*, TPlusNavigator* stop, int, bool& accept) {
        offered.push_back(stop->ParOffset());
        accept = offered.size() > 1;
    };
    EXPECT_EQ(scene.Scan("<a;;b"), std::vector<std::string>{"0:[s0] 4:-"});
    // ";;" ends at 4 and is turned down; the next try starts one character after its start: ";" up to 4.
    EXPECT_EQ(offered, (std::vector<int>{4, 4}));
}

// A sub-highlighter numbers its stretches after the editor's highlighter's entries.
TEST(RegExStartStop, EqualKeysCloseInsideASubHighlighter)
{
    TExtHighlighter front;
    AddKeys(front, {{"{", "}"}});
    TRegExHighlighter sub;
    AddKeys(sub, {{"'", "'"}});
    sub.SetRegExStartStop(true);
    front.SetSubHighlighter(&sub);
    TReriRizi editor;
    editor.SetHighlighter(&front);
    editor.SetText("a 'b' c 'd'");
    EXPECT_EQ(Dump(editor), std::vector<std::string>{"2:[s1] 5:- 8:[s1] 11:-"});
}

// After a stop, the search for the next start covers only the rest of the step: a later expression key
// must not pass over a key of the highlighter in front that lies between.
TEST(RegExStartStop, StartKeysBeyondTheStepWaitForTheNextStep)
{
    TExtHighlighter front;
    AddKeys(front, {{";", "", ParEnd}});
    TRegExHighlighter sub;
    AddKeys(sub, {{"<<", ">>"}});
    sub.SetRegExStartStop(true);
    front.SetSubHighlighter(&sub);
    TReriRizi editor;
    editor.SetHighlighter(&front);
    editor.SetText("x <<a\nb>>   ; c <<d>>\ny <<e>>");
    EXPECT_EQ(Dump(editor), (std::vector<std::string>{"2:[s1]", "(s1) 3:- 6:[s0] 15:-", "2:[s1] 7:-"}));
}

// With RegExStartStop off the start-stop entries are literal keys, exactly as in the extended highlighter,
// while the keywords stay expressions.
TEST(RegExStartStop, LiteralModeMatchesTheExtendedHighlighter)
{
    // Keys that read the same as expressions, so the list serves both modes.
    const std::vector<Key> keys = {{"begin", "end", 0, WholeWords}, {"'", "'"}, {"<<", ">>"}, {"%", "%", ParEnd}};
    const std::string text = "xbegin begin a end << 'q' >> 'x % y'\n% z << w\nend >> begin'";
    Scene regex({{"[0-9]+"}}, keys, false);
    TExtHighlighter literal;
    AddKeys(literal, keys);
    TReriRizi reference;
    reference.SetHighlighter(&literal);
    reference.SetText(text);
    regex.Editor.SetText(text);
    // Keywords aside (the text has no digits), both editors hold the same runs.
    EXPECT_EQ(Dump(regex.Editor), Dump(reference));

    // Switching the expressions on and off again gives the literal keys their separator data back.
    regex.Highlighter.SetRegExStartStop(true);
    regex.Editor.ReapplyLists();
    regex.Editor.ScanAll();
    regex.Highlighter.SetRegExStartStop(false);
    regex.Editor.ReapplyLists();
    EXPECT_EQ(Dump(regex.Editor), Dump(reference));
}

TEST(RegExStartStop, StopSearchUsesTheListAsItIsNow)
{
    Scene scene({}, {{"<", ">"}});
    scene.Scan("<a;b>");
    // The list is refilled with another stop expression; the stretch still stands in the runs.
    scene.Highlighter.StartStopKeys().Clear();
    AddKeys(scene.Highlighter, {{"<", ";"}});
    TPlusNavigator from(&scene.Editor);
    TPlusNavigator to(&scene.Editor);
    from.SetPosition(1);
    to.SetPosition(5);
    ASSERT_TRUE(scene.Highlighter.FindStopKey(from, to, 0));
    EXPECT_EQ(to.Position(), 3);
}

// The window's chain: expressions behind the literal lists, numbers made but not attached.
TEST(RegExMainChain, WindowChainWiring)
{
    MainChain chain;
    EXPECT_EQ(chain.ReriRizi1.Highlighter(), &chain.ExtHighlighter1);
    EXPECT_EQ(chain.ExtHighlighter1.SubHighlighter(), &chain.RegExHighlighter1);
    EXPECT_EQ(chain.RegExHighlighter1.Separators(), " ,.;");
    EXPECT_EQ(chain.RegExHighlighter1.Keywords().GetCount(), 0);
    EXPECT_EQ(chain.RegExHighlighter1.StartStopKeys().Count(), 0);
    EXPECT_TRUE(chain.RegExHighlighter1.GreedyStyle());
    EXPECT_FALSE(chain.RegExHighlighter1.RegExStartStop());
    EXPECT_EQ(chain.RegExHighlighter1.SubHighlighter(), nullptr);
    EXPECT_EQ(chain.NumberHighlighter1.Separators(), " (),.;[]{}");
    EXPECT_TRUE(chain.NumberHighlighter1.Editors().empty());
    // Without entries of its own the expression highlighter changes nothing of the literal lists' runs.
    const std::string text = "(define (f x) \"s\" ; c\n(setq y 12)";
    chain.ReriRizi1.SetText(text);
    TExtHighlighter alone;
    alone.SetSeparators(MainSeparators);
    alone.Keywords().Assign(chain.ExtHighlighter1.Keywords());
    for (int i = 0; i < chain.ExtHighlighter1.StartStopKeys().Count(); ++i) {
        const StartStopInfo& e = *chain.ExtHighlighter1.StartStopKeys().ItemPtr(i);
        alone.StartStopKeys().AddExtKey(e.StartKey, e.StopKey, e.Options, e.Style, e.ContextNum, e.Scope, e.Priority,
                                        e.Cursor, e.Background, e.Foreground, e.Flags);
    }
    TReriRizi reference;
    reference.SetHighlighter(&alone);
    reference.SetText(text);
    EXPECT_EQ(Dump(chain.ReriRizi1), Dump(reference));
}

// Random edits: the runs after each edit equal a fresh scan of the same text.
TEST(RegExIncremental, EditsMatchAFreshScan)
{
    const std::vector<Word> words = {{"[0-9]+"}, {"\\bif\\b"}, {"x+y?"}, {"e.d", WholeWords}};
    const std::vector<Key> keys = {{"\"", "\"", ParEnd}, {"\\(\\*", "\\*\\)"}, {"#", "$", ParEnd, FirstNonBlank},
                                   {"@\\w*", "", EndAtDelimiter}};
    const std::string alphabet = "ab1 x(*)\"#@ifend.\n";
    std::mt19937 rng(7);
    for (const bool regexKeys : {true, false}) {
        SCOPED_TRACE(regexKeys ? "expression keys" : "literal keys");
        Scene edited(words, keys, regexKeys);
        Scene fresh(words, keys, regexKeys);
        std::string text;
        for (int i = 0; i < 300; ++i)
            text += alphabet[rng() % alphabet.size()];
        edited.Editor.SetText(text);
        edited.Editor.ScanAll();
        for (int step = 0; step < 400; ++step) {
            const std::int64_t length = edited.Editor.TextLength();
            TextEdit edit;
            edit.Position = static_cast<std::int64_t>(rng() % (length + 1));
            edit.DeleteLength = rng() % 3 == 0 ? std::min<std::int64_t>(length - edit.Position, rng() % 4) : 0;
            for (int n = static_cast<int>(rng() % 3); n > 0; --n)
                edit.Insert += alphabet[rng() % alphabet.size()];
            edited.Editor.ApplyEdit(edit);
            fresh.Editor.SetText(edited.Editor.Text());
            const auto difference = FirstRunDifference(edited.Editor, fresh.Editor);
            ASSERT_FALSE(difference) << "step " << step << ": " << *difference;
            const auto shared = FirstSharedOffset(edited.Editor);
            ASSERT_FALSE(shared) << "step " << step << ": " << *shared;
        }
    }
}

} // namespace
} // namespace Lexigraf
