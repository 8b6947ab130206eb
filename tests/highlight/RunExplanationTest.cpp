// RunExplanationTest.cpp - a character's run, the entries that opened its contexts, and the reason each
// keyword occurring there was refused, read back from real scans of the main chain.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "highlight/MainChain.h"
#include "highlight/RunExplanation.h"
#include "keywords/ListFiles.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/Strings.h"

using namespace Lexigraf;

namespace {

// Both lists of a highlighter from an INI text.
void LoadIni(TCustomExtHighlighter& h, const std::string& text)
{
    // One TStringList is reused for both sections. The [Keywords] values go to the keyword list,
    // which takes it by reference, and the [Sections] values go to the start-stop list, which
    // takes a pointer.
    TMemIniFile ini;
    ini.SetText(text);
    TStringList lines;
    ini.ReadSectionValues(KeywordsSection, lines);
    h.Keywords().ReadFromStrings(lines);
    ini.ReadSectionValues(SectionsSection, lines);
    h.StartStopKeys().ReadFromStrings(&lines);
}

// Builds a new MainChain on every call, so no list or text carries over from one row to the next.
// It loads the extended highlighter and, when regexIni is given, the expression highlighter, then
// explains the character at paragraph par, offset offset.
RunExplanation Explain(const char* ini, const char* regexIni, const char* text, int par, int offset)
{
    MainChain chain;
    LoadIni(chain.ExtHighlighter1, ini);
    // A null regexIni leaves the expression highlighter with the lists it had when the chain was
    // built.
    if (regexIni != nullptr)
        LoadIni(chain.RegExHighlighter1, regexIni);
    chain.ReriRizi1.SetText(text);
    // The chain and its editor are destroyed on return. The test reads only the returned
    // RunExplanation.
    return ExplainCharacter(chain.ReriRizi1, par, offset);
}

using Refused = std::tuple<std::string, int, RefusalReason>;

// One case of the refusal table. expected holds (owner, zero-based entry index, reason) in the
// order ExplainCharacter reports them, and an empty vector means nothing may be refused at that
// character.
struct RefusalRow {
    const char* name;
    const char* ini;
    const char* regexIni;
    const char* text;
    int offset; // in the first paragraph
    std::vector<Refused> expected;
};

// Owner names as the explanation reports them. They match the MainChain member names, so the
// tuples compare equal to KeywordRefusal::Entry::Owner.
constexpr const char* Ext = "ExtHighlighter1";
constexpr const char* RegEx = "RegExHighlighter1";
// A keyword line's fields: Options, Style, ContextNum, Cursor, Background, Foreground, Scope, Priority.
const RefusalRow RefusalRows[] = {
    {"ContextNum 0", "[Keywords]\nabc=0,0,0,0,-1,255,0,0,\n", nullptr, "abc", 1,
     {{Ext, 0, RefusalReason::ContextNumZero}}},
    {"whole word", "[Keywords]\nsetq=2,0,1,0,-1,255,0,0,\n", nullptr, "setqx", 0,
     {{Ext, 0, RefusalReason::WholeWord}}},
    {"applied keyword is not refused", "[Keywords]\nsetq=2,0,1,0,-1,255,0,0,\n", nullptr, "(setq x)", 2, {}},
    {"occurrences of one keyword do not overlap", "[Keywords]\naa=0,0,1,0,-1,255,0,0,\n", nullptr, "aaa", 2,
     {{Ext, 0, RefusalReason::Overlap}}},
    {"scope or priority inside a comment",
     "[Keywords]\nopen=2,0,1,0,-1,255,0,0,\n[Sections]\n#|=0,0,1,0,-1,255,1,0,0,\n", nullptr, "# open", 3,
     {{Ext, 0, RefusalReason::ScopeOrPriority}}},
    {"a keyword that would cut through a stretch's start",
     "[Keywords]\na#=0,0,1,0,-1,255,0,0,\n[Sections]\n#|=0,0,1,0,-1,255,1,0,0,\n", nullptr, "a#b", 0,
     {{Ext, 0, RefusalReason::NestingCut}}},
    {"positional dependency", "[Keywords]\nx=16,0,1,0,-1,255,0,0,\n", nullptr, " x", 1,
     {{Ext, 0, RefusalReason::Positional}}},
    {"replaced by a later match that encloses it",
     "[Keywords]\nab=0,0,1,0,-1,255,0,0,\nxaby=0,0,1,0,-1,16711680,0,0,\n", nullptr, "xaby", 1,
     {{Ext, 0, RefusalReason::Replaced}}},
    {"a later keyword that begins inside an earlier match",
     "[Keywords]\nab=0,0,1,0,-1,255,0,0,\nabc=0,0,1,0,-1,16711680,0,0,\n", nullptr, "abc", 0,
     {{Ext, 1, RefusalReason::ScopeOrPriority}}},
    {"cuts through an earlier match",
     "[Keywords]\nab=0,0,1,0,-1,255,0,0,\nbc=0,0,1,0,-1,16711680,0,32767,\n", nullptr, "abc", 1,
     {{Ext, 1, RefusalReason::NestingCut}}},
    {"a later match it overlaps is not blamed: the earlier one was tested first",
     "[Keywords]\nab=16,0,1,0,-1,255,0,0,\nbc=0,0,1,0,-1,16711680,0,0,\n", nullptr, "xabc", 2,
     {{Ext, 0, RefusalReason::Positional}}},
    {"sixteen stretches open already",
     "[Keywords]\nx=0,0,1,0,-1,255,0,0,\n[Sections]\n(|)=0,0,1,0,-1,255,0,0,32767,\n", nullptr, "((((((((((((((((x",
     16, {{Ext, 0, RefusalReason::NestingLimit}}},
    {"expression keyword: whole word", "", "[Keywords]\na+b=2,0,1,0,-1,255,0,0,\n", "aab1", 1,
     {{RegEx, 0, RefusalReason::WholeWord}}},
    {"expression keywords search ContextNum 0", "", "[Keywords]\n[0-9]+=0,0,0,0,-1,255,0,0,\n", "x 42", 2, {}},
};

// Reduces each refusal to a tuple and compares the whole vector, so an extra, missing or reordered
// refusal fails the row as surely as a wrong reason does.
TEST(RunExplanation, RefusedKeywordsAndWhy)
{
    for (const RefusalRow& row : RefusalRows) {
        // Puts the row's name on every failure raised inside this loop pass.
        SCOPED_TRACE(row.name);
        const RunExplanation ex = Explain(row.ini, row.regexIni, row.text, 0, row.offset);
        std::vector<Refused> found;
        // Entry.Index counts from 0 within its owner's list. In the row "a later keyword that
        // begins inside an earlier match", "abc" is the second keyword line and is expected as
        // index 1.
        for (const KeywordRefusal& r : ex.Refused)
            found.emplace_back(r.Entry.Owner, r.Entry.Index, r.Reason);
        EXPECT_EQ(found, row.expected);
        // Each refusal must also carry readable detail text, whatever its reason.
        for (const KeywordRefusal& r : ex.Refused)
            EXPECT_FALSE(r.Detail.empty());
    }
}

// Whenever the scan did not apply a keyword occurrence, the explanation finds the rule that refused it:
// the rules it judges by are never more lenient than the keyword pass. Seeded random texts over the
// characters the lists are made of.
TEST(RunExplanation, EveryUnappliedOccurrenceHasItsRule)
{
    // Fields follow the layout noted above RefusalRows. Keywords with ContextNum 2 and 3 appear
    // only where they interact with the stretches and with "ab".
    const char* ini = "[Keywords]\n"
                      "ab=2,0,1,0,-1,255,0,0,\n"       // whole word
                      "b=0,0,2,0,-1,255,1,0,\n"        // only where context number 1 is in effect
                      "bx=0,0,1,0,-1,255,0,32767,\n"   // everywhere
                      "a=16,0,1,0,-1,255,0,0,\n"       // at the start of a paragraph
                      "(a=0,0,1,0,-1,255,0,0,\n"       // across a stretch's start
                      "xab=0,0,3,0,-1,255,0,0,\n"      // may enclose ab
                      "[Sections]\n"
                      "#|=0,0,1,0,-1,255,1,0,0,\n"
                      "(|)=0,0,1,0,-1,255,0,0,5,\n";
    // Includes '\n', so the 40-character texts split into several paragraphs and stretches can
    // cross paragraph ends.
    const std::string alphabet = "ab #()x\n";
    for (unsigned seed = 1; seed <= 60; ++seed) {
        // A fixed seed per pass keeps every generated text reproducible, and the failure message
        // prints the seed and the text.
        std::mt19937 random(seed);
        std::string text;
        for (int i = 0; i < 40; ++i)
            text += alphabet[random() % alphabet.size()];
        MainChain chain;
        LoadIni(chain.ExtHighlighter1, ini);
        chain.ReriRizi1.SetText(text);
        // Walks every character offset of every paragraph. NotApplied is the reason left when no
        // rule accounts for an occurrence the keyword pass did not apply.
        for (int par = 0; par < chain.ReriRizi1.ParCount(); ++par)
            for (int off = 0; off < chain.ReriRizi1.ItemPtr(par)->ParLength(); ++off)
                for (const KeywordRefusal& r : ExplainCharacter(chain.ReriRizi1, par, off).Refused)
                    ASSERT_NE(r.Reason, RefusalReason::NotApplied)
                        << "seed " << seed << ", text \"" << text << "\", " << par << ':' << off << ", entry "
                        << r.Entry.Index;
    }
}

TEST(RunExplanation, RefusalDetailsNameWhatDecided)
{
    // In "x # open", "#" opens a stretch at offset 2 with context number 1 and, from the section
    // line's last field, enclosing priority 4. "open" has scope 0 and priority 0 and lies at
    // offsets 4 to 8, so it is refused there.
    const RunExplanation comment = Explain("[Keywords]\nopen=2,0,1,0,-1,255,0,0,\n[Sections]\n#|=0,0,1,0,-1,255,1,0,4,\n",
                                           nullptr, "x # open", 0, 4);
    ASSERT_EQ(comment.Refused.size(), 1u);
    EXPECT_EQ(comment.Refused[0].Detail, "scope 0 and priority 0 do not admit it where context number 1 and enclosing "
                                         "priority 4 are in effect, inside ExtHighlighter1 start-stop entry 1 \"#\"");
    // Begin and End give the refused occurrence's span, with End one past its last character: 4 +
    // strlen("open") = 8.
    EXPECT_EQ(comment.Refused[0].Begin, (TextPoint{0, 4}));
    EXPECT_EQ(comment.Refused[0].End, (TextPoint{0, 8}));

    // "ab" at offsets 1 to 3 lies inside "xaby" at 0 to 4. Offset 2 is covered by both, and the
    // refusal names the enclosing keyword.
    const RunExplanation replaced =
        Explain("[Keywords]\nab=0,0,1,0,-1,255,0,0,\nxaby=0,0,1,0,-1,16711680,0,0,\n", nullptr, "xaby", 0, 2);
    ASSERT_EQ(replaced.Refused.size(), 1u);
    // Detail numbers entries from 1, so "xaby", whose Entry.Index is 1, reads as "keyword entry
    // 2". The start-stop entry with index 0 above reads as "entry 1".
    EXPECT_EQ(replaced.Refused[0].Detail, "by the enclosing match of ExtHighlighter1 keyword entry 2 \"xaby\"");
}

TEST(RunExplanation, NestingFromTheOutsideIn)
{
    // "Test1" opens a stretch over three paragraphs; a keyword with priority 32767 matches inside it.
    const char* ini = "[Keywords]\nrun=0,0,1,0,-1,255,0,32767,\n[Sections]\nTest1|Test2=0,0,1,0,-1,8388863,0,0,0,\n";
    // Paragraph 2 is "to run Test2 c", so offset 4 is the 'u' of "run" at 3 to 6. It lies inside
    // the stretch opened by "Test1" at paragraph 0, offset 2.
    const RunExplanation ex = Explain(ini, nullptr, "a Test1 b\nplain\nto run Test2 c", 2, 4);
    // Nesting lists from the outside in. The start-stop entry comes first and the keyword match
    // comes last.
    EXPECT_FALSE(ex.Plain);
    ASSERT_EQ(ex.Nesting.size(), 2u);
    EXPECT_EQ(ex.Nesting[0].Entry.Owner, Ext);
    EXPECT_FALSE(ex.Nesting[0].Entry.Keyword);
    EXPECT_EQ(ex.Nesting[0].Entry.Index, 0);
    EXPECT_EQ(ex.Nesting[0].Entry.Text, "Test1");
    EXPECT_EQ(ex.Nesting[0].Begin, (TextPoint{0, 2}));
    EXPECT_TRUE(ex.Nesting[1].Entry.Keyword);
    EXPECT_EQ(ex.Nesting[1].Entry.Text, "run");
    EXPECT_EQ(ex.Nesting[1].Begin, (TextPoint{2, 3}));
    EXPECT_EQ(ex.Nesting[1].End, (TextPoint{2, 6}));
    // The keyword's foreground 255 wins over the stretch's 8388863, because the innermost entry
    // decides the run's colours.
    EXPECT_EQ(ex.Run.Foreground, 255);

    // After the stop the text is plain again, and a paragraph end position has the run in effect there.
    EXPECT_TRUE(Explain(ini, nullptr, "a Test1 b\nplain\nto run Test2 c", 2, 13).Plain);
    // Paragraph 1 is "plain", five characters long, so offset 5 is its end position. The
    // explanation accepts it and reports the stretch that crosses it.
    EXPECT_EQ(Explain(ini, nullptr, "a Test1 b\nplain\nto run Test2 c", 1, 5).Nesting.size(), 1u);
}

TEST(RunExplanation, SiblingStretchesOfOneEntryBeginApart)
{
    const char* ini = "[Sections]\n\"|\"=0,0,1,0,-1,255,0,0,0,\n";
    // The text is "ab""cd". The first stretch closes at offset 4, where the second quote pair
    // begins, and offset 5 is the 'c'.
    const RunExplanation ex = Explain(ini, nullptr, "\"ab\"\"cd\"", 0, 5);
    ASSERT_EQ(ex.Nesting.size(), 1u);
    // The stretch reported is the one enclosing the character, at offset 4, not the earlier one of
    // the same entry at offset 0.
    EXPECT_EQ(ex.Nesting[0].Begin, (TextPoint{0, 4}));
}

TEST(RunExplanation, EscapesThatKeptAStretchOpen)
{
    struct Row {
        const char* name;
        const char* ini;
        const char* text;
        TextPoint at;
        std::vector<TextPoint> escapes;
    };
    // Escapes are reported at the escape character's own offset. In x "a \" b\" c" the backslashes
    // sit at 5 and 9, and offset 12 is the 'c' still inside the quote.
    const Row rows[] = {
        {"an escaped quote", "[Sections]\n\"|\"=0,0,1,0,-1,255,0,0,0,92,\n", R"(x "a \" b\" c")", {0, 12},
         {{0, 5}, {0, 9}}},
        {"an escaped escape takes nothing", "[Sections]\n\"|\"=0,0,1,0,-1,255,0,0,0,92,\n", R"("a \\ b")", {0, 6}, {}},
        {"an escaped delimiter", "[Sections]\n$|=0,0,1,0,-1,255,3,0,0,92,\n", R"($a\ b)", {0, 4}, {{0, 2}}},
        {"paragraph ends taken", "[Sections]\n#|=0,0,1,0,-1,255,9,0,0,92,\n", "a # b\\\nc\\\nd", {2, 0},
         {{0, 5}, {1, 1}}},
        {"quotes of a nested stretch are its own", "[Sections]\n(|)=0,0,1,0,-1,255,0,0,0,92,\n\"|\"=0,0,1,0,-1,255,0,1,0,\n",
         R"x((a "\)" b)x", {0, 8}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MainChain chain;
        LoadIni(chain.ExtHighlighter1, row.ini);
        chain.ReriRizi1.SetText(row.text);
        // Only the outermost stretch's escapes are compared. In the last row the backslash at
        // offset 4 belongs to the nested quote stretch, whose entry has no escape field, so the
        // parenthesis stretch lists none.
        const RunExplanation ex = ExplainCharacter(chain.ReriRizi1, row.at.Par, row.at.Offset);
        ASSERT_FALSE(ex.Nesting.empty());
        EXPECT_EQ(ex.Nesting[0].Escapes, row.escapes);
    }
    MainChain chain;
    LoadIni(chain.ExtHighlighter1, rows[0].ini);
    chain.ReriRizi1.SetText(rows[0].text);
    // Renders the first row's explanation at offset 12 as text.
    const std::string text = ExplanationText(chain.ReriRizi1, ExplainCharacter(chain.ReriRizi1, 0, 12));
    // The text form counts paragraphs and offsets from 1. The quote at 0:2 prints as 1:3, and the
    // escapes at 0:5 and 0:9 print as 1:6 and 1:10.
    EXPECT_NE(text.find("stretch from 1:3, kept open by the escape at 1:6, 1:10\n"), std::string::npos) << text;
}

