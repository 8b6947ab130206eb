// PartialRescanTest.cpp - an edit inside one long paragraph scans only the stretch around it when the lists
// allow it, and the whole paragraph otherwise; either way the runs are those of a fresh scan.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "editor/ReriRizi.h"
#include "editor/RunCompare.h"
#include "highlight/ExtHilit.h"
#include "highlight/MainChain.h"
#include "highlight/NumberHilit.h"
#include "highlight/RegExHilit.h"
#include "keywords/DefaultLists.h"
#include "tests/highlight/HighlightTestSupport.h"

namespace Lexigraf {
namespace {

// The window's highlighter, telling which stretches its keyword pass was given.
class StretchRecorder : public TExtHighlighter {
public:
    void ScanKeywords(TPlusNavigator& startNav, TPlusNavigator& stopNav, int keywordBase) override
    {
        Stretches.emplace_back(startNav.ParOffset(), stopNav.ParOffset());
        Whole.push_back(startNav.ParOffset() == 0 && stopNav.ParOffset() == stopNav.Paragraph()->ParLength());
        TExtHighlighter::ScanKeywords(startNav, stopNav, keywordBase);
    }
    std::vector<std::pair<int, int>> Stretches;
    std::vector<bool> Whole;
};

struct Fixture {
    Fixture()
    {
        Main.SetSeparators(MainSeparators);
        LoadDefaultKeywords(Main.Keywords());
        LoadDefaultStartStopKeys(Main.StartStopKeys());
        Editor.SetHighlighter(&Main);
        Editor.SetPartialRescanThreshold(64);
    }
    StretchRecorder Main;
    TRegExHighlighter Regex;
    TNumberHighlighter Numbers;
    TReriRizi Editor;
};

// 27 bytes; "println" at 15..22 of each copy.
constexpr const char* Line = "(define (f x) (println x)) ";

std::string Lines(int copies)
{
    std::string text;
    for (int i = 0; i < copies; ++i)
        text += Line;
    return text;
}

struct Row {
    const char* Name;
    void (*Setup)(Fixture&);
    std::string Text;
    TextEdit Edit;
    // The stretch of the edited paragraph the keyword pass is given; {0, its length} when whole.
    std::pair<int, int> Stretch;
};

void Plain(Fixture&) {}

// The first edit of a paragraph scans it whole, the second its start-stop runs besides, and the third
// finds them: what the recorder holds afterwards is the third edit's.
void EditTakeBackAndEditAgain(Fixture& fixture, const TextEdit& edit)
{
    const std::string deleted = fixture.Editor.TextRange(edit.Position, edit.DeleteLength);
    fixture.Editor.ApplyEdit(edit);
    fixture.Editor.ApplyEdit({edit.Position, static_cast<std::int64_t>(edit.Insert.size()), deleted});
    fixture.Main.Stretches.clear();
    fixture.Main.Whole.clear();
    fixture.Editor.ApplyEdit(edit);
}

TEST(PartialRescan, ScansTheStretchTheListsAllowOrTheWholeParagraph)
{
    const std::string text = Lines(10); // 270 bytes
    const int whole = 271;              // the length after a one-byte insert
    const Row rows[] = {
        {"inside a word: that word", Plain, text, {17, 0, "q"}, {15, 23}},
        {"a separator into a word: both halves", Plain, text, {17, 0, " "}, {15, 23}},
        {"a word deleted with its separator", Plain, text, {15, 8, {}}, {15, 16}},
        {"between two separators", Plain, text, {14, 0, "("}, {14, 15}},
        {"at the paragraph start", Plain, text, {0, 0, "x"}, {0, 1}},
        {"at the paragraph end", Plain, text, {270, 0, "x"}, {270, 271}},
        {"inside a comment that runs to the end", Plain, text + "; note", {273, 0, "z"}, {272, 277}},
        {"a start key opens a stretch to the end", Plain, text, {17, 0, ";"}, {0, whole}},
        // "((x" is a whole word once a blank follows it; its run stands before the stretch 137..140.
        {"a start key before the stretch changes",
         [](Fixture& f) { AddKeys(f.Main, {{.Start = "((x", .Stop = "a", .Options = WholeWords}}); },
         Lines(5) + "((xa) " + Lines(5),
         {138, 0, " "},
         {0, 277}},
        {"shorter than the threshold",
         [](Fixture& f) { f.Editor.SetPartialRescanThreshold(1000); },
         text,
         {17, 0, "q"},
         {0, whole}},
        {"a key that is not a whole word",
         [](Fixture& f) { AddWords(f.Main, {{.Text = "ri", .ContextNum = 1, .Foreground = 255}}); },
         text,
         {17, 0, "q"},
         {0, whole}},
        {"a keyword handler",
         [](Fixture& f) { f.Main.OnKeyword = [](TComponent*, TPlusNavigator*, TPlusNavigator*, int, bool&) {}; },
         text,
         {17, 0, "q"},
         {0, whole}},
        {"expression keywords down the chain",
         [](Fixture& f) {
             AddWords(f.Regex, {{.Text = "x+", .ContextNum = 1, .Foreground = 255}});
             f.Main.SetSubHighlighter(&f.Regex);
         },
         text,
         {17, 0, "q"},
         {0, whole}},
        {"an expression highlighter without keywords down the chain",
         [](Fixture& f) { f.Main.SetSubHighlighter(&f.Regex); },
         text,
         {17, 0, "q"},
         {15, 23}},
        {"numbers down the chain",
         [](Fixture& f) { f.Main.SetSubHighlighter(&f.Numbers); },
         text,
         {17, 0, "q"},
         {0, whole}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        Fixture fixture;
        row.Setup(fixture);
        fixture.Editor.SetText(row.Text);
        fixture.Editor.ScanAll();
        fixture.Main.Stretches.clear();
        EditTakeBackAndEditAgain(fixture, row.Edit);
        ASSERT_EQ(fixture.Main.Stretches.size(), 1u);
        EXPECT_EQ(fixture.Main.Stretches[0], row.Stretch);

        Fixture fresh;
        row.Setup(fresh);
        fresh.Editor.SetText(fixture.Editor.Text());
        const auto difference = FirstRunDifference(fixture.Editor, fresh.Editor);
        EXPECT_FALSE(difference) << *difference;
    }
}

// Escapes in a long paragraph: an edit that adds or removes one changes the start-stop runs and scans the
// paragraph whole; typing inside the stretch after an escape scans a stretch; every time as a fresh scan.
TEST(PartialRescan, EscapeEditsKeepTheRunsOfAFreshScan)
{
    const auto setup = [](Fixture& f) {
        AddKeys(f.Main, {{.Start = "\"", .Stop = "\"", .Foreground = 9, .Escape = '\\'},
                         {.Start = "#", .Flags = ParEnd | ContinueAtEscape, .Foreground = 10, .Escape = '\\'}});
    };
    const std::string text = Lines(5) + "\"a \\\" b\" " + Lines(5) + "# x";
    const std::int64_t quote = static_cast<std::int64_t>(Lines(5).size());
    const std::int64_t end = static_cast<std::int64_t>(text.size());
    const struct {
        const char* Name;
        TextEdit Edit;
        bool Whole;
    } rows[] = {
        {"an escape before the closing quote", {quote + 7, 0, "\\"}, true},
        {"the escape of the inner quote removed", {quote + 3, 1, {}}, true},
        {"typing after the escaped quote", {quote + 5, 0, "q"}, false},
        {"an escape at the paragraph end", {end, 0, "\\"}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        Fixture fixture;
        setup(fixture);
        fixture.Editor.SetText(text + "\nnext");
        fixture.Editor.ScanAll();
        EditTakeBackAndEditAgain(fixture, row.Edit);
        ASSERT_FALSE(fixture.Main.Whole.empty());
        EXPECT_EQ(fixture.Main.Whole.front(), row.Whole);
        Fixture fresh;
        setup(fresh);
        fresh.Editor.SetText(fixture.Editor.Text());
        const auto difference = FirstRunDifference(fixture.Editor, fresh.Editor);
        EXPECT_FALSE(difference) << *difference;
    }
}

// A paragraph that begins or ends inside a stretch crossing paragraph ends is read and written by its
// neighbours' scans: it is scanned whole, and the stretch's other paragraphs as before.
TEST(PartialRescan, ParagraphsInsideAStretchAcrossLinesAreScannedWhole)
{
    const std::string text = Lines(10);
    const struct {
        const char* Name;
        std::string Text;
        std::int64_t Position;
    } rows[] = {
        {"begins inside", "Test1\n" + text + "Test2", 6 + 17},
        {"ends inside", text + "Test1\nTest2", 17},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        Fixture fixture;
        fixture.Editor.SetText(row.Text);
        fixture.Editor.ScanAll();
        fixture.Main.Whole.clear();
        EditTakeBackAndEditAgain(fixture, {row.Position, 0, "q"});
        ASSERT_FALSE(fixture.Main.Whole.empty());
        for (const bool whole : fixture.Main.Whole)
            EXPECT_TRUE(whole);
        Fixture fresh;
        fresh.Editor.SetText(fixture.Editor.Text());
        const auto difference = FirstRunDifference(fixture.Editor, fresh.Editor);
        EXPECT_FALSE(difference) << *difference;
    }
}

// Keystrokes in one place, typed and taken back, each scanning a stretch: after every one the runs are
// those of a fresh scan, also where a match ends right at the stretch or begins right after it.
TEST(PartialRescan, TypingInOnePlaceKeepsTheRunsOfAFreshScan)
{
    const std::string typed = "(( x)(define;  y";
    Fixture fixture;
    fixture.Editor.SetText(Lines(6) + "\r\n" + Lines(6));
    fixture.Editor.ScanAll();
    const std::int64_t at = fixture.Editor.ParStartPos(1) + 40;
    for (std::size_t i = 0; i < 2 * typed.size(); ++i) {
        if (i < typed.size())
            fixture.Editor.InsertText(at + static_cast<std::int64_t>(i), typed.substr(i, 1));
        else
            fixture.Editor.DeleteText(at + static_cast<std::int64_t>(2 * typed.size() - i - 1), 1);
        Fixture fresh;
        fresh.Editor.SetText(fixture.Editor.Text());
        const auto difference = FirstRunDifference(fixture.Editor, fresh.Editor);
        ASSERT_FALSE(difference) << "keystroke " << i << ": " << *difference;
    }
}

} // namespace
} // namespace Lexigraf
