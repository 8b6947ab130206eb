// ExtHighlighterTest.cpp - the extended highlighter's separators, chain, switches and events.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/PlusNavigator.h"
#include "editor/ReriRizi.h"
#include "highlight/ExtHilit.h"
#include "platform/Exceptions.h"
#include "tests/highlight/HighlightTestSupport.h"

namespace Lexigraf {
namespace {

// "offset:id" per run of paragraph 0, id being the innermost context (sN start-stop entry N) or "-".
std::string Runs(TReriRizi& editor)
{
    // Scans every paragraph first, so the runs read below are current after edits or ReapplyLists.
    editor.ScanAll();
    std::string s;
    const TParagraph& par = *editor.ItemPtr(0);
    for (int i = 0; i < par.RunCount(); ++i) {
        const DynInfo r = par.GetRuns().Get(i);
        // A negative level means no context is in effect from this run on, printed as "-".
        const int level = RunLevel(r);
        if (!s.empty())
            s += ' ';
        s += std::to_string(r.Offset);
        s += ':';
        if (level < 0) {
            s += '-';
        } else {
            s += 's';
            // The mask clears bit 15 of the innermost context id before it is printed as the entry
            // number.
            s += std::to_string(r.Contexts[level] & 0x7FFF);
        }
    }
    return s;
}

// Records which searches reach it, with the base it was given; finds nothing.
class SpyHighlighter : public TPlusHighlighter {
public:
    // Returns false every time, so a search that reaches it finds nothing and the recorded base is
    // the only trace.
    bool FindStartKey(TPlusNavigator&, TPlusNavigator&, int startStopBase) override
    {
        StartBases.push_back(startStopBase);
        return false;
    }
    bool FindStopKey(TPlusNavigator&, TPlusNavigator&, int startStopBase) override
    {
        StopBases.push_back(startStopBase);
        return false;
    }
    std::vector<int> StartBases;
    std::vector<int> StopBases;
};

TEST(ExtHighlighterSeparators, ReadBackAndDefaults)
{
    TExtHighlighter h;
    // The readback lists the printable separators ordered by character code. Tab is a separator
    // but is not listed, and 0 and 26 are not separators by default.
    EXPECT_EQ(h.Separators(), " ,.;");
    EXPECT_TRUE(h.IsSeparator('\t'));
    EXPECT_FALSE(h.IsSeparator(0));
    EXPECT_FALSE(h.IsSeparator(26));

    h.SetSeparators(";, \t");
    // A set given in any order reads back sorted, and tab is dropped from the readback. Setting
    // any set makes every code from 0 to 26 a separator, and removes '.'.
    EXPECT_EQ(h.Separators(), " ,;");
    EXPECT_TRUE(h.IsSeparator('\t'));
    EXPECT_FALSE(h.IsSeparator('.'));
    for (int c = 0; c <= 26; ++c)
        EXPECT_TRUE(h.IsSeparator(static_cast<unsigned char>(c))) << c;
    EXPECT_FALSE(h.IsSeparator(27));

    h.SetSeparators("");
    EXPECT_EQ(h.Separators(), "");
    // Even an empty set keeps the line feed as a separator.
    EXPECT_TRUE(h.IsSeparator('\n'));
    EXPECT_FALSE(h.IsSeparator(' '));
}

TEST(ExtHighlighterSeparators, NewSetReachesTheWholeWordTests)
{
    TExtHighlighter h;
    // Under the default set '-' is no separator, so "rem" in "a-rem" is not a whole word and
    // nothing matches.
    AddKeys(h, {{.Start = "rem", .Flags = ParEnd, .Options = WholeWords}});
    TReriRizi editor;
    editor.SetHighlighter(&h);
    editor.SetText("a-rem x");
    EXPECT_EQ(Runs(editor), "");
    h.SetSeparators(" -");
    // The new set only reaches existing runs once the lists are applied again; then "rem" opens a
    // stretch at 2 that lasts to the paragraph end at 7.
    editor.ReapplyLists();
    EXPECT_EQ(Runs(editor), "2:s0 7:-");
}

TEST(ExtHighlighterSeparators, SameSetAtDesignTimeDoesNotReapply)
{
    TExtHighlighter h;
    h.SetDesigning(true);
    TReriRizi editor;
    editor.SetHighlighter(&h);
    editor.SetText("a\nb");
    // At design time the same set in another order leaves both scanned paragraphs as they are,
    // while a different set drops the scanned count to 0.
    h.SetSeparators(" ,");
    editor.ScanAll();
    h.SetSeparators(", ");
    EXPECT_EQ(editor.ScannedCount(), 2);
    h.SetSeparators(",");
    EXPECT_EQ(editor.ScannedCount(), 0);
}

// The message of the exception SetSubHighlighter raises; empty when it raises nothing.
std::string SubHighlighterError(TCustomExtHighlighter& h, TPlusHighlighter* value)
{
    // Any Exception's message is returned, so a circularity error can be told from success by its
    // text.
    try {
        h.SetSubHighlighter(value);
    } catch (const Exception& e) {
        return e.what();
    }
    return {};
}

TEST(ExtHighlighterChain, CircularReferencesRaiseAndKeepTheOldValue)
{
    const std::string circular = "Circular highlighting references";
    TExtHighlighter a;
    TExtHighlighter b;
    TExtHighlighter c;
    TPlusHighlighter bare;

    // A highlighter that is its own sub-highlighter is rejected, and the old value, null, stays.
    EXPECT_EQ(SubHighlighterError(a, &a), circular);
    EXPECT_EQ(a.SubHighlighter(), nullptr);

    EXPECT_EQ(SubHighlighterError(a, &b), "");
    EXPECT_EQ(SubHighlighterError(b, &a), circular);
    EXPECT_EQ(b.SubHighlighter(), nullptr);
    EXPECT_EQ(SubHighlighterError(b, &c), "");
    EXPECT_EQ(b.SubHighlighter(), &c);
    // The walk follows the whole chain a -> b -> c.
    EXPECT_EQ(SubHighlighterError(c, &a), circular);
    EXPECT_EQ(c.SubHighlighter(), nullptr);
    EXPECT_EQ(SubHighlighterError(c, &bare), "");
    // With b already pointing to c, c pointing to b would close a loop, so c keeps the bare
    // highlighter it had.
    EXPECT_EQ(SubHighlighterError(c, &b), circular);
    EXPECT_EQ(c.SubHighlighter(), &bare);
}

TEST(ExtHighlighterChain, DestroyedSubHighlighterLeavesTheChain)
{
    TExtHighlighter h;
    AddKeys(h, {{.Start = "'", .Stop = "'"}});
    auto sub = std::make_unique<TExtHighlighter>();
    AddKeys(*sub, {{.Start = "\"", .Stop = "\""}});
    h.SetSubHighlighter(sub.get());
    TReriRizi editor;
    editor.SetHighlighter(&h);
    editor.SetText("'a' \"b\"");
    // The sub-highlighter's entry is numbered after the main one's, so the double quote stretch
    // shows as s1.
    EXPECT_EQ(Runs(editor), "0:s0 3:- 4:s1 7:-");

    sub.reset();
    // Destroying the sub-highlighter clears the pointer in h; after ReapplyLists only h's own
    // stretch is left.
    EXPECT_EQ(h.SubHighlighter(), nullptr);
    editor.ReapplyLists();
    EXPECT_EQ(Runs(editor), "0:s0 3:-");
}

TEST(ExtHighlighterChain, DestroyedHighlighterLeavesItsEditorsWithout)
{
    auto h = std::make_unique<TExtHighlighter>();
    AddKeys(*h, {{.Start = "'", .Stop = "'"}});
    TReriRizi first;
    TReriRizi second;
    first.SetHighlighter(h.get());
    second.SetHighlighter(h.get());
    ASSERT_EQ(h->Editors().size(), 2u);

    h.reset();
    // Both editors lose their highlighter when it is destroyed, and text set afterwards gets no
    // runs.
    EXPECT_EQ(first.Highlighter(), nullptr);
    EXPECT_EQ(second.Highlighter(), nullptr);
    first.SetText("'a'");
    EXPECT_EQ(Runs(first), "");
}

TEST(ExtHighlighterChain, BareHighlighterShowsNothing)
{
    TPlusHighlighter bare;
    TReriRizi editor;
    editor.SetHighlighter(&bare);
    editor.SetText("'a' /* b */\nc");
    editor.ScanAll();
    for (int i = 0; i < editor.ParCount(); ++i) {
        EXPECT_EQ(editor.ItemPtr(i)->RunCount(), 0);
        // A bare highlighter leaves every paragraph without runs and with no context in effect at
        // its start.
        EXPECT_EQ(RunLevel(editor.ItemPtr(i)->StartState()), -1);
    }
}

TEST(ExtHighlighterChain, InactiveHighlighterKeepsTheSubHighlightersIdentifiers)
{
    TExtHighlighter h;
    AddKeys(h, {{.Start = "'", .Stop = "'"}});
    AddKeys(h, {{.Start = "/*", .Stop = "*/"}});
    TExtHighlighter sub;
    AddKeys(sub, {{.Start = "\"", .Stop = "\""}});
    AddKeys(sub, {{.Start = "<", .Stop = ">"}});
    h.SetSubHighlighter(&sub);
    TReriRizi editor;
    editor.SetHighlighter(&h);
    editor.SetText("'a' \"b\" <c>");
    EXPECT_EQ(Runs(editor), "0:s0 3:- 4:s2 7:- 8:s3 11:-");

    h.SetActive(false);
    editor.ReapplyLists();
    // Turned off, h finds none of its own stretches, but the sub-highlighter's still carry s2 and
    // s3, counted after h's two entries.
    EXPECT_EQ(Runs(editor), "4:s2 7:- 8:s3 11:-");
}

TEST(ExtHighlighterChain, RejectingEveryStartLeavesTheSubHighlightersStretches)
{
    TExtHighlighter h;
    AddKeys(h, {{.Start = "'", .Stop = "'"}});
    TExtHighlighter sub;
    AddKeys(sub, {{.Start = "'", .Stop = "'"}});
    h.SetSubHighlighter(&sub);
    // Every start h finds is refused, so the same quote key in the sub-highlighter opens the
    // stretch instead, as s1.
    h.OnStart = [](TComponent*, TPlusNavigator*, TPlusNavigator*, int, bool& accept) { accept = false; };
    TReriRizi editor;
    editor.SetHighlighter(&h);
    editor.SetText("x 'a' y");
    EXPECT_EQ(Runs(editor), "2:s1 5:-");
}

// FindStopKey hands a stretch on only when it belongs to this highlighter's list or a later one.
TEST(ExtHighlighterChain, StopSearchGoesWhereTheStretchBelongs)
{
    struct Row {
        const char* Name;
        std::int16_t Id; // innermost context of the run in effect
        int Base;        // start-stop base given to the highlighter
        bool Active;
        int FromOff;
        bool Found;                // the own stop key "'" at 3 was found
        std::vector<int> SubBases; // the bases that reached the sub-highlighter
    };
    // A base of 0 plus h's single entry gives the sub-highlighter base 1; keyword 3 with base 5
    // passes on 6.
    const Row rows[] = {
        {"own entry", StartStopContextId(0, 0), 0, true, 1, true, {}},
        {"own entry, fromNav on its run", StartStopContextId(0, 0), 0, true, 0, true, {}},
        {"own entry while inactive", StartStopContextId(0, 0), 0, false, 1, false, {1}},
        {"entry of a later list", StartStopContextId(0, 1), 0, true, 1, false, {1}},
        {"entry of the editor's own list", StartStopContextId(0, 0), 1, true, 1, false, {}},
        {"keyword 0", KeywordContextId(0, 0), 0, true, 1, false, {1}},
        {"keyword 3", KeywordContextId(0, 3), 5, true, 1, false, {6}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TExtHighlighter h;
        AddKeys(h, {{.Start = "'", .Stop = "'"}});
        SpyHighlighter spy;
        h.SetSubHighlighter(&spy);
        h.SetActive(row.Active);
        TReriRizi editor;
        editor.SetText("abc' d");
        TPlusNavigator from(&editor);
        TPlusNavigator to(&editor);
        to.SetParOffset(6);
        // A run from 0 to 6 carrying the row's context, so the search sees it as the run in effect
        // at fromNav.
        DynInfo r;
        r.Style = StyleContextBits;
        r.Level = 0;
        r.Contexts[0] = row.Id;
        editor.ApplyRun(from, to, r, true, false);
        from.SetParOffset(row.FromOff);
        to.SetParOffset(6);

        EXPECT_EQ(h.FindStopKey(from, to, row.Base), row.Found);
        EXPECT_EQ(spy.StopBases, row.SubBases);
        // A stop found at 3 moves toNav just past the one-character key, to 4; otherwise toNav
        // stays at 6.
        EXPECT_EQ(to.ParOffset(), row.Found ? 4 : 6);
    }
}

TEST(ExtHighlighterChain, FailedStartSearchLeavesToNavWhereItWas)
{
    struct Row {
        const char* Name;
        const char* Text;
        bool Active;
        int FromOff;
        bool SubAsked;
    };
    // Sixteen stretches are open from offset 16 on in the nested text.
    const std::string nested = std::string(17, '(') + "x";
    // Both entries share the key "(", so the sub-highlighter gets base 2, one past h's two
    // entries.
    const Row rows[] = {
        {"no start key", "abc def", true, 0, true},
        {"inactive", "a(b", false, 0, true},
        {"start key before fromNav", "(abc", true, 1, true},
        {"fifteen levels open", nested.c_str(), true, 16, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TExtHighlighter h;
        AddKeys(h, {{.Start = "(", .Stop = ")"}});
        AddKeys(h, {{.Start = "(", .Stop = ")", .Scope = 1}});
        SpyHighlighter spy;
        h.SetSubHighlighter(&spy);
        TReriRizi editor;
        editor.SetHighlighter(&h);
        editor.SetText(row.Text);
        editor.ScanAll();
        // Switched only after the scan, so the runs read by the search were written while h was
        // active.
        h.SetActive(row.Active);
        TPlusNavigator from(&editor);
        TPlusNavigator to(&editor);
        from.SetParOffset(row.FromOff);
        to.SetParOffset(static_cast<int>(std::string(row.Text).size()) - 1);
        // Kept to show that a failed search leaves toNav where it stood.
        const std::int64_t before = to.Position();
        // Cleared so that calls the scan made through h are not counted.
        spy.StartBases.clear();

        EXPECT_FALSE(h.FindStartKey(from, to, 0));
        EXPECT_EQ(to.Position(), before);
        EXPECT_EQ(spy.StartBases, row.SubAsked ? std::vector<int>{2} : std::vector<int>{});
    }
}

} // namespace
} // namespace Lexigraf