TEST(RunExplanation, NumbersAndPlainText)
{
    MainChain chain;
    // No lists are loaded. Digits are highlighted only by the number sub-highlighter hung below
    // the expression highlighter.
    chain.RegExHighlighter1.SetSubHighlighter(&chain.NumberHighlighter1);
    chain.ReriRizi1.SetText("x 42");
    // Offset 3 is the '2' of "42". The number match spans offsets 2 to 4, End being one past its
    // last digit.
    const RunExplanation number = ExplainCharacter(chain.ReriRizi1, 0, 3);
    ASSERT_EQ(number.Nesting.size(), 1u);
    EXPECT_TRUE(number.Nesting[0].Entry.Number);
    EXPECT_EQ(number.Nesting[0].Entry.Owner, "NumberHighlighter1");
    EXPECT_EQ(number.Nesting[0].Begin, (TextPoint{0, 2}));
    EXPECT_EQ(number.Nesting[0].End, (TextPoint{0, 4}));

    // Offset 0 is the 'x', where nothing matches, so the explanation is plain with no nesting and
    // no refusals.
    const RunExplanation plain = ExplainCharacter(chain.ReriRizi1, 0, 0);
    EXPECT_TRUE(plain.Plain);
    EXPECT_TRUE(plain.Nesting.empty());
    EXPECT_TRUE(plain.Refused.empty());
    // "x 42" has length 4: offset 5 lies past its end position, and paragraph 1 does not exist in
    // a one-paragraph text, so both calls throw EListError.
    EXPECT_THROW((void)ExplainCharacter(chain.ReriRizi1, 0, 5), EListError);
    EXPECT_THROW((void)ExplainCharacter(chain.ReriRizi1, 1, 0), EListError);
}

} // namespace
