// AdjacentRunsTest.cpp - keys that touch each other: where one run ends the next begins, and no run is left
// behind at the same offset, whichever highlighter wrote them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/ReriRizi.h"
#include "editor/RunCompare.h"
#include "highlight/ExtHilit.h"
#include "highlight/NumberHilit.h"
#include "highlight/RegExHilit.h"
#include "tests/highlight/HighlightTestSupport.h"

namespace Lexigraf {
namespace {

// Chooses which highlighter in an AdjacentScene gets the row's words and keys and is set on the
// editor.
enum class Kind { Literal, Expression, Numbers };

// One table case: Words and Keys go to the chosen highlighter, Text goes into the editor, and Pars
// is the expected Dump of the editor, one string per paragraph, compared whole.
struct AdjacentRow {
    const char* Name;
    Kind Highlighter;
    std::vector<Word> Words;
    std::vector<Key> Keys;
    const char* Text;
    std::vector<std::string> Pars;
};

// Literal: an extended highlighter. Expression: a regular-expression highlighter with expression
// start-stop keys. Numbers: an extended highlighter with the number highlighter behind it.
struct AdjacentScene {
    explicit AdjacentScene(const AdjacentRow& row)
    {
        // Literal is the default target, and it stays the target for Numbers, where the number
        // highlighter only sits behind it.
        TCustomExtHighlighter* lists = &Literal;
        if (row.Highlighter == Kind::Expression) {
            Expression.SetRegExStartStop(true);
            lists = &Expression;
        }
        if (row.Highlighter == Kind::Numbers) {
            // The separator set includes the brackets the rows put around numbers, as in
            // "(12)(3)".
            Numbers.SetSeparators(" (),.;[]{}");
            // Behind Literal the numbers take the id after the row's keywords: in "(12)(3)" "(" is
            // k0, ")" is k1 and each number is k2.
            Literal.SetSubHighlighter(&Numbers);
        }
        AddWords(*lists, row.Words);
        AddKeys(*lists, row.Keys);
        Editor.SetHighlighter(lists);
        Editor.SetText(row.Text);
    }
    // Declared before Editor, so the editor is destroyed first, while the highlighters it points
    // to still exist.
    TNumberHighlighter Numbers;
    TExtHighlighter Literal;
    TRegExHighlighter Expression;
    TReriRizi Editor;
};

TEST(AdjacentRuns, OneRunPerOffset)
{
    // Ids follow the order entries were added, not the order they match: "(<= a b)" gives "(" at 0
    // as k0 and "<=" at 1 as k1 with words {"(", "<="}, and the ids swap when the words are listed
    // the other way round.
    const std::vector<AdjacentRow> rows = {
        {"a keyword after a one-character keyword", Kind::Literal, {{"("}, {"<="}}, {}, "(<= a b)",
         {"0:[k0] 1:[k1] 3:-"}},
        {"the later keyword applied first", Kind::Literal, {{"<="}, {"("}}, {}, "(<= a b)", {"0:[k1] 1:[k0] 3:-"}},
        {"keywords back to back", Kind::Literal, {{"ab"}, {"cd"}}, {}, "abcdab", {"0:[k0] 2:[k1] 4:[k0]"}},
        {"a start key right after a stop key", Kind::Literal, {}, {{"'", "'"}, {"<", ">"}}, "'a'<b>'c'",
         {"0:[s0] 3:[s1] 6:[s0] 9:-"}},
        {"a keyword right after a stretch", Kind::Literal, {{"x"}}, {{"'", "'"}}, "'a'x'b'",
         {"0:[s0] 3:[k0] 4:[s0] 7:-"}},
        {"a start key right after a keyword", Kind::Literal, {{"x"}}, {{"'", "'"}}, "x'a'x", {"0:[k0] 1:[s0] 4:[k0]"}},
        {"a stretch ends at a delimiter that starts another", Kind::Literal, {},
         {{"$", "", EndAtDelimiter}, {";", "", ParEnd}}, "$a;b\nc", {"0:[s0] 2:[s1] 4:-", ""}},
        {"a stop key at the paragraph end closes the outer stretch too", Kind::Literal, {},
         {{"[", "]", ParEnd}, {"(", ")", ParEnd, 0, 1}}, "[a(b]c)\nd", {"0:[s0] 2:[s0 s1] 7:-", ""}},
        {"expression keywords back to back", Kind::Expression, {{"[0-9]+"}, {"[a-z]+"}}, {}, "12ab34cd",
         {"0:[k0] 2:[k1] 4:[k0] 6:[k1]"}},
        {"expression stretches back to back", Kind::Expression, {}, {{"<", ">"}, {"\\{", "\\}"}}, "<a>{b}<c>",
         {"0:[s0] 3:[s1] 6:[s0] 9:-"}},
        {"an expression stretch ends where a keyword begins", Kind::Expression, {{"k"}}, {{"<", ">"}},
         "<a>k<b>k", {"0:[s0] 3:[k0] 4:[s0] 7:[k0]"}},
        {"a number between keywords", Kind::Numbers, {{"("}, {")"}}, {}, "(12)(3)",
         {"0:[k0] 1:[k2] 3:[k1] 4:[k0] 5:[k2] 6:[k1]"}},
        {"a number after a stretch", Kind::Numbers, {{"("}}, {{"'", "'"}}, "'a'(7", {"0:[s0] 3:[k0] 4:[k1]"}},
    };
    for (const AdjacentRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // A fresh scene per row, so no entries or runs carry over from one row to the next.
        AdjacentScene scene(row);
        EXPECT_EQ(Dump(scene.Editor), row.Pars);
        const auto shared = FirstSharedOffset(scene.Editor);
        // The message, with its dereference, is only evaluated when the assertion fails, that is
        // when an offset was found.
        EXPECT_FALSE(shared) << *shared;
    }
}

} // namespace
} // namespace Lexigraf
